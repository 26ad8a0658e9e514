// ge::Ray: the entry-face tests of a ray against boxes, and its transform. Any thread.
#include "3d/Ray.h"

#include "3d/AABB.h"
#include "3d/OBB.h"
#include "math/Mat4.h"

namespace ge {

namespace {

// The entry face of one axis (a), the other two (b, c) tested strictly inside.
bool hitsEntryFace(const Vec3& origin, const Vec3& direction, const AABB& box, float Vec3::*a, float Vec3::*b,
                   float Vec3::*c) {
    // A ray parallel to this pair of faces cannot enter through them, and t would divide by zero.
    if (direction.*a == 0.0f) return false;
    // The ray enters through the face it meets first: the minimum when moving up the axis, the
    // maximum when moving down. From -5 with direction 1 and a minimum of -1, t is 4.
    const float face = direction.*a > 0.0f ? box._min.*a : box._max.*a;
    const float t = (face - origin.*a) / direction.*a;
    // A face behind the origin, or level with it, is no entry. Written as a negation, the test
    // also rejects NaN.
    if (!(t > 0.0f)) return false;
    const Vec3 p = origin + direction * t;
    return box._min.*b < p.*b && p.*b < box._max.*b && box._min.*c < p.*c && p.*c < box._max.*c;
}

} // namespace

void Ray::set(const Vec3& origin, const Vec3& direction) {
    _origin = origin;
    _direction = direction;
}

void Ray::transform(const Mat4& matrix) {
    matrix.transformPoint(&_origin);
    matrix.transformVector(&_direction);
    _direction.normalize();
}

bool Ray::intersects(const AABB& box) const {
    return hitsEntryFace(_origin, _direction, box, &Vec3::x, &Vec3::y, &Vec3::z) ||
           hitsEntryFace(_origin, _direction, box, &Vec3::y, &Vec3::z, &Vec3::x) ||
           hitsEntryFace(_origin, _direction, box, &Vec3::z, &Vec3::x, &Vec3::y);
}

bool Ray::intersects(const OBB& box) const {
    // In its own frame the oriented box is an axis-aligned one around the origin, so the other
    // test can serve it.
    const AABB local(-box._extents, box._extents);
    Mat4 frame;
    // The frame's columns are the box's axes and centre, mapping box space to world space; its
    // inverse therefore brings the ray into box space.
    frame.m[0] = box._xAxis.x;
    frame.m[1] = box._xAxis.y;
    frame.m[2] = box._xAxis.z;
    frame.m[4] = box._yAxis.x;
    frame.m[5] = box._yAxis.y;
    frame.m[6] = box._yAxis.z;
    frame.m[8] = box._zAxis.x;
    frame.m[9] = box._zAxis.y;
    frame.m[10] = box._zAxis.z;
    frame.m[12] = box._center.x;
    frame.m[13] = box._center.y;
    frame.m[14] = box._center.z;
    // A copy is transformed, so this ray keeps its world values.
    Ray inLocal(*this);
    inLocal.transform(frame.getInversed());
    return inLocal.intersects(local);
}

} // namespace ge
