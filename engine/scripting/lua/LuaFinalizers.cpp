// Script finalizers put aside by the collector and run as calls of their own. Main thread only.
#include "LuaFinalizers.h"

#include <cstring>

#include <lua.hpp>

#include "LuaBudget.h"
#include "LuaClassEvents.h"

namespace ge {

namespace {

// Registry keys: the proxies' real metatables (weak keys), the finalizers put aside, the
// shared event functions.
char g_proxyMetatablesKey;
char g_pendingFinalizersKey;
char g_proxyEventsKey;

enum ProxyEvent {
    kIndex, kNewIndex, kCall, kLen, kUnm, kAdd, kSub, kMul, kDiv, kMod, kPow, kConcat, kEq, kLt, kLe,
    kToString, kGc, kProxyEventCount
};

const char* const kProxyEventNames[kProxyEventCount] = {
    "__index", "__newindex", "__call", "__len", "__unm", "__add", "__sub", "__mul", "__div",
    "__mod", "__pow", "__concat", "__eq", "__lt", "__le", "__tostring", "__gc"};

void pushRegistryValue(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void setRegistryValue(lua_State* L, char* key) {  // the value on top
    lua_pushlightuserdata(L, key);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void pushNewPendingTable(lua_State* L) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    setRegistryValue(L, &g_pendingFinalizersKey);
}

// Pushes the script's table of the proxy at index and returns true; pushes nothing for any
// other value.
bool pushScriptTable(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    pushRegistryValue(L, &g_proxyMetatablesKey);
    lua_pushvalue(L, -2);
    lua_rawget(L, -2);
    const bool proxy = lua_toboolean(L, -1);
    lua_pop(L, 2);
    if (!proxy) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushliteral(L, "__metatable");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    return true;
}

// Pushes what Lua takes for the event of the value at index: the field of the script's table
// for a proxy, its metatable's own field for anything else; nil when there is none.
void pushEventHandler(lua_State* L, int index, int event) {
    if (pushScriptTable(L, index) || lua_getmetatable(L, index)) {
        lua_pushstring(L, kProxyEventNames[event]);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    } else {
        lua_pushnil(L);
    }
}

// Calls the function below n arguments for one result.
bool callForBoolean(lua_State* L, int n) {
    lua_call(L, n, 1);
    const bool result = lua_toboolean(L, -1);
    lua_pop(L, 1);
    return result;
}

// Pushes the handler of event both operands share (as Lua's comparisons want it), or nothing.
bool pushSharedHandler(lua_State* L, int first, int second, int event) {
    pushEventHandler(L, first, event);
    pushEventHandler(L, second, event);
    const bool shared = !lua_isnil(L, -2) && lua_rawequal(L, -1, -2);
    lua_pop(L, shared ? 1 : 2);
    return shared;
}

int putFinalizerAside(lua_State* L) {
    // Inside the collector: nothing here may fail for a budget.
    LuaBudget::Bookkeeping bookkeeping(L);
    lua_settop(L, 1);
    pushEventHandler(L, 1, kGc);
    if (!lua_isfunction(L, -1)) return 0;
    pushRegistryValue(L, &g_pendingFinalizersKey);
    const int n = static_cast<int>(lua_objlen(L, -1));
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, n + 1);
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, n + 2);
    return 0;
}

int proxyEvent(lua_State* L) {
    const int event = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    switch (event) {
    case kGc:
        return putFinalizerAside(L);
    case kIndex:
    case kNewIndex: {
        const bool read = event == kIndex;
        lua_settop(L, read ? 2 : 3);
        pushEventHandler(L, 1, event);
        if (lua_isnil(L, -1)) return luaL_error(L, "attempt to index a userdata value");
        if (lua_isfunction(L, -1)) {
            lua_insert(L, 1);
            lua_call(L, read ? 2 : 3, read ? 1 : 0);
            return read ? 1 : 0;
        }
        lua_pushvalue(L, 2);
        if (read) {
            lua_gettable(L, -2);
            return 1;
        }
        lua_pushvalue(L, 3);
        lua_settable(L, -3);
        return 0;
    }
    case kCall: {
        const int n = lua_gettop(L);
        pushEventHandler(L, 1, event);
        if (lua_isnil(L, -1)) return luaL_error(L, "attempt to call a userdata value");
        lua_insert(L, 1);
        lua_call(L, n, LUA_MULTRET);
        return lua_gettop(L);
    }
    case kLen:
    case kToString:
        lua_settop(L, 1);
        pushEventHandler(L, 1, event);
        if (lua_isnil(L, -1)) {
            if (event == kLen) return luaL_error(L, "attempt to get length of a userdata value");
            lua_pushfstring(L, "userdata: %p", lua_touserdata(L, 1));
            return 1;
        }
        lua_insert(L, 1);
        lua_call(L, 1, 1);
        return 1;
    case kEq:
    case kLt:
    case kLe:
        lua_settop(L, 2);
        if (pushSharedHandler(L, 1, 2, event)) {
            lua_insert(L, 1);
            lua_pushboolean(L, callForBoolean(L, 2));
            return 1;
        }
        // a <= b as not (b < a), when there is no __le.
        if (event == kLe && pushSharedHandler(L, 2, 1, kLt)) {
            lua_pushvalue(L, 2);
            lua_pushvalue(L, 1);
            lua_pushboolean(L, !callForBoolean(L, 2));
            return 1;
        }
        if (event == kEq) {  // two proxies without a shared __eq are different
            lua_pushboolean(L, 0);
            return 1;
        }
        return luaL_error(L, "attempt to compare two userdata values");
    default: {  // arithmetic and concatenation: the first operand's handler, else the second's
        lua_settop(L, 2);
        pushEventHandler(L, 1, event);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            pushEventHandler(L, 2, event);
        }
        if (lua_isnil(L, -1))
            return luaL_error(L, event == kConcat ? "attempt to concatenate a userdata value"
                                                  : "attempt to perform arithmetic on a userdata value");
        lua_insert(L, 1);
        lua_call(L, 2, 1);
        return 1;
    }
    }
}

