// Class twins and bridges for methods found by plain table look-ups. Main thread only.
#include "LuaFastMethods.h"

#include <lua.hpp>

#include <cstring>

#include "LuaBindingSupport.h"
#include "LuaClassChecks.h"

namespace ge {

namespace {

// Registry tables, under these keys: class table -> its twin, twin -> class table, base class
// table -> the bridge every class derived from it shares, bridge -> base.
char g_twinOfKey;
char g_classOfTwinKey;
char g_bridgeForKey;
char g_bridgeBaseKey;

// Room for a class's events and the few fields a bridge or twin adds: made at their size, they
// are not grown slot by slot.
constexpr int kEventSlots = 16;

// Pushes registry[key][value at index] (nil when either is missing).
void pushKeyedValue(lua_State* L, char* key, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) return;
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// registry[key][k] = v, k and v popped from the top.
void setKeyedValue(lua_State* L, char* key) {
    luaPushRegistryTable(L, key);
    lua_insert(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool isEventName(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) return false;
    const char* name = lua_tostring(L, index);
    return name[0] == '_' && name[1] == '_';
}

// What a twin copies of its class table: the events but __index, and the collector tolua's
// collection reads from an object's metatable (an object a script took the ownership of). The
// class's box is read from the class table by name, and is remade when it has shrunk.
bool isObjectField(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TSTRING) return false;
    const char* name = lua_tostring(L, index);
    return isEventName(L, index) ? std::strcmp(name, "__index") != 0 : std::strcmp(name, ".collector") == 0;
}

// The class table below the one at index in the chain (through its bridge), pushed; false and
// nothing pushed at the chain's end.
bool pushBaseClass(lua_State* L, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (!lua_getmetatable(L, index)) return false;
    pushKeyedValue(L, &g_bridgeBaseKey, -1);
    if (lua_istable(L, -1)) {
        lua_remove(L, -2);
    } else {
        lua_pop(L, 1);
    }
    if (luaIsClassTable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// A class's getters and indexed access, which only tolua's event calls.
constexpr const char* kAccessorKeys[] = {".get", ".geti", ".seti"};
constexpr int kAccessorKeyCount = static_cast<int>(sizeof kAccessorKeys / sizeof kAccessorKeys[0]);

bool isAccessorKey(const char* name) {
    for (const char* key : kAccessorKeys)
        if (std::strcmp(name, key) == 0) return true;
    return false;
}

// The accessor keys pushed once, kAccessorKeyCount of them: a look-up with them hashes no string.
void pushAccessorKeys(lua_State* L) {
    for (const char* key : kAccessorKeys) lua_pushstring(L, key);
}

// Whether the VM's own look-ups up the chain from the class table at index find what tolua's
// event finds: no level reads or writes through functions (properties, indexed access), and
// every level inherits through a bridge or straight from a class table (not through a
// metatable a script gave it). Each class's answer is kept in the table at known, so that a
// review asks it of each level once; a level asked again while its own answer is being found
// (classes a script set in a circle) is not plain, nor is a chain deeper than any hierarchy.
// Not plain is never wrong: such a class's objects take tolua's event, which walks the chain.
bool chainIsPlain(lua_State* L, int index, int keys, int known, int depth = 0) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    const int top = lua_gettop(L);
    lua_pushvalue(L, index);
    lua_rawget(L, known);
    if (!lua_isnil(L, -1)) {
        const bool plain = lua_toboolean(L, -1) != 0;
        lua_settop(L, top);
        return plain;
    }
    lua_pop(L, 1);
    bool plain = false;
    lua_pushvalue(L, index);
    lua_pushboolean(L, 0);
    lua_rawset(L, known);
    bool accessors = false;
    for (int k = 0; k < kAccessorKeyCount && !accessors; ++k) {
        lua_pushvalue(L, keys + k);
        lua_rawget(L, index);
        accessors = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    if (!accessors && depth < 256 && lua_checkstack(L, 8)) {
        if (!lua_getmetatable(L, index)) {  // the chain's end
            plain = true;
        } else {
            lua_pop(L, 1);
            plain = pushBaseClass(L, index) && chainIsPlain(L, -1, keys, known, depth + 1);
        }
    }
    lua_pushvalue(L, index);
    lua_pushboolean(L, plain ? 1 : 0);
    lua_rawset(L, known);
    lua_settop(L, top);
    return plain;
}

// The bridge of the base class table at index, pushed; made when the base has none: the base's
// events, the base as __index and as what getmetatable shows, and the base as the bridge's own
// metatable, so that walks up the chain in C still reach every level.
void pushBridge(lua_State* L, int base) {
    pushKeyedValue(L, &g_bridgeForKey, base);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, kEventSlots);
    lua_pushvalue(L, base);
    lua_pushvalue(L, -2);
    setKeyedValue(L, &g_bridgeForKey);
    lua_pushvalue(L, -1);
    lua_pushvalue(L, base);
    setKeyedValue(L, &g_bridgeBaseKey);
    const int bridge = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, base)) {
        lua_pop(L, 1);
        if (isEventName(L, -1)) {
            lua_pushvalue(L, -1);
            lua_pushvalue(L, -1);
            lua_rawget(L, base);
            lua_rawset(L, bridge);
        }
    }
    lua_pushliteral(L, "__index");
    lua_pushvalue(L, base);
    lua_rawset(L, bridge);
    lua_pushliteral(L, "__metatable");
    lua_pushvalue(L, base);
    lua_rawset(L, bridge);
    lua_pushvalue(L, base);
    lua_setmetatable(L, bridge);
}

// The class table at index inherits from its base through the base's bridge, unless it does
// already. A bridge is filled when it is made: the base's events are those of its class
// registration (later groups share them with equal closures, which do the same).
void bridgeToBase(lua_State* L, int classTable) {
    if (!lua_getmetatable(L, classTable)) return;
    const int metatable = lua_gettop(L);
    pushKeyedValue(L, &g_bridgeBaseKey, metatable);
    const bool bridged = lua_istable(L, -1);
    if (bridged || !luaIsClassTable(L, metatable)) {
        lua_settop(L, metatable - 1);
        return;
    }
    pushBridge(L, metatable);
    lua_setmetatable(L, classTable);
    lua_settop(L, metatable - 1);
}

// A twin's __newindex: the class's event as the class table holds it now (which takes an object
// that gets a peer back to its class table).
int twinNewindex(lua_State* L) {
    lua_settop(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));  // the class table
    lua_pushliteral(L, "__newindex");
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) return luaL_error(L, "this object takes no fields");
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 0);
    return 0;
}

