// ge::LuaBudget: the time and memory the scripts may spend. All the engine's calls into the
// scripts in one frame (timers, handlers, finalizers, message handlers and the script libraries'
// own C functions included) share GE_MAX_SCRIPT_SECONDS; the scripts' heap may hold
// GE_MAX_SCRIPT_MEMORY bytes and the process may grow by GE_MAX_GAME_MEMORY since the game (or,
// without one, the state) began. Past any of them the running call raises a Lua error ("ran for
// more than 5 s", "not enough memory") that no pcall of the script can swallow, and the stop
// holds: no call into the scripts runs until the budget is resumed (a new game begins, or, with
// no stop handler to end the game, the next frame). A signal that asks the run to end stops the
// scripts the same way. Main thread only: the state's allocator and count hook run inside the
// calls.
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
    // What a game may add to the client's own footprint (about 260 MB) on a device that gives
    // the client 1 GB.
    static constexpr size_t kDefaultMaxGameMemory = 512u * 1024 * 1024;
    // Instructions between two looks at the clock: a look costs a few tens of nanoseconds.
    static constexpr int kHookInstructions = 10000;
    // Seconds between two looks at the process's memory (a look costs a few microseconds).
    static constexpr double kMemoryLookSeconds = 0.01;

    enum class Stop { None, Time, Memory, Signal };
    // Called once when a stop begins to hold, after the outermost call that was stopped has
    // returned (or, for memory found grown before a call, instead of that call).
    using StopHandler = std::function<void(Stop why, const std::string& message)>;

    // [SECTION] Life
    LuaBudget();
    LuaBudget(const LuaBudget&) = delete;
    LuaBudget& operator=(const LuaBudget&) = delete;

    // The state's allocator (its user data is this budget) and the hook it installs.
    static void* allocate(void* budget, void* block, size_t oldSize, size_t newSize);
    // Installs the count hook and the pcall, xpcall, coroutine.resume and debug.sethook that
    // keep a stopped call stopped; after the standard libraries are open.
    void install(lua_State* L);

    // A game begins: a stop that held is lifted, and the process's memory is measured from here.
    void beginSession();
    // Lifts a stop that holds.
    void resume();

    // [SECTION] Calls
    // The outermost engine call begins; false when it must not run (a stop holds, or the
    // process has grown past its ceiling, which begins a stop).
    bool beginCall();
    // The outermost call ended; error is lua_pcall's result.
    void endCall(lua_State* L, int error);
    // A stop is under way or holds: nothing of the scripts may run.
    bool isStopping() const { return stop != Stop::None || held; }
    const std::string& getStopMessage() const { return stopMessage; }
    // For C functions that may run long without returning to the scripts (the pattern
    // matcher): raises the stop when one is due, as the hook would.
    void check(lua_State* L);
    // A call the engine made inside a script's call failed for the heap's ceiling: the running
    // call is stopped for memory.
    void stopForNestedMemory(lua_State* L);
    // os.exit: the run ends through its usual shutdown, and nothing of the scripts runs again.
    void stopForExit(lua_State* L);
    // The collector's step that is due when an outermost call has returned, in a protected call
    // of its own (the count hook steps it while a call runs).
    void stepCollectorAfterCall(lua_State* L);
    LuaCollectorPacing& getCollectorPacing() { return pacing; }

    double getMaxSeconds() const { return maxSeconds; }
    size_t getMaxMemory() const { return maxMemory; }
    size_t getMaxGameMemory() const { return maxGameMemory; }
    // For tests; 0 restores the setting's value.
    void setMaxSeconds(double seconds);
    void setMaxMemory(size_t bytes);
    void setMaxGameMemory(size_t bytes);
    size_t getMemoryInUse() const { return inUse; }
    void setStopHandler(StopHandler handler) { stopHandler = std::move(handler); }

    // The budget of the state's allocator, or null for a state made elsewhere.
    static LuaBudget* of(lua_State* L);

    // [SECTION] Guards
    // Pushes the message handler the engine's calls use when the scripts define
    // __G__TRACKBACK__ and returns true; pushes nothing otherwise. The handler runs the
    // scripts' one only while no stop is under way: a stop is raised where hooks are off.
    static bool pushMessageHandler(lua_State* L);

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
    static int guardedXpcall(lua_State* L);
    static int guardedXpcallHandler(lua_State* L);
    static int guardedTraceback(lua_State* L);
    static int refusedSethook(lua_State* L);
    static int protectedCollectorStep(lua_State* L);
    // What is due at a look inside a call: Stop::None, or the stop to raise.
    Stop lookInsideCall();
    bool processGrownPastCeiling(double now);
    std::string heapCeilingMessage() const;
    // Once stopped, the hook looks at every instruction of the thread, so nothing more runs.
    static void lookAtEveryInstruction(lua_State* L);
    void raiseStop(lua_State* L);
    void holdStop(Stop why, const std::string& message);

    double settingSeconds;
    size_t settingMemory;
    size_t settingGameMemory;
    double maxSeconds;
    size_t maxMemory;
    size_t maxGameMemory;
    size_t inUse = 0;
    bool inCall = false;
    int bookkeepingDepth = 0;
    // The frame whose calls share the time (0: the calls outside frames, each on its own).
    uint64_t windowFrame = 0;
    double spentInWindow = 0;
    double callStart = 0;
    // The process's resident size when the session began, and the last look at it.
    size_t memoryBaseline = 0;
    double lastMemoryLook = 0;
    Stop stop = Stop::None;
    bool held = false;
    bool memoryRefused = false;
    std::string stopMessage;
    StopHandler stopHandler;
    LuaCollectorPacing pacing;
    LuaBlockPool blocks;
};

} // namespace ge
