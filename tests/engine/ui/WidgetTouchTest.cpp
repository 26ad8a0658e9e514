// Widget touch handling: the inclusive hit rectangle, the event order to the callbacks,
// claims refused by disabled, hidden or clipped-away widgets, interception by parents,
// swallowing and the press-state looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventListenerTouch.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/UILayout.h"

using namespace getest;

namespace {

using Code = ge::EventTouch::EventCode;
using ge::ui::Widget;

// Sends touches through the dispatcher to widgets at known places and compares the ordered entries
// in heard. Entries end in the number of the touch event type: 0 for began, 1 for moved, 2 for
// ended and 3 for cancelled, with "click" following a successful end. A "behind" entry means that
// no widget kept the touch to itself, which tells a refused touch from one that was claimed
// silently. Most tests reuse one rectangle, from (100, 100) to (200, 150).
class WidgetTouchTest : public WidgetSceneTestBase {
protected:
    // A 100 x 50 button-like widget at (100, 100) on the scene.
    Widget* target(ge::Node* parent = nullptr, const std::string& name = "w") {
        // Without a parent the widget goes straight onto the scene. The position is relative to
        // the parent, so the parents used here sit at the origin to keep the rectangle in place.
        Widget* w = place(Widget::create(), parent ? parent : scene, 100, 100, 100, 50);
        w->setName(name);
        w->setTouchEnabled(true);
        listen(w);
        return w;
    }
    // One tap at a GL point: began then ended.
    void tap(float x, float y) {
        finger(Code::kBegan, x, y);
        finger(Code::kEnded, x, y);
    }
    // A listener behind every widget that notes whether a touch got past them.
    void listenBehind() {
        auto* behind = ge::EventListenerTouchOneByOne::create();
        behind->onTouchBegan = [this](ge::Touch*, ge::Event*) {
            heard.push_back("behind");
            // Refusing the touch means this listener hears only the began phase, so each tap adds
            // at most one "behind".
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(behind, 1);
    }
};

TEST_F(WidgetTouchTest, hitRectangleIncludesAllFourEdgesAndFollowsTheTransform) {
    Widget* w = target();
    // The corners and one inner point must hit; a point half a unit beyond each of the four edges
    // must miss.
    struct Case {
        float x, y;
        bool hits;
    } cases[] = {
        {100, 100, true},  {200, 150, true},  {200, 100, true},   {100, 150, true},  {150, 125, true},
        {99.5f, 120, false}, {200.5f, 120, false}, {150, 99.5f, false}, {150, 150.5f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w->hitTest(ge::Vec2(c.x, c.y)), c.hits) << c.x << "," << c.y;
    }
    // A real touch near the corner is claimed (the view round trip is not exact to the edge).
    tap(199.9f, 149.9f);
    EXPECT_EQ(heard, (std::vector<std::string>{"w:0", "w:2", "w:click"}));

    // 100 * 2 = 200 wide and 50 * 2 = 100 high, measured from (100, 100).
    w->setScale(2.0f);  // anchor at the origin: the rectangle now reaches (300, 200)
    EXPECT_TRUE(w->hitTest(ge::Vec2(300, 200)));
    EXPECT_FALSE(w->hitTest(ge::Vec2(301, 150)));
}

TEST_F(WidgetTouchTest, eventSequencesDependOnWhereTheLastMoveLeftTheFinger) {
    struct Step {
        Code code;
        float x, y;
    };
    // A release counts as inside or outside according to the last move, not the point of release.
    // In the third row the finger lifts at (900, 600) without having moved, so the touch still
    // ends with a click. A touch that began outside is never claimed, so moving in later reports
    // nothing.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    } cases[] = {
        {"out and released out",
         {{Code::kBegan, 150, 120}, {Code::kMoved, 160, 130}, {Code::kMoved, 400, 400}, {Code::kEnded, 400, 400}},
         {"w:0", "w:1", "w:1", "w:3"}},
        {"out and back in",
         {{Code::kBegan, 150, 120}, {Code::kMoved, 400, 400}, {Code::kMoved, 150, 130}, {Code::kEnded, 150, 130}},
         {"w:0", "w:1", "w:1", "w:2", "w:click"}},
        {"no move, released far away",
         {{Code::kBegan, 150, 120}, {Code::kEnded, 900, 600}},
         {"w:0", "w:2", "w:click"}},
        {"began outside", {{Code::kBegan, 50, 50}, {Code::kMoved, 150, 120}, {Code::kEnded, 150, 120}}, {}},
        {"cancelled", {{Code::kBegan, 150, 120}, {Code::kCancelled, 150, 120}}, {"w:0", "w:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Every case gets a fresh widget, and the old one is removed at the end of the loop;
        // otherwise two widgets would lie on the same rectangle and compete for the touch.
        Widget* w = target();
        for (const Step& s : c.steps) finger(s.code, s.x, s.y);
        EXPECT_EQ(heard, c.expected);
        // However the touch finished, the widget must not be left looking pressed.
        EXPECT_FALSE(w->isHighlighted());
        EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);
        w->removeFromParent();
    }
}

TEST_F(WidgetTouchTest, highlightAndLookFollowTheFingerInAndOut) {
    auto* w = place(ProbeWidget::create(), scene, 100, 100, 100, 50);
    w->setTouchEnabled(true);
    // init has already run the normal hook, so the count is compared with this baseline and not
    // with zero.
    const int normalBefore = w->normalHooks;
    finger(Code::kBegan, 150, 120);
    EXPECT_TRUE(w->isHighlighted());
    EXPECT_EQ(w->pressedHooks, 1);
    // Leaving the rectangle drops the highlight while the touch is still held, and coming back
    // raises it a second time within the same touch.
    finger(Code::kMoved, 400, 400);
    EXPECT_FALSE(w->isHighlighted());
    EXPECT_EQ(w->normalHooks, normalBefore + 1);
    finger(Code::kMoved, 150, 130);
    EXPECT_TRUE(w->isHighlighted());
    EXPECT_EQ(w->pressedHooks, 2);
    // World points, up to the view round trip.
    EXPECT_TRUE(w->getTouchBeganPosition().fuzzyEquals(ge::Vec2(150, 120), 0.01f));
    EXPECT_TRUE(w->getTouchMovePosition().fuzzyEquals(ge::Vec2(150, 130), 0.01f));
    // The end point differs by one unit from the last move, which shows that it is stored
    // separately.
    finger(Code::kEnded, 151, 131);
    EXPECT_TRUE(w->getTouchEndPosition().fuzzyEquals(ge::Vec2(151, 131), 0.01f));
}

TEST_F(WidgetTouchTest, disabledAncestorRefusesTheTouchUntilEnabledAgain) {
    Widget* panel = place(Widget::create(), scene, 0, 0, 400, 400);
    ge::Node* plain = ge::Node::create();  // a plain node between does not hide the panel's state
    panel->addChild(plain);
    Widget* w = target(plain);
    // w itself stays enabled; the refusal comes from the panel two levels up.
    panel->setEnabled(false);
    tap(150, 120);
    EXPECT_TRUE(heard.empty());
    panel->setEnabled(true);
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"w:0", "w:2", "w:click"}));
    heard.clear();
    // With the panel enabled again, the widget's own flag alone is enough to refuse.
    w->setEnabled(false);
    tap(150, 120);
    EXPECT_TRUE(heard.empty());
}

