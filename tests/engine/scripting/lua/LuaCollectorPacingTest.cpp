// The scripts' collector between and inside the engine's calls: stopped outside them, stepped
// inside them at Lua's own pace, so that calls that allocate little set off no cycle and growth
// to the pause does, whether it comes in one long call or in many short ones.
#include "LuaTestSupport.h"

#include <string>

namespace {

using luatest::LuaFixture;

class LuaCollectorPacingTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // A heap of live data a few times the bindings', and a finalizer that tells a cycle ended.
        ASSERT_EQ(run("ran = 0 keep = {} for i = 1, 40000 do keep[i] = {i} end"), "");
        call("collectgarbage()");
        ASSERT_EQ(run("do local p = newproxy(true) getmetatable(p).__gc = function() ran = ran + 1 end end"), "");
        ASSERT_EQ(run("function small() local t = {1, 2, 3} end "
                      "function garbage(n) for i = 1, n do local t = {i, i, i} end end "
                      "function strings(n) local s = string.rep('x', 5000) .. n end"),
                  "");
    }
    void TearDown() override {
        run("keep = nil ran = nil small = nil garbage = nil strings = nil");
        call("collectgarbage()");
        LuaFixture::TearDown();
    }
    // As the engine calls.
    void call(const std::string& code) { stack->runString(code.c_str()); }
    void callGlobal(const char* name, int argument = -1) {
        lua_getglobal(L, name);
        if (argument >= 0) stack->pushInt(argument);
        stack->callFunction(argument >= 0 ? 1 : 0);
        lua_settop(L, 0);
    }
    bool flag(const char* global) {
        lua_getglobal(L, global);
        const bool value = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return value;
    }
    double heapKilobytes() {
        lua_settop(L, 0);
        return lua_gc(L, LUA_GCCOUNT, 0);
    }
};

TEST_F(LuaCollectorPacingTest, shortCallsThatAllocateLittleSetOffNoCycle) {
    const double before = heapKilobytes();
    for (int i = 0; i < 3000; ++i) callGlobal("small");
    EXPECT_EQ(number("ran"), 0) << "a cycle ended: heap " << before << " KB, then " << heapKilobytes() << " KB";
}

TEST_F(LuaCollectorPacingTest, growthToThePauseCollectsInManyShortCallsAndInOneLongOne) {
    const double live = heapKilobytes();
    // Each call leaves two strings of 5 KB in a handful of instructions; four times the live
    // heap in all.
    const int calls = static_cast<int>(live * 4 / 10) + 1;
    for (int i = 0; i < calls; ++i) callGlobal("strings", i);
    EXPECT_EQ(number("ran"), 1);
    EXPECT_LT(heapKilobytes(), live * 3) << "the collector did not keep up";

    ASSERT_EQ(run("do local p = newproxy(true) getmetatable(p).__gc = function() ran = ran + 1 end end"), "");
    callGlobal("garbage", static_cast<int>(live * 4 * 1024 / 80));
    EXPECT_EQ(number("ran"), 2);
    EXPECT_LT(heapKilobytes(), live * 3);
}

// A game's collectgarbage("stop") holds for the rest of its call, as Lua's own would, and the
// next call is collected at the pace again (a weak table's key tells a cycle ended).
TEST_F(LuaCollectorPacingTest, aScriptsStopHoldsUntilItsCallReturns) {
    const int garbage = static_cast<int>(heapKilobytes() * 4 * 1024 / 80);
    ASSERT_EQ(run("function churn(n, stop) if stop then collectgarbage('stop') end "
                  "local w = setmetatable({}, {__mode = 'k'}) w[{}] = true garbage(n) kept = next(w) ~= nil end"),
              "");
    lua_getglobal(L, "churn");
    stack->pushInt(garbage);
    stack->pushBoolean(true);
    stack->callFunction(2);
    EXPECT_TRUE(flag("kept"));
    callGlobal("churn", garbage);
    EXPECT_FALSE(flag("kept"));
    run("churn = nil kept = nil");
}

} // namespace
