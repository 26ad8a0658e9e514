// The handler registry and its Lua class.
#include "LuaTestSupport.h"

namespace {

using luatest::LuaFixture;
using luatest::TestNode;
using Mgr = ge::ScriptHandlerMgr;

// Entries that tie an object and a handler type to a stored Lua function are made and removed
// here, first through the C++ singleton and later through the Lua class of the same name. A test
// takes ids from newHandler, gives them to the registry and then uses callable to see whether an
// id still leads to its function. Removing or replacing an entry also releases its id, so a lookup
// of 0 and a dead id go together. The base fixture must be set up first because SetUp already runs
// a script, and the shared node is released before the base is torn down.
class ScriptHandlerMgrTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        node = new TestNode();
        ASSERT_EQ(run("calls = 0; function f() calls = calls + 1; return 1 end"), "");
    }
    void TearDown() override {
        node->release();
        LuaFixture::TearDown();
    }
    // Each call stores f afresh, so two handlers have different ids although they run the same
    // function.
    int newHandler() { return refGlobal("f"); }
    // f returns 1, so that result proves the id still reaches it. A successful call also raises
    // the global calls.
    bool callable(int id) { return stack->callHandler(id, 0) == 1; }

    Mgr* mgr() { return Mgr::getInstance(); }
    TestNode* node = nullptr;
};

TEST_F(ScriptHandlerMgrTest, registeringATypeAgainKeepsTheSecondIdAndReleasesTheFirst) {
    const int first = newHandler();
    const int second = newHandler();
    mgr()->registerScriptHandler(node, first, Mgr::kNode);
    mgr()->registerScriptHandler(node, second, Mgr::kNode);
    EXPECT_EQ(mgr()->getObjectHandler(node, Mgr::kNode), second);
    EXPECT_FALSE(callable(first));
    EXPECT_TRUE(callable(second));
    mgr()->unregisterScriptHandler(node, Mgr::kNode);
    EXPECT_EQ(mgr()->getObjectHandler(node, Mgr::kNode), 0);
    EXPECT_FALSE(callable(second));
}

TEST_F(ScriptHandlerMgrTest, nullObjectsAndMissingEntriesChangeNothing) {
    const int id = newHandler();
    mgr()->registerScriptHandler(nullptr, id, Mgr::kNode);
    mgr()->unregisterScriptHandler(nullptr, Mgr::kNode);
    mgr()->unregisterScriptHandler(node, Mgr::kKeypad);
    mgr()->removeObjectAllHandlers(nullptr);
    EXPECT_EQ(mgr()->getObjectHandler(nullptr, Mgr::kNode), 0);
    EXPECT_EQ(mgr()->getObjectHandler(node, Mgr::kNode), 0);
    // Registering for a null object does not take over the id: it stays stored and is still the
    // caller's.
    EXPECT_TRUE(callable(id));
}

TEST_F(ScriptHandlerMgrTest, customTypesFollowTheLastEntry) {
    // A custom type is one more than the type of the object's last entry, or 10000 if there is
    // none.
    EXPECT_EQ(mgr()->registerCustomHandler(node, newHandler()), 10000);
    EXPECT_EQ(mgr()->registerCustomHandler(node, newHandler()), 10001);
    mgr()->registerScriptHandler(node, newHandler(), Mgr::kNode);
    // The last entry is now kNode, type 0, so the next custom type is 0 + 1 = 1, not 10002.
    EXPECT_EQ(mgr()->registerCustomHandler(node, newHandler()), 1);

    auto* other = new TestNode();
    mgr()->registerScriptHandler(other, newHandler(), Mgr::kKeypad);
    // Removing the sole entry puts the object back to the state of one never registered, and
    // numbering starts at 10000 again.
    mgr()->unregisterScriptHandler(other, Mgr::kKeypad);
    EXPECT_EQ(mgr()->registerCustomHandler(other, newHandler()), 10000);
    mgr()->removeObjectAllHandlers(other);
    other->release();
}

