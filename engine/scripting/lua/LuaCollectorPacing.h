// ge::LuaCollectorPacing: the scripts' collector, kept stopped so that it never runs while the
// engine works in the state between its calls (a finalizer raising there would end the
// process), is stepped from inside the calls instead, at the pace Lua itself keeps: a cycle
// starts once the heap has grown to the pause ("setpause") times what the last cycle left, and
// each step does the work of the kilobytes grown since the step before. Restarting it at every
// call instead would start a cycle at every call. Main thread only.
#pragma once

#include <cstddef>

struct lua_State;

namespace ge {

class LuaCollectorPacing {
public:
    // Heap growth between two steps of a running cycle, as Lua's own step.
    static constexpr size_t kStepBytes = 1024;

    // Whether a step is due with inUse bytes in the heap.
    bool due(size_t inUse) const {
        if (stoppedByScript) return false;
        return cycleRunning ? inUse >= lastStepInUse + kStepBytes : inUse >= nextCycleInUse;
    }
    // A script's collectgarbage("stop") holds until it asks for "restart" or its call returns.
    void setStoppedByScript(bool stopped) { stoppedByScript = stopped; }
    // One step of the work the growth since the last step asks for; leaves the collector stopped.
    // A finalizer the step runs may raise: call it where a Lua error is caught.
    void step(lua_State* L, size_t inUse);
    // A full collection (a script's collectgarbage()) left inUse bytes: the next cycle is paced
    // from there.
    void noteFullCollection(lua_State* L, size_t inUse);

private:
    size_t nextCycleInUse = 0;
    size_t lastStepInUse = 0;
    bool cycleRunning = false;
    bool stoppedByScript = false;
};

} // namespace ge
