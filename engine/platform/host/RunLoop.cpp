// The main run loop: virtual and real clocks, tasks, timers, refresh ticks, wake pipe, signals.
// Sections: The main loop; Work handed in; Display links and timers; Signals; A pass;
// Clocks and limits; Running.
#include "platform/host/RunLoop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/Clock.h"
#include "base/Log.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/Timer.h"

namespace host {

namespace {

std::unique_ptr<RunLoop>& mainLoopSlot() {
    static std::unique_ptr<RunLoop> loop;
    return loop;
}

// Static initialisation runs on the process's main thread, so calls made before the first loop
// exists are checked too; a loop made later (tests make them afresh) takes its own thread.
std::atomic<std::thread::id> gMainThreadId{std::this_thread::get_id()};
volatile sig_atomic_t gSignalArrived = 0;
std::atomic<int> gSignalPipeWrite{-1};

volatile sig_atomic_t gSignalsSeen = 0;

void onHostSignal(int signalNumber) {
    // A second signal ends the process at once, as if no handler were installed: the first may
    // be waiting on a loop that cannot come round (a call that never returns).
    if (++gSignalsSeen > 1) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    gSignalArrived = signalNumber;
    int fd = gSignalPipeWrite.load();
    if (fd >= 0) {
        char c = 's';
        ssize_t r = ::write(fd, &c, 1);
        (void)r;
    }
}

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr long kMaxIdlePasses = 100000;

// The engine's clock is the main loop's, real or virtual.
double mainLoopSeconds() {
    const auto& slot = mainLoopSlot();
    return slot ? slot->now() : monotonicSeconds();
}

} // namespace

bool isMainThread() { return std::this_thread::get_id() == gMainThreadId.load(); }

void assertMainThread(const char* where) {
    if (!isMainThread()) {
        ge::logError("host: %s called off the main thread", where);
        assert(!"host call off the main thread");
    }
}

// [SECTION] The main loop

RunLoop& RunLoop::main() {
    auto& slot = mainLoopSlot();
    if (!slot) resetMain(Environment::current().clock);
    return *slot;
}

void RunLoop::resetMain(ClockMode mode) {
    auto& slot = mainLoopSlot();
    // Links and timers of the old loop are dropped; they may call main() while dying.
    std::unique_ptr<RunLoop> old = std::move(slot);
    gMainThreadId = std::this_thread::get_id();
    slot.reset(new RunLoop(mode));
    ge::setClock(&mainLoopSeconds);
    if (old) {
        for (auto& link : old->links_) link->invalidate();
        old->links_.clear();
        old->scheduled_.clear();
    }
}

RunLoop::RunLoop(ClockMode mode) : mode_(mode) {
    refreshRate_ = Environment::current().refreshRate > 0 ? Environment::current().refreshRate : 60.0;
    realOrigin_ = monotonicSeconds();
    if (::pipe(wakePipe_) == 0) {
        for (int fd : wakePipe_) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    } else {
        wakePipe_[0] = wakePipe_[1] = -1;
    }
}

RunLoop::~RunLoop() {
    if (gSignalPipeWrite.load() == wakePipe_[1]) gSignalPipeWrite = -1;
    for (int fd : wakePipe_)
        if (fd >= 0) ::close(fd);
}

double RunLoop::now() const {
    return mode_ == ClockMode::Virtual ? virtualNow_.load(std::memory_order_relaxed) : monotonicSeconds() - realOrigin_;
}

void RunLoop::setRefreshRate(double hz) {
    if (!(hz > 0)) return;
    // Keep the refresh count continuous: the grid restarts at the current time.
    tickOrigin_ = now() - static_cast<double>(refreshCount_) / hz;
    refreshRate_ = hz;
}

// [SECTION] Work handed in

void RunLoop::performAfterDelay(Task task, double seconds) {
    assertMainThread("performAfterDelay");
    if (!task) return;
    double due = now() + (seconds > 0 ? seconds : 0);
    scheduled_.emplace(Key{due, ++sequence_}, Entry{std::move(task), nullptr});
}

void RunLoop::performOnMainThread(Task task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(foreignMutex_);
        foreign_.push_back(std::move(task));
    }
    if (wakePipe_[1] >= 0) {
        char c = 'w';
        ssize_t r = ::write(wakePipe_[1], &c, 1);
        (void)r;
    }
}

int RunLoop::addPassObserver(std::function<bool()> observer) {
    int id = nextObserverId_++;
    passObservers_.emplace_back(id, std::move(observer));
    return id;
}

void RunLoop::removePassObserver(int id) {
    for (auto it = passObservers_.begin(); it != passObservers_.end(); ++it) {
        if (it->first == id) {
            passObservers_.erase(it);
            return;
        }
    }
}

