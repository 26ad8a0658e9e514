// LuaCaller and the argument family. Main thread only.
#include "client/game/LuaCaller.h"

#include <map>

#include <lua.hpp>

#include "base/Log.h"
#include "scripting/lua/LuaBindingSupport.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

// Runs named global functions of the Lua state with typed arguments and reduces what they return
// to a truth value or nothing. A callback packs its values into a TArgList; CallForTruth or
// CallNoResult notes the stack top, CallFunction pushes the handler, the function and the
// arguments and makes the protected call, and the wrapper then restores the top. The failures are
// kept in one map by global name, shared by all the callbacks, so a callback failing the same way
// on every tick prints one traceback and later a count. Code that uses CallFunction directly must
// clear the results off the stack itself.
void TArgInt::Push(lua_State* L) const { lua_pushinteger(L, static_cast<lua_Integer>(m_value)); }

// The length is passed along, and Lua copies the bytes, so the argument may be destroyed right
// after the push.
void TArgStr::Push(lua_State* L) const { lua_pushlstring(L, m_value.data(), m_value.size()); }

void TArgBool::Push(lua_State* L) const { lua_pushboolean(L, m_value ? 1 : 0); }

// Only the address goes to Lua, which neither owns nor frees what is behind it. The memory must
// outlive the script's use of it, and a null pointer arrives as a userdata, not as nil.
void TArgData::Push(lua_State* L) const { lua_pushlightuserdata(L, const_cast<void*>(m_value)); }

void TArgList::AddInt(int32_t value) { m_args.emplace_back(new TArgInt(value)); }

// A null text becomes the empty string, since a std::string cannot be built from null.
void TArgList::AddStr(const char* value) { m_args.emplace_back(new TArgStr(value ? value : "")); }

void TArgList::AddBool(bool value) { m_args.emplace_back(new TArgBool(value)); }

void TArgList::AddData(const void* value) { m_args.emplace_back(new TArgData(value)); }

// The caller must have reserved the stack room, as CallFunction does with lua_checkstack.
int TArgList::PushAll(lua_State* L) const {
    for (const auto& arg : m_args) arg->Push(L);
    return static_cast<int>(m_args.size());
}

namespace {

// The failure last reported per global, and how often it came again since.
struct RepeatedFailure {
    std::string message;
    // The first failure is printed in full and not counted: three equal ones in a row leave 2
    // here.
    int repeats = 0;
};
std::map<std::string, RepeatedFailure> gFailures;
lua_State* gFailuresState = nullptr;  // not held: the state the failures were counted in

void reportRepeats(const std::string& name, const RepeatedFailure& failure) {
    if (failure.repeats > 0)
        ge::logError("%s:%d call function failed: %s failed %d more time%s with the same error: %s",
                     LuaCaller::kSourceName, LuaCaller::kSourceLine, name.c_str(), failure.repeats,
                     failure.repeats == 1 ? "" : "s", failure.message.c_str());
}

// Called when a global succeeds or fails in a new way. The entry is erased only after the report,
// which still reads its name and message.
void forgetFailure(const char* name) {
    auto it = gFailures.find(name);
    if (it == gFailures.end()) return;
    reportRepeats(it->first, it->second);
    gFailures.erase(it);
}

// The message handler: the raised value as text, with the traceback of where it was raised.
int luaCallerTraceback(lua_State* L) {
    // Null for an error value that is neither a string nor a number, such as a table; its type
    // name then serves as the message.
    const char* text = lua_tostring(L, 1);
    lua_pushstring(L, text ? text : luaL_typename(L, 1));
    // A stop is raised where hooks are off: nothing of the scripts (a replaced debug.traceback)
    // runs then.
    if (ge::LuaBudget* budget = ge::LuaBudget::of(L); budget && budget->isStopping()) return 1;
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "traceback");
        if (lua_isfunction(L, -1)) {
            // The stack holds the raised value, the message, debug and traceback, so -3 is the
            // message. Level 2 starts the trace at the code that raised the error, leaving out
            // traceback itself and this handler.
            lua_pushvalue(L, -3);
            lua_pushinteger(L, 2);
            if (lua_pcall(L, 2, 1, 0) == 0 && lua_isstring(L, -1)) return 1;
        }
    }
    // No usable traceback: everything above the message is dropped and the message goes back
    // alone.
    lua_settop(L, 2);
    return 1;
}

} // namespace

int LuaCaller::CallFunction(lua_State* L, const char* name, TArgList& args) {
    if (!L || !name) return -1;
    // Room for the arguments, the function and the handler, with one slot to spare.
    if (!lua_checkstack(L, static_cast<int>(args.Size()) + 3)) return -1;
    ge::luaPushRawGlobal(L, name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return -1;
    }
    lua_pushcfunction(L, luaCallerTraceback);
    // The handler has to lie below the function and its arguments. Its index is taken as an
    // absolute one, because the pushes that follow would shift a relative one: with 5 values
    // before the call, the handler is at 6 and the function at 7.
    lua_insert(L, -2);
    const int handler = lua_gettop(L) - 1;
    const int count = args.PushAll(L);
    if (ge::LuaStack::protectedCallCollecting(L, count, LUA_MULTRET, handler) != 0) {
        // Copied before the pop, after which Lua may collect the string.
        const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
        lua_pop(L, 1);
        lua_remove(L, handler);
        // The message is the text before the traceback: a repeat of it is only counted.
        const std::string message = text.substr(0, text.find("\nstack traceback:"));
        if (gFailuresState != L) {
            gFailures.clear();
            gFailuresState = L;
        }
        auto it = gFailures.find(name);
        if (it != gFailures.end() && it->second.message == message) {
            ++it->second.repeats;
            return -1;
        }
        // Another error of the same global: the repeats of the old one are reported before the new
        // one is logged, so the log keeps their order.
        forgetFailure(name);
        gFailures[name] = RepeatedFailure{message, 0};
        ge::logError("%s:%d call function failed:%s", kSourceName, kSourceLine, text.c_str());
        return -1;
    }
    lua_remove(L, handler);
    forgetFailure(name);
    return 0;
}

