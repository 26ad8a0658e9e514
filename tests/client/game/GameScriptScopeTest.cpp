// One game after another in the one script state: a start sees only what its own main.lua
// defines, a main.lua that does not load starts nothing, and what a game scheduled or listened
// for ends with it.
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "client/support/RoomSinkTest.h"

namespace {

// Plays games in a room by writing Lua files under the script directory and moving the user's
// status, then reads the globals left in the Lua state. startGame and endGame alternate around a
// game that did start, because the next start is judged by what the last game left behind. A test
// that expects no start sends the leaving status itself or ends there.
class GameScriptScopeTest : public RoomSinkTest {
protected:
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before startGame has it read. Opening truncates, which lets a test rewrite main.lua between
    // two starts. The directory must exist already, as ofstream creates none.
    void writeGameFile(const std::string& name, const std::string& text) {
        std::ofstream(scriptDir + "/src/game/demo71/" + name) << text;
    }
    // Asserts nothing itself, so that a test can also expect the start to fail. What went to
    // standard error is kept in startErrors for the test's own checks and messages.
    void startGame() {
        testing::internal::CaptureStderr();
        status(kOwnID, 1, 0, 2);
        startErrors = testing::internal::GetCapturedStderr();
    }
    // The view is closed first and two frames run before the check; the last status then replaces
    // the 1, 0, 2 of startGame, so that the next start is a change again. A failed ASSERT leaves
    // only this helper: the test goes on without that status having been sent.
    void endGame() {
        sink->CloseGameView();
        getest::runFrame();
        getest::runFrame();
        ASSERT_FALSE(sink->IsInGame());
        status(kOwnID, 0xFFFF, 0xFFFF, 1);
    }
    // For code that returns a value: the last one is read as Lua truth, so 0 counts as true. An
    // error fails the test and gives false, and both paths empty the stack.
    bool luaRunResult(const char* code) {
        if (luaL_dostring(L(), code) != 0) {
            ADD_FAILURE() << lua_tostring(L(), -1);
            lua_settop(L(), 0);
            return false;
        }
        const bool result = lua_toboolean(L(), -1) != 0;
        lua_settop(L(), 0);
        return result;
    }
    // lua_getglobal honours a metatable on _G and is called here outside a protected call, so this
    // is meant for globals without a strict mode.
    bool isNil(const char* global) {
        lua_getglobal(L(), global);
        const bool nil = lua_isnil(L(), -1);
        lua_pop(L(), 1);
        return nil;
    }