// [SECTION] Display links and timers

void RunLoop::addDisplayLink(const std::shared_ptr<DisplayLink>& link) { links_.push_back(link); }

void RunLoop::removeDisplayLink(DisplayLink* link) {
    for (auto it = links_.begin(); it != links_.end(); ++it) {
        if (it->get() == link) {
            // The loop's reference may be the last one; let it go after the erase.
            std::shared_ptr<DisplayLink> keep = std::move(*it);
            links_.erase(it);
            return;
        }
    }
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, double firstDue) {
    scheduled_.emplace(Key{firstDue, ++sequence_}, Entry{nullptr, timer});
}

void RunLoop::removeTimer(Timer* timer) {
    for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
        if (it->second.timer.get() == timer) {
            std::shared_ptr<Timer> keep = std::move(it->second.timer);
            scheduled_.erase(it);
            return;
        }
    }
}

void RunLoop::drainForeign() {
    if (wakePipe_[0] >= 0) {
        char buf[64];
        while (::read(wakePipe_[0], buf, sizeof buf) > 0) {
        }
    }
    std::vector<Task> tasks;
    {
        std::lock_guard<std::mutex> lock(foreignMutex_);
        tasks.swap(foreign_);
    }
    // Tasks from other threads run in this pass, in the order they were posted.
    for (auto& t : tasks) t();
}

// [SECTION] Signals

int RunLoop::pendingSignal() { return gSignalArrived; }

void RunLoop::checkSignal() {
    const int signalNumber = gSignalArrived;
    if (!signalNumber) return;
    gSignalArrived = 0;
    ge::log("host: stop requested by signal %d", signalNumber);
    if (onSignal_) {
        Task handler = onSignal_;
        handler();
    }
    // As a shell reports a process the signal ended, though the shutdown ran in full.
    stop(128 + signalNumber);
}

// [SECTION] A pass

void RunLoop::runPass() {
    checkSignal();
    drainForeign();
    // Only what was due when the pass began runs now; what it schedules waits for a later pass.
    const double t = now();
    const uint64_t lastSeq = sequence_;
    for (;;) {
        auto it = scheduled_.begin();
        while (it != scheduled_.end() && it->first.second > lastSeq) {
            if (it->first.first > t) { it = scheduled_.end(); break; }
            ++it;
        }
        if (it == scheduled_.end() || it->first.first > t) break;
        Key key = it->first;
        Entry entry = std::move(it->second);
        scheduled_.erase(it);
        if (entry.timer) {
            if (entry.timer->fire() && entry.timer->isValid()) {
                double next = key.first + entry.timer->interval();
                if (next <= t && mode_ == ClockMode::Real) next = t + entry.timer->interval();
                scheduled_.emplace(Key{next, ++sequence_}, Entry{nullptr, entry.timer});
            }
        } else if (entry.task) {
            entry.task();
        }
    }
    // Observers may remove themselves while running.
    auto observers = passObservers_;
    for (auto& o : observers) {
        if (o.second) o.second();
    }
}

void RunLoop::refresh() {
    ++refreshCount_;
    const double time = tickTime(refreshCount_) + tickOrigin_;
    auto links = links_;  // a link may invalidate itself or add another
    for (auto& link : links) link->onRefresh(refreshCount_, time);
    checkLimits();
}

// [SECTION] Clocks and limits

void RunLoop::checkLimits() {
    if (frameLimit_ > 0 && refreshCount_ - limitStartRefresh_ >= static_cast<uint64_t>(frameLimit_))
        stop(exitCode_.load());
    if (secondsLimit_ > 0 && now() - limitStartTime_ >= secondsLimit_ - 1e-9) stop(exitCode_.load());
}

double RunLoop::nextDue() const {
    return scheduled_.empty() ? INFINITY : scheduled_.begin()->first.first;
}

bool RunLoop::hasReadyWork() const {
    if (!scheduled_.empty() && scheduled_.begin()->first.first <= now()) return true;
    std::lock_guard<std::mutex> lock(foreignMutex_);
    return !foreign_.empty();
}

void RunLoop::advanceTo(double t) {
    for (;;) {
        if (stopRequested_) return;
        const double nextTick = tickTime(refreshCount_ + 1) + tickOrigin_;
        const double next = std::min(nextTick, nextDue());
        if (next > t + 1e-12) break;
        if (next > virtualNow_) virtualNow_ = next;
        if (nextTick <= next) refresh();
        runPass();
    }
    if (t > virtualNow_) virtualNow_ = t;
    runPass();
}

