// os.execute, io.popen and os.exit as a game sees them, and the libraries' protected
// metatables. Main thread only.
#include "LuaSystemGuards.h"

#include <lua.hpp>

#include "LuaBudget.h"
#include "platform/host/RunLoop.h"

namespace ge {

namespace {

// A phone has no shell: asked whether there is one, the answer is no (Lua's 0).
int refusedExecute(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushinteger(L, 0);
        return 1;
    }
    return luaL_error(L, "os.execute: a game cannot run commands (no shell is there)");
}

int refusedPopen(lua_State* L) {
    return luaL_error(L, "io.popen: a game cannot run commands (no shell is there)");
}

// The run ends as a signal ends it: settings and cookies are written on the way.
int exitThroughShutdown(lua_State* L) {
    int code = 0;
    if (lua_type(L, 1) == LUA_TBOOLEAN) {
        code = lua_toboolean(L, 1) ? 0 : 1;
    } else if (!lua_isnoneornil(L, 1)) {
        const lua_Number n = luaL_checknumber(L, 1);
        code = n >= 0 && n <= 255 ? static_cast<int>(n) : 1;
    }
    host::RunLoop::main().stop(code);
    if (LuaBudget* budget = LuaBudget::of(L)) budget->stopForExit(L);
    return 0;
}

void replaceFunction(lua_State* L, const char* lib, const char* name, lua_CFunction function) {
    lua_getglobal(L, lib);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

void luaProtectLibraryMetatables(lua_State* L, const char* const* names, int count) {
    for (int i = 0; i < count; ++i) {
        luaL_getmetatable(L, names[i]);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushliteral(L, "__metatable");
        lua_rawget(L, -2);
        const bool protectedAlready = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!protectedAlready) {
            // The copy a script sees: its entries, its own __index where the original's is
            // itself, and nothing written to it reaches the library.
            const int original = lua_gettop(L);
            lua_newtable(L);
            const int copy = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, original) != 0) {  // key, value
                lua_pushvalue(L, -2);
                lua_pushvalue(L, lua_rawequal(L, -2, original) ? copy : -2);
                lua_rawset(L, copy);
                lua_pop(L, 1);
            }
            lua_pushliteral(L, "__metatable");
            lua_insert(L, -2);
            lua_rawset(L, -3);
        }
        lua_pop(L, 1);
    }
}

void luaGuardSystemLibraries(lua_State* L) {
    if (!L) return;
    replaceFunction(L, "os", "execute", refusedExecute);
    replaceFunction(L, "os", "exit", exitThroughShutdown);
    replaceFunction(L, "io", "popen", refusedPopen);
    static const char* const kFile[] = {"FILE*"};
    luaProtectLibraryMetatables(L, kFile, 1);
}

} // namespace ge
