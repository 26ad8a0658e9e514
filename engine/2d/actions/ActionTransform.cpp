// Rotation, movement, skew and scale actions. Main thread only.
// Sections: RotateTo; RotateBy; MoveBy / MoveTo; SkewTo / SkewBy; JumpBy / JumpTo; BezierBy /
// BezierTo; ScaleTo / ScaleBy.
#include "2d/actions/ActionTransform.h"

#include <cmath>
#include <new>

#include "2d/node/Node.h"
#include "base/Log.h"

namespace ge {

namespace {
// Each action is built by a static create, prepared in startWithTarget and driven by update, which
// takes the progress as a fraction and writes the matching state to the node. A start calls the
// base start first, then reads the node and fixes the start value and difference that update
// scales. MoveTo, JumpTo and BezierTo only work out a relative path and leave the stepping to
// their By class; SkewBy and ScaleBy instead borrow the update of their To class. Without a
// target, a start ends after the base call and an update does nothing.
template <class T>
T* transformFinish(T* action, float duration) {
    // A failed nothrow allocation arrives here as null and is passed back, so the create methods
    // need no check of their own after this call.
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

// The remainder keeps the angle's sign.
float transformNormalise(float angle, float turn) {
    // fmod takes the sign of its first argument, so the result lies strictly between -turn and
    // turn: with a turn of 360, 370 becomes 10 and -370 becomes -10.
    return angle > 0.0f ? std::fmod(angle, turn) : std::fmod(angle, -turn);
}

// The short way round for a difference within 540 degrees.
float transformShortWay(float diff) {
    // From 350 to 10 the difference is -340, which becomes 20. Exactly 180 or -180 is left alone.
    // At most one turn is corrected, so 720 comes out as 360, not 0.
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
    return diff;
}

// Each step is computed from the start, not from the step before, so rounding does not build up.
// The rotation is written as an absolute value: unlike the moves, it overwrites what others set
// during the run.
void transformApplyRotation(Node* node, bool is3D, const Vec3& start, const Vec3& diff, float t) {
    if (is3D) {
        node->setRotation3D(Vec3(start.x + diff.x * t, start.y + diff.y * t, start.z + diff.z * t));
    } else if (start.x == start.y && diff.x == diff.y) {
        // When start and difference both match on X and Y, the two stay equal for every t and one
        // rotation value describes them.
        node->setRotation(start.x + diff.x * t);
    } else {
        node->setRotationSkewX(start.x + diff.x * t);
        node->setRotationSkewY(start.y + diff.y * t);
    }
}

// In the 2-D case x and y carry the two rotation skews, the same layout transformApplyRotation
// writes back; z is unused.
Vec3 transformReadRotation(Node* node, bool is3D) {
    if (is3D) return node->getRotation3D();
    return Vec3(node->getRotationSkewX(), node->getRotationSkewY(), 0.0f);
}

// The movers stack: whatever else moved the node since the last update stays in effect, and
// the node goes to the start so carried plus the action's offset so far.
void transformStackedMove(Node* node, Vec2& start, Vec2& previous, const Vec2& offset) {
    // Example on one axis: start 10, offset 25, so the node was put at 35. Something else pushes
    // it to 40; start becomes 15, and the next offset of 50 puts the node at 65, with the push of
    // 5 kept.
    start += node->getPosition() - previous;
    previous = start + offset;
    node->setPosition(previous);
}
} // namespace

// [SECTION] RotateTo

RotateTo* RotateTo::create(float duration, float angle) { return create(duration, angle, angle); }

RotateTo* RotateTo::create(float duration, float angleX, float angleY) {
    RotateTo* action = new (std::nothrow) RotateTo();
    if (action) action->dstAngle = Vec3(angleX, angleY, 0.0f);
    return transformFinish(action, duration);
}

RotateTo* RotateTo::create(float duration, const Vec3& angles) {
    RotateTo* action = new (std::nothrow) RotateTo();
    if (action) {
        action->dstAngle = angles;
        action->is3D = true;
    }
    return transformFinish(action, duration);
}

RotateTo* RotateTo::clone() const {
    // The two-angle overload would drop the z angle and the is3D mark, so each kind is cloned
    // through its own create.
    return is3D ? create(duration, dstAngle) : create(duration, dstAngle.x, dstAngle.y);
}

// The node may finish a whole turn away from dstAngle: from 350 to 10 the difference is 20, so the
// last step writes 370, which looks the same as 10.
void RotateTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    startAngle = transformReadRotation(target, is3D);
    // In the 2-D case z is neither read from the node nor written to it, so it is left out of the
    // loop.
    const int axes = is3D ? 3 : 2;
    float* start[3] = {&startAngle.x, &startAngle.y, &startAngle.z};
    const float dst[3] = {dstAngle.x, dstAngle.y, dstAngle.z};
    float* diff[3] = {&diffAngle.x, &diffAngle.y, &diffAngle.z};
    for (int i = 0; i < axes; ++i) {
        *start[i] = transformNormalise(*start[i], 360.0f);
        *diff[i] = transformShortWay(dst[i] - *start[i]);
    }
}

void RotateTo::update(float time) {
    if (target) transformApplyRotation(target, is3D, startAngle, diffAngle, time);
}

// [SECTION] RotateBy

RotateBy* RotateBy::create(float duration, float angle) { return create(duration, angle, angle); }

RotateBy* RotateBy::create(float duration, float angleX, float angleY) {
    RotateBy* action = new (std::nothrow) RotateBy();
    if (action) action->deltaAngle = Vec3(angleX, angleY, 0.0f);
    return transformFinish(action, duration);
}

RotateBy* RotateBy::create(float duration, const Vec3& angles) {
    RotateBy* action = new (std::nothrow) RotateBy();
    if (action) {
        action->deltaAngle = angles;
        action->is3D = true;
    }
    return transformFinish(action, duration);
}

RotateBy* RotateBy::clone() const {
    return is3D ? create(duration, deltaAngle) : create(duration, deltaAngle.x, deltaAngle.y);
}

RotateBy* RotateBy::reverse() const {
    return is3D ? create(duration, -deltaAngle) : create(duration, -deltaAngle.x, -deltaAngle.y);
}

// The delta is neither wrapped nor shortened, so a RotateBy of 720 makes two full turns.
void RotateBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (target) startAngle = transformReadRotation(target, is3D);
}

