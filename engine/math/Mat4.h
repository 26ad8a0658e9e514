// ge::Mat4: 4x4 float matrix of node transforms, cameras and projections. Column-major as GL
// expects (element row r, column c is m[c*4 + r]; m[12..14] the translation), column vectors
// multiplied on the right, A*B applies B first. Plain value, exactly 16 floats; any thread.
#pragma once

#include "math/Vec3.h"
#include "math/Vec4.h"

namespace ge {

class Quaternion;

class Mat4 {
public:
    float m[16];

    // The identity.
    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Arguments in reading order, row by row (mRC = row R, column C, from 1); stored column-major.
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                   float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44} {}
    // 16 floats already in column-major order.
    explicit Mat4(const float* mat) { set(mat); }

    void set(const float* mat);
    void setIdentity();
    void setZero();
    bool isIdentity() const;

    // View matrix looking from eye at target (right-handed, camera down -z).
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* dst);
    // Field of view in degrees. A half-angle at a multiple of a right angle (a field of view of
    // 0 or 180) has no usable tangent: dst is then left untouched.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar, Mat4* dst);
    // The quaternion is used as it is, not normalised.
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createRotationZ(float angle, Mat4* dst);
    static void createScale(const Vec3& scale, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);

    float determinant() const;
    // False, matrix unchanged, when |determinant| <= 2e-37.
    bool inverse();
    // An inverted copy; a singular matrix comes back unchanged.
    Mat4 getInversed() const;

    // this = this * mat.
    void multiply(const Mat4& mat);
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    Mat4 operator*(const Mat4& mat) const;
    Mat4& operator*=(const Mat4& mat);

    // Each: this = this * (the named transform).
    void rotate(const Quaternion& q);
    void rotateX(float angle);
    void rotateY(float angle);
    void rotateZ(float angle);
    void scale(const Vec3& s);
    void scale(float s);
    void translate(float x, float y, float z);
    void translate(const Vec3& t);
    void transpose();
    Mat4 getTransposed() const;

    // Direction: v = first three components of this * (v, 0).
    void transformVector(Vec3* v) const;
    void transformVector(const Vec3& v, Vec3* dst) const;
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;
    // Point: first three components of this * (p, 1).
    void transformPoint(Vec3* p) const;
    void transformPoint(const Vec3& p, Vec3* dst) const;

    // Any output may be null. False (rotation untouched) when a scale is (nearly) zero and the
    // rotation is asked for. A negative determinant shows as a negative z scale.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;
    void getScale(Vec3* scale) const;
    void getTranslation(Vec3* translation) const;

    bool operator==(const Mat4& o) const;
    bool operator!=(const Mat4& o) const { return !(*this == o); }

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;
};

inline Vec4 operator*(const Mat4& m, const Vec4& v) {
    Vec4 r;
    m.transformVector(v, &r);
    return r;
}

} // namespace ge
