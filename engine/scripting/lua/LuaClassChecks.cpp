// Class check of 'self' and the instance index event, with the answers tolua++ gives.
#include "LuaClassChecks.h"

#include "LuaFastMethods.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cctype>
#include <cstdint>
#include <cstring>

namespace ge {

namespace {

// Pairs (metatable, wanted script type) tolua++ said yes to. Metatables live in the registry
// for the state's whole life, and the script types are the bindings' own constant strings, so
// a pair stays true until a registration or a closed state (luaForgetClassChecks).
struct ClassCheck {
    const void* metatable;
    const char* scriptType;
};
constexpr size_t kClassChecks = 512;
ClassCheck classChecks[kClassChecks];

ClassCheck& classCheckSlot(const void* metatable, const char* scriptType) {
    const uintptr_t key = (reinterpret_cast<uintptr_t>(metatable) >> 4) * 31u + (reinterpret_cast<uintptr_t>(scriptType) >> 2);
    return classChecks[key % kClassChecks];
}

// The index event registration leaves on a class metatable (tolua++'s, behind its argument guard).
lua_CFunction libraryIndexEvent = nullptr;

// Whether Lua's number conversion could read the string as a number: what strtod takes after
// blanks starts with a digit, a sign, a point, or "inf"/"nan" in any case. A method name gets
// its answer from its first letters, without the conversion.
bool mayReadAsNumber(lua_State* L, int index) {
    const char* s = lua_tostring(L, index);
    if (!s) return false;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c == '_') return false;
    if (std::isalpha(c)) {
        const char* word = (c == 'i' || c == 'I') ? "nf" : (c == 'n' || c == 'N') ? "an" : nullptr;
        if (!word || std::tolower(static_cast<unsigned char>(s[1])) != word[0] ||
            std::tolower(static_cast<unsigned char>(s[2])) != word[1])
            return false;
    }
    return lua_isnumber(L, index) != 0;
}

// The index event this one stands in front of (upvalue 2) on (object, key), its result returned.
int callToluaIndex(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, 2, 1);
    return 1;
}

// What a lookup found where a method answer can be kept: the class tables it walked did not
// change since (luaClassTablesChanged counts every change that could give another answer).
uint32_t classTablesGeneration = 1;

// Levels a walk up a class chain goes through at most; real hierarchies are a few deep.
constexpr int kMaxClassLevels = 256;

// A class table's index event: tolua's (a static variable's getter), then the chain above it,
// as objects of the class find their methods there (tolua's own stops at the first level).
int classTableIndex(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);  // obj key value
    if (!lua_isnil(L, 3)) return 1;
    lua_settop(L, 2);
    lua_pushvalue(L, 1);
    for (int depth = 0; depth < kMaxClassLevels && lua_getmetatable(L, -1); ++depth) {
        lua_replace(L, 3);
        lua_pushvalue(L, 2);
        lua_rawget(L, 3);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    return 1;
}

// The index event of a class's instances (upvalues: ".get", the registered event, the class's
// method owners by key, the generation they belong to and the class's metatable). For a user object: its peer table
// first, then each metatable up the chain, the method itself before the level's ".get"
// getters. Keys that read as numbers, array variables and values that are not user objects go
// to the registered event, which walks the same way. A method found above the object's own
// class, with no getters table below it, is kept as the table that holds it: the next lookup
// reads it there at once while the tables are as they were (a value replaced or removed there
// is read as it is now).
int shortIndexEvent(lua_State* L) {
    lua_settop(L, 2);  // called by hand, the event may lack its key
    const int keyType = lua_type(L, 2);
    if (keyType == LUA_TSTRING && lua_type(L, 1) == LUA_TTABLE && !mayReadAsNumber(L, 2) && luaIsClassTable(L, 1))
        return classTableIndex(L);
    if (keyType == LUA_TNUMBER || lua_type(L, 1) != LUA_TUSERDATA || (keyType == LUA_TSTRING && mayReadAsNumber(L, 2)))
        return callToluaIndex(L);
    lua_getfenv(L, 1);
    if (!lua_rawequal(L, 3, LUA_REGISTRYINDEX)) {  // tolua++ marks "no peer" with the registry
        lua_pushvalue(L, 2);
        lua_gettable(L, 3);
        if (!lua_isnil(L, -1)) return 1;
    }
    lua_settop(L, 2);
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    // Called by hand for an object of another class, the event finds as ever but keeps nothing.
    const bool keepable = keyType == LUA_TSTRING && lua_rawequal(L, 3, lua_upvalueindex(5));
    if (keepable) {
        if (static_cast<uint32_t>(lua_tointeger(L, lua_upvalueindex(4))) != classTablesGeneration) {
            lua_newtable(L);
            lua_replace(L, lua_upvalueindex(3));
            lua_pushinteger(L, static_cast<lua_Integer>(classTablesGeneration));
            lua_replace(L, lua_upvalueindex(4));
        }
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(3));  // obj key mt owner
        if (lua_istable(L, 4)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, 4);
            if (!lua_isnil(L, 5)) return 1;
        }
        lua_settop(L, 3);
    }
    lua_pushvalue(L, 3);  // slot 4: the level walked; slot 3 stays the object's metatable
    bool gettersBelow = false;
    // Bounded: a script may set class tables' metatables in a circle.
    for (int level = 0; level < kMaxClassLevels; ++level) {
        lua_pushvalue(L, 2);
        lua_rawget(L, 4);  // obj key mt level value
        if (!lua_isnil(L, 5)) {
            if (keepable && level > 0 && !gettersBelow) {
                lua_pushvalue(L, 2);
                lua_pushvalue(L, 4);
                lua_rawset(L, lua_upvalueindex(3));
            }
            return 1;
        }
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_replace(L, 5);
        lua_rawget(L, 4);  // obj key mt level tget
        if (lua_istable(L, 5)) {
            gettersBelow = true;
            lua_pushvalue(L, 2);
            lua_rawget(L, 5);
            if (lua_iscfunction(L, 6)) {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 2);
                lua_call(L, 2, 1);
                return 1;
            }
            if (lua_istable(L, 6)) return callToluaIndex(L);  // an array variable: tolua++ keeps its proxy
        }
        lua_settop(L, 4);
        if (!lua_getmetatable(L, 4)) break;
        lua_replace(L, 4);
    }
    lua_pushnil(L);
    return 1;
}

