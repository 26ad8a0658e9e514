// LuaObjcBridge: calls reach only class methods of the host's class registry; arguments arrive
// as one dictionary, results come back converted, and every failure is a (false, code) pair.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "LuaObjcBridge.h"
#include "LuaTestSupport.h"
#include "platform/host/ClassRegistry.h"

namespace {

using host::BridgeResult;
using host::BridgeValue;

// Registers a host class, BridgeProbe, whose methods each return a different type code, or throw.
// A test calls them through Lua with call(), then reads the outcome from the Lua globals ok and
// value, and what the host was given from received.
class LuaObjcBridgeTest : public luatest::LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // The colon belongs to the selector: this entry is found only when the script passes a
        // table. The lambda writes through this, so it must not stay registered after the fixture
        // is gone.
        host::ClassRegistry::registerClassMethod("BridgeProbe", "echo:", [this](const BridgeValue* argument) {
            // A null argument is stored as a default BridgeValue, which also replaces whatever an
            // earlier call left in received.
            received = argument ? *argument : BridgeValue();
            return BridgeResult::of("@", received);
        });
        host::ClassRegistry::registerClassMethod("BridgeProbe", "nothing",
                                                 [](const BridgeValue*) { return BridgeResult::none(); });
        // The letter given to BridgeResult::of is the return type code that decides how the bridge
        // converts the value for Lua.
        host::ClassRegistry::registerClassMethod("BridgeProbe", "level",
                                                 [](const BridgeValue*) {
                                                     return BridgeResult::of("f", BridgeValue::floating(0.5f));
                                                 });
        host::ClassRegistry::registerClassMethod("BridgeProbe", "count", [](const BridgeValue*) {
            return BridgeResult::of("i", BridgeValue::integer(7));
        });
        host::ClassRegistry::registerClassMethod("BridgeProbe", "ready", [](const BridgeValue*) {
            return BridgeResult::of("c", BridgeValue::boolean(true));
        });
        // The code "d" is the one the bridge does not convert, so a script gets nil for this
        // result and a log line is written.
        host::ClassRegistry::registerClassMethod("BridgeProbe", "precise", [](const BridgeValue*) {
            return BridgeResult::of("d", BridgeValue::doubleNumber(0.25));
        });
        // Mixes an integer key, a nested dictionary, an object and a null, so one result covers
        // the conversions that happen inside a dictionary.
        host::ClassRegistry::registerClassMethod("BridgeProbe", "table", [](const BridgeValue*) {
            BridgeValue inner = BridgeValue::dictionary({{BridgeValue::string("x"), BridgeValue::boolean(false)}});
            return BridgeResult::of(
                "@", BridgeValue::dictionary({{BridgeValue::integer(3), BridgeValue::string("three")},
                                              {BridgeValue::string("n"), BridgeValue::integer(4)},
                                              {BridgeValue::string("f"), BridgeValue::floating(1.5f)},
                                              {BridgeValue::string("inner"), inner},
                                              {BridgeValue::string("other"), BridgeValue::object("<Thing>")},
                                              {BridgeValue::string("none"), BridgeValue::null()}}));
        });
        // The return type is spelled out because a lambda that only throws would otherwise deduce
        // void.
        host::ClassRegistry::registerClassMethod("BridgeProbe", "fail", [](const BridgeValue*) -> BridgeResult {
            throw std::runtime_error("the store is closed");
        });
    }
    void TearDown() override {
        // Removes the echo lambda while the fixture it points to still exists.
        host::ClassRegistry::unregisterClass("BridgeProbe");
        LuaFixture::TearDown();
    }

    // Runs the call and keeps both results in the globals ok and value.
    std::string call(const std::string& arguments) {
        // The returned string is only the Lua error. A bridge failure is not one, so it shows up
        // in ok and value instead. If the chunk did raise, the assignment would not happen and
        // both globals would keep the values of the previous call, which is why callers assert ""
        // first.
        return run("ok, value = LuaObjcBridge.callStaticMethod(" + arguments + ")");
    }
    bool ok() {
        lua_getglobal(L, "ok");
        const bool result = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return result;
    }

    BridgeValue received;
};

