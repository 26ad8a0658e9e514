// GEAccelerometerDispatcher: turns motion-sensor samples into acceleration events on the
// director's dispatcher, remapped to the interface orientation. Main thread only.
#pragma once

#include "base/Acceleration.h"

namespace host {
struct AccelerometerSample;
}

namespace ge {

class GEAccelerometerDispatcher {
public:
    static GEAccelerometerDispatcher* sharedAccelerometerDispather();
    static void destroyInstance();

    void setAccelerometerEnabled(bool enabled);
    void setAccelerometerInterval(float seconds);
    // One sample: copied, remapped by the status bar orientation, dispatched.
    void accelerometer(const host::AccelerometerSample& sample);

    const Acceleration& getAcceleration() const { return acceleration; }

private:
    GEAccelerometerDispatcher() = default;
    ~GEAccelerometerDispatcher();

    Acceleration acceleration;
};

} // namespace ge
