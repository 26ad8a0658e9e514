// CGameEngineHelper: the running game's per-chair clocks (one 1-s tick, one clock running at a
// time) and its repeating millisecond timers, driven by the scheduler. Main thread only.
#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class IGameEngine;

struct tagGameClock {
    uint16_t chair = 0xFFFF;
    int32_t clockID = 0;
    int32_t remaining = 0;
};

struct tagGameTimer {
    float elapsed = 0.0f;   // milliseconds
    int32_t timerID = 0;
    int32_t period = 0;     // milliseconds
    bool dead = false;
};

class CGameEngineHelper : public ge::Ref {
public:
    static constexpr const char* kClockKey = "SKGameTimer";

    explicit CGameEngineHelper(IGameEngine* engine);
    ~CGameEngineHelper() override;

    // One clock per chair (chair 0xFFFF, nothing remaining); schedules the tick and the timers.
    void InitClocks(uint16_t chairCount);
    void SetGameClock(uint16_t chair, int32_t clockID, int32_t seconds);
    void KillGameClock(int32_t clockID);
    // Remaining − 1 of the clock whose chair maps to viewChair through mapToView; 0 otherwise.
    template <typename F>
    int32_t GetUserClock(uint16_t viewChair, F mapToView) {
        std::lock_guard<std::mutex> lock(m_clockMutex);
        for (size_t i = 0; i < m_clocks.size(); ++i) {
            if (mapToView(static_cast<uint16_t>(i)) != viewChair) continue;
            return m_clocks[i].remaining > 0 ? m_clocks[i].remaining - 1 : 0;
        }
        return 0;
    }
    void OnGameTimer(float dt);

    void SetTimer(int32_t timerID, int32_t period);
    void KillTimer(int32_t timerID);
    void update(float dt);

    const std::vector<tagGameClock>& GetClocks() const { return m_clocks; }
    const std::map<int32_t, tagGameTimer>& GetTimers() const { return m_timers; }

private:
    std::vector<tagGameClock> m_clocks;
    IGameEngine* m_engine;
    std::map<int32_t, tagGameTimer> m_timers;
    std::mutex m_clockMutex;
    std::mutex m_timerMutex;
    bool m_scheduled = false;
};
