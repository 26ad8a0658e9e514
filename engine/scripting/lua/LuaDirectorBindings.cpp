// registerDirectorBindings: the director's services refuse nil in scripts, and a script's
// glview:end() ends the run through the director, which holds the view. Main thread only.
#include <lua.hpp>

#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "base/Director.h"
#include "platform/GLView.h"

namespace ge {

namespace {

// Calls the bound setter (upvalue 1) unless its one argument is nil.
int refuseNilService(lua_State* L) {
    if (lua_gettop(L) == 2 && lua_isnil(L, 2))
        return luaL_error(L, "%s: nil is refused; the director cannot run without it",
                          lua_tostring(L, lua_upvalueindex(2)));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The view's own end releases it, which only the director's purge may do: a script's end asks
// the director to end, and the purge ends the view.
int endThroughDirector(lua_State* L) {
    auto* self = luaSelf<GLView>(L, "ge.GLView", "lua_ge_GLView_end");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "ge.GLView:end", argc, 0);
    Director* director = Director::getInstance();
    if (director->getOpenGLView() != self)
        return luaL_error(L, "ge.GLView:end: the view is not the director's; only the director ends a view");
    director->end();
    return 0;
}

} // namespace

void registerDirectorBindings(lua_State* L) {
    luaL_getmetatable(L, "ge.Director");
    if (lua_istable(L, -1)) {
        for (const char* name : {"setScheduler", "setActionManager", "setEventDispatcher"}) {
            lua_pushstring(L, name);
            lua_pushvalue(L, -1);
            lua_rawget(L, -3);
            if (lua_isfunction(L, -1)) {
                lua_pushfstring(L, "ge.Director:%s", name);
                lua_pushcclosure(L, refuseNilService, 2);
                lua_rawset(L, -3);
            } else {
                lua_pop(L, 2);
            }
        }
    }
    lua_pop(L, 1);
    luaExtendClass(L, "ge.GLView", {{"end", endThroughDirector}});
}

} // namespace ge
