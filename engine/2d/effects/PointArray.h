// ge::PointArray: an ordered list of control points for splines (the draw node's cardinal
// splines and the spline actions), and ge::cardinalSplineAt, one point of a cardinal-spline
// segment. Main thread only.
#pragma once

#include <sys/types.h>

#include <vector>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "math/Vec2.h"

namespace ge {

class PointArray : public Ref, public Clonable {
public:
    // The capacity is only a hint and not used.
    static PointArray* create(ssize_t capacity);
    bool initWithCapacity(ssize_t capacity);

    ~PointArray() override;

    // A new autoreleased array with copies of the points in the same order.
    PointArray* clone() const override;

    void addControlPoint(const Vec2& controlPoint);
    // Before position index, 0 <= index <= count; other indexes are ignored.
    void insertControlPoint(const Vec2& controlPoint, ssize_t index);
    // The index clamped into the array; zero for an empty array.
    Vec2 getControlPointAtIndex(ssize_t index) const;
    // 0 <= index < count; other indexes are ignored.
    void replaceControlPoint(const Vec2& controlPoint, ssize_t index);
    void removeControlPointAtIndex(ssize_t index);
    ssize_t count() const { return static_cast<ssize_t>(controlPoints->size()); }
    // A new autoreleased array with copies of the points in reverse order.
    PointArray* reverse() const;
    // Deletes the current points and takes ownership of the list and its points.
    void setControlPoints(std::vector<Vec2*>* controlPoints);
    const std::vector<Vec2*>* getControlPoints() const { return controlPoints; }

protected:
    PointArray();

    std::vector<Vec2*>* controlPoints;  // owned, with every point
};

// The point at t (0 to 1) of the cardinal-spline segment from p1 to p2; tension 0.5 gives the
// Catmull-Rom curve, 1 straight lines.
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension, float t);

} // namespace ge
