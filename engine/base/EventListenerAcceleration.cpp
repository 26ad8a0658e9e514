// ge::EventListenerAcceleration: the accelerometer listener's making and clone. Main thread only.
#include "base/EventListenerAcceleration.h"

#include <new>

#include "base/Create.h"
#include "base/EventAcceleration.h"

namespace ge {

const std::string EventListenerAcceleration::LISTENER_ID = "__ge_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(const AccelerationCallback& callback) {
    return createAutoreleased(new (std::nothrow) EventListenerAcceleration(),
                              [&](EventListenerAcceleration* listener) { return listener->init(callback); });
}

bool EventListenerAcceleration::init(const AccelerationCallback& callback) {
    auto wrapper = [this](Event* event) {
        // A custom event named like this ID reaches the wrapper too; only acceleration counts.
        if (event->getType() != Event::Type::kAcceleration) return;
        auto* accel = static_cast<EventAcceleration*>(event);
        // Callers must keep the callback set; an empty one is skipped rather than thrown over.
        if (onAccelerationEvent) onAccelerationEvent(accel->getAcceleration(), event);
    };
    onAccelerationEvent = callback;
    return EventListener::init(Type::kAcceleration, LISTENER_ID, wrapper);
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(onAccelerationEvent);
}

} // namespace ge
