// host::DisplayLink: calls its target on every n-th display refresh of the main run loop
// (the "CADisplayLink" entry of the class registry). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/host/Object.h"

namespace host {

class DisplayLink : public Object {
    HOST_DECLARE_CLASS(DisplayLink, Object)
public:
    using Callback = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Callback target);

    void setTarget(Callback target) { target_ = std::move(target); }
    // Refreshes per call; 0 (and less) is raised to 1.
    void setFrameInterval(int n);
    int frameInterval() const { return frameInterval_; }
    // Adds the link to the main run loop; it fires from the frameInterval-th refresh on.
    void addToRunLoop();
    // Removes it for good: an invalidated link never fires again.
    void invalidate();
    bool isValid() const { return valid_; }
    bool isInRunLoop() const { return inRunLoop_; }

    // Time of the refresh that fired last, and of one refresh.
    double timestamp() const { return timestamp_; }
    double duration() const;
    uint64_t fireCount() const { return fireCount_; }

    // Links that exist, and links currently added to the run loop.
    static int liveCount();
    static int activeCount();

    // Called by the run loop on each refresh k.
    void onRefresh(uint64_t k, double time);

    DisplayLink();
    ~DisplayLink() override;

private:
    Callback target_;
    int frameInterval_ = 1;
    bool valid_ = true;
    bool inRunLoop_ = false;
    uint64_t nextFire_ = 0;
    double timestamp_ = 0;
    uint64_t fireCount_ = 0;
};

} // namespace host
