// ge::ProgressTo and ge::ProgressFromTo. Main thread only.
#include "2d/actions/ActionProgressTimer.h"

#include <new>

#include "2d/effects/ProgressTimer.h"

namespace ge {

namespace {
// The actions drive progress timers only; any other target keeps its state.
ProgressTimer* progressTarget(Node* node) {
    // The cast gives null for a null node as well as for a node of another class, so the callers'
    // single check covers both.
    return dynamic_cast<ProgressTimer*>(node);
}
} // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* action = new (std::nothrow) ProgressTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->to = percent;
    action->autorelease();
    return action;
}

ProgressTo* ProgressTo::clone() const {
    return create(duration, to);
}

ProgressTo* ProgressTo::reverse() const {
    return nullptr;
}

void ProgressTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // The base start comes first because the member target is read here. Taking from anew at each
    // start lets a clone or a second run go on from whatever the timer shows then.
    if (ProgressTimer* timer = progressTarget(target)) from = timer->getPercentage();
}

void ProgressTo::update(float time) {
    // Linear between the ends: from 20 to 80 at time 0.5 is 20 + 60 * 0.5 = 50. A time outside 0
    // to 1 gives a value beyond them.
    if (ProgressTimer* timer = progressTarget(target)) timer->setPercentage(from + (to - from) * time);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* action = new (std::nothrow) ProgressFromTo();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->from = fromPercentage;
    action->to = toPercentage;
    action->autorelease();
    return action;
}

ProgressFromTo* ProgressFromTo::clone() const {
    return create(duration, from, to);
}

ProgressFromTo* ProgressFromTo::reverse() const {
    // create takes the start value first, so swapping the arguments turns 10 to 90 into 90 to 10.
    return create(duration, to, from);
}

void ProgressFromTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
}

void ProgressFromTo::update(float time) {
    if (ProgressTimer* timer = progressTarget(target)) timer->setPercentage(from + (to - from) * time);
}

} // namespace ge
