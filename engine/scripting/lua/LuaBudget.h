// ge::LuaBudget: the time and memory budgets of every call the engine makes into the scripts.
// A call (with whatever it calls back into) may run GE_MAX_SCRIPT_SECONDS and the scripts' heap
// may hold GE_MAX_SCRIPT_MEMORY bytes; past either the call raises a Lua error ("ran for more
// than 5 s", Lua's "not enough memory"), which no pcall of the script can swallow, and the
// engine goes on. A signal that asks the run to end stops a running call the same way.
// Main thread only: the state's allocator and count hook run inside the calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "LuaBlockPool.h"
#include "LuaCollectorPacing.h"

struct lua_State;

namespace ge {

class LuaBudget {
public:
    static constexpr size_t kDefaultMaxSeconds = 5;
    static constexpr size_t kDefaultMaxMemory = 512u * 1024 * 1024;
    // Instructions between two looks at the clock: a look costs a few tens of nanoseconds.
    static constexpr int kHookInstructions = 10000;

    enum class Stop { None, Time, Memory, Signal };
    // Called once the outermost call that was stopped has returned.
    using StopHandler = std::function<void(Stop why, const std::string& message)>;

    LuaBudget();
    LuaBudget(const LuaBudget&) = delete;
    LuaBudget& operator=(const LuaBudget&) = delete;

    // The state's allocator (its user data is this budget) and the hook it installs.
    static void* allocate(void* budget, void* block, size_t oldSize, size_t newSize);
    // Installs the count hook and the pcall, xpcall, coroutine.resume and debug.sethook that
    // keep a stopped call stopped; after the standard libraries are open.
    void install(lua_State* L);

    // The outermost engine call begins and ends; error is lua_pcall's result.
    void beginCall();
    void endCall(lua_State* L, int error);
    bool isStopping() const { return stop != Stop::None; }
    // The collector's step that is due when an outermost call has returned, in a protected call
    // of its own (the count hook steps it while a call runs).
    void stepCollectorAfterCall(lua_State* L);
    LuaCollectorPacing& getCollectorPacing() { return pacing; }

    double getMaxSeconds() const { return maxSeconds; }
    size_t getMaxMemory() const { return maxMemory; }
    // For tests; 0 restores the setting's value.
    void setMaxSeconds(double seconds);
    void setMaxMemory(size_t bytes);
    size_t getMemoryInUse() const { return inUse; }
    void setStopHandler(StopHandler handler) { stopHandler = std::move(handler); }

    // The budget of the state's allocator, or null for a state made elsewhere.
    static LuaBudget* of(lua_State* L);

    // The engine's own bookkeeping in the state (an object's or a handler's death, a finalizer
    // put aside): it runs inside destructors and the collector, where a refused allocation would
    // end the process, so nothing it allocates is refused.
    class Bookkeeping {
    public:
        explicit Bookkeeping(lua_State* L) : budget(of(L)) {
            if (budget) ++budget->bookkeepingDepth;
        }
        ~Bookkeeping() {
            if (budget) --budget->bookkeepingDepth;
        }
        Bookkeeping(const Bookkeeping&) = delete;
        Bookkeeping& operator=(const Bookkeeping&) = delete;

    private:
        LuaBudget* budget;
    };

private:
    static void hook(lua_State* L, struct lua_Debug* ar);
    static int guardedPcall(lua_State* L);
    static int guardedResume(lua_State* L);
    static int refusedSethook(lua_State* L);
    static int protectedCollectorStep(lua_State* L);
    void raiseStop(lua_State* L, struct lua_Debug* ar);

    double settingSeconds;
    size_t settingMemory;
    double maxSeconds;
    size_t maxMemory;
    size_t inUse = 0;
    bool inCall = false;
    int bookkeepingDepth = 0;
    // The hook's first look in a call starts its clock, so a call pays no clock read itself.
    uint64_t callGeneration = 0;
    uint64_t clockGeneration = 0;
    double callStart = 0;
    Stop stop = Stop::None;
    bool memoryRefused = false;
    std::string stopMessage;
    StopHandler stopHandler;
    LuaCollectorPacing pacing;
    LuaBlockPool blocks;
};

} // namespace ge
