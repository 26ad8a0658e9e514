// ge::extension::Invocation: creation and the call of the target's action. Main thread only.
#include "extensions/controls/Invocation.h"

#include <new>

namespace ge {
namespace extension {

Invocation* Invocation::create(Ref* target, ControlHandler action, ControlEventType controlEvent) {
    auto* invocation = new (std::nothrow) Invocation(target, action, controlEvent);
    if (invocation) invocation->autorelease();
    return invocation;
}

Invocation::Invocation(Ref* target, ControlHandler action, ControlEventType controlEvent)
    : target(target), action(action), controlEvent(controlEvent) {}

void Invocation::invoke(Ref* sender) {
    if (Ref* receiver = target.get(); receiver && action) (receiver->*action)(sender, controlEvent);
}

} // namespace extension
} // namespace ge
