// ge::Quaternion normalising and interpolation.
#include "math/Quaternion.h"

#include <cmath>

#include "math/Mat4.h"

namespace ge {

namespace {
// Scales quaternions to unit length and blends two of them with polynomials instead of
// trigonometric calls. The slerp taking objects passes components by value to the scalar one,
// which stores its outputs last, so a destination may be one of the sources. Interpolation expects
// unit inputs, because it uses their dot product as a cosine.
constexpr Quaternion kQuaternionIdentity(0.0f, 0.0f, 0.0f, 1.0f);
} // namespace

const Quaternion& Quaternion::identity() { return kQuaternionIdentity; }

void Quaternion::normalize() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < 1e-6f) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

Quaternion Quaternion::getNormalized() const {
    Quaternion q(*this);
    q.normalize();
    return q;
}

// The flag from getRotation is dropped: with a near-zero scale dst keeps its old value, so
// initialise it beforehand.
void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* dst) { m.getRotation(dst); }

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst) {
    slerp(q1.x, q1.y, q1.z, q1.w, q2.x, q2.y, q2.z, q2.w, t, &dst->x, &dst->y, &dst->z, &dst->w);
}

namespace {

// Series in X of sin(X * angle) / sin(angle) style weights, in powers of u = 1 - cos(angle / 2).
inline float slerpSeries(float u, float X) {
    // X is the squared weight; X = 1 or u = 0 gives exactly 1.
    return 1.0f +
           u * (X - 1.0f) *
               (-0.33333334f +
                u * (X - 4.0f) * (0.033333335f + u * (X - 9.0f) * (-0.0015873016f + u * (X - 16.0f) * 4.4091710e-5f)));
}

} // namespace

void Quaternion::slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w,
                       float t, float* dstx, float* dsty, float* dstz, float* dstw) {
    if (t == 0.0f || (q1x == q2x && q1y == q2y && q1z == q2z && q1w == q2w)) {
        *dstx = q1x;
        *dsty = q1y;
        *dstz = q1z;
        *dstw = q1w;
        return;
    }
    if (t == 1.0f) {
        *dstx = q2x;
        *dsty = q2y;
        *dstz = q2z;
        *dstw = q2w;
        return;
    }
    float c = q1w * q2w + q1x * q2x + q1y * q2y + q1z * q2z;
    const float f = c >= 0.0f ? 1.0f : -1.0f;   // take the shorter arc
    c *= f;
    const float onePlusC = 1.0f + c;
    // 1 / sqrt(2 (1 + c)): first guess and one Newton step.
    const float k = 1.09f - onePlusC * (0.476537f - 0.0903321f * onePlusC);
    const float r = k * (1.5f - onePlusC * k * k);
    const float u = 1.0f - onePlusC * r;
    // Blends the midpoint with the nearer end: t = 0.25 gives h = -0.25 and A = B = 0.5, so q1 is
    // weighted 0.5 * pA + pB and q2 only pB.
    const float h = t - 0.5f;
    const float absH = std::fabs(h);
    const float A = 2.0f * absH;
    const float B = 1.0f - A;
    const float pA = slerpSeries(u, A * A);
    const float pB = B * r * slerpSeries(u, B * B);
    const float alpha = (absH - h) * pA + pB;
    const float beta = (h + absH) * pA + pB;
    // The sign goes on q1, not q2, so results run into q2 itself as t nears 1.
    const float a = alpha * f;
    float x = a * q1x + beta * q2x;
    float y = a * q1y + beta * q2y;
    float z = a * q1z + beta * q2z;
    float w = a * q1w + beta * q2w;
    // One step of renormalisation: the weights are already within about 1e-6 of unit length.
    const float n = x * x + y * y + z * z + w * w;
    const float s = 1.5f - 0.5f * n;
    x *= s;
    y *= s;
    z *= s;
    w *= s;
    *dstx = x;
    *dsty = y;
    *dstz = z;
    *dstw = w;
}

} // namespace ge