void RunLoop::runFrames(long n) {
    assertMainThread("RunLoop::runFrames");
    if (n <= 0 || mode_ != ClockMode::Virtual) {
        if (mode_ != ClockMode::Virtual) ge::logWarning("host: runFrames needs the virtual clock");
        return;
    }
    advanceTo(tickTime(refreshCount_ + static_cast<uint64_t>(n)) + tickOrigin_);
}

void RunLoop::advance(double seconds) {
    assertMainThread("RunLoop::advance");
    if (mode_ != ClockMode::Virtual) {
        ge::logWarning("host: advance needs the virtual clock");
        return;
    }
    advanceTo(virtualNow_ + (seconds > 0 ? seconds : 0));
}

// [SECTION] Running

bool RunLoop::runUntilIdle() {
    assertMainThread("RunLoop::runUntilIdle");
    for (long i = 0; i < kMaxIdlePasses; ++i) {
        bool observerWork = false;
        bool ready = hasReadyWork();
        if (!ready) {
            // Observers may have work of their own (a pending layout).
            auto observers = passObservers_;
            for (auto& o : observers)
                if (o.second && o.second()) observerWork = true;
            if (!observerWork) return true;
            continue;
        }
        runPass();
    }
    ge::logWarning("host: runUntilIdle gave up after %ld passes: work keeps coming", kMaxIdlePasses);
    return false;
}

void RunLoop::stop(int exitCode) {
    exitCode_ = exitCode;
    stopRequested_ = true;
    if (wakePipe_[1] >= 0) {
        char c = 'q';
        ssize_t r = ::write(wakePipe_[1], &c, 1);
        (void)r;
    }
}

void RunLoop::setLimits(long frames, double seconds) {
    frameLimit_ = frames > 0 ? frames : 0;
    secondsLimit_ = seconds > 0 ? seconds : 0;
    limitStartRefresh_ = refreshCount_;
    limitStartTime_ = now();
}

void RunLoop::installSignalHandlers() {
    gSignalsSeen = 0;
    gSignalPipeWrite = wakePipe_[1];
    struct sigaction sa {};
    sa.sa_handler = onHostSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // A closed terminal: the same orderly stop, so settings and cookies are still written.
    ::sigaction(SIGHUP, &sa, nullptr);
}

void RunLoop::waitUntil(double t) {
    double wait = t - now();
    if (wait <= 0) return;
    struct pollfd fds[2];
    int n = 0;
    if (wakePipe_[0] >= 0) fds[n++] = {wakePipe_[0], POLLIN, 0};
    if (waitFd_ >= 0) fds[n++] = {waitFd_, POLLIN, 0};
    int ms = std::isinf(wait) ? 100 : static_cast<int>(std::ceil(wait * 1000.0));
    if (ms > 100) ms = 100;  // stay responsive to limits and window events
    int r = ::poll(fds, static_cast<nfds_t>(n), ms);
    (void)r;
}

int RunLoop::run() {
    assertMainThread("RunLoop::run");
    stopRequested_ = false;
    if (mode_ == ClockMode::Virtual) {
        runPass();
        while (!stopRequested_) {
            const double nextTick = links_.empty() ? INFINITY : tickTime(refreshCount_ + 1) + tickOrigin_;
            double next = std::min(nextTick, nextDue());
            if (secondsLimit_ > 0) next = std::min(next, limitStartTime_ + secondsLimit_);
            if (std::isinf(next)) {
                // Nothing can ever happen again: done, unless a limit asks for more refreshes.
                if (frameLimit_ > 0) next = tickTime(refreshCount_ + 1) + tickOrigin_;
                else break;
            }
            advanceTo(next);
            checkLimits();
        }
    } else {
        while (!stopRequested_) {
            const double t = now();
            const double nextTick = tickTime(refreshCount_ + 1) + tickOrigin_;
            if (t >= nextTick) {
                // Missed refreshes are skipped, as a display does after a long frame.
                uint64_t k = static_cast<uint64_t>(std::floor((t - tickOrigin_) * refreshRate_));
                if (k > refreshCount_ + 1) refreshCount_ = k - 1;
                refresh();
            }
            runPass();
            checkLimits();
            if (stopRequested_) break;
            double wake = std::min(tickTime(refreshCount_ + 1) + tickOrigin_, nextDue());
            if (secondsLimit_ > 0) wake = std::min(wake, limitStartTime_ + secondsLimit_);
            if (!hasReadyWork()) waitUntil(wake);
        }
    }
    bool wasStopped = stopRequested_;
    stopRequested_ = false;
    return wasStopped ? exitCode_.load() : 0;
}

void performAfterDelay(RunLoop::Task task, double seconds) {
    RunLoop::main().performAfterDelay(std::move(task), seconds);
}

} // namespace host