// Lua's own rawset and setmetatable, each telling a write of a class table.
int watchedRawset(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_settop(L, 3);
    const bool classTable = luaIsClassTable(L, 1);
    if (classTable) luaClassTablesChanged();
    lua_pushvalue(L, 2);
    lua_insert(L, 2);  // t key' key value
    lua_rawset(L, 1);
    if (classTable) luaClassTableKeyWritten(L, 2);
    lua_settop(L, 1);
    return 1;
}

int watchedSetmetatable(lua_State* L) {
    const int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    // A class table's bridge shows its base, and is no protection of the script's.
    if (!luaIsClassBridge(L, 1) && luaL_getmetafield(L, 1, "__metatable"))
        luaL_error(L, "cannot change a protected metatable");
    lua_settop(L, 2);
    const bool classTable = luaIsClassTable(L, 1);
    if (classTable) luaClassTablesChanged();
    lua_setmetatable(L, 1);
    if (classTable) luaReviewFastMethods(L);
    return 1;
}

} // namespace

void* luaSelfOfType(lua_State* L, const char* scriptType) {
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1)) return nullptr;
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    ClassCheck& slot = classCheckSlot(metatable, scriptType);
    if (slot.metatable != metatable || slot.scriptType != scriptType) {
        tolua_Error err;
        if (!tolua_isusertype(L, 1, scriptType, 0, &err)) return nullptr;
        slot = {metatable, scriptType};
    }
    void** box = static_cast<void**>(lua_touserdata(L, 1));
    return box ? *box : nullptr;
}

void luaUseShortIndex(lua_State* L, const char* scriptType) {
    luaL_getmetatable(L, scriptType);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    const lua_CFunction current = lua_tocfunction(L, -1);
    if (!current || current == shortIndexEvent || (libraryIndexEvent && current != libraryIndexEvent)) {
        lua_pop(L, 2);
        return;
    }
    if (!libraryIndexEvent) libraryIndexEvent = current;
    lua_pushliteral(L, "__index");
    lua_insert(L, -2);
    lua_pushliteral(L, ".get");
    lua_insert(L, -2);  // mt "__index" ".get" event
    lua_newtable(L);
    lua_pushinteger(L, 0);
    lua_pushvalue(L, -6);  // mt "__index" ".get" event owners generation mt
    lua_pushcclosure(L, shortIndexEvent, 5);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void luaForgetClassChecks() {
    std::memset(classChecks, 0, sizeof classChecks);
    luaClassTablesChanged();
}

bool luaIsClassTable(lua_State* L, int index) {
    if (!lua_istable(L, index)) return false;
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool named = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return named;
}

void luaWatchClassTableWrites(lua_State* L) {
    lua_register(L, "rawset", watchedRawset);
    lua_register(L, "setmetatable", watchedSetmetatable);
}

void luaClassTablesChanged() {
    if (++classTablesGeneration == 0) classTablesGeneration = 1;  // 0 marks a closure not yet used
}

} // namespace ge
