// ge::Rect operations that are not inline.
#include "math/Rect.h"

#include <cmath>

namespace ge {

// Compares rectangles and tests overlap through the edges that origin and size yield.
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Rect::equals(const Rect& r) const {
    return origin.equals(r.origin) && std::fabs(size.width - r.size.width) < kMathEpsilon &&
           std::fabs(size.height - r.size.height) < kMathEpsilon;
}

// A negative width or height puts the maximum below the minimum, so no point is inside.
bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

} // namespace ge
