// ge::AABB: the box's corners, containment, merging and transform. Any thread.
#include "3d/AABB.h"

#include <algorithm>

#include "math/Mat4.h"

namespace ge {

// The bounds are inside out, so the first point added becomes both min and max. This holds for
// coordinates within 99999 of the origin.
void AABB::reset() {
    _min.set(99999.0f, 99999.0f, 99999.0f);
    _max.set(-99999.0f, -99999.0f, -99999.0f);
}

void AABB::set(const Vec3& minimum, const Vec3& maximum) {
    _min = minimum;
    _max = maximum;
}

// For a box just reset the bounds cancel out and the centre is the origin, so test isEmpty first
// where that matters.
Vec3 AABB::getCenter() const { return (_min + _max) * 0.5f; }

void AABB::getCorners(Vec3* corners) const {
    corners[0].set(_min.x, _max.y, _max.z);
    corners[1].set(_min.x, _min.y, _max.z);
    corners[2].set(_max.x, _min.y, _max.z);
    corners[3].set(_max.x, _max.y, _max.z);
    corners[4].set(_max.x, _max.y, _min.z);
    corners[5].set(_max.x, _min.y, _min.z);
    corners[6].set(_min.x, _min.y, _min.z);
    corners[7].set(_min.x, _max.y, _min.z);
}

// A box with min equal to max, such as a single point, is not empty.
bool AABB::isEmpty() const { return _min.x > _max.x || _min.y > _max.y || _min.z > _max.z; }

bool AABB::containPoint(const Vec3& p) const {
    return p.x >= _min.x && p.y >= _min.y && p.z >= _min.z && p.x <= _max.x && p.y <= _max.y && p.z <= _max.z;
}

void AABB::enclose(const AABB& box) {
    _min.set(std::min(_min.x, box._min.x), std::min(_min.y, box._min.y), std::min(_min.z, box._min.z));
    _max.set(std::max(_max.x, box._max.x), std::max(_max.y, box._max.y), std::max(_max.z, box._max.z));
}

// This extends the present bounds; call reset first to fit the points alone. The tests for min and
// max are independent because the first point after a reset has to set both.
void AABB::updateMinMax(const Vec3* points, int count) {
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        if (p.x < _min.x) _min.x = p.x;
        if (p.y < _min.y) _min.y = p.y;
        if (p.z < _min.z) _min.z = p.z;
        if (p.x > _max.x) _max.x = p.x;
        if (p.y > _max.y) _max.y = p.y;
        if (p.z > _max.z) _max.z = p.z;
    }
}

// All eight corners are needed, since a rotation can make any of them the extreme one: a square
// from -1 to 1 turned 45 degrees about z gives about -1.41 to 1.41. The corners are copied out
// before reset wipes the bounds they come from.
void AABB::transform(const Mat4& matrix) {
    Vec3 corners[8];
    getCorners(corners);
    for (Vec3& corner : corners) matrix.transformPoint(&corner);
    reset();
    updateMinMax(corners, 8);
}

} // namespace ge
