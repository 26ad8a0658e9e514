// The cardinal-spline and Catmull-Rom actions. Main thread only.
#include "2d/actions/ActionCardinalSpline.h"

#include <new>

#include "2d/effects/CurvePoints.h"
#include "2d/node/Node.h"
#include "2d/effects/PointArray.h"
#include "base/Create.h"
#include "base/Log.h"

namespace ge {

namespace {
constexpr float kCatmullRomTension = 0.5f;

template <typename T>
T* splineCreate(float duration, PointArray* points, float tension) {
    return createAutoreleased(new (std::nothrow) T(),
                              [&](T* action) { return action->initWithDuration(duration, points, tension); });
}
} // namespace

// [SECTION] CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    return splineCreate<CardinalSplineTo>(duration, points, tension);
}

CardinalSplineTo::~CardinalSplineTo() = default;

bool CardinalSplineTo::initWithDuration(float duration, PointArray* newPoints, float newTension) {
    ActionInterval::initWithDuration(duration);
    if (newPoints != points) points = newPoints;
    tension = newTension;
    return true;
}

bool CardinalSplineTo::hasPath() const { return points && points->count() >= 2; }

CardinalSplineTo* CardinalSplineTo::clone() const {
    return create(duration, points ? points->clone() : nullptr, tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    return create(duration, points ? points->reverse() : nullptr, tension);
}

void CardinalSplineTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // One point would make a segment of infinite length, none gives no point at all.
    if (!hasPath()) logWarning("CardinalSplineTo: a path needs at least two points; the node stays where it is");
    deltaT = hasPath() ? 1.0f / static_cast<float>(points->count() - 1) : 0.0f;
    previousPosition = node ? node->getPosition() : Vec2::ZERO;
    accumulatedDiff = Vec2::ZERO;
}

void CardinalSplineTo::update(float time) {
    if (!target || !hasPath() || !(deltaT > 0.0f)) return;
    Vec2 newPosition = curve::cardinalSplineProgress(*points, tension, deltaT, time);
    // Moves other actions make on the node stay in effect in every later frame, the way the
    // move actions stack, so the node does not jump back to the bare path once they stop.
    accumulatedDiff += target->getPosition() - previousPosition;
    newPosition += accumulatedDiff;
    updatePosition(newPosition);
}

// Public (scripts call it): without a target there is nothing to move.
void CardinalSplineTo::updatePosition(const Vec2& newPosition) {
    if (target) target->setPosition(newPosition);
    previousPosition = newPosition;
}

// [SECTION] CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    return splineCreate<CardinalSplineBy>(duration, points, tension);
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    return create(duration, points ? points->clone() : nullptr, tension);
}

void CardinalSplineBy::startWithTarget(Node* node) {
    CardinalSplineTo::startWithTarget(node);
    startPosition = node ? node->getPosition() : Vec2::ZERO;
}

void CardinalSplineBy::updatePosition(const Vec2& newPosition) {
    const Vec2 p = newPosition + startPosition;
    if (target) target->setPosition(p);
    previousPosition = p;
}

PointArray* CardinalSplineBy::reversedOffsets() const {
    if (!points) return nullptr;
    PointArray* copy = points->clone();
    if (!copy) return nullptr;
    const ssize_t count = copy->count();
    if (count == 0) return copy;

    // Offsets between neighbours.
    Vec2 p = copy->getControlPointAtIndex(0);
    for (ssize_t i = 1; i < count; ++i) {
        const Vec2 current = copy->getControlPointAtIndex(i);
        copy->replaceControlPoint(current - p, i);
        p = current;
    }

    PointArray* reversed = copy->reverse();
    if (!reversed) return nullptr;
    // The path's end becomes its start: the last point goes first, negated.
    p = reversed->getControlPointAtIndex(count - 1);
    reversed->removeControlPointAtIndex(count - 1);
    p = -p;
    reversed->insertControlPoint(p, 0);
    // Then the negated steps, summed again into offsets from the new start.
    for (ssize_t i = 1; i < count; ++i) {
        const Vec2 current = -reversed->getControlPointAtIndex(i);
        const Vec2 a = current + p;
        reversed->replaceControlPoint(a, i);
        p = a;
    }
    return reversed;
}

CardinalSplineBy* CardinalSplineBy::reverse() const { return create(duration, reversedOffsets(), tension); }

// [SECTION] Catmull-Rom

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return createAutoreleased(new (std::nothrow) CatmullRomTo(),
                              [&](CatmullRomTo* action) { return action->initWithDuration(duration, points); });
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* newPoints) {
    return CardinalSplineTo::initWithDuration(duration, newPoints, kCatmullRomTension);
}

CatmullRomTo* CatmullRomTo::clone() const { return create(duration, points ? points->clone() : nullptr); }

CatmullRomTo* CatmullRomTo::reverse() const { return create(duration, points ? points->reverse() : nullptr); }

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    return createAutoreleased(new (std::nothrow) CatmullRomBy(),
                              [&](CatmullRomBy* action) { return action->initWithDuration(duration, points); });
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* newPoints) {
    return CardinalSplineTo::initWithDuration(duration, newPoints, kCatmullRomTension);
}

CatmullRomBy* CatmullRomBy::clone() const { return create(duration, points ? points->clone() : nullptr); }

CatmullRomBy* CatmullRomBy::reverse() const { return create(duration, reversedOffsets()); }

} // namespace ge
