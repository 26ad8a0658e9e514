// One-shot and repeating timers.
#include "platform/host/Timer.h"

#include "platform/host/RunLoop.h"

namespace host {

Timer::Timer(double interval, bool repeats, Callback callback)
    : interval_(interval), repeats_(repeats), callback_(std::move(callback)) {
    // A repeating timer of no interval would starve the loop; the device uses 0.1 ms.
    if (repeats_ && interval_ < 0.0001) interval_ = 0.0001;
    if (interval_ < 0) interval_ = 0;
}

std::shared_ptr<Timer> Timer::schedule(double interval, bool repeats, Callback callback) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(callback));
    RunLoop::main().addTimer(timer, RunLoop::main().now() + timer->interval());
    return timer;
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    RunLoop::main().removeTimer(this);
}

bool Timer::fire() {
    if (!valid_) return false;
    auto keep = weak_from_this().lock();  // the callback may drop the last outside reference
    if (callback_) callback_(*this);
    if (!repeats_) valid_ = false;
    return valid_;
}

} // namespace host
