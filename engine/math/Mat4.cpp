// ge::Mat4 creators, inversion, products, transforms and decomposition.
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

#include "math/MathUtil.h"
#include "math/Quaternion.h"

namespace ge {

// Implements a 4x4 float matrix stored column by column, with the translation in entries 12 to 14,
// for column vectors. The static creators fill a destination, and the rotate and scale members
// build such a matrix and multiply it in on the right, so the newest operation reaches a vector
// first. Products and vector transforms go through MathUtil, often with the matrix itself as
// destination. Inversion and decomposition share the determinant, which tells the first whether an
// inverse exists and the second whether the axes are mirrored.
const Mat4 Mat4::IDENTITY;
const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

void Mat4::set(const float* mat) { std::memcpy(m, mat, sizeof m); }

void Mat4::setIdentity() { *this = IDENTITY; }

void Mat4::setZero() { std::memset(m, 0, sizeof m); }

bool Mat4::isIdentity() const { return *this == IDENTITY; }

// Exact comparison with no tolerance: a matrix rotated and turned back may fail it, and one
// holding a NaN differs even from itself.
bool Mat4::operator==(const Mat4& o) const {
    for (int i = 0; i < 16; ++i) {
        if (m[i] != o.m[i]) return false;
    }
    return true;
}

// Builds a view matrix whose rows are the camera axes, with z pointing from target back to eye, so
// the camera looks along -z. From eye (0, 0, 5) to the origin with up (0, 1, 0), the axes are the
// world axes and d[14] is -5, which puts the target at z -5. The up vector must not be parallel to
// the viewing direction, since their cross product supplies the x axis.
void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst) {
    Vec3 u = up;
    u.normalize();
    Vec3 z;
    Vec3::subtract(eye, target, &z);
    z.normalize();
    Vec3 x;
    Vec3::cross(u, z, &x);
    x.normalize();
    Vec3 y;
    Vec3::cross(z, x, &y);
    y.normalize();
    float* d = dst->m;
    d[0] = x.x; d[1] = y.x; d[2] = z.x; d[3] = 0.0f;
    d[4] = x.y; d[5] = y.y; d[6] = z.y; d[7] = 0.0f;
    d[8] = x.z; d[9] = y.z; d[10] = z.z; d[11] = 0.0f;
    // The dot products move the eye to the origin after the rotation.
    d[12] = -Vec3::dot(x, eye);
    d[13] = -Vec3::dot(y, eye);
    d[14] = -Vec3::dot(z, eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst) {
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst) {
    // The field of view is the full vertical angle in degrees; the tangent needs half of it in
    // radians.
    const float halfAngle = fieldOfView * 0.017453292f * 0.5f;
    const double theta = halfAngle;
    // Constants are the float values of pi/2 and 1e-6, widened.
    if (std::fabs(std::fmod(theta, 1.5707963705062866)) < 9.999999974752427e-7) return;
    const float f = 1.0f / (zFar - zNear);
    const float k = 1.0f / static_cast<float>(std::tan(theta));
    // Clears the rest, m[15] included: with m[11] at -1, the resulting w is -z, which drives the
    // perspective division. For zNear 1 and zFar 3, m[10] is -2 and m[14] is -3, so z -1 divides
    // to -1 and z -3 to 1. A field of view of 0 returns earlier and leaves dst as it was.
    dst->setZero();
    dst->m[0] = k * (1.0f / aspectRatio);
    dst->m[5] = k;
    dst->m[10] = -(zNear + zFar) * f;
    dst->m[11] = -1.0f;
    dst->m[14] = zFar * -2.0f * zNear * f;
}

// Maps the box linearly to -1..1 on each axis, with z -zNear going to -1 and z -zFar to 1. For
// left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x 800 lands on 1. The two bounds of an
// axis must differ, as their difference is a divisor.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar, Mat4* dst) {
    dst->setZero();
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

// Expects a unit quaternion, as nothing here normalises it; other lengths do not give a pure
// rotation. For z and w both about 0.7071, zz2 and wz2 are 1, so the first column is (0, 1, 0): a
// quarter turn from x to y.
void Mat4::createRotation(const Quaternion& q, Mat4* dst) {
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx2 = q.x * x2, yy2 = q.y * y2, zz2 = q.z * z2;
    const float xy2 = q.x * y2, xz2 = q.x * z2, yz2 = q.y * z2;
    const float wx2 = q.w * x2, wy2 = q.w * y2, wz2 = q.w * z2;
    float* d = dst->m;
    d[0] = 1.0f - yy2 - zz2; d[1] = xy2 + wz2; d[2] = xz2 - wy2; d[3] = 0.0f;
    d[4] = xy2 - wz2; d[5] = 1.0f - xx2 - zz2; d[6] = yz2 + wx2; d[7] = 0.0f;
    d[8] = xz2 + wy2; d[9] = yz2 - wx2; d[10] = 1.0f - xx2 - yy2; d[11] = 0.0f;
    d[12] = 0.0f; d[13] = 0.0f; d[14] = 0.0f; d[15] = 1.0f;
}

// The angle is in radians; a positive one turns y toward z.
void Mat4::createRotationX(float angle, Mat4* dst) {
    const float c = std::cos(angle), s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

// A positive angle turns z toward x, hence the minus sign on m[2] rather than on m[8].
void Mat4::createRotationY(float angle, Mat4* dst) {
    const float c = std::cos(angle), s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Mat4::createRotationZ(float angle, Mat4* dst) {
    const float c = std::cos(angle), s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[1] = s;
    dst->m[4] = -s;
    dst->m[5] = c;
}

void Mat4::createScale(const Vec3& scale, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[0] = scale.x;
    dst->m[5] = scale.y;
    dst->m[10] = scale.z;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst) {
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

namespace {

// The 2x2 minors of the upper (a) and lower (b) halves, shared by determinant and inverse.
struct Mat4Minors {
    // The a values come from entries 0 to 7 and the b values from 8 to 15, both over the index
    // pairs 01, 02, 03, 12, 13, 23.
    float a0, a1, a2, a3, a4, a5, b0, b1, b2, b3, b4, b5;

    explicit Mat4Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]), a2(m[0] * m[7] - m[3] * m[4]),
          a3(m[1] * m[6] - m[2] * m[5]), a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]), b2(m[8] * m[15] - m[11] * m[12]),
          b3(m[9] * m[14] - m[10] * m[13]), b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14]) {}

    // Laplace expansion: each a minor meets the b minor of the two remaining indices. A scale of
    // (2, 3, 4) has a0 = 6 and b5 = 4, giving 24.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }
};

} // namespace

