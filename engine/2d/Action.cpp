// ge::Action. Main thread only.
#include "2d/Action.h"

#include "base/Log.h"

namespace ge {

// Supplies the base action's defaults: starting sets both target pointers, stopping clears only
// the current one, and stepping does nothing.
std::string Action::description() const {
    return formatString("<Action | Tag = %d", tag);
}

void Action::startWithTarget(Node* node) {
    originalTarget = target = node;
}

void Action::stop() {
    target = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

} // namespace ge
