// ge::Size operations that are not inline.
#include "math/Size.h"

#include <cmath>

#include "math/MathBase.h"

namespace ge {

const Size Size::ZERO(0.0f, 0.0f);

bool Size::equals(const Size& other) const {
    return std::fabs(width - other.width) < kMathEpsilon && std::fabs(height - other.height) < kMathEpsilon;
}

} // namespace ge
