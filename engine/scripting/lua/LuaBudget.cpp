// ge::LuaBudget: time and memory budgets of the engine's calls into the scripts. Main thread.
#include "LuaBudget.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include <lua.hpp>

#include "base/Log.h"
#include "base/SizeLimit.h"
#include "platform/host/RunLoop.h"

namespace ge {

namespace {

SizeLimit& luaBudgetSecondsSetting() {
    static SizeLimit limit("GE_MAX_SCRIPT_SECONDS", LuaBudget::kDefaultMaxSeconds);
    return limit;
}

SizeLimit& luaBudgetMemorySetting() {
    static SizeLimit limit("GE_MAX_SCRIPT_MEMORY", LuaBudget::kDefaultMaxMemory);
    return limit;
}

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

LuaBudget::LuaBudget()
    : settingSeconds(static_cast<double>(luaBudgetSecondsSetting().get())),
      settingMemory(luaBudgetMemorySetting().get()),
      maxSeconds(settingSeconds),
      maxMemory(settingMemory) {}

void LuaBudget::setMaxSeconds(double seconds) { maxSeconds = seconds > 0 ? seconds : settingSeconds; }

void LuaBudget::setMaxMemory(size_t bytes) { maxMemory = bytes > 0 ? bytes : settingMemory; }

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
    luaBudgetWrap(L, nullptr, "xpcall", &LuaBudget::guardedPcall);
    luaBudgetWrap(L, "coroutine", "resume", &LuaBudget::guardedPcall);
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, &LuaBudget::refusedSethook);
        lua_setfield(L, -2, "sethook");
    }
    lua_pop(L, 1);
}

void LuaBudget::beginCall() {
    inCall = true;
    pacing.setStoppedByScript(false);
    ++callGeneration;
    stop = Stop::None;
    memoryRefused = false;
    stopMessage.clear();
}

void LuaBudget::endCall(lua_State*, int error) {
    inCall = false;
    Stop why = stop;
    std::string message = stopMessage;
    if (why == Stop::None && error == LUA_ERRMEM && memoryRefused) {
        why = Stop::Memory;
        message = formatString("not enough memory: the scripts' heap reached %zu bytes (GE_MAX_SCRIPT_MEMORY)", maxMemory);
    }
    stop = Stop::None;
    memoryRefused = false;
    stopMessage.clear();
    if (why == Stop::None) return;
    logWarning("LuaStack: a script call was stopped: %s", message.c_str());
    const StopHandler handler = stopHandler;
    if (handler) handler(why, message);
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

void LuaBudget::hook(lua_State* L, lua_Debug* ar) {
    LuaBudget* self = of(L);
    if (!self || !self->inCall) return;
    if (self->stop == Stop::None && self->pacing.due(self->inUse)) self->pacing.step(L, self->inUse);
    if (self->stop == Stop::None) {
        if (host::RunLoop::pendingSignal() != 0) {
            self->stop = Stop::Signal;
        } else {
            const double now = luaBudgetNow();
            if (self->clockGeneration != self->callGeneration) {
                self->clockGeneration = self->callGeneration;
                self->callStart = now;
                return;
            }
            if (now - self->callStart <= self->maxSeconds) return;
            self->stop = Stop::Time;
        }
    }
    self->raiseStop(L, ar);
}

void LuaBudget::raiseStop(lua_State* L, lua_Debug* ar) {
    if (stopMessage.empty()) {
        lua_getinfo(L, "Sl", ar);
        const std::string where = formatString("%s:%d", ar->short_src, ar->currentline);
        // The callback the engine called: the outermost Lua function of this thread.
        std::string callback;
        lua_Debug frame;
        for (int level = 0; lua_getstack(L, level, &frame); ++level) {
            if (lua_getinfo(L, "S", &frame) && frame.what && frame.what[0] != 'C')
                callback = formatString("%s:%d", frame.short_src, frame.linedefined);
        }
        if (stop == Stop::Signal) {
            stopMessage = formatString("%s: stopped, the run was asked to end (signal %d)", where.c_str(),
                                       host::RunLoop::pendingSignal());
        } else {
            stopMessage = formatString("%s: ran for more than %g s (GE_MAX_SCRIPT_SECONDS) in the callback defined at %s",
                                       where.c_str(), maxSeconds, callback.empty() ? "?" : callback.c_str());
        }
    }
    lua_pushlstring(L, stopMessage.data(), stopMessage.size());
    lua_error(L);
}

// pcall, xpcall and coroutine.resume: as the originals, but the failure of a stopped call goes
// on up instead of being handed to the script, so no script can keep a stopped call running.
int LuaBudget::guardedPcall(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    LuaBudget* self = of(L);
    if (self && self->stop != Stop::None && lua_gettop(L) >= 1 && !lua_toboolean(L, 1)) {
        lua_settop(L, 2);
        return lua_error(L);
    }
    return lua_gettop(L);
}

int LuaBudget::refusedSethook(lua_State* L) {
    return luaL_error(L, "debug.sethook is not available to scripts: the engine's time budget uses the hook");
}

} // namespace ge
