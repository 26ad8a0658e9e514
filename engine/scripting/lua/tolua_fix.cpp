// Object and function references over tolua++'s user-object box. Main thread only.
#include "tolua_fix.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include <tolua++.h>

#include "base/Log.h"
#include "base/Ref.h"
#include "LuaBudget.h"
#include "LuaFastMethods.h"
#include "LuaReferenceTables.h"

namespace {

// Handler ids are never reused, not even across Lua states.
int g_toluafixLastFunctionId = 0;

void toluafixNewRegistryTable(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes registry[name]; the tables exist once toluafix_open has run. A field read, unlike a
// pushed string, never steps the collector: this runs inside destructors.
void toluafixGetRegistryTable(lua_State* L, const char* name) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
}

char g_toluafixBoxKey;

// Pushes the string "tolua_ubox", kept in the registry: pushing it anew would step the
// collector, and this runs inside destructors.
void toluafixPushBoxKey(lua_State* L) {
    lua_pushlightuserdata(L, &g_toluafixBoxKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Finds the user object tolua++ keeps for ptr in the box of the type (the type's own, else the
// global one), drops the script's fields on it, leaves a null native pointer behind and takes
// it out of the box. 0 when done, -3 when the box holds nothing for ptr, -1 when what it holds
// is no user object. Leaves values on the stack for the caller to pop.
int toluafixCutUserObject(lua_State* L, void* ptr, const char* type) {
    luaL_getmetatable(L, type);  // stack: mt
    if (lua_istable(L, -1)) {
        toluafixPushBoxKey(L);
        lua_rawget(L, -2);  // stack: mt ubox
    } else {
        lua_pushnil(L);
    }
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");  // stack: mt ubox
    }
    if (!lua_istable(L, -1)) return -3;
    const int ubox = lua_gettop(L);

    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);  // stack: mt ubox ud
    if (lua_isnil(L, -1)) return -3;
    if (lua_type(L, -1) != LUA_TUSERDATA) return -1;
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);

    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, ubox);
    return 0;
}

// tolua++ indexes the class's box field without a test, and a script can write any value
// there: one that is no table is replaced by the nearest base class's box (or a new one).
void toluafixKeepBox(lua_State* L, const char* type) {
    luaL_getmetatable(L, type);  // stack: mt
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);  // stack: mt box
    const bool broken = !lua_isnil(L, -1) && !lua_istable(L, -1);
    lua_pop(L, 1);
    if (!broken) {
        lua_pop(L, 1);
        return;
    }
    ge::logWarning("lua: the box of %s is no table; it is made again", type);
    lua_pushstring(L, "tolua_ubox");  // stack: mt key
    bool found = false;
    lua_pushvalue(L, -2);  // stack: mt key class
    while (!found && lua_getmetatable(L, -1)) {
        lua_remove(L, -2);  // stack: mt key base
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        found = lua_istable(L, -1);
        if (found) {
            lua_remove(L, -2);  // stack: mt key box
        } else {
            lua_pop(L, 1);
        }
    }
    if (!found) {
        lua_pop(L, 1);
        lua_newtable(L);  // weak values, as tolua++ makes its boxes
        lua_newtable(L);
        lua_pushstring(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

} // namespace

void toluafix_open(lua_State* L) {
    lua_pushlightuserdata(L, &g_toluafixBoxKey);
    lua_pushstring(L, "tolua_ubox");
    lua_rawset(L, LUA_REGISTRYINDEX);
    toluafixNewRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    toluafixNewRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    toluafixNewRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    toluafixNewRegistryTable(L, TOLUA_VALUE_ROOT);
    toluafixNewRegistryTable(L, TOLUA_SCRIPT_RETAINS);
    ge::luaOpenReferenceCounts(L);
}

int toluafix_push_object(lua_State* L, unsigned int objectId, int* luaId, void* ptr, const char* type) {
    if (!luaId || !ptr || !type) {
        lua_pushnil(L);
        return -1;
    }
    // tolua++ dereferences a missing metatable; an unregistered type pushes nil instead.
    luaL_getmetatable(L, type);
    bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        lua_pushnil(L);
        return -1;
    }
    toluafixKeepBox(L, type);

    if (*luaId == 0) *luaId = static_cast<int>(objectId);
    // An id given by an earlier Lua state is recorded again in this one, so that the object's
    // death still reaches this state's user object.
    toluafixGetRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    lua_pushinteger(L, *luaId);
    lua_rawget(L, -2);
    const bool recorded = !lua_isnil(L, -1);
    lua_pop(L, 2);
    if (!recorded) {
        toluafixGetRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
        lua_pushinteger(L, *luaId);
        lua_pushlightuserdata(L, ptr);
        lua_rawset(L, -3);
        lua_pop(L, 1);

        toluafixGetRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
        lua_pushinteger(L, *luaId);
        lua_pushstring(L, type);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        ge::luaNoteReferenceAdded(L, ge::LuaReferenceTable::Objects);
    }

    tolua_pushusertype(L, ptr, type);  // stack: ud
    ge::luaMakeObjectFast(L, -1);
    // tolua's box holds user objects weakly; the root keeps this one (and the fields a
    // script set on it) for as long as the native object lives.
    toluafixGetRegistryTable(L, TOLUA_VALUE_ROOT);  // stack: ud root
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

int toluafix_remove_object_by_refid(lua_State* L, int refid) {
    if (refid == 0) return -1;
    ge::LuaBudget::Bookkeeping bookkeeping(L);
    const int top = lua_gettop(L);

    toluafixGetRegistryTable(L, TOLUA_REFID_PTR_MAPPING);  // stack: ptrs
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);  // stack: ptrs ptr
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (!ptr) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    ge::luaNoteReferenceRemoved(L, ge::LuaReferenceTable::Objects);

    toluafixGetRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);  // stack: types
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);  // stack: types type
    if (!lua_isstring(L, -1)) {
        ge::logError("[LUA ERROR] remove GEObject with NULL type, refid: %d, ptr: %p", refid, ptr);
        lua_settop(L, top);
        return -1;
    }
    std::string type = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    toluafixGetRegistryTable(L, TOLUA_VALUE_ROOT);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    // A later object at the same address starts without the scripts' references.
    toluafixGetRegistryTable(L, TOLUA_SCRIPT_RETAINS);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);

    const int cut = toluafixCutUserObject(L, ptr, type.c_str());
    if (cut == -1)
        ge::logError("[LUA ERROR] remove GEObject with NULL userdata, refid: %d, ptr: %p, type: %s",
                    refid, ptr, type.c_str());
    lua_settop(L, top);
    return cut;
}

