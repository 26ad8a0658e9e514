// GEAccelerometerDispatcher: the motion manager's handler and the event it sends.
#include "platform/GEAccelerometerDispatcher.h"

#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventDispatcher.h"
#include "platform/host/Application.h"
#include "platform/host/MotionManager.h"

namespace ge {

namespace {
// Keeps one lazily made object that carries motion samples from the host's motion manager into the
// engine. Enabling registers a handler that passes each sample to accelerometer, which stores it,
// turns its x and y to suit the interface orientation and sends the result through the director's
// event dispatcher. Disabling or destroying the object stops the updates.
GEAccelerometerDispatcher* accelerometerDispatcherInstance = nullptr;
}

GEAccelerometerDispatcher* GEAccelerometerDispatcher::sharedAccelerometerDispather() {
    if (!accelerometerDispatcherInstance) accelerometerDispatcherInstance = new GEAccelerometerDispatcher();
    return accelerometerDispatcherInstance;
}

void GEAccelerometerDispatcher::destroyInstance() {
    delete accelerometerDispatcherInstance;
    accelerometerDispatcherInstance = nullptr;
}

GEAccelerometerDispatcher::~GEAccelerometerDispatcher() {
    // The registered handler captures a raw this, so updates have to stop before the object goes.
    host::MotionManager::shared().stopAccelerometerUpdates();
}

void GEAccelerometerDispatcher::setAccelerometerEnabled(bool enabled) {
    host::MotionManager& motion = host::MotionManager::shared();
    if (!enabled) {
        motion.stopAccelerometerUpdates();
        return;
    }
    motion.startAccelerometerUpdates([this](const host::AccelerometerSample& sample) { accelerometer(sample); });
}

void GEAccelerometerDispatcher::setAccelerometerInterval(float seconds) {
    host::MotionManager::shared().setAccelerometerUpdateInterval(seconds);
}

void GEAccelerometerDispatcher::accelerometer(const host::AccelerometerSample& sample) {
    acceleration.x = sample.x;
    acceleration.y = sample.y;
    acceleration.z = sample.z;
    acceleration.timestamp = sample.timestamp;
    // The cases work from the raw sample because acceleration.x is overwritten before y is
    // derived. With orientation 3, a sample of x 0.5 and y -1.0 becomes x 1.0 and y 0.5.
    const double x0 = sample.x;
    const double y0 = sample.y;
    switch (host::Application::shared().statusBarOrientation()) {
        case 2:  // portrait upside down
            acceleration.x = -y0;
            acceleration.y = -x0;
            break;
        case 3:  // landscape right
            acceleration.x = -y0;
            acceleration.y = x0;
            break;
        case 4:  // landscape left
            acceleration.x = y0;
            acceleration.y = -x0;
            break;
        default:
            break;
    }
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    // Without a dispatcher no event goes out, but getAcceleration already returns the new sample.
    if (!dispatcher) return;
    EventAcceleration event(acceleration);
    dispatcher->dispatchEvent(&event);
}

} // namespace ge
