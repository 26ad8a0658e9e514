// The application's settings host, reached through the settings as the screens reach it: the
// module registration gives scripts the network module and a message handler that logs their
// errors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "base/FileUtils.h"
#include "base/ScriptSupport.h"
#include "client/settings/CAppSettings.h"
#include "engine/platform/FileTestSupport.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

TEST(AppSettingsHostLuaModules, registeredModulesServeSocketHttpFromThePreload) {
    CAppSettings settings;
    settings.RegisterLuaModules();
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    ASSERT_EQ(ge::ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    lua_State* L = engine->luaStack()->luaState();
    ASSERT_EQ(luaL_dostring(L, "package.path = '' package.cpath = '' "
                               "return type(require('socket.http').request), (require('mime').b64('ab'))"),
              0)
        << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -2), "function");
    EXPECT_STREQ(lua_tostring(L, -1), "YWI=");
    lua_settop(L, 0);
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

// The stack logs no script error itself; the handler installed with the modules does, naming
// the file and the line, with the traceback.
TEST(AppSettingsHostLuaModules, scriptErrorsReachTheLogThroughTheInstalledHandler) {
    struct Case {
        const char* file;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {"game/broken.lua", "local a = 1\nlocal = 2\n", "game/broken.lua\"]:2:"},
        {"game/fails.lua", "local t = nil\nreturn t.x\n", "game/fails.lua\"]:2: attempt to index"},
    };
    ge_test::TempDir dir;
    ASSERT_EQ(::mkdir((dir / "game").c_str(), 0700), 0);
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::vector<std::string> savedSearchPaths = files->getSearchPaths();
    files->addSearchPath(dir.path(), true);
    CAppSettings settings;
    settings.RegisterLuaModules();
    ge::LuaStack* stack = ge::LuaEngine::getInstance()->luaStack();
    for (const Case& c : cases) {
        ASSERT_TRUE(ge_test::writeFile(dir / c.file, c.source));
        testing::internal::CaptureStderr();
        EXPECT_EQ(stack->runScriptFile(c.file), 0) << c.file;
        const std::string log = testing::internal::GetCapturedStderr();
        const size_t line = log.find("error: script error:");
        ASSERT_NE(line, std::string::npos) << c.file << "\n" << log;
        EXPECT_NE(log.find(c.expected, line), std::string::npos) << log;
        EXPECT_NE(log.find("stack traceback:", line), std::string::npos) << log;
        EXPECT_EQ(lua_gettop(stack->luaState()), 0) << c.file;
    }
    files->setSearchPaths(savedSearchPaths);
    files->purgeCachedEntries();
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

// A handler that fails every frame is written once, then counted at the 10th and 100th repeat;
// another error is written whole between them.
TEST(AppSettingsHostLuaModules, aScriptErrorThatRepeatsIsWrittenOnceThenCounted) {
    CAppSettings settings;
    settings.RegisterLuaModules();
    ge::LuaStack* stack = ge::LuaEngine::getInstance()->luaStack();
    ASSERT_EQ(stack->runString("function everyFrame() error('no table here') end\n"
                                   "function other() error('something else') end"),
              0);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 250; ++i) {
        stack->callGlobalFunction("everyFrame");
        if (i == 5) stack->callGlobalFunction("other");
    }
    const std::string log = testing::internal::GetCapturedStderr();
    auto count = [&log](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("]:1: no table here"), 3u) << log;
    EXPECT_EQ(count("stack traceback:"), 2u) << log;  // the first of each, whole
    EXPECT_EQ(count("]:2: something else"), 1u) << log;
    EXPECT_EQ(count("the same script error came 10 more times"), 1u) << log;
    EXPECT_EQ(count("the same script error came 100 more times"), 1u) << log;
    lua_settop(stack->luaState(), 0);
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

} // namespace
