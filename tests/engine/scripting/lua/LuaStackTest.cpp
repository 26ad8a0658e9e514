// The Lua stack: initialisation, print functions, protected calls, handlers, assertions.
#include "LuaTestSupport.h"

#include "base/Array.h"
#include "base/Boxed.h"
#include "base/String.h"

namespace {

using luatest::LuaFixture;

// Checks the calls that cross between C++ and Lua by their result and by the height of the Lua
// stack they leave. The helpers used throughout are run, which gives the error text or an empty
// string, text and number, which read a global, and refGlobal, which stores a global function and
// gives the id that the handler calls take. Most checks end with lua_gettop, because a value left
// behind would shift the indices of whatever runs next on the same state.
class LuaStackTest : public LuaFixture {};

TEST_F(LuaStackTest, initCreatesTheReferenceRegistries) {
    for (const char* name : {TOLUA_REFID_PTR_MAPPING, TOLUA_REFID_TYPE_MAPPING, TOLUA_REFID_FUNCTION_MAPPING}) {
        lua_getfield(L, LUA_REGISTRYINDEX, name);
        EXPECT_TRUE(lua_istable(L, -1)) << name;
        lua_pop(L, 1);
    }
}

TEST_F(LuaStackTest, addSearchPathAppendsInCallOrder) {
    // Starting from a known path makes the whole string comparable: each call adds a semicolon,
    // the directory and "/?.lua".
    ASSERT_EQ(run("package.path = 'x'"), "");
    stack->addSearchPath("a");
    // The comma operator runs the chunk before the global is read, so each comparison sees the
    // path as it is at that moment.
    EXPECT_EQ((run("p = package.path"), text("p")), "x;a/?.lua");
    stack->addSearchPath("b/c");
    EXPECT_EQ((run("p = package.path"), text("p")), "x;a/?.lua;b/c/?.lua");
}

// Arguments are joined by tabs. Tables, functions and threads are written as their type name
// without an address, which is what makes an exact comparison possible, and a nil in the middle
// does not cut the list short.
TEST_F(LuaStackTest, releasePrintLogsJoinedArgumentsAndPrintStaysSilent) {
    testing::internal::CaptureStdout();
    run("release_print(1, nil, true, {})");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[LUA-print] 1\tnil\ttrue\ttable\n");
    testing::internal::CaptureStdout();
    run("print(1, nil, true, {})");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    run("release_print(false, print, 'a b', 2.5, coroutine.create(function() end))");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[LUA-print] false\tfunction\ta b\t2.5\tthread\n");
}

// Numbers lose their fraction towards zero, so -7.9 gives -7, and one too large for an int stops
// at 2147483647. A numeric string is converted, true is 1, and whatever has no number in it, a
// missing result included, gives 0.
TEST_F(LuaStackTest, callFunctionConvertsTheFirstResult) {
    struct Case {
        const char* body;
        int expected;
    } cases[] = {
        {"return '12'", 12}, {"return {}", 0},    {"return 7.9", 7},   {"return -7.9", -7},
        {"return true", 1},  {"return false", 0}, {"return nil", 0},   {"return 'abc'", 0},
        {"return", 0},       {"return 3, 4", 3},  {"return 1e300", 2147483647},
    };
    for (const auto& c : cases) {
        // Loading only compiles the text and leaves the function on the stack; callFunction takes
        // it from there, and so the stack is empty afterwards.
        ASSERT_EQ(luaL_loadstring(L, c.body), 0);
        EXPECT_EQ(stack->callFunction(0), c.expected) << c.body;
        EXPECT_EQ(lua_gettop(L), 0) << c.body;
    }
}

TEST_F(LuaStackTest, failedCallRestoresTheStackAndReachesTheTracebackHandler) {
    ASSERT_EQ(run("seen = nil; function __G__TRACKBACK__(msg) seen = msg; return msg end"), "");
    // Stands for a value of the caller. The call may remove its own function and argument and
    // nothing beneath them.
    lua_pushstring(L, "below");
    ASSERT_EQ(luaL_loadstring(L, "local a = ...; error('boom ' .. a)"), 0);
    lua_pushstring(L, "arg");
    EXPECT_EQ(stack->callFunction(1), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
    // A search and not a comparison, since error puts the script position in front of the message.
    EXPECT_NE(text("seen").find("boom arg"), std::string::npos);
    EXPECT_EQ(stack->getCallDepth(), 0);
}

// With no __G__TRACKBACK__ defined there is no handler to place below the call, so the clean-up
// must not count on one having been there.
TEST_F(LuaStackTest, failedCallWithoutTracebackHandlerAlsoRestoresTheStack) {
    lua_pushinteger(L, 5);
    ASSERT_EQ(luaL_loadstring(L, "error('x')"), 0);
    EXPECT_EQ(stack->callFunction(0), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaStackTest, callFunctionOnANonFunctionPopsItAndItsArguments) {
    lua_pushinteger(L, 1);
    lua_pushstring(L, "not a function");
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    // With two arguments announced, the value to call is the third from the top, here the string.
    // It goes together with 2 and 3, and the 1 beneath them stays.
    EXPECT_EQ(stack->callFunction(2), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

// Text that does not compile gives 0 just as a missing string does, and no error leaves the call.
TEST_F(LuaStackTest, runStringCompilesAndRunsAndContainsSyntaxErrors) {
    EXPECT_EQ(stack->runString("return 40 + 2"), 42);
    EXPECT_EQ(stack->runString("this is not lua"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(stack->runString(nullptr), 0);
}

TEST_F(LuaStackTest, callGlobalFunctionCallsOnlyFunctions) {
    ASSERT_EQ(run("function answer() return 42 end; notfn = 3"), "");
    EXPECT_EQ(stack->callGlobalFunction("answer"), 42);
    // The global that was looked up and found to be no function has to be popped again; the height
    // check below covers this for both the number and the missing name.
    EXPECT_EQ(stack->callGlobalFunction("notfn"), 0);
    EXPECT_EQ(stack->callGlobalFunction("missing"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, callHandlerOnAnEmptyIdCallsNothingAndEmptiesTheFrame) {
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    // No function was stored under this id. The two arguments are already on the stack and have to
    // go all the same.
    EXPECT_EQ(stack->callHandler(987654, 2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

// Unlike callFunction, callHandler clears the whole frame. The stack holds 99, 3 and 4 before the
// call; 3 and 4 reach the function and the sum 7 comes back as the result, then the 99 goes too.
TEST_F(LuaStackTest, callHandlerPassesArgumentsAndEmptiesTheFrame) {
    ASSERT_EQ(run("function add(a, b) got = a .. ',' .. b; return a + b end"), "");
    const int id = refGlobal("add");
    lua_pushinteger(L, 99);  // left over from the caller: cleared too
    stack->pushInt(3);
    stack->pushInt(4);
    EXPECT_EQ(stack->callHandler(id, 2), 7);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(text("got"), "3,4");
}

TEST_F(LuaStackTest, reloadModuleOfAnEmptyNameRunsNothing) {
    // The answer 1 means that nothing was loaded; a module that loads gives 0.
    EXPECT_EQ(stack->reloadModule(""), 1);
    EXPECT_EQ(stack->reloadModule(nullptr), 1);
}

TEST_F(LuaStackTest, reloadModuleRequiresAgainAfterClearingLoaded) {
    // A preload entry lets require find the module without a file, and the counter shows how often
    // its loader really ran.
    ASSERT_EQ(run("loads = 0; package.preload['m.one'] = function() loads = loads + 1; return true end"), "");
    stack->reloadModule("m.one");
    stack->reloadModule("m.one");
    EXPECT_EQ(number("loads"), 2);
    stack->runScriptFile("m.one");  // already loaded: require does not run it again
    EXPECT_EQ(number("loads"), 2);
}

TEST_F(LuaStackTest, reloadModuleAnswersWhetherTheModuleLoaded) {
    struct Case {
        const char* loader;
        int result;
    };
    // The last loader fails to compile its text: loadstring returns nil with a message, and assert
    // turns that into an error inside require.
    const Case cases[] = {
        {"function() return {} end", 0},
        {"function() end", 0},  // require marks it true
        {"function() error('boom') end", 1},
        {"function() return assert(loadstring('x = = 1'))() end", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loader);
        ASSERT_EQ(run(std::string("package.preload['m.case'] = ") + c.loader), "");
        // Keeps the errors that are expected here out of the test output. The text itself is not
        // compared.
        testing::internal::CaptureStderr();
        EXPECT_EQ(stack->reloadModule("m.case"), c.result);
        testing::internal::GetCapturedStderr();
        // A failed load leaves no loading mark that would refuse the next one.
        ASSERT_EQ(run("package.preload['m.case'] = function() return 1 end"), "");
        EXPECT_EQ(stack->reloadModule("m.case"), 0);
    }
}

TEST_F(LuaStackTest, moduleNamesWithQuotesReachRequireUnchangedAndNeverRunAsCode) {
    // Each name would end a different kind of Lua string if it were pasted into source text:
    // single quotes, double quotes and long brackets. What follows would then set "ran".
    const char* hostile[] = {"x') ran = true --", "x\") ran = true --", "a]]..(function() ran = true end)()..[[b"};
    for (const char* name : hostile) {
        ASSERT_EQ(run("ran = false; got = nil"), "");
        // The loader is stored through the C API because a name like these could not be written
        // safely into a chunk. require passes the module name to the loader, which copies it to
        // "got", so the comparison covers every character.
        lua_getglobal(L, "package");
        lua_getfield(L, -1, "preload");
        lua_pushstring(L, name);
        ASSERT_EQ(luaL_loadstring(L, "got = ..."), 0);
        lua_rawset(L, -3);
        lua_settop(L, 0);
        stack->runScriptFile(name);
        EXPECT_EQ(text("got"), name);
        ASSERT_EQ(run("got = nil"), "");
        stack->reloadModule(name);
        EXPECT_EQ(text("got"), name);
        lua_getglobal(L, "ran");
        EXPECT_FALSE(lua_toboolean(L, -1)) << name;
        lua_settop(L, 0);
    }
}

TEST_F(LuaStackTest, onAssertOutsideAnyScriptCallReturnsFalse) {
    EXPECT_FALSE(stack->onAssert("outside"));
    EXPECT_FALSE(engine->onAssert(nullptr));
}

// Lets a script reach onAssert from native code, through the engine that the manager holds. Inside
// a script call onAssert raises a Lua error, which leaves this function at once; the global
// "returned" would show that it had come back.
int luaStackTestAssertFromNative(lua_State* L) {
    const char* message = lua_isnil(L, 1) ? nullptr : lua_tostring(L, 1);
    ge::ScriptEngineManager::getInstance()->getScriptEngine()->onAssert(message);
    lua_pushboolean(L, 1);  // never reached
    lua_setglobal(L, "returned");
    return 0;
}

TEST_F(LuaStackTest, onAssertInsideAHandlerAbortsItWithTheMessage) {
    lua_register(L, "nativeAssert", luaStackTestAssertFromNative);
    ASSERT_EQ(run("function __G__TRACKBACK__(msg) seen = msg end\n"
                  "function h(m) nativeAssert(m); after = true end"),
              "");
    const int id = refGlobal("h");
    struct Case {
        const char* message;
        const char* expected;
    } cases[] = {{"count >= 0", "ASSERT FAILED ON LUA EXECUTE: count >= 0"},
                 {nullptr, "ASSERT FAILED ON LUA EXECUTE: unknown"}};
    for (const auto& c : cases) {
        ASSERT_EQ(run("seen = nil; after = nil; returned = nil"), "");
        // A null message travels as nil and is turned back into a null pointer by the native
        // function, which leads to the text "unknown".
        if (c.message) stack->pushString(c.message); else stack->pushNil();
        EXPECT_EQ(stack->callHandler(id, 1), 0);
        EXPECT_NE(text("seen").find(c.expected), std::string::npos) << text("seen");
        lua_getglobal(L, "after");
        lua_getglobal(L, "returned");
        // Both have to be nil: the error must stop the native function as well as the script
        // function that called it.
        EXPECT_TRUE(lua_isnil(L, -1) && lua_isnil(L, -2));
        lua_settop(L, 0);
        EXPECT_EQ(stack->getCallDepth(), 0);
    }
}

TEST_F(LuaStackTest, duplicateHandlerStoresTheSameFunctionUnderANewId) {
    ASSERT_EQ(run("function f() return 5 end"), "");
    const int id = refGlobal("f");
    const int copy = stack->duplicateHandler(id);
    EXPECT_GT(copy, id);
    // On success the function is also left on top of the stack, and the caller has to remove it.
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_settop(L, 0);
    // Releasing the first id must not touch the copy, which has a reference of its own: the old id
    // now gives 0 and the copy still gives 5. An id with no function cannot be duplicated and
    // gives -1.
    stack->releaseHandler(id);
    EXPECT_EQ(stack->callHandler(id, 0), 0);
    EXPECT_EQ(stack->callHandler(copy, 0), 5);
    EXPECT_EQ(stack->duplicateHandler(id), -1);
    EXPECT_EQ(engine->duplicateHandler(123456), -1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, pushVariantBuildsValuesTablesAndObjects) {
    ge::LuaValueDict inner{{"k", ge::LuaVariant::stringValue("v")}};
    ge::LuaValueArray list{ge::LuaVariant::intValue(1), ge::LuaVariant::booleanValue(true),
                           ge::LuaVariant::dictValue(inner), ge::LuaVariant::floatValue(0.5f)};
    stack->pushVariant(ge::LuaVariant::arrayValue(list));
    lua_setglobal(L, "v");
    // The parts are the length 4, then 1, true, the "v" found under the key "k", and 0.5, joined
    // to "41truev0.5". Array elements start at index 1 in Lua.
    ASSERT_EQ(run("r = #v .. tostring(v[1]) .. tostring(v[2]) .. v[3].k .. v[4]"), "");
    EXPECT_EQ(text("r"), "41truev0.5");
    // A null pointer gives nil whatever length comes with it, so the 3 is not used to read
    // anything.
    stack->pushString(nullptr, 3);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    auto* node = new luatest::TestNode();
    {
        // The node starts with one reference, and the variant and its copy each add one, which
        // makes 3. When the block ends both are given back. The count of 1 after it shows that the
        // Lua global holds no reference.
        ge::LuaVariant object = ge::LuaVariant::objectValue(node, "ge.Node");
        EXPECT_EQ(node->getReferenceCount(), 2u);
        ge::LuaVariant copy = object;
        EXPECT_EQ(node->getReferenceCount(), 3u);
        stack->pushVariant(copy);
        lua_setglobal(L, "o");
    }
    EXPECT_EQ(node->getReferenceCount(), 1u);
    ASSERT_EQ(run("t = tolua.type(o)"), "");
    EXPECT_EQ(text("t"), "ge.Node");
    node->release();
}

TEST_F(LuaStackTest, callHandlerCollectAppendsResultsLastFirst) {
    auto* node = new luatest::TestNode();
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "n");
    ASSERT_EQ(run("function f() return true, 2.5, 'txt', n, {} end"), "");
    const int id = refGlobal("f");
    ge::__Array* results = ge::__Array::create();
    lua_pushinteger(L, 77);  // caller's value below: kept
    // Results are taken from the top of the stack down, so the order is turned round: the table is
    // skipped, then come the node, "txt", 2.5 and true.
    EXPECT_EQ(stack->callHandlerCollect(id, 0, 5, *results), 1);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
    ASSERT_EQ(results->count(), 4);  // the table adds nothing
    EXPECT_EQ(results->getObjectAtIndex(0), node);
    EXPECT_STREQ(static_cast<ge::__String*>(results->getObjectAtIndex(1))->getCString(), "txt");
    EXPECT_DOUBLE_EQ(static_cast<ge::__Double*>(results->getObjectAtIndex(2))->getValue(), 2.5);
    EXPECT_TRUE(static_cast<ge::__Bool*>(results->getObjectAtIndex(3))->getValue());

    // The status differs by case: 0 when no results are asked for or the function fails, 1 when
    // the id has no function.
    EXPECT_EQ(stack->callHandlerCollect(id, 0, 0, *results), 0);
    EXPECT_EQ(stack->callHandlerCollect(424242, 0, 2, *results), 1);
    ASSERT_EQ(run("function bad() error('no') end"), "");
    EXPECT_EQ(stack->callHandlerCollect(refGlobal("bad"), 0, 1, *results), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    node->release();
}

TEST_F(LuaStackTest, callHandlerWithCallbackHandsResultsToTheCallback) {
    ASSERT_EQ(run("function f(a) return a * 2, a * 3 end"), "");
    const int id = refGlobal("f");
    double first = 0, second = 0;
    int seenCount = 0;
    stack->pushInt(5);
    // The callback finds the results on the stack in their own order, the last on top, and has to
    // pop them itself. For the argument 5 they are 10 and 15.
    const int status = stack->callHandlerWithCallback(id, 1, 2, [&](lua_State* s, int count) {
        seenCount = count;
        first = lua_tonumber(s, -2);
        second = lua_tonumber(s, -1);
        lua_pop(s, count);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(seenCount, 2);
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 15);
    EXPECT_EQ(lua_gettop(L), 0);
    // A null callback is never reached here, since in the one case there is no function and in the
    // other the call fails.
    EXPECT_EQ(stack->callHandlerWithCallback(31337, 0, 1, nullptr), 1);
    ASSERT_EQ(run("function bad() error('no') end"), "");
    EXPECT_EQ(stack->callHandlerWithCallback(refGlobal("bad"), 0, 1, nullptr), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackTest, scriptKeyAndSignTurnDecryptionOnAndANullSignTurnsItOff) {
    EXPECT_FALSE(stack->isDecryptionEnabled());
    stack->setScriptKeyAndSign("123456789", 9, "tovrenal", 8);
    EXPECT_TRUE(stack->isDecryptionEnabled());
    stack->setScriptKeyAndSign("123456789", 9, nullptr, 8);
    EXPECT_FALSE(stack->isDecryptionEnabled());
    stack->setScriptKeyAndSign("123456789", 9, "tovrenal", 0);
    EXPECT_FALSE(stack->isDecryptionEnabled());
    // Switched on once more so that the clearing call has something to turn off.
    stack->setScriptKeyAndSign("123456789", 9, "tovrenal", 8);
    stack->clearScriptKeyAndSign();
    EXPECT_FALSE(stack->isDecryptionEnabled());
}

} // namespace
