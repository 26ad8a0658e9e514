// The application's binding modules. Their classes join as their subsystems' bindings are
// built; until then each entry only checks the global table. The extension module is in
// LuaExtensionModuleExtras.cpp, the two audio modules in LuaAudioModules.cpp.
#include "LuaAppModules.h"

#include <lua.hpp>

#include "LuaBindingSupport.h"

namespace ge {

namespace {

bool globalTableIsTable(lua_State* L) { return luaGlobalTableIsTable(L); }

} // namespace

int register3DModuleExtras(lua_State* L) { return globalTableIsTable(L) ? 1 : 0; }

} // namespace ge
