// The display-link frame driver.
#include "platform/GEDirectorCaller.h"

#include "base/Director.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/GLContext.h"
#include "platform/host/DisplayLink.h"

namespace {

// Drives the engine's frames from a display link. Starting the loop makes a link whose callback is
// doCaller; each call runs either the installed frame handler or, with a GL view present, the
// director's main loop. The caller and the handler live in separate function statics, so a handler
// survives destroy.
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
    // An object that isn't a DisplayLink gives null here, and then no loop runs.
    displayLink_ = std::dynamic_pointer_cast<host::DisplayLink>(object);
    if (!displayLink_) return;
    // The callback holds a raw this; destroy therefore stops the link before deleting the caller.
    displayLink_->setTarget([this](host::DisplayLink&) { doCaller(); });
    // The interval is handed over only here, so setInterval has no effect on a running link.
    displayLink_->setFrameInterval(interval_);
    displayLink_->addToRunLoop();
}

void GEDirectorCaller::stopMainLoop() {
    if (displayLink_) displayLink_->invalidate();
    displayLink_.reset();
}

void GEDirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    // 0.04 seconds gives 2.4 and runs every 2nd refresh; 0.01 gives 0.6 and runs every refresh.
    // NaN fails both comparisons and also ends as 1.
    const double refreshes = seconds * 60.0;
    // Faster than every refresh is not possible: such intervals (and bad ones) run every refresh.
    interval_ = refreshes >= 1.0 && refreshes < 2147483647.0 ? static_cast<int>(refreshes) : 1;
    if (refreshes >= 2147483647.0) interval_ = 2147483647;
    startMainLoop();
}

void GEDirectorCaller::doCaller() {
    if (auto& handler = frameHandlerSlot()) {
        auto run = handler;  // the handler may replace itself
        run();
        return;
    }
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director ? director->getOpenGLView() : nullptr;
    // Without a view there is no context to draw into: the frame is skipped.
    if (!glview) return;
    if (GEEAGLView* eaglView = glview->getEAGLView()) host::GLContext::setCurrent(eaglView->context());
    director->mainLoop();
}

void GEDirectorCaller::setFrameHandler(std::function<void()> handler) {
    frameHandlerSlot() = std::move(handler);
}
