// ge::AABB: axis-aligned bounding box of 3D sprites and mesh parts. Plain value; any thread.
#pragma once

#include "math/Vec3.h"

namespace ge {

class Mat4;

class AABB {
public:
    // The empty box: min above max on every axis.
    AABB() { reset(); }
    AABB(const Vec3& minimum, const Vec3& maximum) : _min(minimum), _max(maximum) {}

    void reset();
    void set(const Vec3& minimum, const Vec3& maximum);
    Vec3 getCenter() const;
    // Corners 0..3 on the front (max z) face, 4..7 on the back: left top, left bottom, right
    // bottom, right top, then right top, right bottom, left bottom, left top.
    void getCorners(Vec3* corners) const;
    bool isEmpty() const;
    // Bounds included.
    bool containPoint(const Vec3& point) const;
    void enclose(const AABB& box);
    void updateMinMax(const Vec3* points, int count);
    // The box of the eight transformed corners; an empty box is not treated apart.
    void transform(const Mat4& matrix);

    Vec3 _min;
    Vec3 _max;
};

} // namespace ge
