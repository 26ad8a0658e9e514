// Sharing of the class metatables' event closures.
#include "LuaSharedEvents.h"

#include <lua.hpp>

#include <cstdint>
#include <cstring>

#include "LuaBindingSupport.h"
#include "LuaClassChecks.h"

namespace ge {

namespace {

// Whether the C closures at a and b do the same: the same function, environment and upvalues,
// upvalues that are C closures compared the same way (a guard around tolua's own event).
bool sameClosure(lua_State* L, int a, int b, int depth = 0) {
    if (!lua_iscfunction(L, a) || !lua_iscfunction(L, b)) return false;
    if (lua_tocfunction(L, a) != lua_tocfunction(L, b)) return false;
    lua_getfenv(L, a);
    lua_getfenv(L, b);
    const bool sameEnvironment = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!sameEnvironment) return false;
    for (int n = 1;; ++n) {
        const char* upA = lua_getupvalue(L, a, n);
        const char* upB = lua_getupvalue(L, b, n);
        if (!upA || !upB) {
            lua_pop(L, (upA ? 1 : 0) + (upB ? 1 : 0));
            return !upA && !upB;
        }
        const int top = lua_gettop(L);
        const bool same = lua_rawequal(L, top - 1, top) ||
                          (depth < 2 && lua_iscfunction(L, top) && sameClosure(L, top - 1, top, depth + 1));
        lua_pop(L, 2);
        if (!same) return false;
    }
}

uint64_t mixHash(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t closureHash(lua_State* L, int closure, int depth);

// Equal values under sameClosure's test hash alike: strings are interned, so their text's
// address stands for them.
uint64_t valueHash(lua_State* L, int index, int depth) {
    switch (lua_type(L, index)) {
    case LUA_TNIL: return 1;
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? 3 : 2;
    case LUA_TNUMBER: {
        const lua_Number n = lua_tonumber(L, index);
        uint64_t bits = 0;
        std::memcpy(&bits, &n, sizeof bits < sizeof n ? sizeof bits : sizeof n);
        return bits;
    }
    case LUA_TSTRING: return reinterpret_cast<uintptr_t>(lua_tostring(L, index));
    case LUA_TFUNCTION:
        if (depth < 2 && lua_iscfunction(L, index)) return closureHash(L, index, depth + 1);
        return reinterpret_cast<uintptr_t>(lua_topointer(L, index));
    case LUA_TLIGHTUSERDATA: return reinterpret_cast<uintptr_t>(lua_touserdata(L, index));
    default: return reinterpret_cast<uintptr_t>(lua_topointer(L, index));
    }
}

// A hash of what sameClosure compares: closures it finds the same hash alike.
uint64_t closureHash(lua_State* L, int closure, int depth) {
    if (closure < 0) closure = lua_gettop(L) + closure + 1;
    uint64_t h = mixHash(0, reinterpret_cast<uintptr_t>(lua_tocfunction(L, closure)));
    lua_getfenv(L, closure);
    h = mixHash(h, reinterpret_cast<uintptr_t>(lua_topointer(L, -1)));
    lua_pop(L, 1);
    for (int n = 1; lua_getupvalue(L, closure, n); ++n) {
        h = mixHash(h, valueHash(L, -1, depth));
        lua_pop(L, 1);
    }
    return h;
}

char g_sharedClosuresKey;
char g_walkedMetatablesKey;

// Replaces the closure on top with the shared one like it, or makes it the shared one; the
// shared closures are lists in seen, by their hash (a light userdata of its bits, which no
// string is made for): each closure is held only to those few.
void shareTop(lua_State* L, int seen) {
    const int closure = lua_gettop(L);
    const uint64_t hash = closureHash(L, closure, 0);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(hash)));
    lua_pushvalue(L, -1);
    lua_rawget(L, seen);  // stack: closure key list
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -2);
        lua_pushvalue(L, -2);
        lua_rawset(L, seen);
    }
    const int list = lua_gettop(L);
    const int count = static_cast<int>(lua_objlen(L, list));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        if (sameClosure(L, closure, lua_gettop(L))) {
            lua_replace(L, closure);
            lua_settop(L, closure);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pushvalue(L, closure);
    lua_rawseti(L, list, count + 1);
    lua_settop(L, closure);
}

// Shares the C closures among the events ("__" names) of the class metatable at index. Only
// existing fields' values are replaced, which its walk allows.
void shareEvents(lua_State* L, int metatable, int seen) {
    lua_pushnil(L);
    while (lua_next(L, metatable)) {  // name event
        if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && std::strncmp(lua_tostring(L, -2), "__", 2) == 0) {
            shareTop(L, seen);
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, metatable);
        } else {
            lua_pop(L, 1);
        }
    }
}

} // namespace

void luaShareClassEvents(lua_State* L) {
    if (!L || !lua_checkstack(L, 16)) return;
    const int top = lua_gettop(L);
    // The shared closures and the metatables already walked, kept from one group to the next:
    // a group's new classes share with the earlier ones, whose events stay as they are.
    luaPushRegistryTable(L, &g_sharedClosuresKey);
    const int seen = top + 1;
    luaPushRegistryTable(L, &g_walkedMetatablesKey);
    const int walked = top + 2;
    lua_pushliteral(L, "__index");
    const int indexKey = top + 3;
    // The registry itself is not written while it is walked: only the class metatables' fields.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        const int value = lua_gettop(L);
        if (lua_istable(L, value)) {
            lua_pushvalue(L, indexKey);
            lua_rawget(L, value);
            bool isClass = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (isClass) {
                lua_pushvalue(L, value);
                lua_rawget(L, walked);
                isClass = lua_isnil(L, -1);
                lua_pop(L, 1);
            }
            if (isClass) {
                lua_pushvalue(L, value);
                lua_pushboolean(L, 1);
                lua_rawset(L, walked);
                shareEvents(L, value, seen);
            }
        }
        lua_settop(L, value - 1);
    }
    lua_settop(L, top);
    luaClassTablesChanged();  // a group of classes was registered
}

} // namespace ge
