// The budgets of the engine's calls into the scripts: a call that never returns is stopped
// however the script hides the loop, a heap past its ceiling gets "not enough memory", and the
// state goes on working after either.
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "scripting/lua/LuaBudget.h"

namespace {

using luatest::LuaFixture;
using Stop = ge::LuaBudget::Stop;

class LuaBudgetTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        budget().setMaxSeconds(0.3);
        budget().setStopHandler([this](Stop why, const std::string& message) { stops.push_back({why, message}); });
        ASSERT_EQ(run("reported = nil; function __G__TRACKBACK__(msg) reported = tostring(msg); return msg end"), "");
    }
    void TearDown() override {
        budget().setMaxSeconds(0);
        budget().setMaxMemory(0);
        budget().setStopHandler(nullptr);
        run("__G__TRACKBACK__ = nil; reported = nil; t = nil");
        lua_gc(L, LUA_GCCOLLECT, 0);
        LuaFixture::TearDown();
    }
    ge::LuaBudget& budget() { return stack->getBudget(); }
    // As the engine calls: through the stack's protected call.
    void call(const std::string& code) {
        testing::internal::CaptureStderr();
        stack->runString(code.c_str());
        logged = testing::internal::GetCapturedStderr();
    }
    struct Seen {
        Stop why;
        std::string message;
    };
    std::vector<Seen> stops;
    std::string logged;
};

TEST_F(LuaBudgetTest, aCallThatNeverReturnsIsStoppedHoweverTheScriptHidesTheLoop) {
    const char* const cases[] = {
        "while true do end",
        "local function f() return f() end f()",
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(e) return e end) end",
        "local co = coroutine.create(function() while true do end end) while true do coroutine.resume(co) end",
        "coroutine.wrap(function() while true do end end)()",
        "local t = setmetatable({}, {__index = function() while true do end end}) local x = t.anything",
        "while true do pcall(error, 'x') end",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        stops.clear();
        call(code);
        ASSERT_EQ(stops.size(), 1u) << logged;
        EXPECT_EQ(stops[0].why, Stop::Time);
        EXPECT_NE(stops[0].message.find("ran for more than 0.3 s (GE_MAX_SCRIPT_SECONDS) in the callback defined at "
                                        "[string \"" + std::string(code).substr(0, 20)),
                  std::string::npos)
            << stops[0].message;
        // Reported as script errors are, with the line it was on, and logged in its own words.
        EXPECT_EQ(text("reported").rfind("[string \"", 0), 0u) << text("reported");
        EXPECT_NE(text("reported").find("ran for more than 0.3 s"), std::string::npos) << text("reported");
        EXPECT_NE(logged.find("warning: LuaStack: a script call was stopped: [string"), std::string::npos) << logged;
        EXPECT_EQ(lua_gettop(L), 0);
        // The next call starts with a whole budget of its own.
        stops.clear();
        call("n = 0 for i = 1, 200000 do n = n + i end");
        EXPECT_TRUE(stops.empty());
        EXPECT_EQ(number("n"), 20000100000.0);
    }
}

TEST_F(LuaBudgetTest, theHookIsTheEnginesAndTheLineIsWhereTheLoopWas) {
    call("ok, why = pcall(debug.sethook)");
    EXPECT_EQ(text("ok"), "");
    EXPECT_NE(text("why").find("debug.sethook is not available to scripts"), std::string::npos) << text("why");
    call("local x = 0\nwhile true do\n  x = x + 1\nend");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].message.find("[string \"local x = 0...\"]:"), 0u) << stops[0].message;
    const size_t line = stops[0].message.find("\"]:") + 3;
    EXPECT_TRUE(stops[0].message[line] == '2' || stops[0].message[line] == '3') << stops[0].message;
    EXPECT_NE(stops[0].message.find("in the callback defined at [string \"local x = 0...\"]:0"), std::string::npos)
        << stops[0].message;
}

TEST_F(LuaBudgetTest, aHeapPastTheCeilingGetsNotEnoughMemoryAndTheStateGoesOn) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    const size_t before = budget().getMemoryInUse();
    budget().setMaxMemory(before + 32 * 1024 * 1024);
    call("t = {} for i = 1, 1000 do t[i] = string.rep('x', 1024 * 1024) .. i end");
    ASSERT_EQ(stops.size(), 1u) << logged;
    EXPECT_EQ(stops[0].why, Stop::Memory);
    EXPECT_EQ(stops[0].message, "not enough memory: the scripts' heap reached " +
                                    std::to_string(before + 32 * 1024 * 1024) + " bytes (GE_MAX_SCRIPT_MEMORY)");
    EXPECT_LE(budget().getMemoryInUse(), before + 32 * 1024 * 1024);
    // A script that catches the failure itself goes on, and nothing is reported.
    stops.clear();
    call("t = nil collectgarbage() ok, why = pcall(string.rep, 'y', 64 * 1024 * 1024)");
    EXPECT_TRUE(stops.empty());
    EXPECT_EQ(text("ok"), "");
    EXPECT_EQ(text("why"), "not enough memory");
    call("small = string.rep('z', 1000)");
    EXPECT_EQ(text("small").size(), 1000u);
    EXPECT_TRUE(stops.empty());
}

} // namespace
