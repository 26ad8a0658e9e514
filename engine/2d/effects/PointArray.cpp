// ge::PointArray and the cardinal-spline point. Main thread only.
#include "2d/effects/PointArray.h"

#include <algorithm>
#include <new>

namespace ge {

namespace {
// Holds spline control points as separately allocated vectors in a list the array owns, and
// evaluates one point of a spline segment. Points are copied in and read out by value, and
// removal, replacement of the list and destruction delete what they drop.
void deletePoints(std::vector<Vec2*>* points) {
    if (!points) return;
    for (Vec2* point : *points) delete point;
    delete points;
}
} // namespace

PointArray::PointArray() : controlPoints(new std::vector<Vec2*>()) {}

PointArray::~PointArray() { deletePoints(controlPoints); }

PointArray* PointArray::create(ssize_t capacity) {
    auto* points = new (std::nothrow) PointArray();
    if (points && points->initWithCapacity(capacity)) {
        points->autorelease();
        return points;
    }
    delete points;
    return nullptr;
}

bool PointArray::initWithCapacity(ssize_t) { return true; }

PointArray* PointArray::clone() const {
    PointArray* copy = create(0);
    if (!copy) return nullptr;
    for (const Vec2* point : *controlPoints) copy->addControlPoint(*point);
    return copy;
}

void PointArray::addControlPoint(const Vec2& controlPoint) { controlPoints->push_back(new Vec2(controlPoint)); }

void PointArray::insertControlPoint(const Vec2& controlPoint, ssize_t index) {
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > count()) return;
    controlPoints->insert(controlPoints->begin() + index, new Vec2(controlPoint));
}

Vec2 PointArray::getControlPointAtIndex(ssize_t index) const {
    // Needed before the clamp, whose upper bound would be -1 for an empty list. With four points,
    // index 7 reads point 3 and index -2 reads point 0.
    if (controlPoints->empty()) return Vec2::ZERO;
    index = std::min(count() - 1, std::max(index, static_cast<ssize_t>(0)));
    return *controlPoints->at(static_cast<size_t>(index));
}

void PointArray::replaceControlPoint(const Vec2& controlPoint, ssize_t index) {
    if (index < 0 || index >= count()) return;
    // Overwrites the existing object, so pointers seen through getControlPoints() stay valid.
    Vec2* point = controlPoints->at(static_cast<size_t>(index));
    point->x = controlPoint.x;
    point->y = controlPoint.y;
}

void PointArray::removeControlPointAtIndex(ssize_t index) {
    if (index < 0 || index >= count()) return;
    auto at = controlPoints->begin() + index;
    // Erasing a raw pointer from the list frees nothing, so the point is deleted first.
    delete *at;
    controlPoints->erase(at);
}

PointArray* PointArray::reverse() const {
    PointArray* reversed = create(0);
    if (!reversed) return nullptr;
    for (auto it = controlPoints->rbegin(); it != controlPoints->rend(); ++it) reversed->addControlPoint(**it);
    return reversed;
}

void PointArray::setControlPoints(std::vector<Vec2*>* points) {
    // Passing the current list back must do nothing, or it would be deleted and then kept.
    if (points == controlPoints) return;
    deletePoints(controlPoints);
    // Null becomes an empty list, because the other methods use controlPoints without a null
    // check.
    controlPoints = points ? points : new std::vector<Vec2*>();
}

// Blends the four points with weights that add up to 1. At t = 0 only p1 counts and at t = 1 only
// p2, so the curve passes through both; p0 and p3 just bend it. With tension 0.5 and t 0.5, s is
// 0.25 and the weights are -0.03125, 0.53125, 0.53125 and -0.03125.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1 - tension) / 2;
    const float b1 = s * ((-t3 + (2 * t2)) - t);
    const float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    const float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    const float b4 = s * (t3 - t2);
    return Vec2(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

} // namespace ge
