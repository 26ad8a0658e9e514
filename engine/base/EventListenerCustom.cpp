// ge::EventListenerCustom: the named listener's making, clone and check. Main thread only.
#include "base/EventListenerCustom.h"

#include <new>

#include "base/Create.h"
#include "base/EventCustom.h"

namespace ge {

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    return createAutoreleased(new (std::nothrow) EventListenerCustom(),
                              [&](EventListenerCustom* listener) { return listener->init(eventName, callback); });
}

bool EventListenerCustom::init(const ListenerID& eventName,
                               const std::function<void(EventCustom*)>& callback) {
    onCustomEvent = callback;
    // The wrapper refers to this listener only; a clone installs its own.
    auto wrapper = [this](Event* event) {
        // IDs are one name space: a built-in event filed under this name is not ours to cast.
        if (event->getType() != Event::Type::kCustom) return;
        if (onCustomEvent) onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::kCustom, eventName, wrapper);
}

bool EventListenerCustom::checkAvailable() {
    return EventListener::checkAvailable() && static_cast<bool>(onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone() {
    return create(listenerId, onCustomEvent);
}

} // namespace ge
