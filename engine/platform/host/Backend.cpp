// Backend selection.
#include "platform/host/Backend.h"

#include <cmath>

#include "base/Log.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"

namespace host {

namespace {
// Holds the one backend in use and chooses it on first request: a window if the environment asks
// for one and it opens, otherwise headless. Every replacement goes through setCurrent, which keeps
// the main run loop waiting on the right descriptor.
std::shared_ptr<Backend>& backendSlot() {
    static std::shared_ptr<Backend> backend;
    return backend;
}
} // namespace

std::shared_ptr<Backend> Backend::current() {
    auto& slot = backendSlot();
    if (slot) return slot;
    const Environment& env = Environment::current();
    std::shared_ptr<Backend> backend;
    if (env.window) {
        std::string error;
        backend = makeWindowFor(env, &error);
        if (!backend) ge::logWarning("host: %s; using the headless context", error.c_str());
    }
    if (!backend) backend = makeHeadless();
    setCurrent(backend);
    return backend;
}

std::shared_ptr<Backend> Backend::makeWindowFor(const Environment& env, std::string* error) {
    // Points times scale, rounded to the nearest pixel: 320 points at scale 2 give 640.
    const int w = static_cast<int>(std::lround(env.screenWidth * env.scale));
    const int h = static_cast<int>(std::lround(env.screenHeight * env.scale));
    return makeWindowed(env.display, w, h, error);
}

std::shared_ptr<Backend> Backend::existing() { return backendSlot(); }

void Backend::setCurrent(std::shared_ptr<Backend> backend) {
    backendSlot() = std::move(backend);
    // Reads the slot because the parameter has been moved from; -1 leaves no descriptor to wait
    // on.
    RunLoop::main().setWaitDescriptor(backendSlot() ? backendSlot()->eventDescriptor() : -1);
}

} // namespace host
