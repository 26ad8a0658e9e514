// CGameEngineHelper: clocks and timers of the running game. Main thread only; callbacks into
// the script run outside the locks so a script may set or kill clocks and timers from them.
#include "client/game/CGameEngineHelper.h"

#include "base/Director.h"
#include "base/Scheduler.h"
#include "client/game/IGameEngine.h"

namespace {
ge::Scheduler* helperScheduler() {
    ge::Director* director = ge::Director::getInstance();
    return director ? director->getScheduler() : nullptr;
}
} // namespace

CGameEngineHelper::CGameEngineHelper(IGameEngine* engine) : m_engine(engine) {}

CGameEngineHelper::~CGameEngineHelper() {
    if (m_scheduled) {
        // The scheduled callback captures a raw this, so it has to be gone before the object is.
        if (ge::Scheduler* scheduler = helperScheduler()) scheduler->unscheduleAllForTarget(this);
    }
}

// May be called again: the clocks are resized and cleared, but the callbacks are scheduled only
// once. If no scheduler exists yet, the flag stays false and a later call tries again.
void CGameEngineHelper::InitClocks(uint16_t chairCount) {
    {
        std::lock_guard<std::mutex> lock(m_clockMutex);
        m_clocks.assign(chairCount, tagGameClock{});
    }
    if (m_scheduled) return;
    ge::Scheduler* scheduler = helperScheduler();
    if (!scheduler) return;
    // Ticks once a second, which makes remaining a count of seconds.
    scheduler->schedule([this](float dt) { OnGameTimer(dt); }, this, 1.0f, ge::kRepeatForever, 0.0f, false, kClockKey);
    scheduler->scheduleUpdate(this, 0, false);
    m_scheduled = true;
}

void CGameEngineHelper::SetGameClock(uint16_t chair, int32_t clockID, int32_t seconds) {
    std::lock_guard<std::mutex> lock(m_clockMutex);
    // Checked before the loop, so a bad chair leaves the running clock alone.
    if (chair >= m_clocks.size()) return;
    // Only one clock runs at a time; setting one stops the others without a callback.
    for (tagGameClock& clock : m_clocks) clock.remaining = 0;
    m_clocks[chair] = tagGameClock{chair, clockID, seconds};
}

void CGameEngineHelper::KillGameClock(int32_t clockID) {
    std::lock_guard<std::mutex> lock(m_clockMutex);
    for (tagGameClock& clock : m_clocks) {
        if (clock.clockID == clockID) clock.remaining = 0;
    }
}

// Counts down under the lock and reports from copies. A clock set to 3 reports 2, 1 and 0, then
// falls silent.
void CGameEngineHelper::OnGameTimer(float) {
    std::vector<tagGameClock> ticked;
    {
        std::lock_guard<std::mutex> lock(m_clockMutex);
        for (tagGameClock& clock : m_clocks) {
            if (clock.remaining <= 0) continue;
            --clock.remaining;
            ticked.push_back(clock);
        }
    }
    // std::mutex is not recursive, so a script setting a clock from here would lock up if the lock
    // were still held.
    for (const tagGameClock& clock : ticked) {
        if (m_engine) m_engine->OnEventGameClockInfo(clock.chair, clock.remaining, clock.clockID);
    }
}

void CGameEngineHelper::SetTimer(int32_t timerID, int32_t period) {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    tagGameTimer& timer = m_timers[timerID];
    // Setting an existing id restarts it from zero and also revives one killed but not yet erased.
    timer = tagGameTimer{0.0f, timerID, period, false};
}

void CGameEngineHelper::KillTimer(int32_t timerID) {
    std::lock_guard<std::mutex> lock(m_timerMutex);
    auto it = m_timers.find(timerID);
    // Only marked here; the next update erases it.
    if (it != m_timers.end()) it->second.dead = true;
}

void CGameEngineHelper::update(float dt) {
    std::vector<int32_t> due;
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->second.dead) {
                it = m_timers.erase(it);
                continue;
            }
            // dt is in seconds, period in milliseconds.
            it->second.elapsed += dt * 1000.0f;
            if (it->second.elapsed >= static_cast<float>(it->second.period)) {
                // The excess is dropped: period 100 with 60 ms frames fires every 120 ms, and at
                // most once per frame.
                it->second.elapsed = 0.0f;
                due.push_back(it->first);
            }
            ++it;
        }
    }
    for (int32_t id : due) {
        if (m_engine) m_engine->OnTimer(id);
    }
}
