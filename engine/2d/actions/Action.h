// ge::Action, the contract of every action the action manager runs, with ge::FiniteTimeAction
// (actions with a duration) and the two untimed actions Speed and Follow. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace ge {

class Node;
class ActionInterval;

class Action : public Ref, public Clonable {
public:
    static constexpr int32_t INVALID_TAG = -1;

    ~Action() override = default;

    virtual std::string description() const;
    // A new autoreleased action of the same class; null in the base.
    Action* clone() const override { return nullptr; }
    // A new autoreleased action playing backwards; null in the base.
    virtual Action* reverse() const { return nullptr; }
    virtual bool isDone() const { return true; }
    // Called by the action manager when the action is added for a target.
    virtual void startWithTarget(Node* target);
    // Called when the action is done; the target is forgotten, the starting target kept.
    virtual void stop();
    // One frame, dt in seconds.
    virtual void step(float dt);
    // Progress from 0 to 1.
    virtual void update(float time);

    Node* getTarget() const { return target; }
    void setTarget(Node* node) { target = node; }
    Node* getOriginalTarget() const { return originalTarget; }
    void setOriginalTarget(Node* node) { originalTarget = node; }
    int32_t getTag() const { return tag; }
    void setTag(int32_t value) { tag = value; }

protected:
    Action() = default;

    Node* originalTarget = nullptr;  // not held: followed while it runs, after that a key for its manager
    Node* target = nullptr;          // not held: the action manager's element retains the target while the action runs
    int32_t tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration; }
    // Stored as given: a 0 is kept here.
    void setDuration(float value) { duration = value; }

    FiniteTimeAction* clone() const override { return nullptr; }
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    FiniteTimeAction() = default;

    float duration = 0.0f;
};

// Runs an interval action at a different time rate.
class Speed : public Action {
public:
    // Null (with a log line) for a null inner action.
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;

    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    ActionInterval* getInnerAction() const { return innerAction; }
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;

protected:
    Speed() = default;
    bool initWithAction(ActionInterval* action, float speed);

    float speed = 0.0f;
    RefPtr<ActionInterval> innerAction;
};

// Keeps the followed node in the middle of the screen by moving the target, optionally
// clamped to a world rectangle.
class Follow : public Action {
public:
    // Null (with a log line) for a null followed node.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    ~Follow() override;

    bool isBoundarySet() const { return boundarySet; }
    void setBoundarySet(bool value) { boundarySet = value; }

    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);

    Follow* clone() const override;
    Follow* reverse() const override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

protected:
    Follow() = default;

    RefPtr<Node> followedNode;
    bool boundarySet = false;
    bool boundaryFullyCovered = false;
    Vec2 halfScreenSize;
    Vec2 fullScreenSize;
    float leftBoundary = 0.0f;
    float rightBoundary = 0.0f;
    float topBoundary = 0.0f;
    float bottomBoundary = 0.0f;
    Rect worldRect;
};

} // namespace ge
