// guardSingletonDestroy: destroyInstance behind a closure over the bound function and the
// script type. Main thread only.
#include "LuaSingletonGuards.h"

#include <lua.hpp>

#include <vector>

#include "tolua_fix.h"

namespace ge {

namespace {

int destroyAndCut(lua_State* L) {
    const char* type = lua_tostring(L, lua_upvalueindex(2));
    // The instances the scripts hold, read from the class's box before they go.
    std::vector<void*> held;
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                lua_pop(L, 1);
                if (lua_islightuserdata(L, -1)) held.push_back(lua_touserdata(L, -1));
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);

    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    const int results = lua_gettop(L);
    for (void* instance : held) toluafix_forget_native_object(L, instance, type);
    return results;
}

} // namespace

void guardSingletonDestroy(lua_State* L, const char* scriptType) {
    if (!L || !scriptType) return;
    luaL_getmetatable(L, scriptType);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "destroyInstance");
        lua_pushvalue(L, -1);
        lua_rawget(L, -3);
        if (lua_isfunction(L, -1)) {
            lua_pushstring(L, scriptType);
            lua_pushcclosure(L, destroyAndCut, 2);
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
}

} // namespace ge
