// Widget focus: the process-wide focused widget, focus events to the two widgets and the focus
// listeners, the search hook, and directional-pad navigation on key releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventKeyboard.h"
#include "base/EventListenerFocus.h"
#include "engine/ui/WidgetTestSupport.h"

using namespace getest;

namespace {

using ge::ui::Widget;

// Collects focus notifications in the inherited heard list, so that a test can compare one ordered
// sequence. Widgets from focusable() write "name:lost>gained" through their wrapped callback, and
// the listener from SetUp writes "event:lost>gained" for the dispatched event. key() drives
// navigation through the same dispatcher. The focused widget outlives single calls as shared
// state, so tests first give focus to a widget of their own and clear heard before the step they
// check.
class WidgetFocusTest : public WidgetSceneTestBase {
protected:
    void SetUp() override {
        WidgetSceneTestBase::SetUp();
        auto* listener = ge::EventListenerFocus::create();
        listener->onFocusChanged = [this](Widget* lost, Widget* gained) {
            heard.push_back("event:" + nameOf(lost) + ">" + nameOf(gained));
        };
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }
    // A null widget becomes "none", so a first focus on a would read "a:none>a".
    static std::string nameOf(Widget* w) { return w ? w->getName() : "none"; }
    // A widget on the scene whose focus callback notes the call before the default handling.
    Widget* focusable(const std::string& name) {
        Widget* w = Widget::create();
        w->setName(name);
        scene->addChild(w);
        auto handler = w->onFocusChanged;
        // handler is a copy taken before this assignment. Reading w->onFocusChanged inside the
        // lambda instead would find the lambda itself and recurse without end.
        w->onFocusChanged = [this, name, handler](Widget* lost, Widget* gained) {
            heard.push_back(name + ":" + nameOf(lost) + ">" + nameOf(gained));
            handler(lost, gained);
        };
        return w;
    }
    void key(ge::EventKeyboard::KeyCode code, bool pressed) {
        // The event lives on the stack, so it is valid only while dispatchEvent runs.
        ge::EventKeyboard event(code, pressed);
        dispatcher->dispatchEvent(&event);
    }
};

TEST_F(WidgetFocusTest, requestFocusMovesFocusAndTellsBothWidgetsGainedFirst) {
    Widget* a = focusable("a");
    Widget* b = focusable("b");
    a->requestFocus();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    // Drops what the first focus on a reported, which leaves only the move from a to b in the
    // list.
    heard.clear();
    b->requestFocus();
    EXPECT_EQ(heard, (std::vector<std::string>{"b:a>b", "a:a>b", "event:a>b"}));
    EXPECT_TRUE(b->isFocused());
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);

    heard.clear();
    b->requestFocus();  // already focused: nothing at all
    EXPECT_TRUE(heard.empty());
}

TEST_F(WidgetFocusTest, lostWidgetThatIsNotFocusedIsReplacedByTheFocusedOne) {
    Widget* a = focusable("a");
    Widget* b = focusable("b");
    Widget* c = focusable("c");
    c->requestFocus();
    heard.clear();
    // a is named as the loser although c holds the focus. The expected sequence has c in its place
    // in all three notes, and a itself hears nothing.
    a->dispatchFocusEvent(a, b);
    EXPECT_EQ(heard, (std::vector<std::string>{"b:c>b", "c:c>b", "event:c>b"}));
    EXPECT_FALSE(c->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);

    heard.clear();
    b->dispatchFocusEvent(b, b);  // same widget both ways
    EXPECT_TRUE(heard.empty());
}

