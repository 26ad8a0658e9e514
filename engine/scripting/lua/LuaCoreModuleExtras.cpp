// registerCoreModuleExtras: the order in which the hand-written core additions are installed.
#include "LuaCoreModuleExtras.h"

#include "LuaBindingSupport.h"
#include "LuaSingletonGuards.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"

namespace ge {

int registerCoreModuleExtras(lua_State* L) {
    // A null state gives 0 with nothing installed. The registrations return nothing, so 1 says
    // only that they were all called, not that each class was found.
    if (!L) return 0;
    registerNodeManualBindings(L);
    registerLayerManualBindings(L);
    registerMenuBindings(L);
    registerEventListenerBindings(L);
    registerActionBindings(L);
    registerResourceBindings(L);
    registerConsoleViewBindings(L);
    registerDrawNodeBindings(L);
    registerGLProgramBindings(L);
    registerDirectorBindings(L);
    guardSingletonDestroy(L, "ge.FileUtils");
    guardSingletonDestroy(L, "ge.UserDefault");
    return 1;
}

int luaRegisterHandlerArgument(lua_State* L, Ref* self, const char* luaName, int type) {
    const int argc = luaArgumentCount(L);
    // The count leaves out the object in slot 1: for object:register(f) it is 1 and f sits in slot
    // 2, where the handler is read below.
    if (argc != 1) return luaErrorManualArgumentCount(L, luaName, argc, 1);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(self, luaHandlerArgument(L, 2), type);
    return 0;
}

int luaUnregisterHandlerNoArgument(lua_State* L, Ref* self, const char* luaName, int type) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, luaName, argc, 0);
    // The handler is found by object and type alone, so type must equal the one given at
    // registration.
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(self, type);
    return 0;
}

} // namespace ge
