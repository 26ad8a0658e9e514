// Scripts on a node: life-cycle events, the Lua per-frame update, the child search with a Lua
// callback, the convenience setters and getters and their count errors.
#include "LuaManualBindingsSupport.h"

#include "base/Scheduler.h"
#include "math/Mat4.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

// The tests drive a node from C++, through its life-cycle calls, the scheduler or a search, and
// read what the Lua handlers noted in the table calls. record notes its argument as text; stop and
// goOn note a node's name and answer true or false, which ends or continues a search.
// storedFunctionCount is taken before and after a script call to show whether a handler was kept
// or released.
class NodeBindingsTest : public luatest::ManualBindingsFixture {
protected:
    void SetUp() override {
        ManualBindingsFixture::SetUp();
        node = ge::Node::create();
        setGlobal("node", node, "ge.Node");
        // getName is looked up only when stop or goOn runs, so a test may add it to ge.Node after
        // this chunk.
        ASSERT_EQ(run("calls = {}\n"
                      "function record(v) calls[#calls + 1] = tostring(v) end\n"
                      "function stop(v) record(v:getName()) return true end\n"
                      "function goOn(v) record(v:getName()) return false end"),
                  "");
    }
    ge::Node* node = nullptr;
};

TEST_F(NodeBindingsTest, theNodeHandlerHearsEveryLifeCycleEventByName) {
    ASSERT_EQ(run("node:registerScriptHandler(record)"), "");
    // The events are raised directly, in the order a scene change would raise them, so no scene is
    // needed.
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"enter", "enterTransitionFinish", "exitTransitionStart",
                                                          "exit", "cleanup"}));
    // The table is emptied first, so anything found in it afterwards comes from a handler that
    // should be gone.
    ASSERT_EQ(run("calls = {}\nnode:unregisterScriptHandler()"), "");
    node->onEnter();
    node->onExit();
    EXPECT_TRUE(strings("calls").empty());
}

TEST_F(NodeBindingsTest, aLuaUpdateRunsEveryFrameWhileTheNodeRuns) {
    ge::Scheduler* scheduler = ge::Director::getInstance()->getScheduler();
    // The update runs only while its node is running, so the node has to be in a running scene
    // first.
    enterScene(node);
    const int stored = storedFunctionCount();
    // 'soon' is no number: the call raises no error, but it schedules nothing and leaves the
    // handler id at 0.
    ASSERT_EQ(run("node:scheduleUpdateWithPriorityLua(record, 'soon')"), "");
    EXPECT_EQ(node->getUpdateScriptHandler(), 0);
    EXPECT_EQ(storedFunctionCount(), stored) << "a refused call keeps no handler";
    scheduler->update(0.5f);
    EXPECT_TRUE(strings("calls").empty());

    ASSERT_EQ(run("node:scheduleUpdateWithPriorityLua(record, 0)"), "");
    // 0.5 and 0.25 are exact in binary, so they come out as the short texts compared below.
    scheduler->update(0.5f);
    scheduler->update(0.25f);
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"0.5", "0.25"}));
    // Leaving pauses the update but keeps it scheduled; entering again needs no new schedule call.
    // Only unscheduleUpdate gives the stored function back.
    node->onExit();
    scheduler->update(0.5f);
    EXPECT_EQ(strings("calls").size(), 2u) << "paused while the node is not running";
    node->onEnter();
    ASSERT_EQ(run("node:unscheduleUpdate()"), "");
    scheduler->update(0.5f);
    EXPECT_EQ(strings("calls").size(), 2u);
    EXPECT_EQ(storedFunctionCount(), stored) << "unscheduling releases the handler";
}

// handler is a Lua expression pasted into the enumerateChildren call, and calls lists the names it
// should have noted.
struct SearchCase {
    const char* handler;
    std::vector<std::string> calls;
};

class NodeSearchTest : public NodeBindingsTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(NodeSearchTest, enumerateChildrenCallsTheHandlerPerMatchUntilItAnswersTrue) {
    ge::Node* a = ge::Node::create();
    ge::Node* inner = ge::Node::create();
    ge::Node* b = ge::Node::create();
    ge::Node* d = ge::Node::create();
    a->setName("c");
    inner->setName("c");
    b->setName("c");
    d->setName("d");
    // Below node stand a, with inner under it, then d and b. '//c' searches at every depth, so it
    // finds a, inner and b, and passes over d.
    node->addChild(a);
    a->addChild(inner);
    node->addChild(d);
    node->addChild(b);
    // Names are read with the test's own getName: the generated catalogue may not be here.
    ge::luaExtendClass(L, "ge.Node", {{"getName", [](lua_State* state) {
                                           auto* self = ge::luaSelf<ge::Node>(state, "ge.Node", "getName");
                                           lua_pushstring(state, self->getName().c_str());
                                           return 1;
                                       }}});

