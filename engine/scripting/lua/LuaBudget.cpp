// ge::LuaBudget: the scripts' time per frame, their heap and the process's growth. Main thread.
// Sections: Life; Calls; The hook; Guards.
//
// Lua runs a hook with hooks off, and a stop raised from the count hook keeps them off until
// the error is caught: the message handler on the way (xpcall's, __G__TRACKBACK__) would run
// unwatched. So every message handler the engine or a script sets goes through a guard that
// hands the message on untouched while a stop is under way, and once stopped the hook looks
// at every instruction, so a raw catch gains the script nothing.
#include "LuaBudget.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <lua.hpp>

#include "base/FrameSerial.h"
#include "base/Log.h"
#include "base/ResidentMemory.h"
#include "base/SizeLimit.h"
#include "platform/host/RunLoop.h"

namespace ge {

namespace {

// Registry key of the engine's message handler.
char g_messageHandlerKey;

SizeLimit& luaBudgetSecondsSetting() {
    static SizeLimit limit("GE_MAX_SCRIPT_SECONDS", LuaBudget::kDefaultMaxSeconds);
    return limit;
}

SizeLimit& luaBudgetMemorySetting() {
    static SizeLimit limit("GE_MAX_SCRIPT_MEMORY", LuaBudget::kDefaultMaxMemory);
    return limit;
}

SizeLimit& luaBudgetGameMemorySetting() {
    static SizeLimit limit("GE_MAX_GAME_MEMORY", LuaBudget::kDefaultMaxGameMemory);
    return limit;
}

// Real time: a loop costs what it costs, also on the virtual clock.
double luaBudgetNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Replaces lib.name by a guarded copy that calls the original (its upvalue).
void luaBudgetWrap(lua_State* L, const char* lib, const char* name, lua_CFunction guard) {
    if (lib) {
        lua_getglobal(L, lib);
    } else {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, name);
    if (lua_isfunction(L, -1)) {
        lua_pushcclosure(L, guard, 1);
        lua_setfield(L, -2, name);
    } else {
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

} // namespace

// [SECTION] Life

LuaBudget::LuaBudget()
    : settingSeconds(static_cast<double>(luaBudgetSecondsSetting().get())),
      settingMemory(luaBudgetMemorySetting().get()),
      settingGameMemory(luaBudgetGameMemorySetting().get()),
      maxSeconds(settingSeconds),
      maxMemory(settingMemory),
      maxGameMemory(settingGameMemory),
      memoryBaseline(residentBytes()) {}

void LuaBudget::setMaxSeconds(double seconds) { maxSeconds = seconds > 0 ? seconds : settingSeconds; }

void LuaBudget::setMaxMemory(size_t bytes) { maxMemory = bytes > 0 ? bytes : settingMemory; }

void LuaBudget::setMaxGameMemory(size_t bytes) { maxGameMemory = bytes > 0 ? bytes : settingGameMemory; }

LuaBudget* LuaBudget::of(lua_State* L) {
    void* budget = nullptr;
    if (!L || lua_getallocf(L, &budget) != &LuaBudget::allocate) return nullptr;
    return static_cast<LuaBudget*>(budget);
}

void* LuaBudget::allocate(void* budget, void* block, size_t oldSize, size_t newSize) {
    auto* self = static_cast<LuaBudget*>(budget);
    if (newSize == 0) {
        self->blocks.resize(block, oldSize, 0);
        self->inUse -= std::min(self->inUse, oldSize);
        return nullptr;
    }
    // Only a script's call grows past the ceiling: the engine's own pushes between calls and
    // its bookkeeping are small and would end the process if refused outside a protected call.
    if (newSize > oldSize && self->inCall && self->bookkeepingDepth == 0 && self->inUse - std::min(self->inUse, oldSize) + newSize > self->maxMemory) {
        self->memoryRefused = true;
        return nullptr;
    }
    void* grown = self->blocks.resize(block, oldSize, newSize);
    if (grown) self->inUse = self->inUse - std::min(self->inUse, oldSize) + newSize;
    return grown;
}

void LuaBudget::install(lua_State* L) {
    // New threads (coroutines) take the hook of the thread that makes them.
    lua_sethook(L, &LuaBudget::hook, LUA_MASKCOUNT, kHookInstructions);
    luaBudgetWrap(L, nullptr, "pcall", &LuaBudget::guardedPcall);
    luaBudgetWrap(L, nullptr, "xpcall", &LuaBudget::guardedXpcall);
    luaBudgetWrap(L, "coroutine", "resume", &LuaBudget::guardedPcall);
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &LuaBudget::refusedSethook);
        lua_setfield(L, -2, "sethook");
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, &g_messageHandlerKey);
    lua_pushcfunction(L, &LuaBudget::guardedTraceback);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void LuaBudget::beginSession() {
    resume();
    memoryBaseline = residentBytes();
    lastMemoryLook = luaBudgetNow();
}

void LuaBudget::resume() {
    held = false;
    stop = Stop::None;
    stopMessage.clear();
}

// [SECTION] Calls

bool LuaBudget::beginCall() {
    const uint64_t frame = currentFrameSerial();
    if (frame == 0 || frame != windowFrame) {
        windowFrame = frame;
        spentInWindow = 0;
        // Nobody is there to end a game and begin the next: the stop lasts this frame.
        if (held && !stopHandler) resume();
    }
    if (held) return false;
    const double now = luaBudgetNow();
    if (now - lastMemoryLook >= kMemoryLookSeconds && processGrownPastCeiling(now)) {
        holdStop(Stop::Memory, std::string(stopMessage));
        return false;
    }
    inCall = true;
    pacing.setStoppedByScript(false);
    stop = Stop::None;
    memoryRefused = false;
    callStart = now;
    return true;
}

void LuaBudget::endCall(lua_State*, int error) {
    inCall = false;
    spentInWindow += luaBudgetNow() - callStart;
    Stop why = stop;
    std::string message = stopMessage;
    if (why == Stop::None && error == LUA_ERRMEM && memoryRefused) {
        why = Stop::Memory;
        message = heapCeilingMessage();
    }
    stop = Stop::None;
    memoryRefused = false;
    if (why == Stop::None) return;
    holdStop(why, message);
}

void LuaBudget::holdStop(Stop why, const std::string& message) {
    if (held) return;
    held = true;
    stopMessage = message;
    logWarning("LuaStack: a script call was stopped: %s", message.c_str());
    const StopHandler handler = stopHandler;
    if (handler) handler(why, message);
}

bool LuaBudget::processGrownPastCeiling(double now) {
    lastMemoryLook = now;
    const size_t resident = residentBytes();
    if (resident <= memoryBaseline || resident - memoryBaseline <= maxGameMemory) return false;
    stopMessage = formatString("not enough memory: the process grew by %zu bytes since the game began, past %zu "
                               "(GE_MAX_GAME_MEMORY)",
                               resident - memoryBaseline, maxGameMemory);
    return true;
}

std::string LuaBudget::heapCeilingMessage() const {
    return formatString("not enough memory: the scripts' heap reached %zu bytes (GE_MAX_SCRIPT_MEMORY)", maxMemory);
}

void LuaBudget::lookAtEveryInstruction(lua_State* L) { lua_sethook(L, &LuaBudget::hook, LUA_MASKCOUNT, 1); }

void LuaBudget::check(lua_State* L) {
    if (!inCall) return;
    if (stop == Stop::None) stop = lookInsideCall();
    if (stop == Stop::None) return;
    lookAtEveryInstruction(L);
    raiseStop(L);
}

void LuaBudget::stopForNestedMemory(lua_State* L) {
    if (!inCall || !memoryRefused || stop != Stop::None) return;
    stop = Stop::Memory;
    stopMessage = heapCeilingMessage();
    lookAtEveryInstruction(L);
}

void LuaBudget::stopForExit(lua_State* L) {
    if (stop == Stop::None) {
        stop = Stop::Signal;
        stopMessage = "os.exit: the client ends through its usual shutdown";
    }
    if (!inCall) {
        holdStop(stop, stopMessage);
        return;
    }
    lookAtEveryInstruction(L);
    raiseStop(L);
}

void LuaBudget::stepCollectorAfterCall(lua_State* L) {
    if (!pacing.due(inUse)) return;
    // A finalizer the step runs (a class's, which tolua calls in the collector) may raise.
    if (lua_cpcall(L, &LuaBudget::protectedCollectorStep, this) != 0) {
        const char* why = lua_tostring(L, -1);
        logWarning("LuaStack: a finalizer failed in the collector: %s", why ? why : "?");
        lua_pop(L, 1);
    }
}

int LuaBudget::protectedCollectorStep(lua_State* L) {
    auto* self = static_cast<LuaBudget*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    self->pacing.step(L, self->inUse);
    return 0;
}

// [SECTION] The hook

LuaBudget::Stop LuaBudget::lookInsideCall() {
    if (host::RunLoop::pendingSignal() != 0) return Stop::Signal;
    const double now = luaBudgetNow();
    if (spentInWindow + (now - callStart) > maxSeconds) return Stop::Time;
    if (now - lastMemoryLook >= kMemoryLookSeconds && processGrownPastCeiling(now)) return Stop::Memory;
    return Stop::None;
}

void LuaBudget::hook(lua_State* L, lua_Debug*) {
    LuaBudget* self = of(L);
    if (!self || !self->inCall) return;
    if (self->stop == Stop::None) {
        if (self->pacing.due(self->inUse)) self->pacing.step(L, self->inUse);
        self->stop = self->lookInsideCall();
        if (self->stop == Stop::None) {
            if (lua_gethookcount(L) != kHookInstructions) lua_sethook(L, &LuaBudget::hook, LUA_MASKCOUNT, kHookInstructions);
            return;
        }
        // From here on every instruction raises the stop again.
        lookAtEveryInstruction(L);
    }
    self->raiseStop(L);
}

void LuaBudget::raiseStop(lua_State* L) {
    if (stopMessage.empty()) {
        // Where the script was: the innermost Lua function; the callback the engine called: the
        // outermost one of this thread.
        std::string where = "?";
        std::string callback;
        lua_Debug frame;
        for (int level = 0; lua_getstack(L, level, &frame); ++level) {
            if (!lua_getinfo(L, "Sl", &frame) || !frame.what || frame.what[0] == 'C') continue;
            if (where == "?") where = formatString("%s:%d", frame.short_src, frame.currentline);
            callback = formatString("%s:%d", frame.short_src, frame.linedefined);
        }
        if (stop == Stop::Signal) {
            stopMessage = formatString("%s: stopped, the run was asked to end (signal %d)", where.c_str(),
                                       host::RunLoop::pendingSignal());
        } else if (spentInWindow > 0) {
            stopMessage = formatString("%s: the scripts ran for more than %g s (GE_MAX_SCRIPT_SECONDS) in one frame, "
                                       "the last in the callback defined at %s",
                                       where.c_str(), maxSeconds, callback.empty() ? "?" : callback.c_str());
        } else {
            stopMessage = formatString("%s: ran for more than %g s (GE_MAX_SCRIPT_SECONDS) in the callback defined at %s",
                                       where.c_str(), maxSeconds, callback.empty() ? "?" : callback.c_str());
        }
    }
    lua_pushlstring(L, stopMessage.data(), stopMessage.size());
    lua_error(L);
}

// [SECTION] Guards

// pcall and coroutine.resume: as the originals, but the failure of a stopped call goes on up
// instead of being handed to the script, so no script can keep a stopped call running.
int LuaBudget::guardedPcall(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    LuaBudget* self = of(L);
    if (self && self->isStopping() && lua_gettop(L) >= 1 && !lua_toboolean(L, 1)) {
        lua_settop(L, 2);
        return lua_error(L);
    }
    return lua_gettop(L);
}

// xpcall: the same, with the script's message handler behind the guard.
int LuaBudget::guardedXpcall(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, &LuaBudget::guardedXpcallHandler, 1);
    lua_replace(L, 2);
    return guardedPcall(L);
}

int LuaBudget::guardedXpcallHandler(lua_State* L) {
    lua_settop(L, 1);
    LuaBudget* self = of(L);
    if (self && self->isStopping()) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int LuaBudget::guardedTraceback(lua_State* L) {
    lua_settop(L, 1);
    LuaBudget* self = of(L);
    if (self && self->isStopping()) return 1;
    lua_pushliteral(L, "__G__TRACKBACK__");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

bool LuaBudget::pushMessageHandler(lua_State* L) {
    lua_pushliteral(L, "__G__TRACKBACK__");
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool defined = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!defined) return false;
    lua_pushlightuserdata(L, &g_messageHandlerKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, &LuaBudget::guardedTraceback);
    }
    return true;
}

int LuaBudget::refusedSethook(lua_State* L) {
    return luaL_error(L, "debug.sethook is not available to scripts: the engine's time budget uses the hook");
}

} // namespace ge
