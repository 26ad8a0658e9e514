// Display links: refresh counting and the live-link counters.
#include "platform/host/DisplayLink.h"

#include <atomic>

#include "platform/host/RunLoop.h"

namespace host {

namespace {
// Atomic, so liveCount() and activeCount() read whole values. A link is counted here from
// constructor to destructor, whether or not it was ever added to the run loop.
std::atomic<int> gLiveDisplayLinks{0};
std::atomic<int> gActiveDisplayLinks{0};
} // namespace

DisplayLink::DisplayLink() { ++gLiveDisplayLinks; }

DisplayLink::~DisplayLink() {
    // Covers a link destroyed while still marked as added. invalidate() clears the mark itself, so
    // the active count never drops twice for one link.
    if (inRunLoop_) --gActiveDisplayLinks;
    --gLiveDisplayLinks;
}

std::shared_ptr<DisplayLink> DisplayLink::create(Callback target) {
    auto link = std::make_shared<DisplayLink>();
    link->target_ = std::move(target);
    return link;
}

void DisplayLink::setFrameInterval(int n) {
    // Changing the interval of an added link restarts the wait: interval 3 set at refresh 100
    // fires next at 103.
    frameInterval_ = n < 1 ? 1 : n;
    if (inRunLoop_) nextFire_ = RunLoop::main().refreshCount() + static_cast<uint64_t>(frameInterval_);
}

void DisplayLink::addToRunLoop() {
    assertMainThread("DisplayLink::addToRunLoop");
    auto self = sharedAs<DisplayLink>();
    if (!valid_ || inRunLoop_ || !self) return;
    inRunLoop_ = true;
    ++gActiveDisplayLinks;
    nextFire_ = RunLoop::main().refreshCount() + static_cast<uint64_t>(frameInterval_);
    RunLoop::main().addDisplayLink(self);
}

void DisplayLink::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // Dropping the callback frees whatever it captured, even if the link object lives on.
    target_ = nullptr;
    if (inRunLoop_) {
        inRunLoop_ = false;
        --gActiveDisplayLinks;
        RunLoop::main().removeDisplayLink(this);
    }
}

double DisplayLink::duration() const { return 1.0 / RunLoop::main().refreshRate(); }

// With interval 2 and nextFire_ at 10, a jump straight to refresh 13 makes one call and sets
// nextFire_ to 15.
void DisplayLink::onRefresh(uint64_t k, double time) {
    if (!valid_ || k < nextFire_) return;
    // After a stall the real clock skips refreshes: fire once and line up on the next multiple.
    nextFire_ = k + static_cast<uint64_t>(frameInterval_);
    timestamp_ = time;
    ++fireCount_;
    if (target_) {
        Callback target = target_;  // the target may invalidate the link
        target(*this);
    }
}

int DisplayLink::liveCount() { return gLiveDisplayLinks.load(); }
int DisplayLink::activeCount() { return gActiveDisplayLinks.load(); }

} // namespace host