TEST_F(ScriptHandlerMgrTest, unregisteringADuplicatedTypeRemovesOnlyTheFirst) {
    const int a = newHandler(), b = newHandler(), c = newHandler();
    mgr()->registerScriptHandler(node, a, 5);
    mgr()->registerScriptHandler(node, b, 4);
    // The last entry has type 4, so the custom type becomes 5 and collides with the first entry.
    // Both stay in the list, and a lookup finds the earlier one, a.
    EXPECT_EQ(mgr()->registerCustomHandler(node, c), 5);
    EXPECT_EQ(mgr()->getObjectHandler(node, 5), a);
    mgr()->unregisterScriptHandler(node, 5);
    // With a gone, the lookup reaches the second entry of type 5, whose id was not touched.
    EXPECT_EQ(mgr()->getObjectHandler(node, 5), c);
    EXPECT_EQ(mgr()->getObjectHandler(node, 4), b);
    EXPECT_FALSE(callable(a));
    EXPECT_TRUE(callable(c));
}

TEST_F(ScriptHandlerMgrTest, removeObjectAllHandlersReleasesEveryId) {
    const int ids[] = {newHandler(), newHandler(), newHandler()};
    mgr()->registerScriptHandler(node, ids[0], Mgr::kNode);
    mgr()->registerScriptHandler(node, ids[1], Mgr::kTouches);
    mgr()->registerCustomHandler(node, ids[2]);
    mgr()->removeObjectAllHandlers(node);
    for (int type : {0, 4, 10000}) EXPECT_EQ(mgr()->getObjectHandler(node, type), 0) << type;
    for (int id : ids) EXPECT_FALSE(callable(id)) << id;
    // The calls tried just above would have counted here had one of the ids still led to f.
    EXPECT_EQ(number("calls"), 0);
}

TEST_F(ScriptHandlerMgrTest, aDyingPushedObjectTakesItsHandlersWithIt) {
    auto* doomed = new TestNode();
    stack->pushObject(doomed, "ge.Node");
    lua_settop(L, 0);
    const int id = newHandler();
    mgr()->registerScriptHandler(doomed, id, Mgr::kNode);
    // This drops the last reference. The test makes no call to the registry, so the object's death
    // alone must release the id.
    doomed->release();
    EXPECT_FALSE(callable(id));
}

// Stand-in for the control binding: one entry per bit of the mask, all with the same id.
int scriptHandlerMgrTestRegisterControl(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ge.Ref", 0, &err) || !toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err)) {
        // The "#f" prefix makes tolua_error add the argument number and types from err, and the
        // call leaves through a Lua error.
        tolua_error(L, "#ferror in function 'registerControlEventHandler'.", &err);
        return 0;
    }
    auto* control = static_cast<ge::Ref*>(tolua_tousertype(L, 1, nullptr));
    // The function is stored once, before the loop, which is why the entries share one id.
    const int handler = toluafix_ref_function(L, 2, 0);
    const int mask = static_cast<int>(lua_tonumber(L, 3));
    // Bits 0 to 8 map to nine consecutive types counted from kControlTouchDown.
    for (int bit = 0; bit <= 8; ++bit) {
        if (mask & (1 << bit)) Mgr::getInstance()->registerScriptHandler(control, handler, Mgr::kControlTouchDown + bit);
    }
    return 0;
}

TEST_F(ScriptHandlerMgrTest, controlMaskGivesOneEntryPerBitWithTheSameId) {
    lua_register(L, "registerControlEventHandler", scriptHandlerMgrTestRegisterControl);
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "control");
    // Mask 5 is binary 101: bits 0 and 2 give types 7 and 9, while type 8 stays empty.
    ASSERT_EQ(run("registerControlEventHandler(control, f, 5)"), "");
    const int id = mgr()->getObjectHandler(node, 7);
    EXPECT_NE(id, 0);
    EXPECT_EQ(mgr()->getObjectHandler(node, 9), id);
    EXPECT_EQ(mgr()->getObjectHandler(node, 8), 0);
    // The number 3 is no function, so the argument check stops at the second argument before
    // anything is stored.
    EXPECT_NE(run("registerControlEventHandler(control, 3, 5)").find("argument #2"), std::string::npos);
}

