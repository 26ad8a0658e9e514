// Scheduler and timers: per-frame updates by priority, timers per target, script timers and the
// queue of functions handed to the main thread. Main thread only, except
// performFunctionInMainThread, which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class Scheduler;
class SchedulerScriptHandlerEntry;

using SchedulerFunc = std::function<void(float)>;
using SEL_SCHEDULE = void (Ref::*)(float);
#define GE_SCHEDULE_SELECTOR(_SELECTOR) static_cast<ge::SEL_SCHEDULE>(&_SELECTOR)

// A timer with this repeat value fires until it is unscheduled.
constexpr uint32_t kRepeatForever = 4294967294u;

class Timer : public Ref {
public:
    void setupTimerWithInterval(float seconds, uint32_t repeat, float delay);
    void setInterval(float interval) { this->interval = interval; }
    float getInterval() const { return interval; }

    // Advances the timer by dt and fires it at most once.
    void update(float dt);
    // Receives the time accumulated since the last firing.
    virtual void trigger(float elapsedTime) = 0;
    virtual void cancel() = 0;

    float getElapsed() const { return elapsed; }
    uint32_t getTimesExecuted() const { return timesExecuted; }
    uint32_t getRepeat() const { return repeat; }
    float getDelay() const { return delay; }
    bool isRunForever() const { return runForever; }

protected:
    Timer() = default;

    Scheduler* scheduler = nullptr;  // not held: the scheduler that owns the timer
    float elapsed = -1.0f;           // -1: not started yet
    bool runForever = false;
    bool useDelay = false;
    uint32_t timesExecuted = 0;
    uint32_t repeat = 0;
    float delay = 0.0f;
    float interval = 0.0f;
};

// Inline: the scheduler runs it for every timer of every frame.
inline void Timer::update(float dt) {
    if (elapsed == -1.0f) {
        // The update in which a timer is first seen only starts it.
        elapsed = 0.0f;
        timesExecuted = 0;
        return;
    }
    elapsed += dt;
    if (runForever && !useDelay) {
        if (elapsed >= interval) {
            trigger(elapsed);
            elapsed = 0.0f;
        }
        return;
    }
    if (useDelay) {
        if (elapsed >= delay) {
            trigger(elapsed);
            elapsed -= delay;  // the remainder after the first delay carries over
            timesExecuted += 1;
            useDelay = false;
        }
    } else if (elapsed >= interval) {
        trigger(elapsed);
        elapsed = 0.0f;
        timesExecuted += 1;
    }
    if (!runForever && timesExecuted > repeat) cancel();
}

class TimerTargetSelector : public Timer {
public:
    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          uint32_t repeat, float delay);
    SEL_SCHEDULE getSelector() const { return selector; }
    Ref* getTarget() const { return target; }

    void trigger(float elapsedTime) override;
    void cancel() override;

private:
    Ref* target = nullptr;  // not held: the target unschedules its timers before it dies
    SEL_SCHEDULE selector = nullptr;
};

class TimerTargetCallback : public Timer {
public:
    bool initWithCallback(Scheduler* scheduler, SchedulerFunc callback, void* target,
                          const std::string& key, float seconds, uint32_t repeat, float delay);
    const SchedulerFunc& getCallback() const { return callback; }
    const std::string& getKey() const { return key; }
    void* getTarget() const { return target; }

    void trigger(float elapsedTime) override;
    void cancel() override;

private:
    void* target = nullptr;  // not retained
    SchedulerFunc callback;
    std::string key;
};

// Fires schedule events (type 3) at a script handler. Made with repeat 0, so it cancels after
// every firing; its cancel does nothing, and the owning entry decides when it stops.
class TimerScriptHandler : public Timer {
public:
    bool initWithScriptHandler(int32_t handler, float seconds);
    int32_t getScriptHandler() const { return scriptHandler; }

    void trigger(float elapsedTime) override;
    void cancel() override {}

private:
    int32_t scriptHandler = 0;
};

class Scheduler : public Ref {
public:
    // Runs before every other per-frame update (the director gives it to the action manager).
    static constexpr int32_t kSystemPriority = INT32_MIN;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return timeScale; }
    void setTimeScale(float scale) { timeScale = scale; }

    // Called by the director once per drawn frame with the frame's delta time in seconds.
    void update(float dt);

    // Keyed callback timer; scheduling an existing key again only changes its interval.
    void schedule(SchedulerFunc callback, void* target, float interval, uint32_t repeat,
                  float delay, bool paused, const std::string& key);
    // Selector timer; scheduling an existing selector again only changes its interval.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, uint32_t repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // Calls target->update(dt) every frame; a counted target is held for the call, which may
    // drop its last other count (a node removing itself).
    template <class T>
    void scheduleUpdate(T* target, int32_t priority, bool paused) {
        schedulePerFrame(
            [target](float dt) {
                if constexpr (std::is_base_of_v<Ref, T>) {
                    const RefPtr<Ref> keep(target);
                    target->update(dt);
                } else {
                    target->update(dt);
                }
            },
            target, priority, paused);
    }
    void schedulePerFrame(SchedulerFunc callback, void* target, int32_t priority, bool paused);

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int32_t minPriority);

    bool isScheduled(const std::string& key, void* target);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // Script timers: answers the entry id, which unscheduleScriptEntry takes.
    uint32_t scheduleScriptFunc(int32_t handler, float interval, bool paused);
    void unscheduleScriptEntry(uint32_t entryId);
    // The ids of the script timers that are scheduled and not unscheduled, oldest first.
    std::vector<uint32_t> getScriptEntryIds() const;

    // Queues fn for the main thread; it runs during the next update, after the timers.
    void performFunctionInMainThread(const std::function<void()>& fn);
    // Runs the functions queued so far; the end of update, and the frame driver's pass while
    // the animation is stopped. Main thread.
    void runFunctionsFromOtherThreads();

    struct UpdateEntry;
    struct UpdateIndexEntry;
    struct TimerElement;

private:
    // One frame's walk of the per-frame updates, the timers and the script timers.
    void walkEntries(float dt);
    void removeUpdateEntry(UpdateIndexEntry* index);
    void removeTimerElement(TimerElement* element);
    void addUpdateEntry(UpdateEntry** list, SchedulerFunc&& callback, void* target,
                        int32_t priority, bool paused, bool sorted);
    TimerElement* findOrAddTimerElement(void* target, bool paused);
    // Shared tail of the two unschedule forms, once the timer is found at index.
    void removeTimerAt(TimerElement* element, size_t index);

    float timeScale = 1.0f;
    UpdateEntry* negativeUpdates = nullptr;
    UpdateEntry* zeroUpdates = nullptr;
    UpdateEntry* positiveUpdates = nullptr;
    UpdateIndexEntry* updatesByTarget = nullptr;
    TimerElement* timersByTarget = nullptr;
    TimerElement* currentTimerElement = nullptr;
    bool currentElementSalvaged = false;
    bool updatesLocked = false;
    bool updating = false;
    bool updatesMarked = false;  // an entry was marked for deletion during this walk
    std::vector<RefPtr<SchedulerScriptHandlerEntry>> scriptEntries;
    std::vector<std::function<void()>> mainThreadFunctions;   // guarded by mainThreadMutex
    std::mutex mainThreadMutex;
    // Set under the mutex with each queued function: an empty queue costs no lock per frame.
    std::atomic<bool> mainThreadFunctionsQueued{false};
};

} // namespace ge
