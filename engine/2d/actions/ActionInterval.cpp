// Interval actions and the composites. Main thread only.
// Sections: ActionInterval; ExtraAction, DelayTime; Sequence; Repeat; RepeatForever; Spawn;
// ReverseTime; TargetedAction.
#include "2d/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <new>

#include "2d/actions/ActionInstant.h"
#include "2d/node/Node.h"
#include "base/Log.h"

namespace ge {

namespace {
// Turns elapsed time into a normalised time from 0 to 1 and feeds it to update, where the
// composites pass it on to the actions they hold. ActionInterval::step does the conversion;
// Sequence, Repeat, Spawn, ReverseTime and TargetedAction rescale or forward the result, while
// RepeatForever steps its inner action directly. Composites start their held actions themselves,
// in startWithTarget or, for Sequence, as late as update, so startWithTarget must come before the
// first update. Factories return autoreleased objects, or null when a required action is missing
// or an allocation fails.
constexpr float kIntervalEpsilon = 1.1920929e-7f;

// Takes over a freshly created action and deletes it at once when its init failed. The action must
// not be null, so the factories test the allocation before calling.
template <class T>
T* intervalAutorelease(T* action, bool ok) {
    if (!ok) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Varargs lists nest to the left; a single action pairs with an ExtraAction.
template <class T>
T* intervalNestList(FiniteTimeAction* first, va_list args) {
    if (!first) return nullptr;
    FiniteTimeAction* now = first;
    FiniteTimeAction* next = va_arg(args, FiniteTimeAction*);
    if (!next) return T::createWithTwoActions(first, ExtraAction::create());
    while (next) {
        // Each round wraps the result so far: a, b, c becomes T(T(a, b), c). After one round now
        // is a T, which is what makes the static_cast below valid.
        now = T::createWithTwoActions(now, next);
        if (!now) return nullptr;
        next = va_arg(args, FiniteTimeAction*);
    }
    return static_cast<T*>(now);
}

template <class T>
T* intervalNestArray(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty() || !actions[0]) return nullptr;
    if (actions.size() == 1) return T::createWithTwoActions(actions[0], ExtraAction::create());
    FiniteTimeAction* prev = actions[0];
    for (size_t i = 1; i < actions.size(); ++i) {
        // A null in the middle makes the whole array yield null, whereas in the varargs form a
        // null just ends the list.
        prev = T::createWithTwoActions(prev, actions[i]);
        if (!prev) return nullptr;
    }
    return static_cast<T*>(prev);
}
} // namespace

// [SECTION] ActionInterval

bool ActionInterval::initWithDuration(float d) {
    // A zero duration takes two steps to finish: the first leaves elapsed at 0, below the epsilon,
    // and the next one with a positive dt passes it.
    duration = d == 0.0f ? kIntervalEpsilon : d;
    elapsed = 0.0f;
    firstTick = true;
    return true;
}

bool ActionInterval::isDone() const {
    return elapsed >= duration;
}

void ActionInterval::startWithTarget(Node* node) {
    FiniteTimeAction::startWithTarget(node);
    elapsed = 0.0f;
    firstTick = true;
}

void ActionInterval::step(float dt) {
    if (firstTick) {
        firstTick = false;
        elapsed = 0.0f;
    } else {
        elapsed += dt;
    }
    // With a duration of 2 and elapsed at 0.5 this gives 0.25. The clamp below makes the final
    // update exactly 1 when a frame overshoots, while elapsed keeps the excess for RepeatForever
    // to read.
    const float r = elapsed / std::max(duration, kIntervalEpsilon);
    update(r >= 1.0f ? 1.0f : (r > 0.0f ? r : 0.0f));
}

// [SECTION] ExtraAction, DelayTime

ExtraAction* ExtraAction::create() {
    auto* action = new (std::nothrow) ExtraAction();
    return action ? intervalAutorelease(action, true) : nullptr;
}

ExtraAction* ExtraAction::clone() const { return ExtraAction::create(); }
ExtraAction* ExtraAction::reverse() const { return ExtraAction::create(); }
void ExtraAction::step(float) {}
void ExtraAction::update(float) {}

DelayTime* DelayTime::create(float d) {
    auto* action = new (std::nothrow) DelayTime();
    return action ? intervalAutorelease(action, action->initWithDuration(d)) : nullptr;
}

DelayTime* DelayTime::clone() const { return DelayTime::create(duration); }
DelayTime* DelayTime::reverse() const { return DelayTime::create(duration); }
void DelayTime::update(float) {}

// [SECTION] Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* action = new (std::nothrow) Sequence();
    return action ? intervalAutorelease(action, action->initWithTwoActions(one, two)) : nullptr;
}

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    Sequence* result = intervalNestList<Sequence>(first, args);
    va_end(args);
    return result;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& list) {
    return intervalNestArray<Sequence>(list);
}

