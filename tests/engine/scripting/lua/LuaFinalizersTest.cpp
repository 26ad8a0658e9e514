// A script's finalizer (newproxy) runs after the engine's call that set off the collection, as a
// call of its own under the budgets, never inside whatever allocation stepped the collector; a
// collection the script asks for runs them there and then. The proxies behave as Lua's own.
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "scripting/lua/LuaBudget.h"

namespace {

using luatest::LuaFixture;
using Stop = ge::LuaBudget::Stop;

// A finalizer of body's text on a proxy that is already garbage; fast collects every cycle.
std::string armed(const std::string& body) {
    return "do local p = newproxy(true) getmetatable(p).__gc = function() " + body + " end end\n";
}
const char* const kFastCollector = "collectgarbage('setpause', 1) collectgarbage('setstepmul', 1000000)\n";

class LuaFinalizersTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        budget().setMaxSeconds(0.3);
        budget().setStopHandler([this](Stop why, const std::string&) { stops.push_back(why); });
        ASSERT_EQ(run("ran = 0 reported = nil function __G__TRACKBACK__(msg) reported = tostring(msg) return msg end"),
                  "");
    }
    void TearDown() override {
        budget().setMaxSeconds(0);
        budget().setStopHandler(nullptr);
        run("collectgarbage('setpause', 200) collectgarbage('setstepmul', 200) __G__TRACKBACK__ = nil");
        run("collectgarbage('collect')");
        LuaFixture::TearDown();
    }
    ge::LuaBudget& budget() { return stack->getBudget(); }
    // As the engine calls: through the stack's protected call.
    void call(const std::string& code) {
        testing::internal::CaptureStderr();
        stack->runString(code.c_str());
        logged = testing::internal::GetCapturedStderr();
    }
    std::vector<Stop> stops;
    std::string logged;
};

TEST_F(LuaFinalizersTest, aFinalizerRunsOnceTheEnginesCallIsOverNotInsideTheAllocationThatCollected) {
    call(std::string(kFastCollector) + armed("ran = ran + 1") +
         "for i = 1, 200 do local t = {i} end during = ran");
    EXPECT_EQ(number("during"), 0);
    EXPECT_EQ(number("ran"), 1);
    // Put aside once: the next calls do not run it again.
    call("for i = 1, 200 do local t = {i} end");
    EXPECT_EQ(number("ran"), 1);
}

TEST_F(LuaFinalizersTest, aCollectionTheScriptAsksForRunsThemThereAndTheFirstErrorGoesToTheCaller) {
    ASSERT_EQ(run(armed("ran = ran + 1") + "collectgarbage() during = ran"), "");
    EXPECT_EQ(number("during"), 1);
    ASSERT_EQ(run(armed("ran = ran + 1") + armed("error('first finalizer')") + armed("ran = ran + 1") +
                  "ok, why = pcall(collectgarbage, 'collect')"),
              "");
    EXPECT_EQ(text("ok"), "");
    EXPECT_NE(text("why").find("first finalizer"), std::string::npos) << text("why");
    EXPECT_EQ(number("ran"), 3);
}

