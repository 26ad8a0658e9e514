// ge::MathUtil: the matrix and vector kernels on raw column-major float arrays that Mat4 is
// built on. They run for every visited node each frame: no allocation, no branches. Any thread.
#pragma once

namespace ge {

class MathUtil {
public:
    // dst[i] = m[i] * scalar.
    static void multiplyMatrix(const float* m, float scalar, float* dst);
    // dst = m1 * m2; dst may be m1 or m2.
    static void multiplyMatrix(const float* m1, const float* m2, float* dst);
    // dst = transpose of m; dst may be m.
    static void transposeMatrix(const float* m, float* dst);
    // dst (3 floats) = first three components of m * (x, y, z, w).
    static void transformVec4(const float* m, float x, float y, float z, float w, float* dst);
    // dst (4 floats) = m * v; dst may be v.
    static void transformVec4(const float* m, const float* v, float* dst);
    // dst = a x b; dst may be a or b.
    static void crossVec3(const float* a, const float* b, float* dst);
};

} // namespace ge
