// ge::OBB: oriented bounding box with a separating-axis intersection test. Plain value; any
// thread.
#pragma once

#include "math/Vec3.h"

namespace ge {

class AABB;
class Mat4;

class OBB {
public:
    // All fifteen floats 0.
    OBB() = default;
    explicit OBB(const AABB& box);
    // Axes fitted to the points' covariance; a null array or a count of 0 or less gives the
    // all-zero box.
    OBB(const Vec3* points, int count);

    void reset();
    void set(const Vec3& center, const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis, const Vec3& extents);
    // Bounds included.
    bool containPoint(const Vec3& point) const;
    // In the corner order of ge::AABB.
    void getCorners(Vec3* corners) const;
    // Touching boxes intersect; there is no tolerance.
    bool intersects(const OBB& box) const;
    void transform(const Mat4& matrix);

    // Helpers of the separating-axis test.
    void projectOntoAxis(const OBB& box, const Vec3& axis, float* min, float* max) const;
    Vec3 edgeDirection(int index) const;
    Vec3 faceDirection(int index) const;

    Vec3 _center;
    Vec3 _xAxis;
    Vec3 _yAxis;
    Vec3 _zAxis;
    Vec3 _extents;
};

} // namespace ge
