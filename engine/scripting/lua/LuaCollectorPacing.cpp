// ge::LuaCollectorPacing: steps of the stopped collector at Lua's own pace. Main thread only.
#include "LuaCollectorPacing.h"

#include <lua.hpp>

#include "LuaBudget.h"
#include "LuaClassEvents.h"

namespace ge {

namespace {

// The pause a script may have set ("setpause"): read by setting it and setting it back.
size_t pausePercent(lua_State* L) {
    const int pause = lua_gc(L, LUA_GCSETPAUSE, 200);
    lua_gc(L, LUA_GCSETPAUSE, pause);
    return static_cast<size_t>(pause > 0 ? pause : 1);
}

size_t heapInUse(lua_State* L) {
    const LuaBudget* budget = LuaBudget::of(L);
    return budget ? budget->getMemoryInUse() : static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024;
}

} // namespace

void LuaCollectorPacing::noteFullCollection(lua_State* L, size_t inUse) {
    cycleRunning = false;
    lastStepInUse = inUse;
    nextCycleInUse = inUse / 100 * pausePercent(L);
}

void LuaCollectorPacing::step(lua_State* L, size_t inUse) {
    const size_t from = cycleRunning ? lastStepInUse : nextCycleInUse;
    const size_t grown = inUse > from ? inUse - from : 0;
    const int kilobytes = static_cast<int>(grown / 1024 > 0x7fffffff ? 0x7fffffff : grown / 1024);
    // lua_gc's step runs until its debt is paid or the cycle ends, and leaves the collector
    // going: it is stopped again at once.
    cycleRunning = true;
    // A step may finalize, and the collector calls finalizers with hooks off.
    luaRestoreClassCollectors(L);
    const bool finished = lua_gc(L, LUA_GCSTEP, kilobytes > 0 ? kilobytes : 1) != 0;
    lua_gc(L, LUA_GCSTOP, 0);
    lastStepInUse = heapInUse(L);
    if (finished) noteFullCollection(L, lastStepInUse);
}

} // namespace ge