    const int stored = storedFunctionCount();
    ASSERT_EQ(run(std::string("node:enumerateChildren('//c', ") + GetParam().handler + ")"), "");
    EXPECT_EQ(strings("calls"), GetParam().calls);
    EXPECT_EQ(storedFunctionCount(), stored) << "the handler id is released after the search";
}

// goOn answers false and sees all three matches; stop answers true and sees one. 42 is no
// function: the search calls nothing and raises no error.
INSTANTIATE_TEST_SUITE_P(Answers, NodeSearchTest,
                         ::testing::Values(SearchCase{"goOn", {"c", "c", "c"}}, SearchCase{"stop", {"c"}},
                                           SearchCase{"42", {}}));

TEST_F(NodeBindingsTest, convenienceFormsTakeNumbersOrOneTable) {
    node->setPosition(3, 4);
    // Two surplus arguments are ignored and the position stays 3, 4. Three of them raise the count
    // error listed further down.
    ASSERT_EQ(run("n = select('#', node:getPosition())\nx, y = node:getPosition(7, 8)"), "");
    EXPECT_EQ(number("n"), 2);
    EXPECT_EQ(number("x"), 3);
    EXPECT_EQ(number("y"), 4);

    ASSERT_EQ(run("node:setContentSize(10, 20)"), "");
    EXPECT_EQ(node->getContentSize(), ge::Size(10, 20));
    // The table form sets 3 by 4. The second call has an accepted count but values of the wrong
    // type, so it passes without an error or a change.
    ASSERT_EQ(run("node:setContentSize({width = 3, height = 4})\nnode:setContentSize('wide', {})"), "");
    EXPECT_EQ(node->getContentSize(), ge::Size(3, 4)) << "a value that does not convert changes nothing";

    ASSERT_EQ(run("node:setAnchorPoint(0.25, 0.75)"), "");
    EXPECT_EQ(node->getAnchorPoint(), ge::Vec2(0.25f, 0.75f));
    ASSERT_EQ(run("node:setAnchorPoint({x = 1, y = 0})\nnode:setAnchorPoint(1, 'top')"), "");
    EXPECT_EQ(node->getAnchorPoint(), ge::Vec2(1, 0));

    // Position and anchor also feed the translation of the matrix. With both at zero, what is read
    // below comes from the additional transform alone.
    node->setPosition(0, 0);
    node->setAnchorPoint(ge::Vec2(0, 0));
    ASSERT_EQ(run("node:setAdditionalTransform({a = 1, b = 0, c = 0, d = 1, tx = 5, ty = 7})"), "");
    // Elements 12 and 13 hold the x and y translation of the column-major matrix, here tx and ty.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 5);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[13], 7);
    // A table of 16 numbers is taken as a whole matrix: its 13th and 14th entries, 9 and 11, land
    // in m[12] and m[13]. The new transform replaces the old one; adding them would give 14 and
    // 18.
    ASSERT_EQ(run("node:setAdditionalTransform({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 9, 11, 0, 1})"), "");
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[12], 9);
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[13], 11);
}

struct NodeCountCase {
    const char* code;
    const char* message;
};

class NodeCountErrorTest : public NodeBindingsTest, public ::testing::WithParamInterface<NodeCountCase> {};

TEST_P(NodeCountErrorTest, wrongCountRaisesAndKeepsTheHandlers) {
    // A handler is in place before the faulty call, so that losing or replacing it would show.
    ASSERT_EQ(run("node:registerScriptHandler(record)"), "");
    const int handler = Mgr::getInstance()->getObjectHandler(node, Mgr::kNode);
    const int stored = storedFunctionCount();
    const std::string error = run(GetParam().code);
    EXPECT_TRUE(endsWith(error, GetParam().message)) << error;
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(node, Mgr::kNode), handler);
    // Still 0 after the faulty scheduling call: no update handler was set.
    EXPECT_EQ(node->getUpdateScriptHandler(), 0);
    EXPECT_EQ(storedFunctionCount(), stored);
}

