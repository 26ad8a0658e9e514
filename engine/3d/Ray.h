// ge::Ray: a picking ray with entry-face tests against boxes. Plain value; any thread.
#pragma once

#include "math/Vec3.h"

namespace ge {

class AABB;
class OBB;
class Mat4;

class Ray {
public:
    Ray() : _direction(0, 0, 1) {}
    // Both stored unchanged; the direction is not normalised.
    Ray(const Vec3& origin, const Vec3& direction) : _origin(origin), _direction(direction) {}

    void set(const Vec3& origin, const Vec3& direction);
    // Moves the origin as a point and turns the direction as a vector, then normalises it.
    void transform(const Mat4& matrix);
    // Only a crossing of an entry face counts: a ray that starts inside, or grazes a face
    // plane or an edge, does not intersect.
    bool intersects(const AABB& box) const;
    bool intersects(const OBB& box) const;

    Vec3 _origin;
    Vec3 _direction;
};

} // namespace ge
