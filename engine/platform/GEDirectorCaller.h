// GEDirectorCaller: the frame driver. Owns the one display link that runs the engine's main
// loop once every `interval` display refreshes. Main thread.
#pragma once

#include <functional>
#include <memory>

namespace host {
class DisplayLink;
}

class GEDirectorCaller {
public:
    // The single caller, made on first use.
    static GEDirectorCaller* sharedDirectorCaller();
    // Stops and frees the single caller; the next sharedDirectorCaller makes a new one.
    static void destroy();

    // Replaces the display link (through stopped: never more than one link).
    void startMainLoop();
    void stopMainLoop();
    // interval = trunc(seconds x 60), then a new link as startMainLoop makes it.
    void setAnimationInterval(double seconds);
    // One frame: makes the GL view's context current and runs the director's main loop; a
    // frame with no GL view is skipped.
    void doCaller();

    int interval() const { return interval_; }
    void setInterval(int interval) { interval_ = interval; }
    host::DisplayLink* displayLink() const { return displayLink_.get(); }

    // Replaces what a frame runs (tests drive the link with a counting handler); empty: the director.
    static void setFrameHandler(std::function<void()> handler);

private:
    GEDirectorCaller() = default;
    std::shared_ptr<host::DisplayLink> displayLink_;
    int interval_ = 1;
};
