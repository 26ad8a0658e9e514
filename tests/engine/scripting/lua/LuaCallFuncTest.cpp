// The Lua call-func action: script callback, and cloning with a duplicated handler.
#include "LuaTestSupport.h"

#include "2d/node/Node.h"
#include "LuaCallFunc.h"

namespace {

using luatest::LuaFixture;
using Mgr = ge::ScriptHandlerMgr;

class LuaCallFuncTest : public LuaFixture {};

// clone has to duplicate the script handler, so with none registered it gives null instead of a
// copy that could call nothing.
TEST_F(LuaCallFuncTest, cloneWithoutACallFuncHandlerIsNull) {
    ge::LuaCallFunc* action = ge::LuaCallFunc::create(nullptr);
    EXPECT_EQ(action->clone(), nullptr);
}

TEST_F(LuaCallFuncTest, cloneGetsADuplicatedHandlerAndTheSameCallback) {
    ASSERT_EQ(run("calls = 0; function fired(target) calls = calls + 1 end"), "");
    std::vector<void*> seen;
    // Recording self shows which action ran, since the original and the clone share this callback.
    ge::LuaCallFunc* action = ge::LuaCallFunc::create([&](void* self, ge::Node*) { seen.push_back(self); });
    const int id = refGlobal("fired");
    Mgr::getInstance()->registerScriptHandler(action, id, Mgr::kCallFunc);

    ge::LuaCallFunc* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    const int copied = Mgr::getInstance()->getObjectHandler(copy, Mgr::kCallFunc);
    EXPECT_NE(copied, 0);
    // A new id for the same Lua function: both ids raise the same counter, yet each can be removed
    // alone.
    EXPECT_NE(copied, id);
    EXPECT_EQ(stack->callHandler(copied, 0), 0);
    EXPECT_EQ(number("calls"), 1);  // the same Lua function

    copy->execute();
    action->execute();
    // The clone ran first, and each action passed itself as self.
    EXPECT_EQ(seen, (std::vector<void*>{copy, action}));

    // Each owns its id: dropping the original's leaves the clone's callable.
    Mgr::getInstance()->removeObjectAllHandlers(action);
    // The removed id now calls nothing: the counter goes from 1 to 2 only through the clone's id
    // below.
    EXPECT_EQ(stack->callHandler(id, 0), 0);
    stack->callHandler(copied, 0);
    EXPECT_EQ(number("calls"), 2);
    Mgr::getInstance()->removeObjectAllHandlers(copy);
}

TEST_F(LuaCallFuncTest, withoutAScriptCallbackTheBaseFunctionRuns) {
    ge::Node* target = ge::Node::create();
    ge::Node* got = nullptr;
    // The engine's own action is checked first: step(0) runs the function and hands it the target.
    ge::CallFuncN* base = ge::CallFuncN::create([&](ge::Node* n) { got = n; });
    base->startWithTarget(target);
    base->step(0);
    EXPECT_EQ(got, target);
    ge::LuaCallFunc* action = ge::LuaCallFunc::create(nullptr);
    action->startWithTarget(target);
    action->execute();  // nothing set: nothing happens
}

} // namespace
