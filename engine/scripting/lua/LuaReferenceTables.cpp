// Counts of the reference tables' entries, and their copying once a burst is over.
#include "LuaReferenceTables.h"

#include <lua.hpp>

#include "tolua_fix.h"

namespace ge {

namespace {

char g_referenceCountsKey;

// Below this many entries a table's empty slots cost less than copying it.
constexpr int kSmallestCompactedPeak = 1024;

struct ReferenceCounts {
    int live[2] = {0, 0};
    int peak[2] = {0, 0};
};

ReferenceCounts* countsOf(lua_State* L) {
    lua_pushlightuserdata(L, &g_referenceCountsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* counts = static_cast<ReferenceCounts*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return counts;
}

bool due(const ReferenceCounts& counts, int table) {
    return counts.peak[table] >= kSmallestCompactedPeak && counts.live[table] * 4 < counts.peak[table];
}

// Pushes a copy of the table at index, sized to its entries, with its metatable.
void pushCopy(lua_State* L, int index) {
    int entries = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        ++entries;
        lua_pop(L, 1);
    }
    lua_createtable(L, 0, entries);
    const int copy = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, copy);
    }
    if (lua_getmetatable(L, index)) lua_setmetatable(L, copy);
}

// A class metatable's own field, never its base's.
void pushBoxField(lua_State* L, int index) {
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, index);
}

void setBoxField(lua_State* L, int index) {  // the value on top
    lua_pushliteral(L, "tolua_ubox");
    lua_insert(L, -2);
    lua_rawset(L, index);
}

void replaceRegistryTable(lua_State* L, const char* name) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    if (lua_istable(L, -1)) {
        pushCopy(L, lua_gettop(L));
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    }
    lua_pop(L, 1);
}

// The user-object boxes: the registry's own and the one each class metatable names (a class
// family shares one). All are copied before any is named again, so that a copy that fails
// leaves every class with the box its family shares.
void replaceBoxes(lua_State* L) {
    lua_newtable(L);  // old box -> its copy
    const int copies = lua_gettop(L);
    const auto copyBoxOnTop = [&] {  // leaves the stack as it was
        const int box = lua_gettop(L);
        if (!lua_istable(L, box)) return;
        lua_pushvalue(L, box);
        lua_rawget(L, copies);
        const bool copied = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (copied) return;
        lua_pushvalue(L, box);
        pushCopy(L, box);
        lua_rawset(L, copies);
    };
    pushBoxField(L, LUA_REGISTRYINDEX);
    copyBoxOnTop();
    lua_settop(L, copies);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_istable(L, -1)) {
            pushBoxField(L, lua_gettop(L));
            copyBoxOnTop();
        }
        lua_settop(L, copies + 1);
    }
    // Named again: only fields that exist are set, so nothing below allocates.
    pushBoxField(L, LUA_REGISTRYINDEX);
    lua_rawget(L, copies);
    if (lua_istable(L, -1)) setBoxField(L, LUA_REGISTRYINDEX);
    lua_settop(L, copies);
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        const int metatable = lua_gettop(L);
        if (lua_istable(L, metatable)) {
            pushBoxField(L, metatable);
            lua_rawget(L, copies);
            if (lua_istable(L, -1)) setBoxField(L, metatable);
        }
        lua_settop(L, copies + 1);
    }
    lua_settop(L, copies - 1);
}

int compactDueTables(lua_State* L) {
    ReferenceCounts* counts = static_cast<ReferenceCounts*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (due(*counts, static_cast<int>(LuaReferenceTable::Objects))) {
        for (const char* name : {TOLUA_REFID_PTR_MAPPING, TOLUA_REFID_TYPE_MAPPING, TOLUA_VALUE_ROOT, TOLUA_SCRIPT_RETAINS})
            replaceRegistryTable(L, name);
        replaceBoxes(L);
        counts->peak[static_cast<int>(LuaReferenceTable::Objects)] = counts->live[static_cast<int>(LuaReferenceTable::Objects)];
    }
    if (due(*counts, static_cast<int>(LuaReferenceTable::Functions))) {
        replaceRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
        counts->peak[static_cast<int>(LuaReferenceTable::Functions)] = counts->live[static_cast<int>(LuaReferenceTable::Functions)];
    }
    return 0;
}

} // namespace

void luaOpenReferenceCounts(lua_State* L) {
    lua_pushlightuserdata(L, &g_referenceCountsKey);
    void* block = lua_newuserdata(L, sizeof(ReferenceCounts));
    new (block) ReferenceCounts();
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void luaNoteReferenceAdded(lua_State* L, LuaReferenceTable table) {
    ReferenceCounts* counts = countsOf(L);
    if (!counts) return;
    const int t = static_cast<int>(table);
    if (++counts->live[t] > counts->peak[t]) counts->peak[t] = counts->live[t];
}

void luaNoteReferenceRemoved(lua_State* L, LuaReferenceTable table) {
    ReferenceCounts* counts = countsOf(L);
    if (counts && counts->live[static_cast<int>(table)] > 0) --counts->live[static_cast<int>(table)];
}

bool luaReferenceTablesDue(lua_State* L) {
    const ReferenceCounts* counts = countsOf(L);
    return counts && (due(*counts, 0) || due(*counts, 1));
}

void luaCompactReferenceTables(lua_State* L) {
    ReferenceCounts* counts = countsOf(L);
    if (!counts) return;
    // A copy that cannot be made (no memory) leaves the old tables, still whole, in place.
    if (lua_cpcall(L, compactDueTables, counts) != 0) lua_pop(L, 1);
}

} // namespace ge