void RotateBy::update(float time) {
    if (target) transformApplyRotation(target, is3D, startAngle, deltaAngle, time);
}

// [SECTION] MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* action = new (std::nothrow) MoveBy();
    if (action) action->positionDelta = delta;
    return transformFinish(action, duration);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(duration, positionDelta); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration, -positionDelta); }

void MoveBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    // Both must begin at the current position. If previousPosition kept a value from an earlier
    // run, the first update would take the gap for someone else's move and add it to the start.
    previousPosition = startPosition = target->getPosition();
}

void MoveBy::update(float time) {
    // The offset passed is the total since the start, not the part added since the last update.
    if (target) transformStackedMove(target, startPosition, previousPosition, positionDelta * time);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* action = new (std::nothrow) MoveTo();
    if (action) action->endPosition = position;
    return transformFinish(action, duration);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(duration, endPosition); }

void MoveTo::startWithTarget(Node* node) {
    MoveBy::startWithTarget(node);
    // The delta is fixed once per start, so a push from another mover during the run shifts the
    // final position away from endPosition by that push.
    if (target) positionDelta = endPosition - target->getPosition();
}

// [SECTION] SkewTo / SkewBy

SkewTo* SkewTo::create(float duration, float sx, float sy) {
    SkewTo* action = new (std::nothrow) SkewTo();
    if (action) {
        action->endSkewX = sx;
        action->endSkewY = sy;
    }
    return transformFinish(action, duration);
}

SkewTo* SkewTo::clone() const { return SkewTo::create(duration, endSkewX, endSkewY); }

void SkewTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    startSkewX = transformNormalise(target->getSkewX(), 180.0f);
    startSkewY = transformNormalise(target->getSkewY(), 360.0f);
    // The short way applies to skew too: from 350 to 0 the Y difference is -350, which becomes 10,
    // and the run ends at 360.
    deltaX = transformShortWay(endSkewX - startSkewX);
    deltaY = transformShortWay(endSkewY - startSkewY);
}

