// ge::Vec4 constants.
#include "math/Vec4.h"

namespace ge {

const Vec4 Vec4::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

} // namespace ge
