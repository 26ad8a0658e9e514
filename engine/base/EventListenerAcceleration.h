// ge::EventListenerAcceleration: hears accelerometer samples; the callback is given at creation
// and must stay set while registered. Main thread only.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace ge {

class Acceleration;

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    static EventListenerAcceleration* create(const AccelerationCallback& callback);
    ~EventListenerAcceleration() override = default;

    bool checkAvailable() override { return true; }
    EventListenerAcceleration* clone() override;

    AccelerationCallback onAccelerationEvent;

protected:
    EventListenerAcceleration() = default;
    bool init(const AccelerationCallback& callback);
};

} // namespace ge
