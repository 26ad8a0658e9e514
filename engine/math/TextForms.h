// Text forms of points, sizes and rectangles as editor and property-list files write them:
// "{x,y}" and "{{x,y},{w,h}}". Any malformed text gives the zero value; any thread.
#pragma once

#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

Vec2 pointFromString(const std::string& text);
Size sizeFromString(const std::string& text);
Rect rectFromString(const std::string& text);

} // namespace ge