Sequence::~Sequence() = default;

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        logWarning("Sequence: both parts must be given");
        return false;
    }
    initWithDuration(first->getDuration() + second->getDuration());
    actions[0] = first;
    actions[1] = second;
    return true;
}

Sequence* Sequence::clone() const {
    FiniteTimeAction* a = actions[0]->clone();
    FiniteTimeAction* b = actions[1]->clone();
    return a && b ? Sequence::createWithTwoActions(a, b) : nullptr;
}

// Swaps the halves as well as reversing them, so A then B becomes reversed B then reversed A.
Sequence* Sequence::reverse() const {
    FiniteTimeAction* b = actions[1]->reverse();
    FiniteTimeAction* a = actions[0]->reverse();
    return a && b ? Sequence::createWithTwoActions(b, a) : nullptr;
}

void Sequence::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // Share of the total time taken by the first part: 1 and 3 give 1 / 4 = 0.25. The epsilon
    // stored for a zero duration keeps the division valid.
    split = actions[0]->getDuration() / duration;
    last = -1;
}

void Sequence::stop() {
    if (last != -1) actions[last]->stop();
    ActionInterval::stop();
}

// Picks the part that t falls in, closes the other one if needed, then updates the chosen part
// with its own 0 to 1 time. With split at 0.25, t = 0.5 falls in the second part at (0.5 - 0.25) /
// 0.75, about 0.33.
void Sequence::update(float t) {
    int found;
    float localTime;
    if (t < split) {
        found = 0;
        localTime = split != 0.0f ? t / split : 1.0f;
    } else {
        found = 1;
        // split is 1 when the second part takes no time; the division would be by zero, so that
        // part goes straight to its end.
        localTime = split == 1.0f ? 1.0f : (t - split) / (1.0f - split);
    }
    if (found == 1) {
        if (last == -1) {
            // The first part was never entered, because it takes no time or one long frame jumped
            // past it. It still gets a full start, end and stop so its effect isn't lost.
            actions[0]->startWithTarget(target);
            actions[0]->update(1.0f);
            actions[0]->stop();
        } else if (last == 0) {
            actions[0]->update(1.0f);
            actions[0]->stop();
        }
    } else if (last == 1) {
        // Time ran backwards, as it does under ReverseTime: the second part is rewound to its
        // beginning before the first is entered from its end.
        actions[1]->update(0.0f);
        actions[1]->stop();
    }
    // Keeps an instant part from firing again on each later update, since its isDone is true at
    // all times.
    if (found == last && actions[found]->isDone()) return;
    if (found != last) actions[found]->startWithTarget(target);
    actions[found]->update(localTime);
    last = found;
}

// [SECTION] Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* result = new (std::nothrow) Repeat();
    return result ? intervalAutorelease(result, result->initWithAction(action, times)) : nullptr;
}

