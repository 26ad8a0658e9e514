// Constants and thresholds shared by the math types.
#pragma once

namespace ge {

// Float epsilon (2^-23): the tolerance of the fuzzy equality of vectors, sizes and rectangles.
constexpr float kMathEpsilon = 1.1920929e-7f;
// Below this a length, scale or determinant counts as zero.
constexpr float kMathTolerance = 2e-37f;
// Pi in float, as the effects' sine phases take it.
constexpr float kPi = 3.1415927f;

} // namespace ge
