// ge::EventAcceleration: one accelerometer sample, copied in at construction. Main thread only.
#pragma once

#include "base/Acceleration.h"
#include "base/Event.h"

namespace ge {

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& sample) : Event(Type::kAcceleration) {
        acceleration.x = sample.x;
        acceleration.y = sample.y;
        acceleration.z = sample.z;
        acceleration.timestamp = sample.timestamp;
    }
    ~EventAcceleration() override = default;

    Acceleration* getAcceleration() { return &acceleration; }

private:
    Acceleration acceleration;
};

} // namespace ge