TEST_F(WidgetTouchTest, hiddenAncestorOrClippingLayoutOutsideThePointLeavesTheTouchUnclaimed) {
    listenBehind();
    ge::Node* holder = ge::Node::create();
    scene->addChild(holder);
    target(holder);
    // The hidden node is not a widget, so visibility has to be checked along plain nodes as well.
    holder->setVisible(false);
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"behind"}));
    holder->removeFromParent();
    heard.clear();

    // A clipping layout covering only the left half of the widget.
    ge::ui::Layout* clip = place(ge::ui::Layout::create(), scene, 0, 0, 150, 400);
    clip->setClippingEnabled(true);
    target(clip);
    // x = 175 lies inside the widget, which spans 100 to 200, but outside the layout, which ends
    // at 150. The tap at 125 below lies inside both.
    tap(175, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"behind"}));
    heard.clear();
    tap(125, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"w:0", "w:2", "w:click"}));
}

TEST_F(WidgetTouchTest, everyClippingLayoutUpTheWidgetChainMustContainThePoint) {
    ge::ui::Layout* outer = place(ge::ui::Layout::create(), scene, 0, 0, 160, 400);
    outer->setClippingEnabled(true);
    ge::ui::Layout* inner = place(ge::ui::Layout::create(), outer, 0, 0, 400, 400);
    inner->setClippingEnabled(true);
    Widget* w = target(inner);
    // x = 170 is inside inner, which reaches 400, but outside outer, which ends at 160. Checking
    // only the nearest clipping layout would wrongly accept it.
    EXPECT_FALSE(w->isClippingParentContainsPoint(ge::Vec2(170, 120)));
    EXPECT_TRUE(w->isClippingParentContainsPoint(ge::Vec2(150, 120)));

    // The chain stops at a plain node: a clipping layout above it does not apply.
    ge::Node* plain = ge::Node::create();
    outer->addChild(plain);
    Widget* beyond = target(plain, "beyond");
    // The same point that was refused for w is accepted here, although outer is still an ancestor
    // through the plain node.
    EXPECT_TRUE(beyond->isClippingParentContainsPoint(ge::Vec2(170, 120)));
}

