// Interval actions: ge::ActionInterval (driven with a normalised time over its duration), the
// empty ExtraAction, DelayTime and the composites Sequence, Spawn, Repeat, RepeatForever,
// ReverseTime and TargetedAction. Main thread only.
#pragma once

#include <vector>

#include "2d/actions/Action.h"
#include "base/RefPtr.h"

namespace ge {

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return elapsed; }
    // Stores d, or the float epsilon for 0 so that step never divides by zero.
    bool initWithDuration(float d);

    void setAmplitudeRate(float) {}
    float getAmplitudeRate() { return 0.0f; }

    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    // The first step ignores dt and updates with 0.
    void step(float dt) override;

protected:
    ActionInterval() = default;

    float elapsed = 0.0f;
    bool firstTick = true;
};

// An empty part: pairs a single action in a sequence or spawn.
class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();
    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float time) override;

protected:
    ExtraAction() = default;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float time) override;

protected:
    DelayTime() = default;
};

class Sequence : public ActionInterval {
public:
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    // The list ends with a null; null when the first action is null.
    static Sequence* create(FiniteTimeAction* first, ...);
    // Null for an empty array.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Sequence* clone() const override;
    // Null when either part has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Sequence() = default;

    RefPtr<FiniteTimeAction> actions[2];
    float split = 0.0f;
    int last = -1;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;

    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    FiniteTimeAction* getInnerAction() const { return innerAction; }
    void setInnerAction(FiniteTimeAction* action);

    // Both keep the count this Repeat was created with.
    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Repeat() = default;

    unsigned int times = 0;
    unsigned int total = 0;
    float next = 0.0f;
    bool actionInstant = false;
    RefPtr<FiniteTimeAction> innerAction;
    unsigned int createdTimes = 0;
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    ActionInterval* getInnerAction() const { return innerAction; }
    void setInnerAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    // Carries the overshoot of a finished run into the next run.
    void step(float dt) override;

protected:
    RepeatForever() = default;

    RefPtr<ActionInterval> innerAction;
};

class Spawn : public ActionInterval {
public:
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    static Spawn* create(FiniteTimeAction* first, ...);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    // The shorter part is lengthened with a delay so both span the longer duration.
    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Spawn() = default;

    RefPtr<FiniteTimeAction> one;
    RefPtr<FiniteTimeAction> two;
};

class ReverseTime : public ActionInterval {
public:
    // Holds a clone of the action.
    static ReverseTime* create(FiniteTimeAction* action);
    ~ReverseTime() override;

    ReverseTime* clone() const override;
    // A clone of the held action (an instant one is paired with an ExtraAction to stay an
    // interval action).
    ActionInterval* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    ReverseTime() = default;

    RefPtr<FiniteTimeAction> other;
};

// Runs the action on a forced target instead of its own.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;

    Node* getForcedTarget() const { return forcedTarget; }
    void setForcedTarget(Node* node);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    // Stops the held action only; this action's own target stays set.
    void stop() override;
    void update(float time) override;

protected:
    TargetedAction() = default;

    RefPtr<FiniteTimeAction> action;
    RefPtr<Node> forcedTarget;
};

} // namespace ge
