// The binding modules the application registers once it has installed the script engine, in
// this order: simple audio, network (LuaNetworkModule.h), builder (LuaBuilderModuleExtras.cpp),
// studio, UI, extension, Spine, 3D, audio engine. Each fetches the global table first and does
// nothing when it is not a table; each returns 1 when it ran, else 0. Main thread only.
#pragma once

struct lua_State;

namespace ge {

int registerSoundModule(lua_State* L);
int registerBuilderModule(lua_State* L);
int registerStudioModuleExtras(lua_State* L);
int registerUiModuleExtras(lua_State* L);
int registerExtensionModuleExtras(lua_State* L);
int registerSpineModuleExtras(lua_State* L);
int register3DModuleExtras(lua_State* L);
int registerAudioEngineModuleExtras(lua_State* L);

// All of the above, in that order.
void registerApplicationModules(lua_State* L);

} // namespace ge
