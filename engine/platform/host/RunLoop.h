// host::RunLoop: the main thread's loop: clock (virtual for tests, monotonic for real runs),
// delayed tasks and timers, display refresh ticks for the display links, pass observers
// (layout, window events), and stop on request, on SIGINT/SIGTERM or at a frame/time limit.
// Main thread only, except performOnMainThread and stop, which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/host/Environment.h"

namespace host {

class DisplayLink;
class Timer;

// True on the thread that made the main run loop (ApplicationMain's thread).
bool isMainThread();
// Logs and aborts in debug builds when called off the main thread.
void assertMainThread(const char* where);

class RunLoop {
public:
    using Task = std::function<void()>;

    // The one loop of the main thread, made on first use with the environment's clock mode.
    static RunLoop& main();
    // Drops every task, timer and link and starts over (clock at 0) with the given mode and the
    // environment's refresh rate; the calling thread becomes the main thread.
    static void resetMain(ClockMode mode);

    ClockMode mode() const { return mode_; }
    // Seconds on this loop's clock: virtual time, or monotonic time since the loop was made.
    double now() const;
    double refreshRate() const { return refreshRate_; }
    void setRefreshRate(double hz);
    // Display refreshes so far.
    uint64_t refreshCount() const { return refreshCount_; }

    // Runs task on a later pass once seconds have passed; 0 (or less) means the next pass.
    void performAfterDelay(Task task, double seconds);
    // Any thread: runs task on the main thread's next pass and wakes the loop.
    void performOnMainThread(Task task);

    // Observers called at the end of every pass (layout, window events), in registration order.
    // An observer returns true when it did work, which keeps runUntilIdle going.
    int addPassObserver(std::function<bool()> observer);
    void removePassObserver(int id);

    // Virtual clock: step by n display refreshes, by seconds, or run passes at the current time
    // until nothing is due. runUntilIdle returns false when work kept coming (a runaway loop).
    void runFrames(long n);
    void advance(double seconds);
    bool runUntilIdle();

    // Runs until stop() (or a signal, or a limit); returns the exit code. With the virtual clock
    // it jumps from event to event without sleeping and returns when nothing is left to happen.
    int run();
    // Any thread (and from the signal handler through the wake pipe).
    void stop(int exitCode = 0);
    bool stopRequested() const { return stopRequested_.load(); }
    // 0 means no limit.
    void setLimits(long frames, double seconds);
    // SIGINT and SIGTERM become a stop with exit code 128 + the signal number on the next pass;
    // the handler only writes to a pipe. A second one ends the process by its default action.
    void installSignalHandlers();
    // The signal that asked for the stop and is not yet handled by a pass, else 0. Any thread;
    // code that may keep the main thread from coming round (a script's call) looks here.
    static int pendingSignal();
    // Called once on the main thread when a signal asked for the stop (before run returns).
    void setSignalHandler(Task onSignal) { onSignal_ = std::move(onSignal); }
    // An extra descriptor the real-time wait also watches (the X connection).
    void setWaitDescriptor(int fd) { waitFd_ = fd; }

    // Display links (DisplayLink::addToRunLoop / invalidate).
    void addDisplayLink(const std::shared_ptr<DisplayLink>& link);
    void removeDisplayLink(DisplayLink* link);
    size_t displayLinkCount() const { return links_.size(); }

    // Timers (Timer::schedule / invalidate).
    void addTimer(const std::shared_ptr<Timer>& timer, double firstDue);
    void removeTimer(Timer* timer);

    ~RunLoop();

private:
    explicit RunLoop(ClockMode mode);
    struct Entry {
        Task task;
        std::shared_ptr<Timer> timer;
    };
    using Key = std::pair<double, uint64_t>;

    void runPass();
    void refresh();
    double tickTime(uint64_t k) const { return static_cast<double>(k) / refreshRate_; }
    double nextDue() const;
    bool hasReadyWork() const;
    void advanceTo(double t);
    void drainForeign();
    void checkSignal();
    void checkLimits();
    void waitUntil(double t);

    ClockMode mode_;
    double refreshRate_ = 60.0;
    std::atomic<double> virtualNow_{0.0};  // the engine's clock reads it
    double realOrigin_ = 0.0;
    double tickOrigin_ = 0.0;
    uint64_t refreshCount_ = 0;
    uint64_t sequence_ = 0;
    std::multimap<Key, Entry> scheduled_;
    std::vector<std::shared_ptr<DisplayLink>> links_;
    std::vector<std::pair<int, std::function<bool()>>> passObservers_;
    int nextObserverId_ = 1;

    mutable std::mutex foreignMutex_;
    std::vector<Task> foreign_;
    int wakePipe_[2] = {-1, -1};
    int waitFd_ = -1;

    std::atomic<bool> stopRequested_{false};
    std::atomic<int> exitCode_{0};
    long frameLimit_ = 0;
    double secondsLimit_ = 0.0;
    uint64_t limitStartRefresh_ = 0;
    double limitStartTime_ = 0.0;
    Task onSignal_;
};

// performAfterDelay on the main loop.
void performAfterDelay(RunLoop::Task task, double seconds);

} // namespace host
