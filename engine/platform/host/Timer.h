// host::Timer: one-shot and repeating timers on the main run loop's clock. Main thread.
#pragma once

#include <functional>
#include <memory>

namespace host {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    // Scheduled on the main loop: first fires after interval seconds, then every interval when
    // repeating. The loop keeps the timer until it is invalidated (or a one-shot has fired).
    static std::shared_ptr<Timer> schedule(double interval, bool repeats, Callback callback);

    void invalidate();
    bool isValid() const { return valid_; }
    bool repeats() const { return repeats_; }
    double interval() const { return interval_; }

    // Called by the run loop when due; returns whether to schedule again.
    bool fire();

    Timer(double interval, bool repeats, Callback callback);

private:
    double interval_;
    bool repeats_;
    bool valid_ = true;
    Callback callback_;
};

} // namespace host
