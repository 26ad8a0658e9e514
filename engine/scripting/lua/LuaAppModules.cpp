// The application's binding modules. Their classes join as their subsystems' bindings are
// built; until then each entry only checks the global table. The extension module is in
// LuaExtensionModuleExtras.cpp.
#include "LuaAppModules.h"

#include <lua.hpp>

namespace ge {

namespace {

bool globalTableIsTable(lua_State* L) {
    if (!L) return false;
    lua_getglobal(L, "_G");
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    return isTable;
}

} // namespace

int registerSoundModule(lua_State* L) { return globalTableIsTable(L) ? 1 : 0; }
int registerSpineModuleExtras(lua_State* L) { return globalTableIsTable(L) ? 1 : 0; }
int register3DModuleExtras(lua_State* L) { return globalTableIsTable(L) ? 1 : 0; }
int registerAudioEngineModuleExtras(lua_State* L) { return globalTableIsTable(L) ? 1 : 0; }

} // namespace ge