// The counts leave out self. A table that fits neither form of setAdditionalTransform is reported
// as a count error too, which is why its message says 1 where 1 was expected. Some messages have a
// blank before the line break, and the comparison includes it.
INSTANTIATE_TEST_SUITE_P(
    Functions, NodeCountErrorTest,
    ::testing::Values(
        NodeCountCase{"node:registerScriptHandler()",
                      "ge.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        NodeCountCase{"node:registerScriptHandler(record, record)",
                      "ge.Node:registerScriptHandler has wrong number of arguments: 2, was expecting 1\n"},
        NodeCountCase{"node:unregisterScriptHandler(1)",
                      "ge.Node:unregisterScriptHandler has wrong number of arguments: 1, was expecting 0\n"},
        NodeCountCase{"node:scheduleUpdateWithPriorityLua(record)",
                      "ge.Node:scheduleUpdateWithPriorityLua has wrong number of arguments: 1, was expecting 2\n"},
        NodeCountCase{"node:unscheduleUpdate(0)",
                      "ge.Node:unscheduleUpdate has wrong number of arguments: 1, was expecting 0\n"},
        NodeCountCase{"node:getPosition(1, 2, 3)",
                      "ge.Node:getPosition function in Node has wrong number of arguments: 3, was expecting 0\n"},
        NodeCountCase{"node:setContentSize()",
                      "ge.Node:setContentSize has wrong number of arguments: 0, was expecting 1 \n"},
        NodeCountCase{"node:setAnchorPoint(1, 2, 3)",
                      "ge.Node:setAnchorPoint has wrong number of arguments: 3, was expecting 1 \n"},
        NodeCountCase{"node:setAdditionalTransform({})",
                      "ge.Node:setAdditionalTransform has wrong number of arguments: 1, was expecting 1 \n"},
        NodeCountCase{"node:setAdditionalTransform({1, 2, 3})",
                      "ge.Node:setAdditionalTransform has wrong number of arguments: 1, was expecting 1 \n"},
        NodeCountCase{"node:enumerateChildren('c')",
                      "enumerateChildren has wrong number of arguments: 1, was expecting 2 \n"}));

// Every instance function refuses a first argument that is not a live object of its class.
struct SelfCase {
    // Argument counts are otherwise in order, so self is the reason for the error.
    const char* code;
    const char* function;
};

class ManualSelfTest : public NodeBindingsTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(ManualSelfTest, aForeignOrDeadSelfRaisesInvalidSelf) {
    ge::Node* dead = ge::Node::create();
    // The retain and the release cancel out, so clearing the pool drops the last reference. The
    // Lua global dead then still exists but names an object that is gone.
    dead->retain();
    setGlobal("dead", dead, "ge.Node");
    dead->release();
    getest::clearPool();  // frees the fixture's node too: a fresh one is the foreign self
    node = ge::Node::create();
    setGlobal("node", node, "ge.Node");
    // A live listener of another class, used as the foreign self for the keyboard and touch
    // listener functions.
    ge::EventListenerMouse* mouse = ge::EventListenerMouse::create();
    setGlobal("mouse", mouse, "ge.EventListenerMouse");
    const int stored = storedFunctionCount();
    const std::string error = run(GetParam().code);
    // The whole text is compared, not only its end, so nothing may stand before or after the
    // message.
    EXPECT_EQ(error, std::string("invalid 'self' in function '") + GetParam().function + "'");
    EXPECT_EQ(storedFunctionCount(), stored);
}

// The cases cover nil, a table, a number, a string, a dead object and live objects of another
// class. A plain node is refused by the Layer, MenuItem and Menu functions, although those classes
// are nodes themselves: being of the base class is not enough.
INSTANTIATE_TEST_SUITE_P(
    Functions, ManualSelfTest,
    ::testing::Values(
        SelfCase{"ge.Node.getPosition(nil)", "lua_ge_Node_getPosition"},
        SelfCase{"dead:registerScriptHandler(record)", "lua_ge_Node_registerScriptHandler"},
        SelfCase{"ge.Node.enumerateChildren({}, '//c', record)", "lua_ge_Node_enumerateChildren"},
        SelfCase{"ge.Layer.setTouchEnabled(node, true)", "lua_ge_Layer_setTouchEnabled"},
        SelfCase{"ge.Layer.registerScriptTouchHandler(42, record)", "lua_ge_Layer_registerScriptTouchHandler"},
        SelfCase{"ge.Layer.isTouchEnabled('layer')", "lua_ge_Layer_isTouchEnabled"},
        SelfCase{"ge.MenuItem.registerScriptTapHandler(node, record)", "lua_ge_MenuItem_registerScriptTapHandler"},
        SelfCase{"ge.Menu.alignItemsInRows(node, 1)", "tolua_ge_Menu_alignItemsInRows"},
        SelfCase{"ge.EventListenerKeyboard.registerScriptHandler(mouse, record, 38)",
                 "tolua_ge_EventListenerKeyboard_registerScriptHandler"},
        SelfCase{"ge.EventListenerTouchOneByOne.clone(mouse)", "tolua_ge_EventListenerTouchOneByOne_clone"}));

} // namespace