float Mat4::determinant() const { return Mat4Minors(m).determinant(); }

bool Mat4::inverse() {
    const Mat4Minors k(m);
    const float det = k.determinant();
    // A refused matrix stays unchanged. The determinant shrinks with the cube of a uniform scale:
    // 0.01 on three axes already gives 0.000001.
    if (std::fabs(det) <= kMathTolerance) return false;
    // Adjugate (transposed cofactors), then scaled by 1 / det.
    float t[16];
    // Collected in t because later entries still read the old m. For a scale of (2, 3, 4), t[0] is
    // 3 * 4 = 12, and 12 / 24 gives 0.5.
    t[0] = m[5] * k.b5 - m[6] * k.b4 + m[7] * k.b3;
    t[1] = -m[1] * k.b5 + m[2] * k.b4 - m[3] * k.b3;
    t[2] = m[13] * k.a5 - m[14] * k.a4 + m[15] * k.a3;
    t[3] = -m[9] * k.a5 + m[10] * k.a4 - m[11] * k.a3;
    t[4] = -m[4] * k.b5 + m[6] * k.b2 - m[7] * k.b1;
    t[5] = m[0] * k.b5 - m[2] * k.b2 + m[3] * k.b1;
    t[6] = -m[12] * k.a5 + m[14] * k.a2 - m[15] * k.a1;
    t[7] = m[8] * k.a5 - m[10] * k.a2 + m[11] * k.a1;
    t[8] = m[4] * k.b4 - m[5] * k.b2 + m[7] * k.b0;
    t[9] = -m[0] * k.b4 + m[1] * k.b2 - m[3] * k.b0;
    t[10] = m[12] * k.a4 - m[13] * k.a2 + m[15] * k.a0;
    t[11] = -m[8] * k.a4 + m[9] * k.a2 - m[11] * k.a0;
    t[12] = -m[4] * k.b3 + m[5] * k.b1 - m[6] * k.b0;
    t[13] = m[0] * k.b3 - m[1] * k.b1 + m[2] * k.b0;
    t[14] = -m[12] * k.a3 + m[13] * k.a1 - m[14] * k.a0;
    t[15] = m[8] * k.a3 - m[9] * k.a1 + m[10] * k.a0;
    MathUtil::multiplyMatrix(t, 1.0f / det, m);
    return true;
}

