// ge::PhysicsContactData: the points and normal of one contact phase. Plain value; main thread.
#pragma once

#include "math/Vec2.h"

namespace ge {

struct PhysicsContactData {
    static constexpr int POINT_MAX = 4;
    Vec2 points[POINT_MAX];
    int count = 0;  // valid entries of points
    Vec2 normal;
};

} // namespace ge
