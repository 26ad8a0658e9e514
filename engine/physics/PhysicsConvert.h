// Engine vectors to and from the library's: the library works in double precision, the engine
// in float (narrowed on the way out).
#pragma once

#include <chipmunk/chipmunk.h>

#include "math/Vec2.h"

namespace ge {

inline cpVect physicsToCp(const Vec2& v) {
    return cpv(v.x, v.y);
}

inline Vec2 physicsToVec2(const cpVect& v) {
    return Vec2(static_cast<float>(v.x), static_cast<float>(v.y));
}

} // namespace ge