// A finalizer runs with the hook on, so the time budget stops it as any other call, and its error
// is a script error; the engine's call that set it off went through.
TEST_F(LuaFinalizersTest, aFinalizerThatNeverReturnsOrRaisesIsStoppedAndReported) {
    const struct {
        const char* name;
        std::string code;
        Stop stop;
        const char* reported;
    } cases[] = {
        {"endless, put aside", std::string(kFastCollector) + armed("while true do end") +
                                   "for i = 1, 200 do local t = {i} end done = 'yes'",
         Stop::Time, "ran for more than 0.3 s"},
        {"endless, collected on request", armed("while true do end") + "collectgarbage() done = 'yes'", Stop::Time,
         "ran for more than 0.3 s"},
        {"raising, put aside", std::string(kFastCollector) + armed("error('from the finalizer')") +
                                   "for i = 1, 200 do local t = {i} end done = 'yes'",
         Stop::None, "from the finalizer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stops.clear();
        ASSERT_EQ(run("done = nil reported = nil"), "");
        call(c.code);
        if (c.stop == Stop::None) {
            EXPECT_NE(text("reported").find(c.reported), std::string::npos) << text("reported") << logged;
            EXPECT_TRUE(stops.empty());
            EXPECT_EQ(text("done"), "yes");
        } else {
            // A stop is not the scripts' to handle: it is logged, and the handler never runs.
            EXPECT_EQ(text("reported"), "");
            EXPECT_NE(logged.find(c.reported), std::string::npos) << logged;
            ASSERT_EQ(stops.size(), 1u);
            EXPECT_EQ(stops[0], c.stop);
            // Nothing of the scripts runs until the budget is resumed.
            run("ranAfterTheStop = nil");
            call("ranAfterTheStop = 1");
            EXPECT_EQ(text("ranAfterTheStop"), "");
            stack->getBudget().beginSession();
        }
        EXPECT_EQ(lua_gettop(L), 0);
        stops.clear();
        call("after = 0 for i = 1, 1000 do after = after + 1 end");
        EXPECT_TRUE(stops.empty());
        EXPECT_EQ(number("after"), 1000);
    }
}

// Every event of a proxy goes to its script table's field as Lua itself would take it.
TEST_F(LuaFinalizersTest, aProxyBehavesAsLuasOwn) {
    ASSERT_EQ(run("function proxy(fields) local p = newproxy(true) for k, v in pairs(fields) do getmetatable(p)[k] = v end "
                  "return p end"),
              "");
    const char* const cases[] = {
        "proxy({__index = function(_, k) return k .. '!' end}).x == 'x!'",
        "proxy({__index = {a = 1}}).a == 1",
        "proxy({__index = setmetatable({}, {__index = function() return 2 end})}).z == 2",
        "not pcall(function() return proxy({}).x end)",
        "select(2, pcall(function() return proxy({}).x end)):find('attempt to index') ~= nil",
        "(function() local t = {} local p = proxy({__newindex = t}) p.k = 5 return t.k == 5 end)()",
        "(function() local seen local p = proxy({__newindex = function(_, k, v) seen = k .. v end}) p.a = 'b' "
        "return seen == 'ab' end)()",
        "not pcall(function() proxy({}).x = 1 end)",
        "select(2, proxy({__call = function(self, a, b) return a + b, self end})(1, 2)) ~= nil",
        "proxy({__call = function(self, a, b) return a + b end})(1, 2) == 3",
        "not pcall(function() proxy({})() end)",
        "#proxy({__len = function() return 7 end}) == 7",
        "not pcall(function() return #proxy({}) end)",
        "proxy({__add = function(a, b) return 40 + (type(a) == 'number' and a or b) end}) + 2 == 42",
        "2 + proxy({__add = function(a, b) return 40 + (type(a) == 'number' and a or b) end}) == 42",
        "-proxy({__unm = function() return -1 end}) == -1",
        "proxy({__mul = function() return 6 end}) * 1 == 6 and proxy({__pow = function() return 8 end}) ^ 3 == 8",
        "proxy({__concat = function(a, b) return 'cat' end}) .. 'x' == 'cat' and 'x' .. proxy({__concat = function() "
        "return 'dog' end}) == 'dog'",
        "not pcall(function() return proxy({}) + 1 end) and not pcall(function() return proxy({}) .. 'x' end)",
        "(function() local a = proxy({__eq = function() return true end}) local b = newproxy(a) return a == b end)()",
        "(function() local a = proxy({}) local b = newproxy(a) return a ~= b and a == a end)()",
        "(function() local a = proxy({__lt = function() return true end}) local b = newproxy(a) return a < b end)()",
        "(function() local a = proxy({__lt = function(x, y) return x == y end}) local b = newproxy(a) "
        "return a <= b end)()",
        "(function() local a = proxy({__le = function() return false end}) local b = newproxy(a) return not (a <= b) "
        "end)()",
        "not pcall(function() return proxy({}) < proxy({}) end)",
        "tostring(proxy({__tostring = function() return 'mine' end})) == 'mine'",
        "tostring(proxy({})):find('^userdata: ') ~= nil",
        "(function() local p = proxy({}) return rawequal(getmetatable(newproxy(p)), getmetatable(p)) end)()",
        "(function() local p = proxy({}) return rawequal(debug.getmetatable(p), getmetatable(p)) end)()",
        "type(newproxy()) == 'userdata' and getmetatable(newproxy(false)) == nil",
        "not pcall(newproxy, {}) and not pcall(newproxy, newproxy())",
    };
    for (const char* c : cases) EXPECT_EQ(run(std::string("assert(") + c + ")"), "") << c;
}

} // namespace