TEST_F(LuaObjcBridgeTest, isAGlobalTableWithOneFunction) {
    ASSERT_EQ(run("t = type(LuaObjcBridge) .. ',' .. type(LuaObjcBridge.callStaticMethod)"), "");
    EXPECT_EQ(text("t"), "table,function");
    EXPECT_EQ(ge::LuaObjcBridge::getLuaState(), L);
}

TEST_F(LuaObjcBridgeTest, failuresComeBackAsFalseAndTheirCode) {
    // The codes follow the order of the checks: -1 for a wrong argument count or a class or method
    // of the wrong type, -2 for an unknown class, -3 for an empty method name, -5 for a selector
    // the class lacks. The last row shows the class being looked up before the method.
    const struct {
        const char* arguments;
        int code;
    } cases[] = {
        {"'BridgeProbe', 'count'", -1},          // two arguments
        {"'BridgeProbe', 'count', nil, nil", -1},
        {"{}, 'count', nil", -1},
        {"'BridgeProbe', {}, nil", -1},
        {"12345, 'count', nil", -2},             // a number is a name, of no class
        {"'NoSuchClass', 'count', nil", -2},
        {"'BridgeProbe', '', nil", -3},
        {"'BridgeProbe', 'missing', nil", -5},
        {"'BridgeProbe', 'count', {}", -5},      // with a table the selector is "count:"
        {"'AppControllerThatIsNot', 'echo', {}", -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(call(c.arguments), "");
        EXPECT_FALSE(ok());
        EXPECT_EQ(number("value"), c.code);
    }
}

TEST_F(LuaObjcBridgeTest, tableArgumentArrivesAsOneDictionary) {
    // Five keys go in and four come out. The value of e is 2^24 + 1, which a float cannot hold, so
    // it arrives as 16777216.
    ASSERT_EQ(call("'BridgeProbe', 'echo', {a = 1, b = true, c = 'x', d = {1, 2}, e = 16777217}"), "");
    EXPECT_TRUE(ok());
    ASSERT_EQ(received.kind(), BridgeValue::Kind::Dictionary);
    EXPECT_EQ(received.entries().size(), 4u);  // the nested table is left out
    const BridgeValue* a = received.find("a");
    ASSERT_NE(a, nullptr);
    // The encoding tells the kinds apart: Lua numbers arrive as 'f', booleans as 'B' and
    // functions, in a later test, as 'i'.
    EXPECT_EQ(a->numberEncoding(), 'f');
    EXPECT_EQ(a->floatValue(), 1.0f);
    ASSERT_NE(received.find("b"), nullptr);
    EXPECT_EQ(received.find("b")->numberEncoding(), 'B');
    EXPECT_TRUE(received.find("b")->boolValue());
    ASSERT_NE(received.find("c"), nullptr);
    EXPECT_EQ(received.find("c")->text(), "x");
    EXPECT_EQ(received.find("d"), nullptr);
    ASSERT_NE(received.find("e"), nullptr);
    EXPECT_EQ(received.find("e")->floatValue(), 16777216.0f);
    // Numbers as keys are read as their text.
    ASSERT_EQ(call("'BridgeProbe', 'echo', {[5] = 'five'}"), "");
    // The number key 5 is found under the string "5".
    ASSERT_NE(received.find("5"), nullptr);
    EXPECT_EQ(received.find("5")->text(), "five");
}

TEST_F(LuaObjcBridgeTest, keyThatIsNotTextIsAPlatformFailure) {
    // Capture covers only the bridge call, and it must be ended before the checks so that their
    // own messages are not swallowed.
    testing::internal::CaptureStderr();
    ASSERT_EQ(call("'BridgeProbe', 'echo', {[true] = 1}"), "");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok());
    EXPECT_EQ(number("value"), -4);
    EXPECT_NE(out.find("EXCEPTION THROW: "), std::string::npos) << out;
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaObjcBridgeTest, sameFunctionKeepsItsIdAndCountsRetains) {
    ASSERT_EQ(run("function f() end function g() end"), "");
    ASSERT_EQ(call("'BridgeProbe', 'echo', {cb = f, other = g}"), "");
    // The ids are copied out now because the next call overwrites received.
    const int first = received.find("cb")->intValue();
    const int other = received.find("other")->intValue();
    ASSERT_EQ(call("'BridgeProbe', 'echo', {cb = f}"), "");
    EXPECT_EQ(received.find("cb")->numberEncoding(), 'i');
    EXPECT_EQ(received.find("cb")->intValue(), first);
    EXPECT_NE(first, other);
    EXPECT_GT(first, 0);

    lua_getglobal(L, "f");
    int retains = 0;
    // This is the third retain of f: one for each of the two calls that passed it as cb, and one
    // here. Passing g did not count towards it. The id stays the same each time.
    EXPECT_EQ(ge::LuaObjcBridge::retainLuaFunction(L, -1, &retains), first);
    EXPECT_EQ(retains, 3);
    lua_pop(L, 1);
    // After popping f the stack must be empty, so retainLuaFunction leaves nothing of its own
    // behind.
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("t = type(debug.getregistry().lua_bridge_function_id_retain)"), "");
    EXPECT_EQ(text("t"), "table");
}

