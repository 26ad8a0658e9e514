// Interval actions that rotate, move, jump, follow a Bezier curve, skew and scale their target.
// Start values are read at every start; the movements stack with other movers. Main thread only.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace ge {

// These classes hold what an action was asked to do, which create sets, and what it derives from
// the node, which startWithTarget fills in before update may be used. The By actions take relative
// amounts and can be reversed at any time. The To actions take final values and return null from
// reverse, except MoveTo, which inherits MoveBy's. Clones are made from the requested values, not
// from the progress of a run. The constructors are protected, so actions come from the create
// methods.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    static RotateTo* create(float duration, const Vec3& angles);  // 3-D rotation

    RotateTo* clone() const override;
    // Callers must expect null: the angle to go back to is the node's own and is not known until a
    // start.
    RotateTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

    // Chooses which rotation of the node is read and written, and which create a clone goes
    // through.
    bool is3D = false;
    // Kept as given, in degrees; only the start angle is wrapped.
    Vec3 dstAngle;
    Vec3 startAngle;
    // Valid after a start: the short way from startAngle to dstAngle, each axis by itself.
    Vec3 diffAngle;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, float angleX, float angleY);
    static RotateBy* create(float duration, const Vec3& angles);  // 3-D rotation

    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateBy() = default;

    bool is3D = false;
    // Applied in full, so values beyond one turn are meaningful.
    Vec3 deltaAngle;
    Vec3 startAngle;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;

    Vec2 positionDelta;
    // Not constant during a run: moves made by others are added to it, so the offset always counts
    // from a start that includes them.
    Vec2 startPosition;
    // The position this action wrote last. Any difference from the node's current position is
    // taken as someone else's move.
    Vec2 previousPosition;
};

// Its reverse is the MoveBy reverse of the delta found at its last start.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);

    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;

    // Absolute target; the inherited positionDelta is derived from it at each start and is not
    // meaningful before the first.
    Vec2 endPosition;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float skewX, float skewY);

    SkewTo* clone() const override;
    SkewTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SkewTo() = default;

    float skewX = 0.0f;  // the amounts of a SkewBy
    float skewY = 0.0f;
    float startSkewX = 0.0f;
    float startSkewY = 0.0f;
    // In a SkewBy these two hold the amounts after create and the absolute end skews after a
    // start.
    float endSkewX = 0.0f;
    float endSkewY = 0.0f;
    // The change over the whole run, set at each start; update multiplies it by the time.
    float deltaX = 0.0f;
    float deltaY = 0.0f;
};

// Shares SkewTo's update and differs only in how the deltas are found: they are the given amounts,
// without the short way round.
class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);

    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;
};

class JumpBy : public ActionInterval {
public:
    // A negative jump count leaves count, height and delta at 0 (with a log line).
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    JumpBy() = default;
    // Returns false for a negative count and then leaves the jump fields untouched; the duration
    // is set either way.
    bool initJump(float duration, const Vec2& delta, float height, int jumps);

    Vec2 startPosition;
    // The move over the whole run, without the hops. A JumpTo overwrites it at each start.
    Vec2 delta;
    float height = 0.0f;
    // Zero is accepted and gives a straight move without hops.
    int jumps = 0;
    Vec2 previousPosition;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);

    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;

    Vec2 endPosition;
};

// The meaning depends on the user: BezierBy takes all three points as offsets from the node's
// start, BezierTo as absolute positions.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint1;
    Vec2 controlPoint2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierBy() = default;

    // Always relative to the start. In a BezierTo it is filled in by startWithTarget.
    BezierConfig config;
    Vec2 startPosition;
    Vec2 previousPosition;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

    // The absolute points as given, kept apart from config so that a start does not destroy them.
    BezierConfig toConfig;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);  // Z becomes 1
    static ScaleTo* create(float duration, float sx, float sy, float sz);

    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ScaleTo() = default;
    // Sets the end scales (the factors of a ScaleBy) of a new action; null stays null.
    template <class T>
    static T* withEndScale(T* action, float sx, float sy, float sz) {
        if (action) {
            action->endScaleX = sx;
            action->endScaleY = sy;
            action->endScaleZ = sz;
        }
        return action;
    }

    float startScaleX = 0.0f;
    float startScaleY = 0.0f;
    float startScaleZ = 0.0f;
    // Final values in a ScaleTo, factors in a ScaleBy; a start changes them in neither.
    float endScaleX = 0.0f;
    float endScaleY = 0.0f;
    float endScaleZ = 0.0f;
    float deltaX = 0.0f;
    float deltaY = 0.0f;
    float deltaZ = 0.0f;
};

// The end scales act as factors on the start scale.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    // Must replace the deltas made by ScaleTo's start, which reads the factors as final scales.
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

} // namespace ge
