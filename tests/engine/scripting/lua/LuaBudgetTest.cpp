// The budgets of the engine's calls into the scripts: a call that never returns is stopped
// however the script hides the loop, a heap past its ceiling gets "not enough memory", and the
// state goes on working after either.
#include "LuaTestSupport.h"

#include <chrono>
#include <string>
#include <vector>

#include "base/FrameSerial.h"
#include "platform/host/RunLoop.h"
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
        // Logged in its own words, with the line it was on; no message handler of the scripts
        // runs for it (a stop is raised where hooks are off).
        EXPECT_EQ(text("reported"), "");
        EXPECT_NE(logged.find("warning: LuaStack: a script call was stopped: [string"), std::string::npos) << logged;
        EXPECT_EQ(lua_gettop(L), 0);
        // The stop holds: nothing runs until the budget is resumed (the next game).
        run("ranAfterTheStop = nil");
        call("ranAfterTheStop = 1");
        EXPECT_EQ(text("ranAfterTheStop"), "");
        EXPECT_EQ(lua_gettop(L), 0);
        budget().beginSession();
        // Then the next call starts with a whole budget.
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
    budget().beginSession();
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

namespace {

using luatest::LuaFixture;
using Stop = ge::LuaBudget::Stop;

// What escaped the budget by another path than the loop itself: a message handler or a
// finalizer run where hooks are off, a C function of the script libraries, a class's collector
// a script replaced; and the calls of one frame, which share one allowance.
class LuaBudgetPathsTest : public LuaBudgetTest {};

TEST_F(LuaBudgetPathsTest, nothingOfAStoppedCallRunsAndNoCFunctionOutrunsTheBudget) {
    const char* const cases[] = {
        "xpcall(function() while true do end end, function(e) while true do end end)",
        "function __G__TRACKBACK__(m) while true do end end while true do end",
        "debug.traceback = function() while true do end end while true do end",
        "getmetatable(io.tmpfile()).__gc = function() while true do end end collectgarbage() while true do end",
        "getmetatable(ge.AABB.new()).__gc = function() while true do end end ge.AABB.new() collectgarbage('step') "
        "collectgarbage() while true do end",
        "string.find(string.rep('a', 60), 'a-a-a-a-a-a-a-a-a-a-a-a-b')",
        "string.gsub(string.rep('a', 60), 'a-a-a-a-a-a-a-a-a-a-a-a-b', 'x')",
        "for w in string.gmatch(string.rep('a', 60), 'a-a-a-a-a-a-a-a-a-a-a-a-b') do end",
        "string.match(string.rep('(', 30000), string.rep('%b()', 1) .. 'x')",
    };
    for (const char* code : cases) {
        SCOPED_TRACE(code);
        stops.clear();
        const auto start = std::chrono::steady_clock::now();
        call(code);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The budget's 0.3 s and a collection (a generous bound for a loaded machine), never the
        // pattern's years or a handler's for ever.
        EXPECT_LT(seconds, 20.0);
        ASSERT_EQ(stops.size(), 1u) << logged;
        EXPECT_EQ(stops[0].why, Stop::Time);
        budget().beginSession();
    }
    // The libraries' own results stay Lua's.
    ASSERT_EQ(run("a, b, c = string.find('hello world', 'o (w)(%a+)') g = string.gsub('abc', '%w', '%0%0') "
                  "m = string.match(' key = value ', '(%w+)%s*=%s*(%w+)') "
                  "n = 0 for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do n = n + v end "
                  "f = string.find('a.b', '.', 1, true) e = select(2, string.gsub('x', '', '-'))"),
              "");
    EXPECT_EQ(number("a"), 5);
    EXPECT_EQ(number("b"), 11);
    EXPECT_EQ(text("c"), "w");
    EXPECT_EQ(text("g"), "aabbcc");
    EXPECT_EQ(text("m"), "key");
    EXPECT_EQ(number("n"), 3);
    EXPECT_EQ(number("f"), 2);
    EXPECT_EQ(number("e"), 2);
}

TEST_F(LuaBudgetPathsTest, theCallsOfOneFrameShareOneAllowanceAndAStopHoldsUntilTheNextGame) {
    int ran = 0;
    {
        const ge::FrameSpan frame;  // ten timers due in one frame
        for (int i = 0; i < 10; ++i) {
            run("entered = nil");
            call("entered = 'yes' while true do end");
            if (text("entered") == "yes") ++ran;
        }
    }
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(stops.size(), 1u);
    {
        const ge::FrameSpan frame;  // the next frame: the stop still holds
        call("entered = 'next frame'");
        EXPECT_NE(text("entered"), "next frame");
    }
    budget().beginSession();
    {
        // Short calls of one frame add up: 40 of 0.01 s go past 0.3 s together.
        const ge::FrameSpan frame;
        stops.clear();
        for (int i = 0; i < 40; ++i) call("local t = os.clock() while os.clock() - t < 0.01 do end");
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_NE(stops[0].message.find("in one frame"), std::string::npos) << stops[0].message;
    }
    budget().beginSession();
}

TEST_F(LuaBudgetPathsTest, whatTheProcessGrowsByIsTheGamesMemory) {
    budget().setMaxGameMemory(48u * 1024 * 1024);
    // Memory freed before stays resident and is used again first: time enough to grow past it.
    budget().setMaxSeconds(60);
    budget().beginSession();
    // Engine objects the Lua heap hardly sees.
    call("keep = {} for i = 1, 2000000 do keep[i] = ge.Node:create() keep[i]:retain() end");
    ASSERT_EQ(stops.size(), 1u) << logged;
    EXPECT_EQ(stops[0].why, Stop::Memory);
    EXPECT_NE(stops[0].message.find("(GE_MAX_GAME_MEMORY)"), std::string::npos) << stops[0].message;
    budget().beginSession();
    // The stop may have come between the last store and its retain.
    ASSERT_EQ(run("for _, n in ipairs(keep) do pcall(n.release, n) end keep = nil"), "");
    budget().setMaxGameMemory(0);
    budget().beginSession();
}

// A handler the engine calls from inside a script's call (a binding's callback, a contact of a
// world stepped there) that runs out of heap: the engine's caller would drop the failure and the
// script's pcall hide it, so it stops the script's call for memory, and the game is told.
TEST_F(LuaBudgetPathsTest, aHandlerOutOfMemoryInsideAScriptsCallStopsThatCall) {
    call("root = ge.Node:create() local child = ge.Node:create() child:setName('x') root:addChild(child)\n"
         "entered, after = 0, 0\n"
         "function h(c) entered = entered + 1 local t = {} for i = 1, 4000 do t[i] = {i} end end");
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Room for the call and the binding's own bookkeeping, not for what the handler makes.
    budget().setMaxMemory(budget().getMemoryInUse() + 32 * 1024);
    call("pcall(root.enumerateChildren, root, 'x', h) after = 1");
    EXPECT_EQ(number("entered"), 1);
    EXPECT_EQ(number("after"), 0);
    ASSERT_EQ(stops.size(), 1u) << logged;
    EXPECT_EQ(stops[0].why, Stop::Memory);
    EXPECT_NE(stops[0].message.find("not enough memory: the scripts' heap reached"), std::string::npos);
    budget().setMaxMemory(0);
    budget().beginSession();
    ASSERT_EQ(run("root = nil h = nil"), "");
}

TEST_F(LuaBudgetPathsTest, theRegistryTheLibrariesEnvironmentsAndTheShellAreNotTheGames) {
    // A fresh stack, as a game finds it (the fixture gives its own tests the registry).
    ge::LuaStack* fresh = ge::LuaStack::create();
    ASSERT_NE(fresh, nullptr);
    fresh->retain();
    lua_State* G = fresh->luaState();
    const auto runIn = [G](const char* code) {
        std::string error;
        if (luaL_dostring(G, code) != 0) error = lua_tostring(G, -1) ? lua_tostring(G, -1) : "?";
        lua_settop(G, 0);
        return error;
    };
    EXPECT_EQ(runIn("assert(debug.getregistry == nil)"), "");
    const struct {
        const char* code;
        const char* error;
    } refused[] = {
        {"debug.getfenv(io.open).__close = 1", "debug.getfenv: the environment of a C function is its library's own"},
        {"debug.getfenv(io.tmpfile()).__close = 1", "debug.getfenv: the environment of another library's userdata"},
        {"debug.setfenv(io.open, {})", "debug.setfenv: the environment of a C function"},
        {"io.popen('ls')", "io.popen: a game cannot run commands"},
        {"os.execute('id')", "os.execute: a game cannot run commands"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.code);
        EXPECT_NE(runIn(r.code).find(r.error), std::string::npos) << runIn(r.code);
    }
    // A file's metatable as the script sees it is a copy: what it writes there reaches no file.
    EXPECT_EQ(runIn("local f = io.tmpfile() local mt = getmetatable(f) mt.__gc = 1 mt.close = 2 "
                    "assert(debug.getmetatable(f) == mt) assert(f:write('x')) f:close()"),
              "");
    EXPECT_EQ(runIn("assert(os.execute() == 0)"), "");
    fresh->release();
}

TEST_F(LuaBudgetPathsTest, osExitEndsTheRunThroughItsShutdownAndStopsTheScripts) {
    call("before = 1 os.exit(3) after = 1");
    EXPECT_EQ(number("before"), 1);
    EXPECT_EQ(text("after"), "");
    EXPECT_TRUE(host::RunLoop::main().stopRequested());
    EXPECT_NE(logged.find("os.exit: the client ends through its usual shutdown"), std::string::npos) << logged;
    budget().beginSession();
    // The loop as a new process has it, without the stop.
    host::RunLoop::resetMain(host::ClockMode::Real);
}

} // namespace