Repeat::~Repeat() = default;

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int count) {
    if (!action) {
        logWarning("Repeat: the inner action must not be null");
        return false;
    }
    initWithDuration(static_cast<float>(count) * action->getDuration());
    // Kept apart from times, which drops by one for an instant action. clone and reverse pass this
    // value on; passing times would lower the count again with each copy.
    createdTimes = count;
    times = count;
    innerAction = action;
    actionInstant = dynamic_cast<ActionInstant*>(action) != nullptr;
    // An instant action runs once fewer than asked; a count of 0 stays 0 runs.
    if (actionInstant && times > 0) --times;
    total = 0;
    return true;
}

void Repeat::setInnerAction(FiniteTimeAction* action) {
    if (innerAction == action) return;
    innerAction = action;
}

Repeat* Repeat::clone() const {
    FiniteTimeAction* inner = innerAction ? innerAction->clone() : nullptr;
    return inner ? Repeat::create(inner, createdTimes) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* inner = innerAction ? innerAction->reverse() : nullptr;
    return inner ? Repeat::create(inner, createdTimes) : nullptr;
}

bool Repeat::isDone() const {
    return total == times;
}

void Repeat::startWithTarget(Node* node) {
    total = 0;
    // End of the first run in normalised time: four runs of 2 have a duration of 8, so next begins
    // at 0.25.
    next = innerAction->getDuration() / duration;
    ActionInterval::startWithTarget(node);
    innerAction->startWithTarget(node);
}

void Repeat::stop() {
    innerAction->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const float runShare = innerAction->getDuration() / duration;
    if (t < next) {
        innerAction->update(std::fmod(t * static_cast<float>(times), 1.0f));
        return;
    }
    if (t > next) {
        // Closes the runs that t has passed, so a long frame doesn't lose them. With four runs and
        // t = 0.6, two runs are closed and next moves from 0.25 over 0.5 to 0.75, where the loop
        // breaks.
        while (total < times) {
            innerAction->update(1.0f);
            ++total;
            innerAction->stop();
            innerAction->startWithTarget(target);
            next = runShare * static_cast<float>(total + 1);
            if (!(next < t)) break;
        }
    }
    // The loop breaks once next reaches 1, which leaves the last run uncounted; it is added here
    // so isDone can become true.
    if (t >= 1.0f && total < times) ++total;
    if (!actionInstant) {
        if (total == times) {
            innerAction->update(1.0f);
            innerAction->stop();
        } else {
            innerAction->update(t - (next - runShare));
        }
    }
}

// [SECTION] RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) {
        logWarning("RepeatForever: the inner action must not be null");
        return nullptr;
    }
    auto* result = new (std::nothrow) RepeatForever();
    if (!result) return nullptr;
    result->innerAction = action;
    result->autorelease();
    return result;
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::setInnerAction(ActionInterval* action) {
    if (innerAction == action) return;
    innerAction = action;
}

RepeatForever* RepeatForever::clone() const {
    ActionInterval* inner = innerAction ? innerAction->clone() : nullptr;
    return inner ? RepeatForever::create(inner) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* inner = innerAction ? innerAction->reverse() : nullptr;
    return inner ? RepeatForever::create(inner) : nullptr;
}

void RepeatForever::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    innerAction->startWithTarget(node);
}

void RepeatForever::step(float dt) {
    innerAction->step(dt);
    if (!innerAction->isDone()) return;
    const float innerDuration = innerAction->getDuration();
    float diff = innerAction->getElapsed() - innerDuration;
    // A frame longer than a whole run keeps only the remainder: an inner duration of 1 and elapsed
    // at 2.3 give 1.3, then 0.3.
    if (diff > innerDuration) diff = std::fmod(diff, innerDuration);
    innerAction->startWithTarget(target);
    // Uses up the first tick, which ignores its dt; without it the carried time passed on the next
    // line would be dropped.
    innerAction->step(0.0f);
    innerAction->step(diff);
}

// [SECTION] Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* action = new (std::nothrow) Spawn();
    return action ? intervalAutorelease(action, action->initWithTwoActions(first, second)) : nullptr;
}

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    Spawn* result = intervalNestList<Spawn>(first, args);
    va_end(args);
    return result;
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& list) {
    return intervalNestArray<Spawn>(list);
}