void LuaCaller::ReportRepeatedFailures() {
    for (const auto& failure : gFailures) reportRepeats(failure.first, failure.second);
    gFailures.clear();
}

lua_State* LuaCaller::GetState() {
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    return engine && engine->luaStack() ? engine->luaStack()->luaState() : nullptr;
}

bool LuaCaller::CallForTruth(const char* name, TArgList& args) {
    lua_State* L = GetState();
    if (!L) return false;
    const int base = lua_gettop(L);
    bool truth = false;
    // The comparison with base matters when nothing was returned, as index -1 would then be a
    // value of the caller's. Of several results the last one decides, and in Lua the number 0 is
    // true.
    if (CallFunction(L, name, args) == 0) truth = lua_gettop(L) > base && lua_toboolean(L, -1);
    lua_settop(L, base);
    return truth;
}

void LuaCaller::CallNoResult(const char* name, TArgList& args) {
    lua_State* L = GetState();
    if (!L) return;
    const int base = lua_gettop(L);
    CallFunction(L, name, args);
    lua_settop(L, base);
}

bool LuaCaller::lua_OnInitGameEngine() { return TruthOf("lua_OnInitGameEngine"); }

bool LuaCaller::lua_OnResetGameEngine() { return TruthOf("lua_OnResetGameEngine"); }

bool LuaCaller::lua_OnTimer(int32_t timerId) { return TruthOf("lua_OnTimer", timerId); }

bool LuaCaller::lua_OnEventGameClockKill(int32_t chair) { return TruthOf("lua_OnEventGameClockKill", chair); }

bool LuaCaller::lua_OnEventGameClockInfo(int32_t chair, int32_t seconds, int32_t clockId) {
    return TruthOf("lua_OnEventGameClockInfo", chair, seconds, clockId);
}

bool LuaCaller::lua_OnEventGameMessage(int32_t subCmd, const void* data, int32_t size) {
    return TruthOf("lua_OnEventGameMessage", subCmd, data, size);
}

bool LuaCaller::lua_OnEventGameScene(int32_t gameStatus, bool lookon, const void* data, int32_t size) {
    return TruthOf("lua_OnEventGameScene", gameStatus, lookon, data, size);
}

bool LuaCaller::lua_OnEventLookonChanged(bool flag, const void* data, int32_t size) {
    return TruthOf("lua_OnEventLookonChanged", flag, data, size);
}

bool LuaCaller::lua_OnEventPresentMessage(int32_t subCmd, const void* data, int32_t size) {
    return TruthOf("lua_OnEventPresentMessage", subCmd, data, size);
}

void LuaCaller::lua_OnEventUserEnter(const void* user, int32_t chair, bool lookon) {
    Call("lua_OnEventUserEnter", user, chair, lookon);
}

void LuaCaller::lua_OnEventUserLeave(const void* user, int32_t chair, bool lookon) {
    Call("lua_OnEventUserLeave", user, chair, lookon);
}

void LuaCaller::lua_OnEventUserScore(const void* user, int32_t chair, bool lookon) {
    Call("lua_OnEventUserScore", user, chair, lookon);
}

void LuaCaller::lua_OnEventUserStatus(const void* user, int32_t chair, bool lookon) {
    Call("lua_OnEventUserStatus", user, chair, lookon);
}

void LuaCaller::lua_OnEventUserMemberOrder(const void* user, int32_t chair, bool lookon) {
    Call("lua_OnEventUserMemberOrder", user, chair, lookon);
}

void LuaCaller::lua_OnEventUserScoreSort(int32_t rank, int32_t userCount) {
    Call("lua_OnEventUserScoreSort", rank, userCount);
}

// The text is pushed as a Lua string, unlike the const void* values of other callbacks, because
// Add is chosen by the argument's type.
void LuaCaller::lua_OnEventActiveOption(const char* text, int32_t first, int32_t second) {
    Call("lua_OnEventActiveOption", text, first, second);
}

void LuaCaller::lua_OnEventChatMessage(int32_t kind, int32_t senderChair, int32_t targetChair, const char* text) {
    Call("lua_OnEventChatMessage", kind, senderChair, targetChair, text);
}

bool LuaCaller::lua_InitGameScene() {
    lua_State* L = GetState();
    if (!L) return false;
    const int base = lua_gettop(L);
    TArgList args;
    bool made = false;
    // Light userdata passes this test as well as full userdata.
    if (CallFunction(L, "lua_InitGameScene", args) == 0) made = lua_gettop(L) > base && lua_isuserdata(L, -1);
    lua_settop(L, base);
    return made;
}

bool LuaCaller::lua_StartGameScene() {
    TArgList args;
    return CallForTruth("lua_StartGameScene", args);
}

bool LuaCaller::lua_EndGameScene() {
    TArgList args;
    const bool ended = CallForTruth("lua_EndGameScene", args);
    // Reported after the call, so that a repeated failure of the end function itself is included.
    ReportRepeatedFailures();
    return ended;
}

void LuaCaller::lua_ShowGameInfo() {
    TArgList args;
    CallNoResult("lua_ShowGameInfo", args);
}
