// ge::EventListener: a listener's callback, ID and availability check. Main thread only.
#include "base/EventListener.h"

namespace ge {

bool EventListener::init(Type listenerType, const ListenerID& id,
                         const std::function<void(Event*)>& callback) {
    onEvent = callback;
    type = listenerType;
    listenerId = id;
    registered = false;
    paused = true;
    enabled = true;
    return true;
}

bool EventListener::checkAvailable() {
    return static_cast<bool>(onEvent);
}

} // namespace ge