// The twin of the class table at index, made when the class has none (with the events of its
// registration, as its bridge); which look-ups it does is luaReviewFastMethods' to say.
void makeTwin(lua_State* L, int classTable, int name, int classOfTwin, int supers) {
    pushKeyedValue(L, &g_twinOfKey, classTable);
    if (lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, kEventSlots);
    lua_pushvalue(L, classTable);
    lua_pushvalue(L, -2);
    setKeyedValue(L, &g_twinOfKey);
    const int twin = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, classTable)) {
        lua_pop(L, 1);
        if (isObjectField(L, -1)) {
            lua_pushvalue(L, -1);
            lua_pushvalue(L, -1);
            lua_rawget(L, classTable);
            lua_rawset(L, twin);
        }
    }
    lua_pushliteral(L, "__metatable");
    lua_pushvalue(L, classTable);
    lua_rawset(L, twin);
    lua_pushliteral(L, "__newindex");
    lua_pushvalue(L, classTable);
    lua_pushcclosure(L, twinNewindex, 1);
    lua_rawset(L, twin);
    // tolua's events walk up from the object's metatable (a property's setter, say).
    lua_pushvalue(L, classTable);
    lua_setmetatable(L, twin);
    // The bindings' type checks read the object's metatable: its name and its bases.
    lua_pushvalue(L, twin);
    lua_pushvalue(L, name);
    lua_rawset(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, supers)) {
        lua_pushvalue(L, twin);
        lua_pushvalue(L, classTable);
        lua_rawget(L, supers);
        lua_rawset(L, supers);
    }
    lua_pushvalue(L, twin);
    lua_pushvalue(L, classTable);
    lua_rawset(L, classOfTwin);
    lua_pop(L, 1);
}

} // namespace

