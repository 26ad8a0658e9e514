// Actions that move a node along a cardinal spline through a point array: CardinalSplineTo
// through absolute points, CardinalSplineBy through offsets from where the node stood at the
// start, and the Catmull-Rom forms of both (tension 0.5). Main thread only.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace ge {

class PointArray;

class CardinalSplineTo : public ActionInterval {
public:
    // Null only when memory runs out.
    static CardinalSplineTo* create(float duration, PointArray* points, float tension);

    CardinalSplineTo() = default;
    ~CardinalSplineTo() override;

    // Retains the points (releasing any earlier ones); always true.
    bool initWithDuration(float duration, PointArray* points, float tension);
    PointArray* getPoints() const { return points; }
    float getTension() const { return tension; }

    CardinalSplineTo* clone() const override;
    // The same path from the last point back to the first.
    CardinalSplineTo* reverse() const override;
    // Fewer than two points define no path: the action then leaves the node alone.
    void startWithTarget(Node* target) override;
    void update(float time) override;
    virtual void updatePosition(const Vec2& newPosition);

protected:
    bool hasPath() const;

    RefPtr<PointArray> points;
    float deltaT = 0.0f;           // the share of the progress one segment takes
    float tension = 0.0f;
    Vec2 previousPosition;
    // What other actions moved the node by while this one ran; it stays in the position.
    Vec2 accumulatedDiff;
};

class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy() = default;

    CardinalSplineBy* clone() const override;
    // The same offsets run backwards from the end of the path.
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void updatePosition(const Vec2& newPosition) override;

protected:
    // The offsets of the reversed path, or null without points.
    PointArray* reversedOffsets() const;

    Vec2 startPosition;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomTo* clone() const override;
    CatmullRomTo* reverse() const override;

protected:
    CatmullRomTo() = default;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

protected:
    CatmullRomBy() = default;
};

} // namespace ge
