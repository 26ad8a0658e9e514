// GameScriptScope: what one game leaves in the script state that every game shares. Before a
// game's scripts run, the lua_* callbacks and the globals, modules and globals' metatable the last
// game defined are cleared, so a start sees only what its own main.lua defines; when the game ends, the script
// timers and the fixed-priority listeners with script handlers it made stop, as its cxx_SetTimer
// timers do. What the last game defined is kept in the state's registry, so it reaches the next
// game whichever room connection starts it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/EventListener.h"
#include "base/RefPtr.h"

struct lua_State;

class GameScriptScope {
public:
    // Before the game's scripts run: clears the last game's definitions and notes what is here.
    void Begin();
    // The game ended or its start failed; nothing when no game began.
    void End();
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
    std::vector<std::string> m_globals;
    std::vector<std::string> m_modules;
    static constexpr int kNoReference = -2;  // Lua's LUA_NOREF
    int m_globalsMeta = kNoReference;       // the globals' metatable at Begin, in the registry
    std::vector<uint32_t> m_scriptEntries;
    std::vector<ge::RefPtr<ge::EventListener>> m_listeners;  // held: compared by address
};