    std::string startErrors;
};

TEST_F(GameScriptScopeTest, aStartSeesOnlyWhatItsOwnMainDefines) {
    logOn();
    writeGameFile("rules.lua", "rulesVersion = 1\nreturn {}\n");
    writeGameFile("main.lua",
                  "require 'src.game.demo71.rules'\n"
                  "score = 5\n"
                  "function lua_InitGameScene() return newproxy() end\n"
                  "function lua_StartGameScene() return true end\n"
                  "function lua_OnEventGameMessage() end\n");
    startGame();
    ASSERT_TRUE(sink->IsInGame()) << startErrors;
    EXPECT_EQ(luaGlobalInt("rulesVersion"), 1);
    endGame();
    luaRun("score = 6; roomSetting = 7");  // set since by somebody other than the game

    // If the module stayed in package.loaded, require would not run this text and rulesVersion
    // could not become 2.
    writeGameFile("rules.lua", "rulesVersion = 2\nreturn {}\n");
    writeGameFile("main.lua",
                  "require 'src.game.demo71.rules'\n"
                  "function lua_InitGameScene() return newproxy() end\n"
                  "function lua_StartGameScene() return true end\n");
    startGame();
    ASSERT_TRUE(sink->IsInGame()) << startErrors;
    EXPECT_TRUE(isNil("lua_OnEventGameMessage"));
    EXPECT_TRUE(isNil("lua_ShowGameInfo"));  // whoever defined it before
    EXPECT_EQ(luaGlobalInt("rulesVersion"), 2);  // the module is read again
    // The first main.lua set 5 and luaRun set 6 afterwards. The name came from a game but its
    // value no longer does, so it stays.
    EXPECT_EQ(luaGlobalInt("score"), 6);
    EXPECT_EQ(luaGlobalInt("roomSetting"), 7);
    endGame();

    // A main.lua that does not compile starts nothing, least of all the last one's game.
    writeGameFile("main.lua", "function lua_InitGameScene( return\n");
    // Emptied so that the toast looked up below can come only from this start.
    overlays.calls.clear();
    startGame();
    EXPECT_FALSE(sink->IsInGame());
    EXPECT_NE(startErrors.find("main.lua"), std::string::npos) << startErrors;
    EXPECT_NE(startErrors.find("does not start"), std::string::npos) << startErrors;
    // A chunk that does not compile never runs, so a function found here would be the previous
    // game's and could build its scene.
    EXPECT_TRUE(isNil("lua_InitGameScene"));
    ASSERT_NE(overlays.last("toast"), nullptr);
    EXPECT_EQ(overlays.last("toast")->text, "游戏启动错误：创建场景失败！");
}

TEST_F(GameScriptScopeTest, anotherKindAfterTheDemoHearsNoneOfItsCallbacks) {
    logOn();
    writeGameFile("main.lua",
                  "function lua_InitGameScene() return newproxy() end\n"
                  "function lua_StartGameScene() return true end\n"
                  "function lua_ShowGameInfo() demoInfos = (demoInfos or 0) + 1 end\n"
                  "function lua_OnEventGameMessage() end\n");
    startGame();
    ASSERT_TRUE(sink->IsInGame()) << startErrors;
    // The start itself calls lua_ShowGameInfo once, which takes demoInfos from nil to 1.
    EXPECT_EQ(luaGlobalInt("demoInfos"), 1);
    endGame();

    // Server 7201 belongs to kind 72, whose scripts lie in other72, so making it the current
    // server sends the next start to a different main.lua.
    insertKind(72, "Other", "other72");
    insertServer(7201, 72, "OtherRoom");
    plaza->SetCurrentServer(CServerListData::GetInstance()->SearchGameServer(7201));
    std::filesystem::create_directories(scriptDir + "/src/game/other72");
    std::ofstream(scriptDir + "/src/game/other72/main.lua") << "function lua_InitGameScene() return newproxy() end\n"
                                                                "function lua_StartGameScene() return true end\n";
    startGame();
    ASSERT_TRUE(sink->IsInGame()) << startErrors;
    EXPECT_TRUE(isNil("lua_ShowGameInfo"));
    EXPECT_TRUE(isNil("lua_OnEventGameMessage"));
    // Created by a callback while the game ran, not by the body of main.lua, and gone all the
    // same.
    EXPECT_TRUE(isNil("demoInfos"));
    endGame();
}

TEST_F(GameScriptScopeTest, aStrictModeAGameGaveTheGlobalsEndsWithIt) {
    logOn();
    // The metatable is set first, so the function definition after it assigns an unknown name and
    // raises through __newindex.
    writeGameFile("main.lua",
                  "setmetatable(_G, {__index = function(_, name) error('strict: ' .. tostring(name), 2) end,\n"
                  "                  __newindex = function() error('strict: no new globals', 2) end})\n"
                  "function lua_InitGameScene() return newproxy() end\n");
    testing::internal::CaptureStderr();
    status(kOwnID, 1, 0, 2);  // its callbacks are globals it cannot define: no start
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(sink->IsInGame());
    // No view was opened, so the status is put back directly and endGame is not needed.
    status(kOwnID, 0xFFFF, 0xFFFF, 1);
    writeGameFile("main.lua",
                  "function lua_InitGameScene() return newproxy() end\n"
                  "function lua_StartGameScene() return true end\n"
                  "secondGame = true\n");
    startGame();
    ASSERT_TRUE(sink->IsInGame()) << startErrors;
    // secondGame is a new global, which a __newindex still in place would have refused.
    EXPECT_EQ(luaRunResult("return getmetatable(_G) == nil and secondGame == true"), true);
    endGame();
}

TEST_F(GameScriptScopeTest, whatAGameScheduledOrListenedForEndsWithIt) {
    logOn();
    // The room's own timer and listener, made before the game, stay.
    luaRun("local d = ge.Director:getInstance()\n"
           "roomTicks, roomPings, ticks, pings = 0, 0, 0, 0\n"
           "roomEntry = d:getScheduler():scheduleScriptFunc(function() roomTicks = roomTicks + 1 end, 0, false)\n"
           "d:getEventDispatcher():addEventListenerWithFixedPriority(\n"
           "  ge.EventListenerCustom:create('ping', function() roomPings = roomPings + 1 end), 1)\n");
    // The listener takes the room's event name, at priority 2 against 1, so one dispatch reaches
    // both and shows which of them is left.
    writeGameFile("main.lua",
                  "function lua_InitGameScene()\n"
                  "  local d = ge.Director:getInstance()\n"
                  "  d:getScheduler():scheduleScriptFunc(function() ticks = ticks + 1 end, 0, false)\n"
                  "  d:getEventDispatcher():addEventListenerWithFixedPriority(\n"
                  "    ge.EventListenerCustom:create('ping', function() pings = pings + 1 end), 2)\n"
                  "  return newproxy()\n"
                  "end\n"
                  "function lua_StartGameScene() return true end\n");
    startGame();
    ASSERT_TRUE(sink->IsInGame()) << startErrors;
    for (int i = 0; i < 3; ++i) getest::runFrame();
    // This takes both pings and roomPings from 0 to 1.
    ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ping");
    EXPECT_GT(luaGlobalInt("ticks"), 0);
    EXPECT_EQ(luaGlobalInt("pings"), 1);
    endGame();

    // Read after endGame, which runs frames of its own in which the counters may still move.
    const int ticks = luaGlobalInt("ticks");
    const int roomTicks = luaGlobalInt("roomTicks");
    for (int i = 0; i < 3; ++i) getest::runFrame();
    ge::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(luaGlobalInt("ticks"), ticks);
    EXPECT_EQ(luaGlobalInt("pings"), 1);
    EXPECT_GT(luaGlobalInt("roomTicks"), roomTicks);
    // One from each dispatch: 1 during the game and 2 after it, while pings stays at 1.
    EXPECT_EQ(luaGlobalInt("roomPings"), 2);
    // The director and the script state outlive this test, so what the room part registered is
    // taken out by hand.
    luaRun("local d = ge.Director:getInstance()\n"
           "d:getScheduler():unscheduleScriptEntry(roomEntry)\n"
           "d:getEventDispatcher():removeCustomEventListeners('ping')\n");
}

} // namespace