// Ignores the result of inverse(), so a singular matrix comes back as a plain copy; call inverse()
// itself where that must be noticed.
Mat4 Mat4::getInversed() const {
    Mat4 r(*this);
    r.inverse();
    return r;
}

// The left operand is also the destination, so multiplyMatrix must finish reading its inputs
// before it overwrites them.
void Mat4::multiply(const Mat4& mat) { MathUtil::multiplyMatrix(m, mat.m, m); }

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst) { MathUtil::multiplyMatrix(m1.m, m2.m, dst->m); }

Mat4 Mat4::operator*(const Mat4& mat) const {
    Mat4 r;
    MathUtil::multiplyMatrix(m, mat.m, r.m);
    return r;
}

Mat4& Mat4::operator*=(const Mat4& mat) {
    multiply(mat);
    return *this;
}

// Multiplies on the right, so the turn happens in this matrix's own space and leaves its
// translation alone.
void Mat4::rotate(const Quaternion& q) {
    Mat4 r;
    createRotation(q, &r);
    multiply(r);
}

void Mat4::rotateX(float angle) {
    Mat4 r;
    createRotationX(angle, &r);
    multiply(r);
}

void Mat4::rotateY(float angle) {
    Mat4 r;
    createRotationY(angle, &r);
    multiply(r);
}

void Mat4::rotateZ(float angle) {
    Mat4 r;
    createRotationZ(angle, &r);
    multiply(r);
}

void Mat4::scale(const Vec3& s) {
    Mat4 r;
    createScale(s, &r);
    multiply(r);
}

void Mat4::scale(float s) { scale(Vec3(s, s, s)); }

// Moves along this matrix's own axes: after a scale of 2, translating by (3, 0, 0) adds 6 to
// m[12].
void Mat4::translate(float x, float y, float z) {
    // Of the product with a translation only the last column changes: it becomes this matrix
    // times (x, y, z, 1), summed in the order the full product sums it.
    const float t[4] = {x, y, z, 1.0f};
    MathUtil::transformVec4(m, t, m + 12);
}

void Mat4::translate(const Vec3& t) { translate(t.x, t.y, t.z); }

// Source and destination are the same array, so transposeMatrix has to cope with overlap.
void Mat4::transpose() { MathUtil::transposeMatrix(m, m); }

Mat4 Mat4::getTransposed() const {
    Mat4 r(*this);
    r.transpose();
    return r;
}

// With w 0 the translation has no effect, which suits directions; transformPoint passes 1 to
// include it. The components travel by value, so v can be both input and output.
void Mat4::transformVector(Vec3* v) const { transformVector(v->x, v->y, v->z, 0.0f, v); }

