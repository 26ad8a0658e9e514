// host::MotionManager: pushed samples go to the running handler.
#include "platform/host/MotionManager.h"

#include <utility>

namespace host {

MotionManager& MotionManager::shared() {
    static MotionManager manager;
    return manager;
}

void MotionManager::startAccelerometerUpdates(Handler handler) { handler_ = std::move(handler); }

void MotionManager::stopAccelerometerUpdates() { handler_ = nullptr; }

void MotionManager::pushSample(const AccelerometerSample& sample) {
    if (!handler_) return;
    Handler handler = handler_;  // the handler may stop the updates
    handler(sample);
}

void MotionManager::reset() {
    handler_ = nullptr;
    interval_ = 0.01;
}

} // namespace host