TEST_F(ScriptHandlerMgrTest, luaClassRegistersUnregistersAndRemoves) {
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "n");
    // mgr is a Lua global, so the later run calls in this test can use it again.
    ASSERT_EQ(run("mgr = ScriptHandlerMgr:getInstance()\n"
                  "mgr:registerScriptHandler(n, function(e) got = e end, 0)\n"
                  "mgr:registerScriptHandler(n, f, 5)"),
              "");
    EXPECT_NE(mgr()->getObjectHandler(node, 0), 0);
    int action = ge::kNodeOnEnter;
    // The data holds a pointer to action, so action has to live until sendEvent returns.
    ge::BasicScriptData data(node, &action);
    ge::ScriptEvent event(ge::kNodeEvent, &data);
    engine->sendEvent(&event);
    EXPECT_EQ(text("got"), "enter");

    ASSERT_EQ(run("mgr:unregisterScriptHandler(n, 0)"), "");
    EXPECT_EQ(mgr()->getObjectHandler(node, 0), 0);
    // Only the entry of type 0 was removed; the one of type 5 waits for removeObjectAllHandlers.
    EXPECT_NE(mgr()->getObjectHandler(node, 5), 0);
    ASSERT_EQ(run("mgr:removeObjectAllHandlers(n)"), "");
    EXPECT_EQ(mgr()->getObjectHandler(node, 5), 0);
}

TEST_F(ScriptHandlerMgrTest, luaClassReportsArgumentMismatches) {
    stack->pushObject(node, "ge.Node");
    lua_setglobal(L, "n");
    ASSERT_EQ(run("mgr = ScriptHandlerMgr:getInstance()"), "");
    // The cases cover a wrong type in each position, one argument too many, one too few, and a dot
    // in place of the colon, which moves n into the place of the manager.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"mgr:registerScriptHandler(1, f, 0)", "error in function 'registerScriptHandler'."},
        {"mgr:registerScriptHandler(n, {}, 0)", "error in function 'registerScriptHandler'."},
        {"mgr:registerScriptHandler(n, f, 'x')", "error in function 'registerScriptHandler'."},
        {"mgr:registerScriptHandler(n, f, 0, 1)", "error in function 'registerScriptHandler'."},
        {"mgr.registerScriptHandler(n, f, 0)", "error in function 'registerScriptHandler'."},
        {"mgr:unregisterScriptHandler(n)", "error in function 'unregisterScriptHandler'."},
        {"mgr:removeObjectAllHandlers('n')", "error in function 'removeObjectAllHandlers'."},
        {"ScriptHandlerMgr.getInstance()", "error in function 'getInstance'."},
        {"ScriptHandlerMgr:getInstance(1)", "error in function 'getInstance'."},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.code);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.code << " -> " << error;
    }
    // A rejected call must not leave an entry behind, not even when the object and function were
    // valid and a later argument was wrong.
    EXPECT_EQ(mgr()->getObjectHandler(node, 0), 0);
}

TEST_F(ScriptHandlerMgrTest, luaClassDropsTheHandlerOfADeadObject) {
    auto* doomed = new TestNode();
    stack->pushObject(doomed, "ge.Node");
    lua_setglobal(L, "d");
    // Lua still holds d, but the user object no longer points to a native object.
    doomed->release();
    ASSERT_EQ(run("ScriptHandlerMgr:getInstance():registerScriptHandler(d, f, 0)"), "");
    // Registering for a dead object raises no error, so the test searches the registry table of
    // stored functions for f. The table's name comes from a macro pasted into the Lua source as a
    // string literal.
    ASSERT_EQ(run("n = 0; for k, v in pairs(debug.getregistry()." TOLUA_REFID_FUNCTION_MAPPING
                  ") do if v == f then n = n + 1 end end"),
              "");
    EXPECT_EQ(number("n"), 0);
}

} // namespace