void SkewTo::update(float time) {
    if (!target) return;
    target->setSkewX(startSkewX + deltaX * time);
    target->setSkewY(startSkewY + deltaY * time);
}

SkewBy* SkewBy::create(float duration, float dx, float dy) {
    SkewBy* action = new (std::nothrow) SkewBy();
    if (action) {
        // The amount is kept twice because startWithTarget overwrites endSkewX and endSkewY with
        // absolute values; clone and reverse need the untouched skewX and skewY.
        action->skewX = action->endSkewX = dx;
        action->skewY = action->endSkewY = dy;
    }
    return transformFinish(action, duration);
}

SkewBy* SkewBy::clone() const { return SkewBy::create(duration, skewX, skewY); }
SkewBy* SkewBy::reverse() const { return SkewBy::create(duration, -skewX, -skewY); }

void SkewBy::startWithTarget(Node* node) {
    SkewTo::startWithTarget(node);
    if (!target) return;
    // This replaces the short-way difference SkewTo has just computed. Starting from 0, a SkewBy
    // of 270 would otherwise go by -90.
    deltaX = skewX;
    deltaY = skewY;
    endSkewX = startSkewX + deltaX;
    endSkewY = startSkewY + deltaY;
}

// [SECTION] JumpBy / JumpTo

bool JumpBy::initJump(float d, const Vec2& by, float h, int count) {
    // The duration is set ahead of the count check, so an action with a refused count still has
    // its length.
    initWithDuration(d);
    if (count < 0) {
        logWarning("JumpBy: refused a negative jump count %d", count);
        return false;
    }
    delta = by;
    height = h;
    jumps = count;
    return true;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    JumpBy* action = new (std::nothrow) JumpBy();
    if (!action) return nullptr;
    // The result is deliberately not acted on here: a refused count still yields a JumpBy, whose
    // offset stays 0 for the whole run.
    action->initJump(duration, delta, height, jumps);
    action->autorelease();
    return action;
}

JumpBy* JumpBy::clone() const { return JumpBy::create(duration, delta, height, jumps); }
// Only the delta changes sign. A hop is symmetric in time, so height and count serve both
// directions.
JumpBy* JumpBy::reverse() const { return JumpBy::create(duration, -delta, height, jumps); }

void JumpBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    previousPosition = startPosition = target->getPosition();
}

void JumpBy::update(float time) {
    if (!target) return;
    // This is the position within the current hop, from 0 up to but not including 1. With 2 jumps,
    // time 0.25 gives 0.5, the top of the first hop.
    const float frac = std::fmod(time * static_cast<float>(jumps), 1.0f);
    // The product 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in its middle, so a
    // height of 50 gives 37.5 at frac 0.25 and 50 at 0.5. At time 1 frac is 0 and only delta
    // remains; with 0 jumps the path is a straight line.
    const float y = (1.0f - frac) * (frac * (height * 4.0f)) + delta.y * time;
    transformStackedMove(target, startPosition, previousPosition, Vec2(delta.x * time, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    JumpTo* action = new (std::nothrow) JumpTo();
    if (!action) return nullptr;
    // An empty delta is passed because the real one depends on where the node stands at the start.
    if (action->initJump(duration, Vec2(), height, jumps)) action->endPosition = position;
    action->autorelease();
    return action;
}

JumpTo* JumpTo::clone() const { return JumpTo::create(duration, endPosition, height, jumps); }

void JumpTo::startWithTarget(Node* node) {
    JumpBy::startWithTarget(node);
    // JumpBy's start must run first, since it reads startPosition. The delta is found anew at
    // every start, so a second run from elsewhere still aims at endPosition.
    if (target) delta = endPosition - startPosition;
}

// [SECTION] BezierBy / BezierTo

namespace {
// One axis of a cubic Bezier curve whose first point is 0, which is why there is no s * s * s
// term. It gives 0 at t 0 and d at t 1; with b 0, c 100 and d 100, t 0.5 gives 37.5 + 12.5 = 50.
float transformBezierAt(float b, float c, float d, float t) {
    const float s = 1.0f - t;
    return 3.0f * t * s * s * b + 3.0f * t * t * s * c + t * t * t * d;
}
} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& c) {
    BezierBy* action = new (std::nothrow) BezierBy();
    if (action) action->config = c;
    return transformFinish(action, duration);
}

BezierBy* BezierBy::clone() const { return BezierBy::create(duration, config); }

// The way back starts at the old end, so the points are measured from there and the control points
// swap roles. End (100, 0) with controls (20, 50) and (80, 50) becomes end (-100, 0) with controls
// (-20, 50) and (-80, 50).
BezierBy* BezierBy::reverse() const {
    BezierConfig back;
    back.endPosition = -config.endPosition;
    back.controlPoint1 = config.controlPoint2 - config.endPosition;
    back.controlPoint2 = config.controlPoint1 - config.endPosition;
    return BezierBy::create(duration, back);
}

void BezierBy::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    previousPosition = startPosition = target->getPosition();
}