void toluafix_forget_native_object(lua_State* L, void* ptr, const char* type) {
    if (!L || !ptr || !type) return;
    ge::LuaBudget::Bookkeeping bookkeeping(L);
    const int top = lua_gettop(L);
    toluafixCutUserObject(L, ptr, type);
    lua_settop(L, top);
}

int toluafix_ref_function(lua_State* L, int lo, int /*def*/) {
    if (!lua_isfunction(L, lo)) return 0;
    const int refid = ++g_toluafixLastFunctionId;
    lua_pushvalue(L, lo);  // stack: f
    toluafixGetRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);  // stack: f map
    lua_pushinteger(L, refid);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
    ge::luaNoteReferenceAdded(L, ge::LuaReferenceTable::Functions);
    return refid;
}

void toluafix_push_function(lua_State* L, int refid) {
    toluafixGetRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);  // stack: map f
    lua_remove(L, -2);
}

void toluafix_remove_function(lua_State* L, int refid) {
    ge::LuaBudget::Bookkeeping bookkeeping(L);
    toluafixGetRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, refid);
        lua_rawget(L, -2);
        const bool stored = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (stored) {
            lua_pushinteger(L, refid);
            lua_pushnil(L);
            lua_rawset(L, -3);
            ge::luaNoteReferenceRemoved(L, ge::LuaReferenceTable::Functions);
        }
    }
    lua_pop(L, 1);
}

int toluafix_duplicate_function(lua_State* L, int refid) {
    toluafix_push_function(L, refid);
    const int duplicate = lua_isfunction(L, -1) ? toluafix_ref_function(L, lua_gettop(L), 0) : 0;
    lua_pop(L, 1);
    return duplicate;
}

int toluafix_is_function(lua_State* L, int lo, const char* /*type*/, int /*def*/, tolua_Error* err) {
    if (lua_gettop(L) >= std::abs(lo) && lua_isfunction(L, lo)) return 1;
    err->index = lo;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}

namespace ge {

std::unordered_map<std::string, std::string>& luaTypeMap() {
    static std::unordered_map<std::string, std::string> map;
    return map;
}

std::unordered_map<std::string, std::string>& luaShortTypeMap() {
    static std::unordered_map<std::string, std::string> map;
    return map;
}

void registerLuaType(const char* nativeTypeName, const char* shortName, const char* scriptType) {
    if (!scriptType) return;
    if (nativeTypeName) luaTypeMap()[nativeTypeName] = scriptType;
    if (shortName) luaShortTypeMap()[shortName] = scriptType;
}

const char* getLuaTypeName(Ref* object, const char* defaultType) {
    if (!object) return nullptr;
    return lookupScriptClassName(typeid(*object).name(), defaultType);
}

const char* lookupScriptClassName(const char* nativeTypeName, const char* fallback) {
    if (!nativeTypeName) return fallback;
    auto& map = luaTypeMap();
    auto it = map.find(nativeTypeName);
    return it != map.end() ? it->second.c_str() : fallback;
}

} // namespace ge
