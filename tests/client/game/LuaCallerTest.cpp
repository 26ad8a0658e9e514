// Script callbacks: every lua_On global with its argument types and order, results read as
// Lua truth, missing globals, errors on standard error, and the scene-creation rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <lua.hpp>

#include "base/ScriptSupport.h"
#include "client/game/LuaCaller.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

// Checks the engine's calls into Lua on the engine's own state: run defines a global function, a
// LuaCaller method calls it, and global or lastData reads back what the script saw. The tests
// share one stack through all this, so run clears it after its code and the tests check that the
// calls leave it at 0.
class LuaCallerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = ge::LuaEngine::getInstance();
        ASSERT_NE(engine, nullptr);
        // The engine is registered before GetState is asked. The state that comes back must be the
        // engine's own, or the functions defined by run would not be the ones LuaCaller finds.
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = LuaCaller::GetState();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(L, engine->luaStack()->luaState());
        // select('#', ...) also counts nil arguments, which the length of a table can lose.
        // Userdata is named without its address, which differs from run to run, and its pointer is
        // kept in lastData. A call with 7 gives "number:7", a call without arguments an empty
        // string.
        run("function __describe(...)\n"
            "  local t = {}\n"
            "  for i = 1, select('#', ...) do\n"
            "    local v = select(i, ...)\n"
            "    if type(v) == 'userdata' then lastData = v; t[#t + 1] = 'userdata'\n"
            "    else t[#t + 1] = type(v) .. ':' .. tostring(v) end\n"
            "  end\n"
            "  return table.concat(t, ',')\n"
            "end");
    }
    void TearDown() override {
        // The counted failures are process-wide: each test starts with none.
        testing::internal::CaptureStderr();
        // Called inside a capture just to empty the counts; the text is dropped.
        LuaCaller::ReportRepeatedFailures();
        testing::internal::GetCapturedStderr();
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    }

    // A Lua error fails the test but returns only from this helper, with the message still on the
    // stack.
    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    std::string global(const char* name) {
        lua_getglobal(L, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_pop(L, 1);
        return value;
    }
    // Null as long as __describe has met no userdata argument, since lua_touserdata gives null for
    // nil.
    const void* lastData() {
        lua_getglobal(L, "lastData");
        const void* p = lua_touserdata(L, -1);
        lua_pop(L, 1);
        return p;
    }

    ge::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(LuaCallerFixture, everyCallbackPassesItsArgumentsInOrder) {
    // Static storage lets the lambdas below name the array without capturing it.
    static const uint8_t payload[4] = {1, 2, 3, 4};
    struct Case {
        const char* global;
        std::function<void()> call;
        // The text __describe builds from the arguments; empty where the callback passes none.
        const char* seen;
    };
    // The values test the types as well as the order: -1 has to arrive signed, 65535 must not turn
    // into -1, and the Chinese text has to keep its bytes.
    const std::vector<Case> cases = {
        {"lua_OnInitGameEngine", [] { LuaCaller::lua_OnInitGameEngine(); }, ""},
        {"lua_OnResetGameEngine", [] { LuaCaller::lua_OnResetGameEngine(); }, ""},
        {"lua_OnTimer", [] { LuaCaller::lua_OnTimer(7); }, "number:7"},
        {"lua_OnEventGameClockKill", [] { LuaCaller::lua_OnEventGameClockKill(2); }, "number:2"},
        {"lua_OnEventGameClockInfo", [] { LuaCaller::lua_OnEventGameClockInfo(1, 15, 300); },
         "number:1,number:15,number:300"},
        {"lua_OnEventGameMessage", [] { LuaCaller::lua_OnEventGameMessage(100, payload, 4); },
         "number:100,userdata,number:4"},
        {"lua_OnEventGameScene", [] { LuaCaller::lua_OnEventGameScene(3, true, payload, 4); },
         "number:3,boolean:true,userdata,number:4"},
        {"lua_OnEventLookonChanged", [] { LuaCaller::lua_OnEventLookonChanged(false, payload, 4); },
         "boolean:false,userdata,number:4"},
        {"lua_OnEventPresentMessage", [] { LuaCaller::lua_OnEventPresentMessage(501, payload, 4); },
         "number:501,userdata,number:4"},
        {"lua_OnEventUserEnter", [] { LuaCaller::lua_OnEventUserEnter(payload, 2, false); },
         "userdata,number:2,boolean:false"},
        {"lua_OnEventUserLeave", [] { LuaCaller::lua_OnEventUserLeave(payload, 0, true); },
         "userdata,number:0,boolean:true"},
        {"lua_OnEventUserScore", [] { LuaCaller::lua_OnEventUserScore(payload, 1, false); },
         "userdata,number:1,boolean:false"},
        {"lua_OnEventUserStatus", [] { LuaCaller::lua_OnEventUserStatus(payload, 3, true); },
         "userdata,number:3,boolean:true"},
        {"lua_OnEventUserMemberOrder", [] { LuaCaller::lua_OnEventUserMemberOrder(payload, 5, false); },
         "userdata,number:5,boolean:false"},
        {"lua_OnEventUserScoreSort", [] { LuaCaller::lua_OnEventUserScoreSort(2, 9); }, "number:2,number:9"},
        {"lua_OnEventActiveOption", [] { LuaCaller::lua_OnEventActiveOption("选项", -1, 65535); },
         "string:选项,number:-1,number:65535"},
        {"lua_OnEventChatMessage", [] { LuaCaller::lua_OnEventChatMessage(2, 1, 0xFFFF, "你好"); },
         "number:2,number:1,number:65535,string:你好"},
        {"lua_InitGameScene", [] { LuaCaller::lua_InitGameScene(); }, ""},
        {"lua_StartGameScene", [] { LuaCaller::lua_StartGameScene(); }, ""},
        {"lua_EndGameScene", [] { LuaCaller::lua_EndGameScene(); }, ""},
        {"lua_ShowGameInfo", [] { LuaCaller::lua_ShowGameInfo(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.global);
        run(std::string("seen = nil; lastData = nil; function ") + c.global + "(...) seen = __describe(...) end");
        c.call();
        EXPECT_EQ(global("seen"), c.seen);
        if (std::string(c.seen).find("userdata") != std::string::npos) {
            // The script gets the caller's own address, not a copy of the four bytes.
            EXPECT_EQ(lastData(), payload);
        }
        // A slot left behind by each callback would pile up, since the same stack serves them all.
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaCallerFixture, resultIsTheTruthOfTheLastReturnedValue) {
    struct Case {
        // Put between the header of lua_OnTimer and its end.
        const char* body;
        bool truth;
    };
    // The last value decides, so "true, false" is false and "false, 'x'" is true. 0 is true, as in
    // Lua. No value, nil and a raised error all give false.
    const Case cases[] = {
        {"return true", true},       {"return false", false},     {"", false},
        {"return nil", false},       {"return 0", true},          {"return true, false", false},
        {"return false, 'x'", true}, {"error('boom')", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        run(std::string("function lua_OnTimer(id) ") + c.body + " end");
        // Keeps the report of the 'boom' case out of the test's output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LuaCaller::lua_OnTimer(1), c.truth);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(lua_gettop(L), 0);
    }
}

TEST_F(LuaCallerFixture, missingOrNonFunctionGlobalGivesMinusOneSilently) {
    // One name is absent and the other holds a number. Neither can be called, and both have to be
    // treated alike.
    run("lua_OnTimer = nil; lua_OnEventGameMessage = 5");
    TArgList args;
    args.AddInt(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LuaCaller::CallFunction(L, "lua_OnTimer", args), -1);
    EXPECT_EQ(LuaCaller::CallFunction(L, "lua_OnEventGameMessage", args), -1);
    // The wrapper has to turn the -1 into false; a plain conversion to bool would make it true.
    EXPECT_FALSE(LuaCaller::lua_OnTimer(1));
    LuaCaller::lua_OnEventUserEnter(nullptr, 0, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lua_gettop(L), 0);
    // A null state gives the same -1 and is not used.
    EXPECT_EQ(LuaCaller::CallFunction(nullptr, "lua_OnTimer", args), -1);
}

// A game's strict mode on the globals (raising on any unknown name) is never run from the
// engine's side, where nothing would catch it: missing callbacks stay missing, and a handler
// still runs with no message handler defined.
TEST_F(LuaCallerFixture, aStrictModeOnTheGlobalsIsNotRunByTheEngine) {
    // The metatable is set last, because from then on reading an unset name raises.
    // __G__TRACKBACK__ is cleared before it, so that looking up the message handler becomes a
    // lookup of an unknown name as well.
    run("lua_OnTimer = nil; savedTraceback = __G__TRACKBACK__; __G__TRACKBACK__ = nil\n"
        "handled = 0\n"
        "handler = function() handled = handled + 1 end\n"
        "setmetatable(_G, {__index = function(_, name) error('strict: ' .. tostring(name), 2) end})");
    TArgList args;
    args.AddInt(1);
    EXPECT_EQ(LuaCaller::CallFunction(L, "lua_OnTimer", args), -1);
    // 0 comes back both for the missing function here and for the handler below, which returns
    // nothing, so it is the count in handled that proves the handler ran.
    EXPECT_EQ(engine->luaStack()->callGlobalFunction("lua_NoSuchFunction"), 0);
    EXPECT_EQ(engine->luaStack()->callGlobalFunction("handler"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // The metatable goes first: savedTraceback is nil if there was no message handler to save, and
    // reading it would then raise.
    run("setmetatable(_G, nil); __G__TRACKBACK__ = savedTraceback; savedTraceback = nil");
    EXPECT_EQ(global("handled"), "1");
}

TEST_F(LuaCallerFixture, anErrorIsReportedWithItsTracebackAndTheNextCallbackRuns) {
    run("function lua_OnEventUserScore() error('bad score') end\n"
        "function lua_OnTimer(id) fired = id; return true end");
    testing::internal::CaptureStderr();
    LuaCaller::lua_OnEventUserScore(nullptr, 0, false);
    const std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 can match only at the start, so this tests a prefix without searching
    // the whole text.
    EXPECT_EQ(err.rfind("error: frameworks/runtime-src/Classes/XXShare/LuaCaller:51 call function failed:", 0), 0u)
        << err;
    EXPECT_NE(err.find("bad score"), std::string::npos);
    // Where it was raised: the traceback names the script's function.
    EXPECT_NE(err.find("\nstack traceback:\n"), std::string::npos) << err;
    EXPECT_NE(err.find("lua_OnEventUserScore"), std::string::npos) << err;
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), '\n');
    // The line break has to be a real one, not the two characters slash and n.
    EXPECT_EQ(err.find("/n"), std::string::npos);
    EXPECT_EQ(lua_gettop(L), 0);

    testing::internal::CaptureStderr();
    // An error in one callback must leave nothing behind that stops the next one or adds to its
    // output.
    EXPECT_TRUE(LuaCaller::lua_OnTimer(42));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(global("fired"), "42");

    // A raised value that is not text is named by its type.
    run("function lua_OnEventUserLeave() error({}) end");
    testing::internal::CaptureStderr();
    LuaCaller::lua_OnEventUserLeave(nullptr, 0, false);
    const std::string tableErr = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tableErr.rfind("error: ", 0), 0u) << tableErr;
    EXPECT_NE(tableErr.find("table"), std::string::npos);
}

TEST_F(LuaCallerFixture, aCallbackFailingTheSameWayAgainIsReportedOnceWithItsCount) {
    // The id picks the outcome: 0 succeeds, 1 to 99 raises 'timer broken', and 100 or more raises
    // 'timer other'.
    run("function lua_OnTimer(id) if id > 0 then error('timer ' .. (id < 100 and 'broken' or 'other')) end "
        "return true end");
    testing::internal::CaptureStderr();
    // The first failure is written out in full and the other 59 are only counted.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(LuaCaller::lua_OnTimer(1));
    std::string err = testing::internal::GetCapturedStderr();
    // A single report spans several lines because of its traceback, so the number of lines does
    // not give the number of reports.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n') > 1, true);
    // Equal first and last positions mean that the text does not occur a second time.
    EXPECT_EQ(err.find("timer broken"), err.rfind("timer broken")) << "one report for 60 failures: " << err;

    // Another failure of it, or its success, says how often the first one repeated.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LuaCaller::lua_OnTimer(100));
    err = testing::internal::GetCapturedStderr();
    // 60 failures less the one already reported make 59. The new error is reported in the same
    // output, as its text differs from the counted one.
    EXPECT_NE(err.find("lua_OnTimer failed 59 more times with the same error: "), std::string::npos) << err;
    EXPECT_NE(err.find("timer other"), std::string::npos) << err;
    testing::internal::CaptureStderr();
    // The call above already reported 'timer other', so this is its first repeat and writes
    // nothing yet. The success after it writes the count, in the singular.
    EXPECT_FALSE(LuaCaller::lua_OnTimer(100));
    EXPECT_TRUE(LuaCaller::lua_OnTimer(0));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("lua_OnTimer failed 1 more time with the same error: "), std::string::npos) << err;

    // The game's end reports what is still counted.
    testing::internal::CaptureStderr();
    // The first call is reported in full, the second is counted, and lua_EndGameScene writes that
    // count of 1.
    LuaCaller::lua_OnTimer(1);
    LuaCaller::lua_OnTimer(1);
    LuaCaller::lua_EndGameScene();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("failed 1 more time"), std::string::npos) << err;
    testing::internal::CaptureStderr();
    // Writing a count also clears it, so asking again gives no output.
    LuaCaller::ReportRepeatedFailures();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LuaCallerFixture, initGameSceneSucceedsOnlyWithAUserdata) {
    struct Case {
        const char* body;
        // Whether the call is to count as having made a scene.
        bool made;
    };
    // newproxy() gives a userdata without a real scene having to exist. A plain true is not enough
    // here, although it is for lua_OnTimer. The last value decides again: "1, newproxy()"
    // succeeds.
    const Case cases[] = {
        {"return newproxy()", true},   {"return true", false},   {"return {}", false},
        {"", false},                   {"return 'scene'", false}, {"error('no scene')", false},
        {"return 1, newproxy()", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        run(std::string("function lua_InitGameScene() ") + c.body + " end");
        testing::internal::CaptureStderr();
        EXPECT_EQ(LuaCaller::lua_InitGameScene(), c.made);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // With no such global, the failed call must not pass for a scene either.
    run("lua_InitGameScene = nil");
    EXPECT_FALSE(LuaCaller::lua_InitGameScene());
}

// Works on a bare Lua state without the engine, since the list needs nothing but a stack to push
// on. The checks use indexes 1 to 5, which is the order in which the arguments were added.
TEST(TArgListTest, pushAllPushesEveryArgumentAndClearEmpties) {
    lua_State* L = luaL_newstate();
    TArgList args;
    std::string text = "copy";
    args.AddStr(text.c_str());
    text = "changed";   // the list keeps its own copy
    args.AddInt(-5);
    args.AddBool(true);
    int marker = 0;
    args.AddData(&marker);
    // A null string is pushed as an empty one and not skipped, so the values keep their places and
    // the count stays 5.
    args.AddStr(nullptr);
    // The result is the number of values pushed, which is what a Lua call needs as its argument
    // count.
    EXPECT_EQ(args.PushAll(L), 5);
    EXPECT_STREQ(lua_tostring(L, 1), "copy");
    EXPECT_EQ(lua_tointeger(L, 2), -5);
    EXPECT_TRUE(lua_toboolean(L, 3));
    EXPECT_EQ(lua_touserdata(L, 4), &marker);
    // A light userdata is the bare pointer: Lua neither copies nor frees what it points to, so a
    // local variable will do here.
    EXPECT_TRUE(lua_islightuserdata(L, 4));
    EXPECT_STREQ(lua_tostring(L, 5), "");
    args.Clear();
    EXPECT_EQ(args.Size(), 0u);
    // An empty list pushes nothing, which is the case of the callbacks without arguments.
    EXPECT_EQ(args.PushAll(L), 0);
    lua_close(L);
}

} // namespace