TEST_F(WidgetTouchTest, parentsInterceptEveryPhaseBeforeTheChildsCallbackIncludingCancel) {
    // The probes write into the same list as the child's callbacks, so the order between
    // interception and callback can be compared.
    auto* grand = place(ProbeWidget::create(&heard, "grand"), scene, 0, 0, 400, 400);
    Widget* middle = place(Widget::create(), grand, 0, 0, 400, 400);  // the base hands calls on
    auto* parent = place(ProbeWidget::create(&heard, "parent"), middle, 0, 0, 400, 400);
    Widget* w = target(parent, "child");
    finger(Code::kBegan, 150, 120);
    finger(Code::kMoved, 151, 120);
    finger(Code::kEnded, 151, 120);
    // A touch either ends or is cancelled, so the cancel phase needs a second touch.
    finger(Code::kBegan, 150, 120);
    finger(Code::kCancelled, 150, 120);
    // Within each phase the nearest probe comes first, then the farther one, then the child's
    // callback; the click comes last and is not offered to the parents.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "parent:intercept0:child", "grand:intercept0:child", "child:0",
                         "parent:intercept1:child", "grand:intercept1:child", "child:1",
                         "parent:intercept2:child", "grand:intercept2:child", "child:2", "child:click",
                         "parent:intercept0:child", "grand:intercept0:child", "child:0",
                         "parent:intercept3:child", "grand:intercept3:child", "child:3"}));

    heard.clear();
    // The switch is set on the child alone, yet it silences both probes, because the chain starts
    // at the touched widget.
    w->setPropagateTouchEvents(false);
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"child:0", "child:2", "child:click"}));
}

TEST_F(WidgetTouchTest, swallowSettingLivesAndDiesWithTheListener) {
    listenBehind();
    Widget* w = place(Widget::create(), scene, 100, 100, 100, 50);
    w->setSwallowTouches(false);  // no listener yet: lost
    // Without a listener the getter reports false whatever was set, so this check does not show
    // that the setting was stored.
    EXPECT_FALSE(w->isSwallowTouches());
    w->setTouchEnabled(true);
    // The new listener starts out swallowing, which shows that the earlier false had no effect.
    EXPECT_TRUE(w->isSwallowTouches());
    tap(150, 120);
    EXPECT_TRUE(heard.empty());

    // Now there is a listener to take the setting, so the next tap reaches the one behind as well.
    // w has no callbacks of its own, which is why only "behind" is heard.
    w->setSwallowTouches(false);
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"behind"}));

    heard.clear();
    // Switching touch off drops the listener together with its false setting, so the next one
    // swallows again.
    w->setTouchEnabled(false);
    EXPECT_FALSE(w->isSwallowTouches());
    w->setTouchEnabled(true);
    EXPECT_TRUE(w->isSwallowTouches());
    tap(150, 120);
    EXPECT_TRUE(heard.empty());
}

