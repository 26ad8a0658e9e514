// Thresholds shared by the math types.
#pragma once

namespace ge {

// Float epsilon (2^-23): the tolerance of the fuzzy equality of vectors, sizes and rectangles.
constexpr float kMathEpsilon = 1.1920929e-7f;
// Below this a length, scale or determinant counts as zero.
constexpr float kMathTolerance = 2e-37f;

} // namespace ge
