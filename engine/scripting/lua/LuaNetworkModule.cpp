// Preloads LuaSocket: the native openers come from the packaged static libraries, the Lua
// modules from their sources compiled into the program (LuaSocketSources).
#include "LuaNetworkModule.h"

#include <lua.hpp>

#include <cstdio>

#include "LuaMinXmlHttpRequest.h"
#include "LuaSocketSources.h"
#include "LuaSystemGuards.h"
#include "LuaWebSocket.h"

extern "C" {
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace ge {

namespace {

// The sockets' metatables hold the collector's __gc, which runs where no time budget could stop
// a script's function: protected as a file's.
int openSocketCore(lua_State* L) {
    const int results = luaopen_socket_core(L);
    static const char* const kClasses[] = {"tcp{master}", "tcp{client}", "tcp{server}", "udp{connected}",
                                           "udp{unconnected}"};
    luaProtectLibraryMetatables(L, kClasses, sizeof kClasses / sizeof kClasses[0]);
    return results;
}

// The preload loader of one Lua module: compiles its source in the globals of registration,
// as a chunk compiled then, and runs it with require's arguments.
int loadSocketSource(lua_State* L) {
    const auto* module = static_cast<const LuaModuleSource*>(lua_touserdata(L, lua_upvalueindex(1)));
    // No object with a destructor here: an error leaves by a long jump.
    char chunkName[128];
    std::snprintf(chunkName, sizeof chunkName, "=%s", module->name);
    if (luaL_loadbuffer(L, module->text, module->size, chunkName) != 0) {
        const char* message = lua_tostring(L, -1);
        return luaL_error(L, "cannot compile the preloaded module %s: %s", module->name, message ? message : "?");
    }
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setfenv(L, -2);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

} // namespace

int registerLuaSocketPreload(lua_State* L) {
    if (!L) return 0;
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    lua_pushcfunction(L, openSocketCore);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");

    // Each Lua module is compiled when first required rather than here: the sources take
    // milliseconds to compile, and most runs need few of them or none.
    for (size_t i = 0; i < kLuaSocketSourcesCount; ++i) {
        lua_pushlightuserdata(L, const_cast<LuaModuleSource*>(&kLuaSocketSources[i]));
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_pushcclosure(L, loadSocketSource, 2);
        lua_setfield(L, -2, kLuaSocketSources[i].name);
    }
    lua_settop(L, top);
    return 1;
}

int registerLuaNetworkModule(lua_State* L) {
    if (!L) return 0;
    lua_getglobal(L, "_G");
    const bool haveGlobals = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!haveGlobals) return 0;
    const int ok = registerLuaSocketPreload(L);
    register_all_ge_websocket(L);
    register_web_socket_manual(L);
    register_xml_http_request(L);
    return ok;
}

} // namespace ge
