// ge::ActionTween: the tween's start, steps and reverse on its delegate. Main thread only.
#include "2d/actions/ActionTween.h"

#include <new>

#include "2d/node/Node.h"

namespace ge {

// Steps a float from one value to another and hands each result, with its key, to the target
// through the delegate interface. The difference is taken at the start, so startWithTarget must
// come before update.
ActionTween* ActionTween::create(float d, const std::string& name, float fromValue, float toValue) {
    auto* action = new (std::nothrow) ActionTween();
    if (!action) return nullptr;
    if (!action->initWithDuration(d, name, fromValue, toValue)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ActionTween::initWithDuration(float d, const std::string& name, float fromValue, float toValue) {
    if (!ActionInterval::initWithDuration(d)) return false;
    key = name;
    from = fromValue;
    to = toValue;
    return true;
}

void ActionTween::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    delta = to - from;
}

void ActionTween::update(float t) {
    auto* delegate = dynamic_cast<ActionTweenDelegate*>(target);
    if (!delegate) return;
    // Counting back from the end makes t 1 give exactly to. From 10 to 30, t 0.25 gives 30 - 20 *
    // 0.75 = 15.
    delegate->updateTweenAction(to - delta * (1.0f - t), key);
}

ActionTween* ActionTween::reverse() const {
    return ActionTween::create(duration, key, to, from);
}

ActionTween* ActionTween::clone() const {
    return ActionTween::create(duration, key, from, to);
}

} // namespace ge
