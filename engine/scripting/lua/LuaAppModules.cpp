// The binding modules the application registers on top of the script host's own, in one order
// for the client and for the tests that need the whole script API. Main thread only.
#include "LuaAppModules.h"

#include "LuaNetworkModule.h"
#include "LuaFastMethods.h"
#include "LuaSharedEvents.h"

namespace ge {

void registerApplicationModules(lua_State* L) {
    registerSoundModule(L);
    registerLuaNetworkModule(L);
    registerBuilderModule(L);
    registerStudioModuleExtras(L);
    registerUiModuleExtras(L);
    registerExtensionModuleExtras(L);
    registerSpineModuleExtras(L);
    register3DModuleExtras(L);
    registerAudioEngineModuleExtras(L);
    luaShareClassEvents(L);
    luaUseFastMethods(L);
}

} // namespace ge
