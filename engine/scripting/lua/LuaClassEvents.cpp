// Guarded tolua class events. tolua's metatables are entered in the registry both ways
// (name -> metatable, metatable -> name); its "tolua_gc" table maps the native pointer of a
// script-owned object to its metatable, and "tolua_super" a metatable to its bases.
#include "LuaClassEvents.h"

#include <lua.hpp>

#include "LuaClassChecks.h"
#include "LuaFastMethods.h"
#include "tolua_fix.h"

#include <cstring>
#include <string>

namespace ge {
namespace {

// tolua's index and newindex events: plain C functions, the same for every class.
lua_CFunction toluaIndexEvent = nullptr;
lua_CFunction toluaNewindexEvent = nullptr;

void pushRegistryTable(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// A full user object whose metatable is one of tolua's class metatables with its bases known.
bool isClassObject(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    lua_pushvalue(L, -1);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool named = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    pushRegistryTable(L, "tolua_super");
    bool known = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        known = lua_istable(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return named && known;
}

// Whether tolua's collection would still free the native object (the script owns it).
bool isScriptOwned(lua_State* L, void* native) {
    pushRegistryTable(L, "tolua_gc");
    bool owned = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, native);
        lua_rawget(L, -2);
        owned = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return owned;
}

bool hasCollector(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    lua_pushstring(L, ".collector");
    lua_rawget(L, -2);
    const bool found = lua_isfunction(L, -1);
    lua_pop(L, 2);
    return found;
}

void disown(lua_State* L, void* native) {
    pushRegistryTable(L, "tolua_gc");
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, native);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

// After its object was freed: the user object at index holds no pointer any more, and the box
// of its type forgets it, so an object made later at the same address gets a user object of
// its own.
void cutLoose(lua_State* L, int index, void* native) {
    *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
    lua_getmetatable(L, index);
    if (luaIsObjectTwin(L, -1)) {  // the class's box is in its class table
        lua_pushliteral(L, "__metatable");
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        pushRegistryTable(L, "tolua_ubox");
    }
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, native);
        lua_rawget(L, -2);
        if (lua_rawequal(L, -1, index)) {
            lua_pushlightuserdata(L, native);
            lua_pushnil(L);
            lua_rawset(L, -4);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
}

int guardedIndexEvent(lua_State* L) {
    // The key may be missing when the event is called by hand; tolua reads below the stack then.
    lua_settop(L, 2);
    return toluaIndexEvent(L);
}

// A class table gains a key: a static variable's setter of the class takes it, else the table
// keeps it. tolua's event would hand it on to the base's event, which hands it back to its
// own, for ever: a method a script adds to a derived class overflowed the C stack.
int newClassTableKey(lua_State* L) {
    luaClassTablesChanged();
    lua_pushliteral(L, ".set");
    lua_rawget(L, 1);
    if (lua_istable(L, 4)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, 4);
        if (lua_iscfunction(L, 5)) {
            lua_pushvalue(L, 1);
            lua_pushvalue(L, 3);
            lua_call(L, 2, 0);
            return 0;
        }
    }
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_insert(L, 2);
    lua_rawset(L, 1);
    luaClassTableKeyWritten(L, 2);
    return 0;
}

int guardedNewindexEvent(lua_State* L) {
    lua_settop(L, 3);
    if (lua_istable(L, 1)) return newClassTableKey(L);
    // tolua would write the field into any user object's environment (a file's, say).
    if (lua_type(L, 1) == LUA_TUSERDATA && !isClassObject(L, 1)) {
        return luaL_error(L, "a field can only be set on an object of a script class");
    }
    toluaNewindexEvent(L);
    // The object has fields of its own now: tolua's index event finds them.
    luaMakeObjectSlowIfPeered(L, 1);
    return 0;
}

// Upvalue 1: tolua's collection event.
int guardedGcEvent(lua_State* L) {
    lua_settop(L, 1);
    if (!isClassObject(L, 1)) return 0;
    void* native = *static_cast<void**>(lua_touserdata(L, 1));
    if (native && isScriptOwned(L, native) && !hasCollector(L, 1)) {
        // tolua's fallback would free() an object it did not allocate (tolua.takeownership).
        disown(L, native);
        return 0;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    return 0;
}

// Upvalue 1: the class's collector. Runs only for an object the script still owns.
int guardedCollector(lua_State* L) {
    lua_settop(L, 1);
    if (!isClassObject(L, 1)) return 0;
    void* native = *static_cast<void**>(lua_touserdata(L, 1));
    if (!native || !isScriptOwned(L, native)) return 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    disown(L, native);
    cutLoose(L, 1, native);
    return 0;
}

bool isPlainCFunction(lua_State* L, int index) {
    if (!lua_iscfunction(L, index)) return false;
    const bool hasUpvalue = lua_getupvalue(L, index, 1) != nullptr;
    if (hasUpvalue) lua_pop(L, 1);
    return !hasUpvalue;
}

// The plain event at key of the metatable on top: replaced by the guard when it is tolua's.
void guardPlainEvent(lua_State* L, const char* key, lua_CFunction* tolua, lua_CFunction guard) {
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    lua_CFunction current = isPlainCFunction(L, -1) ? lua_tocfunction(L, -1) : nullptr;
    lua_pop(L, 1);
    if (!current || current == guard) return;
    if (!*tolua) *tolua = current;
    if (current != *tolua) return;  // a hand-written event, not tolua's
    lua_pushstring(L, key);
    lua_pushcfunction(L, guard);
    lua_rawset(L, -3);
}

// The function at key of the metatable on top, wrapped in the guard (once).
void wrapFunction(lua_State* L, const char* key, lua_CFunction guard) {
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1) || lua_tocfunction(L, -1) == guard) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_pushcclosure(L, guard, 1);
    lua_rawset(L, -3);
}

// Registry key of the class metatables' collector functions: an array of metatable, __gc,
// .collector, metatable, ... (false for none), made from the registry's classes.
char g_classCollectorsKey;
size_t g_classCollectorsTypes = size_t(-1);

// Records every class metatable of the registry (tolua keeps each under its name) whose objects
// the collector finalizes; a "const" type's objects are never pushed.
void recordClassCollectors(lua_State* L) {
    lua_newtable(L);
    const int records = lua_gettop(L);
    int n = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {  // key, value
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1) && std::strncmp(lua_tostring(L, -2), "const ", 6) != 0) {
            lua_pushliteral(L, "__gc");
            lua_rawget(L, -2);
            const bool finalized = lua_iscfunction(L, -1);
            lua_pop(L, 1);
            if (finalized) {
                lua_pushvalue(L, -1);
                lua_rawseti(L, records, ++n);
                static const char* const kKeys[] = {"__gc", ".collector"};
                for (const char* key : kKeys) {  // false for none, so the array has no holes
                    lua_pushstring(L, key);
                    lua_rawget(L, -2);
                    if (lua_isnil(L, -1)) {
                        lua_pop(L, 1);
                        lua_pushboolean(L, 0);
                    }
                    lua_rawseti(L, records, ++n);
                }
            }
        }
        lua_pop(L, 1);
    }
    lua_pushlightuserdata(L, &g_classCollectorsKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void guardMetatable(lua_State* L, const char* name) {
    luaL_getmetatable(L, name);
    if (lua_istable(L, -1)) {
        guardPlainEvent(L, "__index", &toluaIndexEvent, guardedIndexEvent);
        guardPlainEvent(L, "__newindex", &toluaNewindexEvent, guardedNewindexEvent);
        wrapFunction(L, "__gc", guardedGcEvent);
        wrapFunction(L, ".collector", guardedCollector);
    }
    lua_pop(L, 1);
}

} // namespace

