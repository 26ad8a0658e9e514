// The focus listener for scripts: its handler hears focus moving between widgets, a clone owns
// a copy of the handler that outlives the listener it was cloned from, and the count errors.
#include "LuaUITestSupport.h"

#include <string>
#include <vector>

#include "LuaUIModuleExtras.h"
#include "base/EventListenerFocus.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/UIWidget.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;
using ge::EventListenerFocus;

// Each test lets focus move between two named widgets that share one scene. The script function
// heard turns each of its two arguments into type:name, or nil when there is no widget, so one log
// line tells which widget lost focus and which gained it.
class LuaUIFocusListenerTest : public luatest::UiModuleFixture<getest::WidgetSceneTestBase> {
protected:
    void SetUp() override {
        UiModuleFixture::SetUp();
        // An ASSERT that fails in the base only leaves the base's function, so without this return
        // the lines below would go on with a scene or Lua state that may not exist.
        if (HasFatalFailure()) return;
        a = ge::ui::Widget::create();
        a->setName("a");
        b = ge::ui::Widget::create();
        b->setName("b");
        scene->addChild(a);
        scene->addChild(b);
        ASSERT_EQ(run("function heard(lost, gained)\n"
                      "  local function name(w) return w and (tolua.type(w) .. ':' .. w:getName()) or 'nil' end\n"
                      "  note(name(lost), name(gained))\n"
                      "end\n"
                      "dispatcher = ge.Director:getInstance():getEventDispatcher()"),
                  "");
    }
    void TearDown() override {
        // Listeners added with a fixed priority hang on no node, so removing the widgets would not
        // take them out. They go first, while the script engine and the handler table they call
        // into still exist.
        ge::Director::getInstance()->getEventDispatcher()->removeEventListenersForType(
            ge::EventListener::Type::kFocus);
        UiModuleFixture::TearDown();
    }

    // Gives -1 when the global holds no focus listener, which keeps that case apart from the 0 the
    // manager gives for a listener without a handler.
    int focusHandler(const char* global) {
        auto* listener = objectGlobal<EventListenerFocus>(global, "ge.EventListenerFocus");
        return listener ? Mgr::getInstance()->getObjectHandler(listener, Mgr::kEventFocus) : -1;
    }

    ge::ui::Widget* a = nullptr;
    ge::ui::Widget* b = nullptr;
};

TEST_F(LuaUIFocusListenerTest, theHandlerHearsTheWidgetThatLostAndTheOneThatGainedTheFocus) {
    ASSERT_EQ(run("l = ge.EventListenerFocus:create()\n"
                  "l:registerScriptHandler(function() note('replaced') end)"),
              "");
    // The id is read before the second registration, because afterwards the listener answers with
    // the new id.
    const int replaced = focusHandler("l");
    ASSERT_NE(replaced, 0);
    ASSERT_EQ(run("l:registerScriptHandler(heard)\n"
                  "dispatcher:addEventListenerWithFixedPriority(l, 1)"),
              "");
    EXPECT_FALSE(stored(replaced));
    EXPECT_TRUE(stored(focusHandler("l")));
    // Nothing has focus at first, so this request is noted as nil and a; the next one is noted as
    // a and b.
    a->requestFocus();
    b->requestFocus();
    EXPECT_EQ(log(), (std::vector<std::string>{"nil geui.Widget:a", "geui.Widget:a geui.Widget:b"}));
}

TEST_F(LuaUIFocusListenerTest, aHandlerRegisteredInsideACoroutineIsHeard) {
    // The collection may free the finished coroutine's thread before focus moves, so the handler
    // must not depend on the Lua state it was registered from.
    ASSERT_EQ(run("l = ge.EventListenerFocus:create()\n"
                  "coroutine.wrap(function() l:registerScriptHandler(heard) end)()\n"
                  "collectgarbage('collect') dispatcher:addEventListenerWithFixedPriority(l, 1)"),
              "");
    a->requestFocus();
    EXPECT_EQ(log(), (std::vector<std::string>{"nil geui.Widget:a"}));
}

TEST_F(LuaUIFocusListenerTest, aCloneOfAListenerWithoutHandlerHasNone) {
    ASSERT_EQ(run("c = ge.EventListenerFocus:create():clone() kind = tolua.type(c)"), "");
    EXPECT_EQ(text("kind"), "ge.EventListenerFocus");
    auto* clone = objectGlobal<EventListenerFocus>("c", "ge.EventListenerFocus");
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(clone, Mgr::kEventFocus), 0);
    // The native callback must stay empty too, or a clone without a handler would still call into
    // the script.
    EXPECT_FALSE(clone->onFocusChanged);
    // Nothing to copy from nothing.
    ge::cloneFocusHandler(nullptr, clone);
    EXPECT_FALSE(clone->onFocusChanged);
}

TEST_F(LuaUIFocusListenerTest, aCloneKeepsCallingItsOwnCopyAfterTheSourceIsGone) {
    ASSERT_EQ(run("l = ge.EventListenerFocus:create()\n"
                  "l:registerScriptHandler(heard)\n"
                  "c = l:clone()\n"
                  "dispatcher:addEventListenerWithFixedPriority(c, 1)"),
              "");
    // Both ids are read while both listeners exist, since the source can no longer be asked for
    // its id later.
    const int source = focusHandler("l");
    const int copy = focusHandler("c");
    ASSERT_NE(source, 0);
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, source);
    ASSERT_EQ(run("l = nil"), "");
    // Clearing the pool lets go of the source, while the dispatcher keeps the clone it was given.
    // The source's function must go and the copy's must stay.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(stored(source));
    EXPECT_TRUE(stored(copy));
    a->requestFocus();
    EXPECT_EQ(log(), (std::vector<std::string>{"nil geui.Widget:a"}));
}

TEST_F(LuaUIFocusListenerTest, wrongCountsNameTheFunctionAndTheExpectedCount) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The counts leave out the object before the colon: clone(1, 2) reports 2, and create(1)
    // reports 1.
    const Case cases[] = {
        {"ge.EventListenerFocus:create(1)", "ge.EventListenerFocus:create has wrong number of arguments: 1, was expecting 0\n"},
        {"ge.EventListenerFocus:create():registerScriptHandler()",
         "ge.EventListenerFocus:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"ge.EventListenerFocus:create():clone(1, 2)",
         "ge.EventListenerFocus:clone has wrong number of arguments: 2, was expecting 0\n"},
    };
    for (const Case& c : cases) {
        const std::string error = run(c.code);
        EXPECT_TRUE(endsWith(error, c.message)) << c.code << "\n" << error;
    }
}

} // namespace