void Mat4::transformVector(const Vec3& v, Vec3* dst) const { transformVector(v.x, v.y, v.z, 0.0f, dst); }

// The fourth component is not computed into the result, and there is no division by w.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    float out[3];
    MathUtil::transformVec4(m, x, y, z, w, out);
    dst->set(out[0], out[1], out[2]);
}

void Mat4::transformVector(Vec4* v) const { transformVector(*v, v); }

void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    // Local copies on both sides let v and dst be the same vector, as the one-argument overload
    // needs.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float out[4];
    MathUtil::transformVec4(m, in, out);
    dst->set(out[0], out[1], out[2], out[3]);
}

void Mat4::transformPoint(Vec3* p) const { transformVector(p->x, p->y, p->z, 1.0f, p); }

void Mat4::transformPoint(const Vec3& p, Vec3* dst) const { transformVector(p.x, p.y, p.z, 1.0f, dst); }

// Splits the matrix into translation, axis lengths and a quaternion; null outputs are skipped.
// Translation and scale are written before the rotation is tried, so they hold values even when
// false is returned. The columns should be perpendicular, as shear is not separated out.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const {
    if (translation) translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation) return true;

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float sx = xaxis.length();
    const float sy = yaxis.length();
    float sz = zaxis.length();
    // Lengths carry no sign, so a mirrored matrix gets its minus on z, whichever axis was flipped.
    // A scale of (-2, 3, 4) comes back as (2, 3, -4) with a half turn about y, which is the same
    // matrix.
    if (determinant() < 0.0f) sz = -sz;
    if (scale) scale->set(sx, sy, sz);
    if (!rotation) return true;
    // A nearly flat axis has no usable direction to divide out, so the rotation is left unwritten.
    if (sx < kMathTolerance || sy < kMathTolerance || std::fabs(sz) < kMathTolerance) return false;

    xaxis.scale(1.0f / sx);
    yaxis.scale(1.0f / sy);
    zaxis.scale(1.0f / sz);

    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    // For a pure rotation this sum is 4w², so s is 1 / (4w); the identity gives 4, s 0.25 and w 1.
    if (trace > 1e-6f) {
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(trace)));
        rotation->w = 0.25f / s;
        rotation->x = (yaxis.z - zaxis.y) * s;
        rotation->y = (zaxis.x - xaxis.z) * s;
        rotation->z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > zaxis.z && xaxis.x > yaxis.y) {
        // Here w is near 0 and cannot be a divisor, so the largest diagonal entry picks the
        // component to solve first. The root then covers 4x², well away from zero; the next two
        // branches do the same for y and z.
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + xaxis.x - yaxis.y - zaxis.z)));
        rotation->w = (yaxis.z - zaxis.y) * s;
        rotation->x = 0.25f / s;
        rotation->y = (yaxis.x + xaxis.y) * s;
        rotation->z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + yaxis.y - xaxis.x - zaxis.z)));
        rotation->w = (zaxis.x - xaxis.z) * s;
        rotation->x = (yaxis.x + xaxis.y) * s;
        rotation->y = 0.25f / s;
        rotation->z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = static_cast<float>(0.5 / std::sqrt(static_cast<double>(1.0f + zaxis.z - xaxis.x - yaxis.y)));
        rotation->w = (xaxis.y - yaxis.x) * s;
        rotation->x = (zaxis.x + xaxis.z) * s;
        rotation->y = (zaxis.y + yaxis.z) * s;
        rotation->z = 0.25f / s;
    }
    return true;
}

// On false, the quaternion keeps its earlier value.
bool Mat4::getRotation(Quaternion* rotation) const { return decompose(nullptr, rotation, nullptr); }

// Mirrored matrices report a negative z here.
void Mat4::getScale(Vec3* scale) const { decompose(scale, nullptr, nullptr); }

void Mat4::getTranslation(Vec3* translation) const { decompose(nullptr, nullptr, translation); }

} // namespace ge
