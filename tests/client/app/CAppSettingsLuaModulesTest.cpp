// The settings store's module registration gives scripts the network module.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "base/ScriptSupport.h"
#include "client/settings/CAppSettings.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

TEST(CAppSettingsLuaModules, registeredModulesServeSocketHttpFromThePreload) {
    CAppSettings settings;
    settings.RegisterLuaModules();
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    // Registration itself must have installed the engine with the script manager.
    ASSERT_EQ(ge::ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    lua_State* L = engine->luaStack()->luaState();
    // With both search paths emptied, require can find these modules only if they are preloaded.
    // The parentheses around the b64 call keep just its first result, so the stack ends with
    // exactly the two values checked below.
    ASSERT_EQ(luaL_dostring(L, "package.path = '' package.cpath = '' "
                               "return type(require('socket.http').request), (require('mime').b64('ab'))"),
              0)
        << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -2), "function");
    EXPECT_STREQ(lua_tostring(L, -1), "YWI=");
    lua_settop(L, 0);
    // The engine is shared by the process, so it is removed before another test runs.
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

} // namespace