void BezierBy::update(float time) {
    if (!target) return;
    const float x = transformBezierAt(config.controlPoint1.x, config.controlPoint2.x,
                                      config.endPosition.x, time);
    const float y = transformBezierAt(config.controlPoint1.y, config.controlPoint2.y,
                                      config.endPosition.y, time);
    transformStackedMove(target, startPosition, previousPosition, Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& c) {
    BezierTo* action = new (std::nothrow) BezierTo();
    if (action) action->toConfig = c;
    return transformFinish(action, duration);
}

BezierTo* BezierTo::clone() const { return BezierTo::create(duration, toConfig); }

void BezierTo::startWithTarget(Node* node) {
    BezierBy::startWithTarget(node);
    if (!target) return;
    // The inherited update expects offsets from the start. toConfig itself stays absolute, so
    // clones and later starts from other positions use the same points.
    config.endPosition = toConfig.endPosition - startPosition;
    config.controlPoint1 = toConfig.controlPoint1 - startPosition;
    config.controlPoint2 = toConfig.controlPoint2 - startPosition;
}

// [SECTION] ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s, s); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz) {
    // The allocation is done here, not in a shared helper, because the constructors are protected.
    return transformFinish(withEndScale(new (std::nothrow) ScaleTo(), sx, sy, sz), duration);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration, endScaleX, endScaleY, endScaleZ); }

void ScaleTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    if (!target) return;
    startScaleX = target->getScaleX();
    startScaleY = target->getScaleY();
    startScaleZ = target->getScaleZ();
    // The end scale is a final value here: from 2 to 3 the delta is 1. ScaleBy recomputes these
    // deltas after this method has run.
    deltaX = endScaleX - startScaleX;
    deltaY = endScaleY - startScaleY;
    deltaZ = endScaleZ - startScaleZ;
}

void ScaleTo::update(float time) {
    if (!target) return;
    target->setScaleX(startScaleX + deltaX * time);
    target->setScaleY(startScaleY + deltaY * time);
    target->setScaleZ(startScaleZ + deltaZ * time);
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s, s); }
// Here the 1 is a factor and leaves the Z scale as it was, whereas ScaleTo drives Z to 1.
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return create(duration, sx, sy, 1.0f); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz) {
    return transformFinish(withEndScale(new (std::nothrow) ScaleBy(), sx, sy, sz), duration);
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration, endScaleX, endScaleY, endScaleZ); }

ScaleBy* ScaleBy::reverse() const {
    // Reciprocal factors undo the scaling: a factor of 2 is reversed by 0.5.
    return ScaleBy::create(duration, 1.0f / endScaleX, 1.0f / endScaleY, 1.0f / endScaleZ);
}

void ScaleBy::startWithTarget(Node* node) {
    ScaleTo::startWithTarget(node);
    if (!target) return;
    // A start scale of 2 with a factor of 3 gives a delta of 4 and ends at 6. The factors
    // themselves are not overwritten, so clone, reverse and later starts can use them again.
    deltaX = startScaleX * endScaleX - startScaleX;
    deltaY = startScaleY * endScaleY - startScaleY;
    deltaZ = startScaleZ * endScaleZ - startScaleZ;
}

} // namespace ge
