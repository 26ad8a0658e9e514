// Scheduler and timers. Main thread only, except performFunctionInMainThread.
// Removals asked for while the lists or timers are walked are deferred by flags, so a walk
// never follows a freed link and no timer dies inside its own call.
// Sections: Timer; Scheduler: construction; Timers; Per-frame updates; Removing everything;
// Pausing; Script timers and the main-thread queue; The frame.
#include "base/Scheduler.h"

#include <uthash.h>
#include <utlist.h>

#include <algorithm>

#include "base/Log.h"
#include "base/ScriptSupport.h"

namespace ge {

struct Scheduler::UpdateEntry {
    UpdateEntry* prev;
    UpdateEntry* next;
    SchedulerFunc callback;
    void* target;
    int32_t priority;
    bool paused;
    bool markedForDeletion;
};

struct Scheduler::UpdateIndexEntry {
    UpdateEntry** list;  // which of the three lists holds the entry
    UpdateEntry* entry;
    void* target;
    UT_hash_handle hh;
};

struct Scheduler::TimerElement {
    std::vector<RefPtr<Timer>> timers;
    void* target = nullptr;
    int32_t timerIndex = 0;
    Timer* currentTimer = nullptr;  // not held: set while it runs, from timers
    // Holds the running timer once it is unscheduled from its own call, until the call returns.
    RefPtr<Timer> salvagedTimer;
    bool paused = false;
    UT_hash_handle hh{};
};

namespace {
constexpr size_t kSchedulerTimerReserve = 10;
constexpr size_t kSchedulerScriptReserve = 20;
constexpr size_t kSchedulerQueueReserve = 30;
}

// [SECTION] Timer

void Timer::setupTimerWithInterval(float seconds, uint32_t repeatCount, float delaySeconds) {
    elapsed = -1.0f;
    interval = seconds;
    delay = delaySeconds;
    useDelay = delaySeconds > 0.0f;
    repeat = repeatCount;
    runForever = repeatCount == kRepeatForever;
}

bool TimerTargetSelector::initWithSelector(Scheduler* owner, SEL_SCHEDULE sel, Ref* t, float seconds,
                                           uint32_t repeatCount, float delaySeconds) {
    scheduler = owner;
    target = t;
    selector = sel;
    setupTimerWithInterval(seconds, repeatCount, delaySeconds);
    return true;
}

void TimerTargetSelector::trigger(float elapsedTime) {
    if (!target || !selector) return;
    // The selector may drop the target's last other count.
    const RefPtr<Ref> keep(target);
    (target->*selector)(elapsedTime);
}

void TimerTargetSelector::cancel() {
    if (scheduler) scheduler->unschedule(selector, target);
}

bool TimerTargetCallback::initWithCallback(Scheduler* owner, SchedulerFunc fn, void* t,
                                           const std::string& k, float seconds, uint32_t repeatCount,
                                           float delaySeconds) {
    scheduler = owner;
    target = t;
    callback = std::move(fn);
    key = k;
    setupTimerWithInterval(seconds, repeatCount, delaySeconds);
    return true;
}

void TimerTargetCallback::trigger(float elapsedTime) {
    if (callback) callback(elapsedTime);
}

void TimerTargetCallback::cancel() {
    if (scheduler) scheduler->unschedule(key, target);
}

bool TimerScriptHandler::initWithScriptHandler(int32_t handler, float seconds) {
    scriptHandler = handler;
    setupTimerWithInterval(seconds, 0, 0.0f);
    return true;
}

void TimerScriptHandler::trigger(float elapsedTime) {
    if (scriptHandler == 0) return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) return;
    SchedulerScriptData data(scriptHandler, elapsedTime, nullptr);
    ScriptEvent event(kScheduleEvent, &data);
    engine->sendEvent(&event);
}

// [SECTION] Scheduler: construction

Scheduler::Scheduler() {
    scriptEntries.reserve(kSchedulerScriptReserve);
    mainThreadFunctions.reserve(kSchedulerQueueReserve);
}

Scheduler::~Scheduler() {
    unscheduleAll();
}

// [SECTION] Timers

Scheduler::TimerElement* Scheduler::findOrAddTimerElement(void* target, bool paused) {
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &target, element);
    if (!element) {
        element = new TimerElement();
        element->target = target;
        element->paused = paused;
        element->timers.reserve(kSchedulerTimerReserve);
        HASH_ADD_PTR(timersByTarget, target, element);
    }
    return element;
}

