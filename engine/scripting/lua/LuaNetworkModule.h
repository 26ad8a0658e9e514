// The network module for scripts: LuaSocket's native and Lua modules made available to
// require through package.preload, and the script-side network classes. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Installs LuaSocket's two native openers ("socket.core", "mime.core") and its Lua modules
// ("socket", "socket.http", "ltn12", "mime", ...) in package.preload. Returns 1; 0 when the
// state has no global table or no package.preload.
int registerLuaSocketPreload(lua_State* L);

// The whole network module, as the application registers it on the stack's state.
int registerLuaNetworkModule(lua_State* L);

} // namespace ge