TEST_F(WidgetTouchTest, touchDisabledOrDestroyedWidgetHearsNothingMore) {
    listenBehind();
    Widget* w = target();
    // The callbacks remain registered; without a touch listener nothing triggers them.
    w->setTouchEnabled(false);
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"behind"}));

    heard.clear();
    w->setTouchEnabled(true);
    w->removeFromParent();  // the last reference: the listener must go with the widget
    clearPool();
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"behind"}));
}

TEST_F(WidgetTouchTest, callbackMayRemoveTheWidgetFromTheTree) {
    Widget* w = target();
    // Read after the widget was added, so its removal shows as one child fewer.
    const ssize_t before = scene->getChildrenCount();
    int clicks = 0;
    w->addTouchEventListener([](ge::Ref* sender, Widget::TouchEventType type) {
        // The widget leaves its parent in the middle of its own ended event. The click is still
        // expected afterwards, so the widget has to stay alive until the touch handling is done
        // with it.
        if (type == Widget::TouchEventType::ENDED) static_cast<Widget*>(sender)->removeFromParent();
    });
    w->addClickEventListener([&clicks](ge::Ref*) { clicks++; });
    tap(150, 120);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene->getChildrenCount(), before - 1);
}

TEST_F(WidgetTouchTest, pressStateHooksRunOnlyOnChanges) {
    auto* w = ProbeWidget::create();
    EXPECT_EQ(w->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_EQ(w->normalHooks, 1);  // from init

    w->setHighlighted(true);
    // The repeated call is not a change, so the pressed hook stays at one run.
    w->setHighlighted(true);
    EXPECT_EQ(w->pressedHooks, 1);
    // The highlight already set this style, so asking for it directly is no change either.
    w->setBrightStyle(Widget::BrightStyle::HIGHLIGHT);
    EXPECT_EQ(w->pressedHooks, 1);
    w->setHighlighted(false);
    EXPECT_EQ(w->normalHooks, 2);

    // -1 forces the next style change to repaint.
    w->setBrightStyle(Widget::BrightStyle::NONE);
    // NONE itself paints nothing; it only makes the following NORMAL count as a change.
    EXPECT_EQ(w->normalHooks, 2);
    w->setBrightStyle(Widget::BrightStyle::NORMAL);
    EXPECT_EQ(w->normalHooks, 3);

    w->setBright(false);
    EXPECT_EQ(w->disabledHooks, 1);
    w->setHighlighted(true);  // not bright: the disabled look stays
    // The highlight did change, so a look is applied again, but for a widget that is not bright it
    // is the disabled one. The pressed hook therefore stays at 1.
    EXPECT_EQ(w->disabledHooks, 2);
    EXPECT_EQ(w->pressedHooks, 1);
    w->setBright(true);
    // The four runs are init, the end of the highlight, the forced repaint and this return to
    // bright.
    EXPECT_EQ(w->normalHooks, 4);
}

TEST_F(WidgetTouchTest, notBrightButEnabledStillReportsEvents) {
    Widget* w = target();
    // Brightness affects only the look. Unlike setEnabled(false), it does not stop the widget from
    // claiming touches.
    w->setBright(false);
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"w:0", "w:2", "w:click"}));
}

TEST_F(WidgetTouchTest, frontMostWidgetClaimsFirst) {
    // Both widgets have the same rectangle, parent and z order, so the order of adding decides:
    // the later one lies in front. It swallows the touch, so "back" hears nothing.
    target(scene, "back");
    target(scene, "front");
    tap(150, 120);
    EXPECT_EQ(heard, (std::vector<std::string>{"front:0", "front:2", "front:click"}));
}

} // namespace