TEST_F(WidgetFocusTest, clearingTheFlagKeepsTheFocusedWidgetAndDeathClearsIt) {
    Widget* a = focusable("a");
    a->setFocused(true);
    // Only the widget's own flag goes down here; the process-wide pointer still names a
    // afterwards.
    a->setFocused(false);
    EXPECT_FALSE(a->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    a->setFocused(true);
    a->removeFromParent();
    // The factory's reference may still sit in the autorelease pool after the scene lets go, so
    // the pool is emptied before the check for null.
    clearPool();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
}

TEST_F(WidgetFocusTest, searchHookDecidesFirstAndEmptyAnswerFallsBackToTheCurrentWidget) {
    Widget* a = focusable("a");
    Widget* b = focusable("b");
    a->requestFocus();
    a->onNextFocusedWidget = [b](Widget::FocusDirection d) { return d == Widget::FocusDirection::RIGHT ? b : nullptr; };
    // The search does more than answer: when the hook names a widget, that widget also takes the
    // focus, as the next check shows.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::RIGHT, a), b);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);

    // a is no longer focused and has no layout parent: the current widget comes back.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::LEFT, a), a);
    // With no current widget to fall back to, the answer is null, and the focus stays on b.
    EXPECT_EQ(a->findNextFocusedWidget(Widget::FocusDirection::LEFT, nullptr), nullptr);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
}

TEST_F(WidgetFocusTest, dpadReleasesMoveTheFocusAndOtherKeysOrPressesDoNot) {
    Widget* a = focusable("a");
    Widget* b = focusable("b");
    a->onNextFocusedWidget = [b](Widget::FocusDirection d) { return d == Widget::FocusDirection::RIGHT ? b : nullptr; };
    b->onNextFocusedWidget = [a](Widget::FocusDirection d) { return d == Widget::FocusDirection::LEFT ? a : nullptr; };
    a->requestFocus();
    Widget::enableDpadNavigation(true);
    Widget::enableDpadNavigation(true);  // a second enable changes nothing

    key(ge::EventKeyboard::KEY_DPAD_RIGHT, true);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    // This is a release, so only the key code can be the reason why the focus stays on a.
    key(static_cast<ge::EventKeyboard::KeyCode>(200), false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    key(ge::EventKeyboard::KEY_DPAD_RIGHT, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
    key(ge::EventKeyboard::KEY_DPAD_LEFT, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);

    Widget::enableDpadNavigation(false);
    Widget::enableDpadNavigation(false);
    // The same release moved the focus from a to b earlier, so staying on a shows that navigation
    // is off.
    key(ge::EventKeyboard::KEY_DPAD_RIGHT, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
}

TEST_F(WidgetFocusTest, navigationStartWidgetThatDiesUnfocusedIsForgotten) {
    Widget* a = focusable("a");
    a->requestFocus();
    Widget::enableDpadNavigation(true);
    // A search answer whose focus callbacks are emptied: navigation starts from it next time
    // although it never became the focused widget.
    Widget* ghost = Widget::create();
    // Holds the ghost past any emptying of the pool, so that the release further down decides when
    // it dies.
    ghost->retain();
    ghost->onFocusChanged = nullptr;
    // a needs an empty callback too, because the default handling in either widget could change
    // the focus flags and with them the focused widget.
    a->onFocusChanged = nullptr;
    int asked = 0;
    ghost->onNextFocusedWidget = [&asked](Widget::FocusDirection) {
        asked++;
        return nullptr;
    };
    a->onNextFocusedWidget = [ghost](Widget::FocusDirection) { return ghost; };
    // The first release asks a, which names the ghost. The focused widget stays a, yet the ghost
    // is remembered as the next start.
    key(ge::EventKeyboard::KEY_DPAD_DOWN, false);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    key(ge::EventKeyboard::KEY_DPAD_DOWN, false);
    EXPECT_EQ(asked, 1);  // the ghost is the start now

    // The ghost was never added to a parent, so this release and the emptied pool leave it without
    // an owner.
    ghost->release();
    clearPool();
    key(ge::EventKeyboard::KEY_DPAD_DOWN, false);  // must not reach the dead widget
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
}

TEST_F(WidgetFocusTest, focusedWidgetDeathTakesTheNavigationWithIt) {
    Widget* a = focusable("a");
    Widget* b = focusable("b");
    b->onNextFocusedWidget = [a](Widget::FocusDirection) { return a; };
    a->requestFocus();
    Widget::enableDpadNavigation(true);
    a->removeFromParent();
    clearPool();
    // b's hook names another widget, so a working navigation that started at b would leave focus
    // notes in heard.
    b->setFocused(true);  // no controller now, so b is not a navigation start
    heard.clear();
    key(ge::EventKeyboard::KEY_DPAD_UP, false);
    EXPECT_TRUE(heard.empty());
}

} // namespace
