// Matrix kernels, column by column over four float lanes (SSE on x86-64, NEON on ARM through
// the compiler's vector extension); multiply-adds fuse where the target has FMA.
#include "math/MathUtil.h"

#include <cstring>

namespace ge {

namespace {

typedef float MathLanes __attribute__((vector_size(16)));

// memcpy: raw arrays need not be 16-byte aligned; the compiler emits one unaligned load.
inline MathLanes mathLoad(const float* p) {
    MathLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void mathStore(float* p, MathLanes v) { std::memcpy(p, &v, sizeof v); }

inline MathLanes mathSplat(float s) { return MathLanes{s, s, s, s}; }

// Column-major: m * (x, y, z, w) is the sum of the columns weighted by the components.
inline MathLanes mathColumnsTimes(MathLanes c0, MathLanes c1, MathLanes c2, MathLanes c3, float x, float y,
                                  float z, float w) {
    MathLanes r = c0 * mathSplat(x);
    r = c1 * mathSplat(y) + r;
    r = c2 * mathSplat(z) + r;
    r = c3 * mathSplat(w) + r;
    return r;
}

} // namespace

void MathUtil::multiplyMatrix(const float* m, float scalar, float* dst) {
    const MathLanes s = mathSplat(scalar);
    for (int i = 0; i < 16; i += 4) mathStore(dst + i, mathLoad(m + i) * s);
}

void MathUtil::multiplyMatrix(const float* m1, const float* m2, float* dst) {
    const MathLanes c0 = mathLoad(m1), c1 = mathLoad(m1 + 4), c2 = mathLoad(m1 + 8), c3 = mathLoad(m1 + 12);
    // Every result column is formed before dst is written: dst may alias m1 or m2.
    const MathLanes r0 = mathColumnsTimes(c0, c1, c2, c3, m2[0], m2[1], m2[2], m2[3]);
    const MathLanes r1 = mathColumnsTimes(c0, c1, c2, c3, m2[4], m2[5], m2[6], m2[7]);
    const MathLanes r2 = mathColumnsTimes(c0, c1, c2, c3, m2[8], m2[9], m2[10], m2[11]);
    const MathLanes r3 = mathColumnsTimes(c0, c1, c2, c3, m2[12], m2[13], m2[14], m2[15]);
    mathStore(dst, r0);
    mathStore(dst + 4, r1);
    mathStore(dst + 8, r2);
    mathStore(dst + 12, r3);
}

void MathUtil::transposeMatrix(const float* m, float* dst) {
    float t[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t[r * 4 + c] = m[c * 4 + r];
    }
    std::memcpy(dst, t, sizeof t);
}

void MathUtil::transformVec4(const float* m, float x, float y, float z, float w, float* dst) {
    const MathLanes r = mathColumnsTimes(mathLoad(m), mathLoad(m + 4), mathLoad(m + 8), mathLoad(m + 12), x, y, z, w);
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
}

void MathUtil::transformVec4(const float* m, const float* v, float* dst) {
    const float x = v[0], y = v[1], z = v[2], w = v[3];
    mathStore(dst, mathColumnsTimes(mathLoad(m), mathLoad(m + 4), mathLoad(m + 8), mathLoad(m + 12), x, y, z, w));
}

void MathUtil::crossVec3(const float* a, const float* b, float* dst) {
    const float x = a[1] * b[2] - a[2] * b[1];
    const float y = a[2] * b[0] - a[0] * b[2];
    const float z = a[0] * b[1] - a[1] * b[0];
    dst[0] = x;
    dst[1] = y;
    dst[2] = z;
}

} // namespace ge