// Pushes a new real metatable: the shared event functions and the script's table.
void pushProxyMetatable(lua_State* L) {
    lua_createtable(L, 0, kProxyEventCount + 1);
    pushRegistryValue(L, &g_proxyEventsKey);
    for (int event = 0; event < kProxyEventCount; ++event) {
        lua_pushstring(L, kProxyEventNames[event]);
        lua_rawgeti(L, -2, event + 1);
        lua_rawset(L, -4);
    }
    lua_pop(L, 1);
    lua_pushliteral(L, "__metatable");
    lua_newtable(L);
    lua_rawset(L, -3);
    pushRegistryValue(L, &g_proxyMetatablesKey);
    lua_pushvalue(L, -2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// newproxy(true) and newproxy(proxy) make the engine's proxies; the rest is the original's.
int newProxy(lua_State* L) {
    lua_settop(L, 1);
    const bool fresh = lua_isboolean(L, 1) && lua_toboolean(L, 1);
    bool shared = false;
    if (!fresh && lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        pushRegistryValue(L, &g_proxyMetatablesKey);
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        shared = lua_toboolean(L, -1);
        lua_pop(L, 2);  // stack: arg mt
    }
    if (!fresh && !shared) {
        lua_settop(L, 1);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    lua_newuserdata(L, 0);
    if (fresh) {
        pushProxyMetatable(L);
    } else {
        lua_pushvalue(L, 2);
    }
    lua_setmetatable(L, -2);
    return 1;
}

// debug.getmetatable of a proxy is the script's table too: the real one is the engine's.
int debugGetMetatable(lua_State* L) {
    lua_settop(L, 1);
    if (pushScriptTable(L, 1)) return 1;
    // A protected metatable (a file's) is shown as getmetatable shows it.
    if (lua_type(L, 1) == LUA_TUSERDATA && luaL_getmetafield(L, 1, "__metatable")) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// collectgarbage as the original, and a collection runs the finalizers it puts aside, here and
// now as Lua would (the first error goes on to the caller once all have run).
int collectGarbage(lua_State* L) {
    const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
    const bool full = lua_isnoneornil(L, 1) || (option && std::strcmp(option, "collect") == 0);
    const bool collects = full || (option && std::strcmp(option, "step") == 0);
    LuaBudget* budget = LuaBudget::of(L);
    const bool stops = option && std::strcmp(option, "stop") == 0;
    const bool restarts = option && std::strcmp(option, "restart") == 0;
    if (budget && (stops || restarts)) budget->getCollectorPacing().setStoppedByScript(stops);
    // The engine paces the collector itself: running it at every allocation would also run
    // finalizers where nothing has put the classes' own back.
    if (budget && restarts) return 0;
    if (collects) luaRestoreClassCollectors(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    // Lua's collect and step leave the collector running at every allocation: stopped again,
    // so that it runs only where the classes' own finalizers are put back first.
    if (budget && collects) lua_gc(L, LUA_GCSTOP, 0);
    const int results = lua_gettop(L);
    if (full && budget) budget->getCollectorPacing().noteFullCollection(L, budget->getMemoryInUse());
    if (!collects || !luaHasPendingFinalizers(L)) return results;
    lua_pushnil(L);  // the first error
    const int firstError = results + 1;
    luaTakePendingFinalizers(L);
    const int pending = results + 2;
    const int n = static_cast<int>(lua_objlen(L, pending));
    for (int i = 1; i + 1 <= n; i += 2) {
        lua_rawgeti(L, pending, i);
        lua_rawgeti(L, pending, i + 1);
        if (lua_pcall(L, 1, 0, 0) != 0) {
            if (lua_isnil(L, firstError)) {
                lua_replace(L, firstError);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    if (!lua_isnil(L, firstError)) {
        lua_pushvalue(L, firstError);
        return lua_error(L);
    }
    lua_settop(L, results);
    return results;
}

void wrapFunction(lua_State* L, const char* lib, const char* name, lua_CFunction wrapper) {
    if (lib) {
        lua_getglobal(L, lib);
    } else {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    }
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        if (lua_isfunction(L, -1)) {
            lua_pushcclosure(L, wrapper, 1);
            lua_setfield(L, -2, name);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

} // namespace

void luaInstallFinalizers(lua_State* L) {
    if (!L) return;
    lua_newtable(L);  // weak keys: a metatable no proxy uses goes
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    setRegistryValue(L, &g_proxyMetatablesKey);
    pushNewPendingTable(L);
    lua_pop(L, 1);
    lua_createtable(L, kProxyEventCount, 0);
    for (int event = 0; event < kProxyEventCount; ++event) {
        lua_pushinteger(L, event);
        lua_pushcclosure(L, proxyEvent, 1);
        lua_rawseti(L, -2, event + 1);
    }
    setRegistryValue(L, &g_proxyEventsKey);
    wrapFunction(L, nullptr, "newproxy", newProxy);
    wrapFunction(L, nullptr, "collectgarbage", collectGarbage);
    wrapFunction(L, "debug", "getmetatable", debugGetMetatable);
}

bool luaHasPendingFinalizers(lua_State* L) {
    pushRegistryValue(L, &g_pendingFinalizersKey);
    const bool pending = lua_istable(L, -1) && lua_objlen(L, -1) > 0;
    lua_pop(L, 1);
    return pending;
}

void luaTakePendingFinalizers(lua_State* L) {
    pushRegistryValue(L, &g_pendingFinalizersKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        return;
    }
    pushNewPendingTable(L);
    lua_pop(L, 1);
}

} // namespace ge