void Scheduler::removeTimerElement(TimerElement* element) {
    HASH_DEL(timersByTarget, element);
    delete element;
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, uint32_t repeat,
                         float delay, bool paused, const std::string& key) {
    if (!target || key.empty()) return;
    TimerElement* element = findOrAddTimerElement(target, paused);
    for (Timer* timer : element->timers) {
        auto* keyed = dynamic_cast<TimerTargetCallback*>(timer);
        if (keyed && keyed->getKey() == key) {
            keyed->setInterval(interval);
            return;
        }
    }
    auto* timer = new TimerTargetCallback();
    timer->initWithCallback(this, std::move(callback), target, key, interval, repeat, delay);
    element->timers.push_back(RefPtr<Timer>::adopt(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, uint32_t repeat, float delay,
                         bool paused) {
    if (!target || !selector) return;
    TimerElement* element = findOrAddTimerElement(target, paused);
    for (Timer* timer : element->timers) {
        auto* bySelector = dynamic_cast<TimerTargetSelector*>(timer);
        if (bySelector && bySelector->getSelector() == selector) {
            bySelector->setInterval(interval);
            return;
        }
    }
    auto* timer = new TimerTargetSelector();
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    element->timers.push_back(RefPtr<Timer>::adopt(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.0f, paused);
}

void Scheduler::removeTimerAt(TimerElement* element, size_t index) {
    // Taken out before the erase, so the array is whole again when the timer goes.
    RefPtr<Timer> timer = std::move(element->timers[index]);
    if (timer == element->currentTimer && !element->salvagedTimer) {
        // The running timer must outlive its own call; update lets it go afterwards.
        element->salvagedTimer = std::move(timer);
    }
    element->timers.erase(element->timers.begin() + static_cast<ptrdiff_t>(index));
    if (element->timerIndex >= static_cast<int32_t>(index)) element->timerIndex -= 1;
    if (element->timers.empty()) {
        if (element == currentTimerElement) {
            currentElementSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
    // Released last, on return: a callback's captures may reach back into the scheduler as they die.
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (!target || key.empty()) return;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &target, element);
    if (!element) return;
    for (size_t i = 0; i < element->timers.size(); ++i) {
        auto* keyed = dynamic_cast<TimerTargetCallback*>(element->timers[i].get());
        if (keyed && keyed->getKey() == key) {
            removeTimerAt(element, i);
            return;
        }
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!target || !selector) return;
    void* key = target;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &key, element);
    if (!element) return;
    for (size_t i = 0; i < element->timers.size(); ++i) {
        auto* bySelector = dynamic_cast<TimerTargetSelector*>(element->timers[i].get());
        if (bySelector && bySelector->getSelector() == selector) {
            removeTimerAt(element, i);
            return;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, void* target) {
    if (!target || key.empty()) return false;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &target, element);
    if (!element) return false;
    for (Timer* timer : element->timers) {
        auto* keyed = dynamic_cast<TimerTargetCallback*>(timer);
        if (keyed && keyed->getKey() == key) return true;
    }
    return false;
}

// [SECTION] Per-frame updates

void Scheduler::addUpdateEntry(UpdateEntry** list, SchedulerFunc&& callback, void* target,
                               int32_t priority, bool paused, bool sorted) {
    auto* entry = new UpdateEntry{nullptr, nullptr, std::move(callback), target, priority, paused, false};
    UpdateEntry* before = nullptr;
    if (sorted) {
        // Before the first entry of strictly greater priority: equal priorities keep arrival order.
        UpdateEntry* it = nullptr;
        DL_FOREACH(*list, it) {
            if (it->priority > priority) {
                before = it;
                break;
            }
        }
    }
    if (before) {
        DL_PREPEND_ELEM(*list, before, entry);
    } else {
        DL_APPEND(*list, entry);
    }
    auto* index = new UpdateIndexEntry();
    index->list = list;
    index->entry = entry;
    index->target = target;
    HASH_ADD_PTR(updatesByTarget, target, index);
}

void Scheduler::schedulePerFrame(SchedulerFunc callback, void* target, int32_t priority, bool paused) {
    if (!target) return;
    UpdateIndexEntry* index = nullptr;
    HASH_FIND_PTR(updatesByTarget, &target, index);
    if (index) {
        UpdateEntry* entry = index->entry;
        if (entry->priority == priority || updatesLocked) {
            // A priority change asked for while the lists are walked is ignored.
            entry->markedForDeletion = false;
            entry->paused = paused;
            return;
        }
        unscheduleUpdate(target);
    }
    if (priority == 0) {
        addUpdateEntry(&zeroUpdates, std::move(callback), target, priority, paused, false);
    } else if (priority < 0) {
        addUpdateEntry(&negativeUpdates, std::move(callback), target, priority, paused, true);
    } else {
        addUpdateEntry(&positiveUpdates, std::move(callback), target, priority, paused, true);
    }
}

void Scheduler::removeUpdateEntry(UpdateIndexEntry* index) {
    UpdateEntry* entry = index->entry;
    DL_DELETE(*index->list, entry);
    HASH_DEL(updatesByTarget, index);
    delete index;
    // The callback dies last: what it captured may call back into the scheduler.
    delete entry;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;
    UpdateIndexEntry* index = nullptr;
    HASH_FIND_PTR(updatesByTarget, &target, index);
    if (!index) return;
    if (updatesLocked) {
        index->entry->markedForDeletion = true;
        updatesMarked = true;
    } else {
        removeUpdateEntry(index);
    }
}

// [SECTION] Removing everything

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &target, element);
    if (element) {
        auto& timers = element->timers;
        if (element->currentTimer && !element->salvagedTimer &&
            std::find(timers.begin(), timers.end(), element->currentTimer) != timers.end()) {
            element->salvagedTimer = element->currentTimer;
        }
        // Take the array out first: a timer's destructor may reach back into this element.
        std::vector<RefPtr<Timer>> dropped;
        dropped.swap(timers);
        if (element == currentTimerElement) {
            currentElementSalvaged = true;
        } else {
            removeTimerElement(element);
        }
        dropped.clear();
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    unscheduleAllWithMinPriority(kSystemPriority);
}

void Scheduler::unscheduleAllWithMinPriority(int32_t minPriority) {
    // Targets are collected first, so callbacks' destructors that unschedule more cannot
    // invalidate the walk.
    std::vector<void*> targets;
    for (TimerElement* e = timersByTarget; e; e = static_cast<TimerElement*>(e->hh.next)) {
        targets.push_back(e->target);
    }
    for (void* target : targets) unscheduleAllForTarget(target);

    targets.clear();
    UpdateEntry* entry = nullptr;
    if (minPriority < 0) {
        DL_FOREACH(negativeUpdates, entry) {
            if (entry->priority >= minPriority) targets.push_back(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH(zeroUpdates, entry) targets.push_back(entry->target);
    }
    DL_FOREACH(positiveUpdates, entry) {
        if (entry->priority >= minPriority) targets.push_back(entry->target);
    }
    for (void* target : targets) unscheduleUpdate(target);

    std::vector<RefPtr<SchedulerScriptHandlerEntry>> entries;
    entries.swap(scriptEntries);
    scriptEntries.reserve(kSchedulerScriptReserve);
    entries.clear();
}

// [SECTION] Pausing

void Scheduler::pauseTarget(void* target) {
    if (!target) return;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &target, element);
    if (element) element->paused = true;
    UpdateIndexEntry* index = nullptr;
    HASH_FIND_PTR(updatesByTarget, &target, index);
    if (index) index->entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (!target) return;
    TimerElement* element = nullptr;
    HASH_FIND_PTR(timersByTarget, &target, element);
    if (element) element->paused = false;
    UpdateIndexEntry* index = nullptr;
    HASH_FIND_PTR(updatesByTarget, &target, index);
    if (index) index->entry->paused = false;
}

// [SECTION] Script timers and the main-thread queue

uint32_t Scheduler::scheduleScriptFunc(int32_t handler, float interval, bool paused) {
    SchedulerScriptHandlerEntry* entry = SchedulerScriptHandlerEntry::create(handler, interval, paused);
    if (!entry) return 0;
    scriptEntries.emplace_back(entry);
    return static_cast<uint32_t>(entry->getEntryId());
}

void Scheduler::unscheduleScriptEntry(uint32_t entryId) {
    for (auto it = scriptEntries.rbegin(); it != scriptEntries.rend(); ++it) {
        if (static_cast<uint32_t>((*it)->getEntryId()) == entryId) {
            (*it)->markForDeletion();
            return;
        }
    }
}

std::vector<uint32_t> Scheduler::getScriptEntryIds() const {
    std::vector<uint32_t> ids;
    for (const auto& entry : scriptEntries) {
        if (!entry->isMarkedForDeletion()) ids.push_back(static_cast<uint32_t>(entry->getEntryId()));
    }
    return ids;
}

void Scheduler::performFunctionInMainThread(const std::function<void()>& fn) {
    std::lock_guard<std::mutex> lock(mainThreadMutex);
    mainThreadFunctions.push_back(fn);
    mainThreadFunctionsQueued.store(true, std::memory_order_release);
}

// [SECTION] The frame

void Scheduler::update(float dt) {
    // A callback that runs a frame again would walk the lists under the walk that holds them.
    if (updating) {
        logWarning("Scheduler: update called from a scheduled callback; ignored");
        return;
    }
    walkEntries(timeScale != 1.0f ? dt * timeScale : dt);
    runFunctionsFromOtherThreads();
}

void Scheduler::walkEntries(float dt) {
    // Whatever ends the walk (a callback out of memory), the lists are left walkable: a
    // scheduler still marked as updating would run no frame again.
    struct Walk {
        Scheduler& scheduler;
        explicit Walk(Scheduler& s) : scheduler(s) {
            scheduler.updating = true;
            scheduler.updatesLocked = true;
        }
        ~Walk() {
            if (scheduler.currentTimerElement) scheduler.currentTimerElement->currentTimer = nullptr;
            scheduler.currentTimerElement = nullptr;
            scheduler.updatesLocked = false;
            scheduler.updating = false;
        }
    } walk(*this);

    // Per-frame updates by priority; removals during the walk only mark entries.
    UpdateEntry* entry = nullptr;
    UpdateEntry* next = nullptr;
    for (UpdateEntry** list : {&negativeUpdates, &zeroUpdates, &positiveUpdates}) {
        for (entry = *list; entry; entry = next) {
            next = entry->next;
            if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
        }
    }

    // Timers, target by target in order of insertion.
    for (TimerElement* element = timersByTarget; element;) {
        currentTimerElement = element;
        currentElementSalvaged = false;
        if (!element->paused) {
            for (element->timerIndex = 0;
                 element->timerIndex < static_cast<int32_t>(element->timers.size());
                 ++element->timerIndex) {
                Timer* timer = element->timers[static_cast<size_t>(element->timerIndex)];
                element->currentTimer = timer;
                timer->update(dt);
                if (element->salvagedTimer) element->salvagedTimer.reset();
                element->currentTimer = nullptr;
            }
        }
        TimerElement* following = static_cast<TimerElement*>(element->hh.next);
        // Timers added again during its turn keep the element.
        if (currentElementSalvaged && element->timers.empty()) removeTimerElement(element);
        element = following;
    }

    // Only a walk in which something was unscheduled has entries to remove.
    if (updatesMarked) {
        updatesMarked = false;
        for (UpdateEntry** list : {&negativeUpdates, &zeroUpdates, &positiveUpdates}) {
            DL_FOREACH_SAFE(*list, entry, next) {
                if (!entry->markedForDeletion) continue;
                UpdateIndexEntry* index = nullptr;
                void* target = entry->target;
                HASH_FIND_PTR(updatesByTarget, &target, index);
                if (index) removeUpdateEntry(index);
            }
        }
    }

    updatesLocked = false;
    currentTimerElement = nullptr;

    // Script timers, last to first. A script may unschedule everything meanwhile, so the index
    // is checked against the current size and the running entry is held for its call.
    for (size_t i = scriptEntries.size(); i-- > 0;) {
        if (i >= scriptEntries.size()) continue;
        if (scriptEntries[i]->isMarkedForDeletion()) {
            // Out of the array before it goes: its end may reach back into the scheduler.
            RefPtr<SchedulerScriptHandlerEntry> gone = std::move(scriptEntries[i]);
            scriptEntries.erase(scriptEntries.begin() + static_cast<ptrdiff_t>(i));
        } else if (!scriptEntries[i]->isPaused()) {
            RefPtr<SchedulerScriptHandlerEntry> running = scriptEntries[i];
            running->getTimer()->update(dt);
        }
    }
}

void Scheduler::runFunctionsFromOtherThreads() {
    // Taken out under the lock, called after it, so a function may queue further ones (they
    // run in the next pass).
    // A function queued after this check runs in the next pass, as one queued during it would.
    if (!mainThreadFunctionsQueued.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex);
        mainThreadFunctionsQueued.store(false, std::memory_order_relaxed);
        if (mainThreadFunctions.empty()) return;
        functions.swap(mainThreadFunctions);
        mainThreadFunctions.reserve(kSchedulerQueueReserve);
    }
    for (size_t i = 0; i < functions.size(); ++i) {
        try {
            if (functions[i]) functions[i]();
        } catch (...) {
            // The ones after it (a reply, a download's end) still run, in the next pass and
            // before anything queued since.
            std::lock_guard<std::mutex> lock(mainThreadMutex);
            mainThreadFunctions.insert(mainThreadFunctions.begin(),
                                       std::make_move_iterator(functions.begin() + static_cast<ptrdiff_t>(i) + 1),
                                       std::make_move_iterator(functions.end()));
            if (!mainThreadFunctions.empty()) mainThreadFunctionsQueued.store(true, std::memory_order_release);
            throw;
        }
    }
}

} // namespace ge