void luaRestoreClassCollectors(lua_State* L) {
    if (!L) return;
    // Made again when classes were registered since.
    const size_t types = luaTypeMap().size() + luaShortTypeMap().size();
    const int top = lua_gettop(L);
    lua_pushlightuserdata(L, &g_classCollectorsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1) || types != g_classCollectorsTypes) {
        lua_settop(L, top);
        g_classCollectorsTypes = types;
        recordClassCollectors(L);
        lua_pushlightuserdata(L, &g_classCollectorsKey);
        lua_rawget(L, LUA_REGISTRYINDEX);
    }
    const int records = top + 1;
    lua_pushliteral(L, "__gc");
    lua_pushliteral(L, ".collector");
    const int n = static_cast<int>(lua_objlen(L, records));
    for (int i = 1; i + 2 <= n; i += 3) {
        lua_rawgeti(L, records, i);  // the metatable, at top + 4
        for (int k = 0; k < 2; ++k) {
            lua_pushvalue(L, top + 2 + k);
            lua_rawget(L, top + 4);
            lua_rawgeti(L, records, i + 1 + k);
            if (lua_type(L, -1) == LUA_TBOOLEAN) {
                lua_pop(L, 1);
                lua_pushnil(L);
            }
            // Only the engine's C functions stay: a later registration may have wrapped one anew.
            if (!lua_iscfunction(L, -2) && !lua_rawequal(L, -1, -2)) {
                lua_pushvalue(L, top + 2 + k);
                lua_insert(L, -2);
                lua_rawset(L, top + 4);
            } else {
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        lua_settop(L, top + 3);
    }
    lua_settop(L, top);
}

void luaGuardClassEvents(lua_State* L, const char* scriptType) {
    if (!L || !scriptType) return;
    // The root every class table inherits from carries the same events.
    guardMetatable(L, "tolua_commonclass");
    guardMetatable(L, scriptType);
    guardMetatable(L, (std::string("const ") + scriptType).c_str());
}

namespace {

// The checks tolua's library functions lack; each raises naming the function and the value.
// A peer is the userdata's environment, where other libraries keep what they rely on (the io
// library a file's close): only objects of bound classes have peers.
int checkSetpeer(lua_State* L) {
    if (!lua_isuserdata(L, 1)) return luaL_error(L, "tolua.setpeer: argument 1 is a %s, not an object", luaL_typename(L, 1));
    if (!isClassObject(L, 1)) return luaL_error(L, "tolua.setpeer: argument 1 is no object of a bound class");
    if (!lua_istable(L, 2) && !lua_isnil(L, 2))
        return luaL_error(L, "tolua.setpeer: argument 2 is a %s, not a table or nil", luaL_typename(L, 2));
    return 0;
}

int checkInherit(lua_State* L) {
    if (!lua_istable(L, 1)) return luaL_error(L, "tolua.inherit: argument 1 is a %s, not a table", luaL_typename(L, 1));
    return 0;
}

// tolua would hand another library's object to its own collector, which frees what it points at.
int checkOwnership(lua_State* L) {
    if (lua_isuserdata(L, 1) && !isClassObject(L, 1))
        return luaL_error(L, "%s: argument 1 is no object of a bound class", lua_tostring(L, lua_upvalueindex(2)));
    return 0;
}

int checkGetpeer(lua_State* L) {
    if (!isClassObject(L, 1))
        return luaL_error(L, "tolua.getpeer: argument 1 is %s, not an object of a bound class",
                          lua_isuserdata(L, 1) ? "another library's userdata" : luaL_typename(L, 1));
    return 0;
}

// Upvalue 1: the debug library's function, whose first argument may be no userdata.
template <int (*check)(lua_State*)>
int guardedDebugFunction(lua_State* L) {
    check(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// An engine object's metatable is its type (the bindings' checks read it), and a userdata's
// environment is its peer or another library's own table (a file's close).
int refuseUserdataMetatable(lua_State* L) {
    if (lua_isuserdata(L, 1))
        return luaL_error(L, "debug.setmetatable: the metatable of a userdata (an engine object, a file) is its type "
                             "and cannot be changed");
    if (luaIsClassTable(L, 1)) luaClassTablesChanged();
    return 0;
}

// debug.getmetatable as Lua's, showing what getmetatable shows of an engine object (its class
// table) and of a class table (its base) where the engine put a twin or a bridge between.
int classDebugGetmetatable(lua_State* L) {
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    if (luaIsObjectTwin(L, 2) || (lua_istable(L, 1) && luaIsClassBridge(L, 1))) {
        lua_pushliteral(L, "__metatable");
        lua_rawget(L, 2);
    }
    return 1;
}

int classDebugSetmetatable(lua_State* L) {
    lua_settop(L, 2);
    refuseUserdataMetatable(L);
    const bool classTable = luaIsClassTable(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    if (classTable) luaReviewFastMethods(L);
    return 1;
}

int refuseUserdataEnvironment(lua_State* L) {
    if (lua_isuserdata(L, 1))
        return luaL_error(L, "debug.setfenv: the environment of a userdata (an engine object, a file) cannot be changed");
    if (lua_iscfunction(L, 1))
        return luaL_error(L, "debug.setfenv: the environment of a C function is its library's own and cannot be changed");
    return 0;
}

// A C function's environment and another library's userdata's hold what that library calls (the
// io library's close): only a bound object's peer is the script's.
int refuseForeignEnvironment(lua_State* L) {
    if (lua_iscfunction(L, 1) || (lua_isuserdata(L, 1) && !isClassObject(L, 1)))
        return luaL_error(L, "debug.getfenv: the environment of %s is its library's own",
                          lua_iscfunction(L, 1) ? "a C function" : "another library's userdata");
    return 0;
}

// tolua's functions read their arguments from the top of the stack: the call gets exactly as
// many as the function takes (missing ones nil), so a further argument cannot shift what it
// reads onto another value.
template <lua_CFunction check, int arguments>
int guardedLibraryFunction(lua_State* L) {
    lua_settop(L, arguments);
    check(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// tolua.setpeer, then the object takes the metatable that finds its peer's fields (or, with no
// peer left, the one that finds its methods by plain look-ups).
int guardedSetpeer(lua_State* L) {
    lua_settop(L, 2);
    checkSetpeer(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 0);
    luaMakeObjectSlowIfPeered(L, 1);
    luaMakeObjectFast(L, 1);
    return 0;
}

} // namespace

void luaGuardToluaLibrary(lua_State* L) {
    if (!L) return;
    static const struct {
        const char* name;
        lua_CFunction guarded;
    } kGuards[] = {{"setpeer", guardedSetpeer},
                   {"getpeer", guardedLibraryFunction<checkGetpeer, 1>},
                   {"inherit", guardedLibraryFunction<checkInherit, 2>},
                   {"takeownership", guardedLibraryFunction<checkOwnership, 1>},
                   {"releaseownership", guardedLibraryFunction<checkOwnership, 1>}};
    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        for (const auto& guard : kGuards) {
            lua_pushstring(L, guard.name);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != guard.guarded) {
                lua_pushfstring(L, "tolua.%s", guard.name);
                lua_pushcclosure(L, guard.guarded, 2);
                lua_setfield(L, -2, guard.name);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_pop(L, 1);
}

void luaGuardDebugLibrary(lua_State* L) {
    if (!L) return;
    static const struct {
        const char* name;
        lua_CFunction guarded;
    } kGuards[] = {{"setmetatable", classDebugSetmetatable},
                   {"getmetatable", classDebugGetmetatable},
                   {"setfenv", guardedDebugFunction<refuseUserdataEnvironment>},
                   {"getfenv", guardedDebugFunction<refuseForeignEnvironment>}};
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1)) {
        // The registry holds what the type checks and the io library read (tolua_super, the
        // "FILE*" metatable): no script reaches it.
        lua_pushnil(L);
        lua_setfield(L, -2, "getregistry");
        for (const auto& guard : kGuards) {
            lua_getfield(L, -1, guard.name);
            if (lua_iscfunction(L, -1) && lua_tocfunction(L, -1) != guard.guarded) {
                lua_pushcclosure(L, guard.guarded, 1);
                lua_setfield(L, -2, guard.name);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    lua_pop(L, 1);
}

} // namespace ge
