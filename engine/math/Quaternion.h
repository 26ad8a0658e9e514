// ge::Quaternion: rotation as (x, y, z) vector part and w scalar part. Plain value; any thread.
#pragma once

namespace ge {

class Mat4;

class Quaternion {
public:
    float x;
    float y;
    float z;
    float w;

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // From (x, y, z, w).
    explicit Quaternion(const float* array) : x(array[0]), y(array[1]), z(array[2]), w(array[3]) {}

    static const Quaternion& identity();

    void set(float xx, float yy, float zz, float ww) { x = xx; y = yy; z = zz; w = ww; }
    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

    // Unchanged when the squared norm is exactly 1 or the norm is below 1e-6.
    void normalize();
    Quaternion getNormalized() const;

    // The rotation part of the matrix (Mat4::getRotation).
    static void createFromRotationMatrix(const Mat4& m, Quaternion* dst);

    // Fast polynomial approximation of spherical interpolation along the shorter arc; t = 0
    // answers q1 and t = 1 answers q2 exactly. dst may be q1 or q2.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
    static void slerp(float q1x, float q1y, float q1z, float q1w, float q2x, float q2y, float q2z, float q2w,
                      float t, float* dstx, float* dsty, float* dstz, float* dstw);

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

} // namespace ge