Spawn::~Spawn() = default;

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) {
        logWarning("Spawn: both parts must be given");
        return false;
    }
    const float d1 = first->getDuration();
    const float d2 = second->getDuration();
    initWithDuration(std::max(d1, d2));
    one = first;
    two = second;
    if (d1 > d2) {
        // Gives both parts the same length, so one normalised time fits both. With 3 and 1, the
        // second becomes a sequence of itself and a delay of 2.
        two = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    }
    return true;
}

Spawn* Spawn::clone() const {
    FiniteTimeAction* a = one->clone();
    FiniteTimeAction* b = two->clone();
    return a && b ? Spawn::createWithTwoActions(a, b) : nullptr;
}

// The padding is reversed along with its part: a part of 1 in a spawn of 3 then waits for 2 and
// plays at the end, as a mirrored run needs.
Spawn* Spawn::reverse() const {
    FiniteTimeAction* a = one->reverse();
    FiniteTimeAction* b = two->reverse();
    return a && b ? Spawn::createWithTwoActions(a, b) : nullptr;
}

void Spawn::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    one->startWithTarget(node);
    two->startWithTarget(node);
}

void Spawn::stop() {
    one->stop();
    two->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (one) one->update(t);
    if (two) two->update(t);
}

// [SECTION] ReverseTime

ReverseTime* ReverseTime::create(FiniteTimeAction* action) {
    FiniteTimeAction* copy = action ? action->clone() : nullptr;
    if (!copy) {
        logWarning("ReverseTime: the action must not be null and must have a clone");
        return nullptr;
    }
    auto* result = new (std::nothrow) ReverseTime();
    if (!result) return nullptr;
    result->initWithDuration(copy->getDuration());
    result->other = copy;
    result->autorelease();
    return result;
}

ReverseTime::~ReverseTime() = default;

ReverseTime* ReverseTime::clone() const {
    return ReverseTime::create(other);
}

ActionInterval* ReverseTime::reverse() const {
    FiniteTimeAction* copy = other->clone();
    if (!copy) return nullptr;
    if (auto* interval = dynamic_cast<ActionInterval*>(copy)) return interval;
    return Sequence::createWithTwoActions(copy, ExtraAction::create());
}

void ReverseTime::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    other->startWithTarget(node);
}

void ReverseTime::stop() {
    other->stop();
    ActionInterval::stop();
}

void ReverseTime::update(float t) {
    // The first update passes 1 and the last passes 0, so the held action begins at its end state
    // and works back; t = 0.25 gives 0.75.
    if (other) other->update(1.0f - t);
}

// [SECTION] TargetedAction

TargetedAction* TargetedAction::create(Node* node, FiniteTimeAction* held) {
    if (!held) {
        logWarning("TargetedAction: the action must not be null");
        return nullptr;
    }
    auto* result = new (std::nothrow) TargetedAction();
    if (!result) return nullptr;
    result->initWithDuration(held->getDuration());
    result->setForcedTarget(node);
    // Held as given, not as a copy as in ReverseTime, so the same action must not be run elsewhere
    // at the same time.
    result->action = held;
    result->autorelease();
    return result;
}

TargetedAction::~TargetedAction() = default;

void TargetedAction::setForcedTarget(Node* node) {
    if (forcedTarget == node) return;
    forcedTarget = node;
}

TargetedAction* TargetedAction::clone() const {
    FiniteTimeAction* copy = action->clone();
    return copy ? TargetedAction::create(forcedTarget, copy) : nullptr;
}

TargetedAction* TargetedAction::reverse() const {
    FiniteTimeAction* back = action->reverse();
    return back ? TargetedAction::create(forcedTarget, back) : nullptr;
}

void TargetedAction::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // ActionManager still lists this action under node, so pausing or removing by node affects it,
    // while doing so on a different forced target doesn't.
    action->startWithTarget(forcedTarget);
}

void TargetedAction::stop() {
    action->stop();
}

void TargetedAction::update(float t) {
    action->update(t);
}

} // namespace ge