TEST_F(LuaObjcBridgeTest, resultsAreConvertedByTheirReturnType) {
    ASSERT_EQ(call("'BridgeProbe', 'nothing', nil"), "");
    EXPECT_TRUE(ok());
    ASSERT_EQ(run("t = type(value)"), "");
    EXPECT_EQ(text("t"), "nil");

    // Only a table counts as an argument. A string or nil leaves the selector as "count", whereas
    // {} would turn it into "count:" and fail with -5.
    ASSERT_EQ(call("'BridgeProbe', 'count', 'ignored'"), "");
    EXPECT_EQ(number("value"), 7);
    ASSERT_EQ(call("'BridgeProbe', 'level', nil"), "");
    EXPECT_EQ(number("value"), 0.5);
    ASSERT_EQ(call("'BridgeProbe', 'ready', nil"), "");
    // Goes through tostring so that a real Lua true is told apart from the number 1.
    ASSERT_EQ(run("t = tostring(value)"), "");
    EXPECT_EQ(text("t"), "true");

    ASSERT_EQ(call("'BridgeProbe', 'table', nil"), "");
    // The integer key 3 comes back as the string '3', so value[3] is nil. The object arrives as
    // its description and the null as nil. The boolean and the nils pass through tostring because
    // table.concat accepts only strings and numbers.
    ASSERT_EQ(run("t = table.concat({type(value['3']), tostring(value[3]), value['3'], value.n, value.f, "
                  "tostring(value.inner.x), value.other, tostring(value.none)}, ',')"),
              "");
    EXPECT_EQ(text("t"), "string,nil,three,4,1.5,false,<Thing>,nil");
}

TEST_F(LuaObjcBridgeTest, unsupportedReturnTypeLogsAndGivesNil) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(call("'BridgeProbe', 'precise', nil"), "");
    const std::string out = testing::internal::GetCapturedStderr();
    // The call itself still counts as a success: ok is true and only the value is lost.
    EXPECT_TRUE(ok());
    ASSERT_EQ(run("t = type(value)"), "");
    EXPECT_EQ(text("t"), "nil");
    EXPECT_NE(out.find("not support return type = d"), std::string::npos) << out;
}

TEST_F(LuaObjcBridgeTest, thrownFailureIsCaughtAndLogged) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(call("'BridgeProbe', 'fail', nil"), "");
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok());
    // The exception's text goes to the log, while the script sees just the code -4, the same one a
    // bad dictionary key gives.
    EXPECT_EQ(number("value"), -4);
    EXPECT_NE(out.find("EXCEPTION THROW: the store is closed"), std::string::npos) << out;
}

} // namespace