void luaUseFastMethods(lua_State* L) {
    if (!L || !lua_checkstack(L, 24)) return;
    const int top = lua_gettop(L);
    luaPushRegistryTable(L, &g_classOfTwinKey);
    const int classOfTwin = top + 1;
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    const int supers = top + 2;
    // The class tables by name, first: the registry is not written while it is walked. The
    // "const" forms tolua keeps of each class hold no objects the engine pushes.
    lua_newtable(L);
    const int classes = top + 3;
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool named = lua_rawequal(L, -1, -3) != 0 && std::strncmp(lua_tostring(L, -3), "const ", 6) != 0;
            lua_pop(L, 1);
            if (named) {
                lua_pushvalue(L, -2);
                lua_rawseti(L, classes, ++count);
                lua_pushvalue(L, -1);
                lua_rawseti(L, classes, ++count);
            }
        }
        lua_pop(L, 1);
    }
    for (int i = 1; i + 1 <= count; i += 2) {
        lua_rawgeti(L, classes, i);
        const int name = lua_gettop(L);
        lua_rawgeti(L, classes, i + 1);
        const int classTable = name + 1;
        bridgeToBase(L, classTable);
        lua_settop(L, classes);
    }
    // Twins after every bridge: which of them find methods by plain look-ups reads the chain.
    for (int i = 1; i + 1 <= count; i += 2) {
        lua_rawgeti(L, classes, i);
        const int name = lua_gettop(L);
        lua_rawgeti(L, classes, i + 1);
        makeTwin(L, name + 1, name, classOfTwin, supers);
        lua_settop(L, classes);
    }
    lua_settop(L, top);
    luaReviewFastMethods(L);
}

void luaReviewFastMethods(lua_State* L) {
    if (!L || !lua_checkstack(L, 24)) return;
    const int top = lua_gettop(L);
    luaPushRegistryTable(L, &g_classOfTwinKey);
    const int classOfTwin = top + 1;
    pushAccessorKeys(L);
    const int keys = top + 2;
    lua_newtable(L);
    const int known = keys + kAccessorKeyCount;
    lua_pushnil(L);
    while (lua_next(L, classOfTwin)) {  // twin class
        const int twin = lua_gettop(L) - 1, classTable = twin + 1;
        const bool plain = chainIsPlain(L, classTable, keys, known);
        // A twin that may not find methods by itself hands its objects' look-ups to the class's
        // event, which walks up from the twin to the class table.
        lua_pushliteral(L, "__index");
        if (plain) {
            lua_pushvalue(L, classTable);
        } else {
            lua_pushliteral(L, "__index");
            lua_rawget(L, classTable);
        }
        lua_rawset(L, twin);
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    luaClassTablesChanged();
}

void luaClassTableKeyWritten(lua_State* L, int key) {
    if (lua_type(L, key) == LUA_TSTRING && isAccessorKey(lua_tostring(L, key))) luaReviewFastMethods(L);
}

bool luaIsObjectTwin(lua_State* L, int index) {
    if (!lua_istable(L, index)) return false;
    pushKeyedValue(L, &g_classOfTwinKey, index);
    const bool twin = lua_istable(L, -1);
    lua_pop(L, 1);
    return twin;
}

bool luaIsClassBridge(lua_State* L, int classTable) {
    if (!lua_istable(L, classTable) || !lua_getmetatable(L, classTable)) return false;
    pushKeyedValue(L, &g_bridgeBaseKey, -1);
    const bool bridged = lua_istable(L, -1);
    lua_pop(L, 2);
    return bridged;
}

void luaMakeObjectFast(lua_State* L, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (lua_type(L, index) != LUA_TUSERDATA) return;
    lua_getfenv(L, index);
    const bool peered = !lua_rawequal(L, -1, LUA_REGISTRYINDEX);  // tolua marks "no peer" so
    lua_pop(L, 1);
    if (peered || !lua_getmetatable(L, index)) return;
    // A twin whose __index is its class table finds methods by plain look-ups; the others hand
    // them to the class's event, which its own class table does as well.
    pushKeyedValue(L, &g_twinOfKey, -1);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "__index");
        lua_rawget(L, -2);
        const bool plain = lua_istable(L, -1);
        lua_pop(L, 1);
        if (plain) {
            lua_setmetatable(L, index);
            lua_pop(L, 1);
            return;
        }
    }
    lua_pop(L, 2);
}

void luaMakeObjectSlowIfPeered(lua_State* L, int index) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (lua_type(L, index) != LUA_TUSERDATA) return;
    lua_getfenv(L, index);
    const bool peered = !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    if (!peered || !lua_getmetatable(L, index)) return;
    pushKeyedValue(L, &g_classOfTwinKey, -1);
    if (lua_istable(L, -1)) {
        lua_setmetatable(L, index);
        lua_pop(L, 1);
    } else {
        lua_pop(L, 2);
    }
}

} // namespace ge
