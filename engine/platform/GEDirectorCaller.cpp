// The display-link frame driver.
#include "platform/GEDirectorCaller.h"

#include "platform/host/ClassRegistry.h"
#include "platform/host/DisplayLink.h"

namespace {

GEDirectorCaller*& directorCallerSlot() {
    static GEDirectorCaller* caller = nullptr;
    return caller;
}

std::function<void()>& frameHandlerSlot() {
    static std::function<void()> handler;
    return handler;
}

} // namespace

GEDirectorCaller* GEDirectorCaller::sharedDirectorCaller() {
    auto& slot = directorCallerSlot();
    if (!slot) slot = new GEDirectorCaller();
    return slot;
}

void GEDirectorCaller::destroy() {
    auto& slot = directorCallerSlot();
    if (!slot) return;
    slot->stopMainLoop();
    delete slot;
    slot = nullptr;
}

void GEDirectorCaller::startMainLoop() {
    stopMainLoop();
    auto object = host::ClassRegistry::create("CADisplayLink");
    displayLink_ = std::dynamic_pointer_cast<host::DisplayLink>(object);
    if (!displayLink_) return;
    displayLink_->setTarget([this](host::DisplayLink&) { doCaller(); });
    displayLink_->setFrameInterval(interval_);
    displayLink_->addToRunLoop();
}

void GEDirectorCaller::stopMainLoop() {
    if (displayLink_) displayLink_->invalidate();
    displayLink_.reset();
}

void GEDirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    interval_ = static_cast<int>(seconds * 60.0);
    startMainLoop();
}

void GEDirectorCaller::doCaller() {
    if (auto& handler = frameHandlerSlot()) {
        auto run = handler;  // the handler may replace itself
        run();
    }
}

void GEDirectorCaller::setFrameHandler(std::function<void()> handler) {
    frameHandlerSlot() = std::move(handler);
}
