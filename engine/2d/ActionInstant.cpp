// Instant actions. Main thread only.
#include "2d/ActionInstant.h"

#include <new>

namespace ge {

// Calls a stored function with the action's target: step leads to update, and update to execute.
// The inherited isDone is true from the start, so the manager removes the action after one step.
// An empty function is accepted and skipped.
CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new (std::nothrow) CallFuncN();
    if (!action) return nullptr;
    if (!action->initWithFunction(func)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool CallFuncN::initWithFunction(const std::function<void(Node*)>& func) {
    functionN = func;
    return true;
}

void CallFuncN::execute() {
    if (functionN) functionN(target);
}

CallFuncN* CallFuncN::clone() const {
    return CallFuncN::create(functionN);
}

void CallFuncN::step(float) {
    update(1);
}

void CallFuncN::update(float) {
    execute();
}

} // namespace ge
