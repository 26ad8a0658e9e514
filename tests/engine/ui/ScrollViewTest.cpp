// ScrollView: inner size raising, drags against the edges with and without bounce, presses on
// child widgets, inertia, commanded scrolls and jumps, the bounce back, children and cloning.
// Time runs only through update(dt) calls, so every step is exact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/UIListView.h"
#include "ui/UIScrollView.h"

using namespace getest;

namespace {

using Code = ge::EventTouch::EventCode;
using ge::Size;
using ge::Vec2;
using ge::ui::ScrollView;
using Dir = ge::ui::ScrollView::Direction;
using Ev = ge::ui::ScrollView::EventType;

// Drives a 100 x 100 view through touches, commands and update calls, then checks where the inner
// container stands and which events were heard. makeView builds the view and hooks up a listener
// that logs event names; finger sends touches in world points, and update advances inertia,
// bounces and timed scrolls. As y grows upwards, content 300 high stands at y -200 when its top
// shows and at 0 when its bottom shows. Tests that go through several views take the old one out
// of the scene before making the next.
const char* eventName(Ev e) {
    // The value of the enumerator is the index, so the names have to stand in the order of the
    // enumerators.
    static const char* names[] = {"TOP", "BOTTOM", "LEFT", "RIGHT", "SCROLLING",
                                  "BOUNCE_TOP", "BOUNCE_BOTTOM", "BOUNCE_LEFT", "BOUNCE_RIGHT"};
    return names[static_cast<int>(e)];
}

using Names = std::vector<std::string>;

// The view, the last sender and the event log are shared by the helpers, and view means the one
// made last. A test that needs an earlier view has to keep its own pointer.
class ScrollViewTest : public WidgetSceneTestBase {
protected:
    // A 100 x 100 view at (100, 100) in world points.
    ScrollView* makeView(Dir dir = Dir::VERTICAL, const Size& inner = Size(100, 300)) {
        view = place(ScrollView::create(), scene, 100, 100, 100, 100);
        view->setDirection(dir);
        view->setInnerContainerSize(inner);
        // The listener writes into the fixture through this. A clone that carries the listener
        // along therefore logs into the same events, and lastSender tells the two apart.
        view->addEventListener([this](ge::Ref* sender, Ev e) {
            lastSender = sender;
            events.push_back(eventName(e));
        });
        // Drops what an earlier view in the same test logged, so each view starts with an empty
        // log.
        events.clear();
        return view;
    }
    ge::ui::Layout* inner() const { return view->getInnerContainer(); }
    Vec2 pos() const { return inner()->getPosition(); }
    // Steps of dy at a fixed x, from (x, y0), as moves of one finger already down.
    void dragBy(float x, float y0, float dy, int steps) {
        // Positions are computed from y0 rather than added up, so rounding does not build up: 25
        // steps of 10 from 120 end at 370. The caller sends kBegan first and kEnded afterwards.
        for (int i = 1; i <= steps; ++i) finger(Code::kMoved, x, y0 + dy * static_cast<float>(i));
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& e : events) n += e == name;
        return n;
    }

    ScrollView* view = nullptr;
    ge::Ref* lastSender = nullptr;
    Names events;
};

TEST_F(ScrollViewTest, innerSizeIsRaisedToTheViewPerAxisAndTheTopStaysShown) {
    struct Case {
        Size view, asked, expected;
    };
    const Case cases[] = {
        {{100, 100}, {50, 300}, {100, 300}},
        {{100, 100}, {300, 50}, {300, 100}},
        {{100, 100}, {10, 10}, {100, 100}},
        {{80, 120}, {80, 120}, {80, 120}},
    };
    // Each axis is raised on its own: 50 x 300 becomes 100 x 300, since the width alone falls
    // short. A size equal to the view's, as in the last case, stays as it is.
    for (const Case& c : cases) {
        makeView();
        view->setContentSize(c.view);
        view->setInnerContainerSize(c.asked);
        EXPECT_EQ(view->getInnerContainerSize(), c.expected) << c.asked.width << "x" << c.asked.height;
        view->removeFromParent();
    }

    makeView(Dir::VERTICAL, Size(100, 300));
    EXPECT_FLOAT_EQ(inner()->getTopBoundary(), 100);  // the top of the content shows
    view->setInnerContainerSize(Size(100, 500));
    EXPECT_FLOAT_EQ(inner()->getTopBoundary(), 100);
    // Growing from 300 to 500 keeps the top at 100, so the lower edge moves down to 100 - 500 =
    // -400. That move is reported as scrolling although no finger or command caused it.
    EXPECT_FLOAT_EQ(pos().y, -400);
    EXPECT_EQ(events.front(), "SCROLLING");

    // A view that grows past its content takes the content with it.
    view->setContentSize(Size(200, 600));
    EXPECT_EQ(view->getInnerContainerSize(), Size(200, 600));
}

TEST_F(ScrollViewTest, withoutBounceADragStopsAtTheEdgeAndEveryPushReportsIt) {
    makeView();
    finger(Code::kBegan, 150, 150);
    dragBy(150, 150, -10, 3);  // pulling down while the top shows
    EXPECT_FLOAT_EQ(inner()->getTopBoundary(), 100);
    // The content cannot move, yet each push is reported in full: first the scrolling, then the
    // edge it ran into.
    EXPECT_EQ(events, (Names{"SCROLLING", "TOP", "SCROLLING", "TOP", "SCROLLING", "TOP"}));

    events.clear();
    // Goes on from y 120, where the first drag left the finger. At 10 points a move the 200 to go
    // are used up by the twentieth.
    dragBy(150, 120, 10, 25);  // 250 points up with 200 to go
    EXPECT_FLOAT_EQ(inner()->getBottomBoundary(), 0);
    EXPECT_EQ(count("SCROLLING"), 25);
    EXPECT_EQ(count("BOTTOM"), 6);  // the move that lands on the edge and the five beyond it
    // The finger is far above the view by now, whose top is at 200, and the press still belongs to
    // the view. With no bounce the release leaves the content at its edge.
    finger(Code::kEnded, 150, 370);
    EXPECT_FLOAT_EQ(inner()->getBottomBoundary(), 0);
}

TEST_F(ScrollViewTest, withBounceTheContentOvershootsAThirdThenSpringsBackIn200ms) {
    makeView();
    view->setBounceEnabled(true);
    finger(Code::kBegan, 150, 150);
    dragBy(150, 150, -10, 6);
    // The overshoot may reach a third of the view's height, 33.3 points. Three moves take the
    // content 30 down; the fourth would make it 40 and is held at 33.3.
    const float third = 100.0f / 3.0f;
    EXPECT_FLOAT_EQ(inner()->getTopBoundary(), 100 - third);
    // TOP is reported at the limit of the overshoot, not when the content first leaves its edge,
    // so moves four, five and six count and the first three do not.
    EXPECT_EQ(count("TOP"), 3);  // the fourth move reached the limit

    events.clear();
    finger(Code::kEnded, 150, 90);
    EXPECT_EQ(events, Names{"TOP"});  // found out of place at the release
    events.clear();
    // Four steps of 0.05 reach 0.2 only to within float rounding, so the place is checked loosely
    // here and exactly after one more short step.
    for (int i = 0; i < 4; ++i) view->update(0.05f);
    EXPECT_NEAR(inner()->getTopBoundary(), 100, 1e-3);
    view->update(0.01f);
    EXPECT_FLOAT_EQ(inner()->getTopBoundary(), 100);
    EXPECT_EQ(count("BOUNCE_TOP"), 1);
    // A further update must neither move the content nor report the bounce a second time.
    view->update(0.05f);  // the bounce is over
    EXPECT_FLOAT_EQ(inner()->getTopBoundary(), 100);
    EXPECT_EQ(count("BOUNCE_TOP"), 1);
}

TEST_F(ScrollViewTest, pressOnAChildClicksWithinFivePointsAndScrollsBeyond) {
    struct Case {
        float travel;
        Names heard;
        float moved;
    };
    // The digits are the button's touch events: 0 began, 1 moved, 2 ended, 3 cancelled. After 4
    // points the button keeps the press and clicks while the content stays. After 6 the view takes
    // over: the button hears a cancel instead of an end, and the content moves the full 6, not
    // just the part beyond five.
    const Case cases[] = {
        {4, {"b:0", "b:1", "b:2", "b:click"}, 0},
        {6, {"b:0", "b:1", "b:3"}, 6},
    };
    for (const Case& c : cases) {
        makeView();
        // The button is placed in the content, which starts at y -200, so 230 to 270 there is 30
        // to 70 in the view and 130 to 170 in the world. The press at (150, 150) hits its middle.
        ge::ui::Widget* button = place(ge::ui::Widget::create(), view, 30, 230, 40, 40);  // world 130..170
        button->setName("b");
        button->setTouchEnabled(true);
        listen(button);
        heard.clear();
        const float y0 = pos().y;

        finger(Code::kBegan, 150, 150);
        finger(Code::kMoved, 150, 150 + c.travel);
        finger(Code::kEnded, 150, 150 + c.travel);
        EXPECT_EQ(heard, c.heard) << c.travel;
        EXPECT_NEAR(pos().y - y0, c.moved, 1e-3) << c.travel;
        // Both ways out have to drop the highlight, the click as well as the cancel.
        EXPECT_FALSE(button->isHighlighted());
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, inertiaFollowsTheAverageSpeedOfThePressCappedAt1000) {
    struct Case {
        const char* name;
        float pressTime, travel;
        float firstStep;  // (v0 + a * dt / 2) * dt with a = -1000 and dt = 0.05
    };
    // The speed is the travel over the press time. 100 points in 1 s give 100 and a first step of
    // 3.75; in 0.02 s they would give 5000, which the cap cuts to 1000, for a step of 48.75. In
    // 0.016 s the press is too short and gives no inertia, however fast it was.
    const Case cases[] = {
        {"too short a press", 0.016f, 100, 0},
        {"100 points in 1 s", 1.0f, 100, (100 - 25) * 0.05f},
        {"a flick far past the cap", 0.02f, 100, (1000 - 25) * 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeView(Dir::VERTICAL, Size(100, 3000));
        // Starting halfway leaves 1450 points on either side, so no edge can cut the inertia
        // short.
        view->jumpToPercentVertical(50);
        finger(Code::kBegan, 150, 110);
        // Press time passes only through update, so this call has to stand between the press and
        // the release; without it the press would last no time at all.
        view->update(c.pressTime);
        finger(Code::kMoved, 150, 110 + c.travel);
        finger(Code::kEnded, 150, 110 + c.travel);
        const float released = pos().y;
        events.clear();
        view->update(0.05f);
        EXPECT_NEAR(pos().y - released, c.firstStep, 1e-3);
        EXPECT_EQ(events, c.firstStep > 0 ? Names{"SCROLLING"} : Names{});
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, attenuatedInertiaSlowsToAStopWithAStepForEveryFrame) {
    makeView(Dir::VERTICAL, Size(100, 3000));
    view->jumpToPercentVertical(50);
    view->setInertiaScrollEnabled(false);
    finger(Code::kBegan, 150, 110);
    view->update(0.5f);
    finger(Code::kMoved, 150, 160);
    finger(Code::kEnded, 150, 160);
    events.clear();
    view->update(0.05f);
    EXPECT_TRUE(events.empty());  // inertia off

    view->setInertiaScrollEnabled(true);
    // Repeats the gesture that gave nothing above, so the switch alone makes the difference. Its
    // 50 points in 0.5 s start the content at 100 points per second.
    finger(Code::kBegan, 150, 110);
    view->update(0.5f);
    finger(Code::kMoved, 150, 160);  // 100 points per second
    finger(Code::kEnded, 150, 160);
    events.clear();
    const float released = pos().y;
    float last = released;
    int moving = 0;
    for (int i = 0; i < 20; ++i) {
        // 1/64 is exact in binary, so the frame times add up without rounding. The stop at 0.1 s
        // comes after 6.4 frames, well away from a frame's end.
        view->update(1.0f / 64);
        if (pos().y > last) moving++;
        last = pos().y;
    }
    // v = 100 - 1000 t reaches zero at 0.1 s, within the seventh frame, which stops without a step.
    EXPECT_EQ(moving, 6);
    EXPECT_EQ(count("SCROLLING"), 6);
    const float t = 6.0f / 64;
    // Distance under constant deceleration after the six whole frames: t = 0.09375 gives 9.375 -
    // 4.39, about 4.98 points.
    EXPECT_NEAR(last - released, 100 * t - 500 * t * t, 1e-3);
}

TEST_F(ScrollViewTest, scrollingPrecedesEveryStepAlsoEmptyOnesAndOnViewsThatDoNotScroll) {
    makeView(Dir::VERTICAL, Size(100, 3000));
    view->jumpToPercentVertical(50);
    finger(Code::kBegan, 150, 150);
    finger(Code::kMoved, 170, 150);  // sideways: a vertical step of zero
    EXPECT_EQ(events, Names{"SCROLLING"});
    finger(Code::kEnded, 170, 150);
    view->removeFromParent();

    makeView(Dir::NONE, Size(100, 300));
    const Vec2 start = pos();
    // This command starts even though the view scrolls in no direction: both updates report
    // scrolling, while the step itself is dropped and the content stays.
    view->scrollToBottom(1.0f, false);
    view->update(0.1f);
    view->update(0.1f);
    EXPECT_EQ(events, (Names{"SCROLLING", "SCROLLING"}));
    EXPECT_EQ(pos(), start);
}

TEST_F(ScrollViewTest, jumpsPlaceTheContentAtOnceAndOnlyWhereTheDirectionAllows) {
    struct Case {
        const char* name;
        Dir dir;
        // Lambdas without captures convert to this plain function pointer, so each row of a table
        // can carry its own command.
        void (*command)(ScrollView*);
        Vec2 expected;  // the inner container's position; 300 x 300 content in a 100 x 100 view
    };
    // There are 200 points of room on either axis. Vertical percent counts from the top, y = -200
    // + 2p, so 25 gives -150; horizontal percent counts from the left, x = -2p, so 50 gives -100.
    // Commands for both axes do nothing on a view with one direction, not even along the axis it
    // has.
    const Case cases[] = {
        {"percent 0 shows the top", Dir::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(0); }, {0, -200}},
        {"percent 100 shows the bottom", Dir::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(100); }, {0, 0}},
        {"percent 25", Dir::VERTICAL, [](ScrollView* v) { v->jumpToPercentVertical(25); }, {0, -150}},
        {"bottom", Dir::VERTICAL, [](ScrollView* v) { v->jumpToBottom(); }, {0, 0}},
        {"right", Dir::HORIZONTAL, [](ScrollView* v) { v->jumpToRight(); }, {-200, -200}},
        {"horizontal percent 100", Dir::HORIZONTAL, [](ScrollView* v) { v->jumpToPercentHorizontal(100); },
         {-200, -200}},
        {"corner on a vertical view", Dir::VERTICAL, [](ScrollView* v) { v->jumpToBottomRight(); }, {0, -200}},
        {"corner on both", Dir::BOTH, [](ScrollView* v) { v->jumpToBottomRight(); }, {-200, 0}},
        {"both percent on vertical", Dir::VERTICAL,
         [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(100, 100)); }, {0, -200}},
        {"both percent on both", Dir::BOTH, [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 100)); },
         {-100, 0}},
    };
    for (const Case& c : cases) {
        makeView(c.dir, Size(300, 300));
        // Brings each case to the same start, and the assertion stops the test if that fails, as
        // the expected places would mean nothing from elsewhere.
        view->jumpToTop();
        view->jumpToLeft();
        ASSERT_EQ(pos(), Vec2(0, -200));
        c.command(view);
        EXPECT_EQ(pos(), c.expected) << c.name;
        // Jumps are silent, unlike timed scrolls, which report each step.
        EXPECT_TRUE(events.empty()) << c.name;
        view->removeFromParent();
    }

    // With no room to scroll, top and bottom are the same place, and both jumps must leave the
    // content at 0.
    makeView(Dir::VERTICAL, Size(100, 100));  // content exactly as tall as the view
    view->jumpToBottom();
    view->jumpToTop();
    EXPECT_EQ(pos(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, commandsOutsideTheDirectionStartNothing) {
    makeView(Dir::VERTICAL, Size(300, 300));
    // These three commands need a view that scrolls both ways. On a vertical one they are dropped
    // whole, so its vertical half does not run either.
    view->scrollToTopLeft(1.0f, false);
    view->scrollToBottomRight(1.0f, true);
    view->scrollToPercentBothDirection(Vec2(50, 50), 1.0f, false);
    // Gives a scroll that had been started by mistake the time to show itself.
    view->update(0.1f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(pos(), Vec2(0, -200));
}

TEST_F(ScrollViewTest, attenuatedScrollRestsAfterItsTimeAndConstantOneStopsExactlyThere) {
    makeView(Dir::VERTICAL, Size(100, 300));
    view->scrollToBottom(1.0f, true);
    for (int i = 0; i < 30; ++i) view->update(1.0f / 60);
    // Uniform deceleration to zero covers three quarters of the way in the first half.
    EXPECT_NEAR(pos().y, -200 + 150, 0.05);
    // One frame more than the second needs, as 60 steps of 1/60 may add up to slightly less than
    // 1.
    for (int i = 0; i < 31; ++i) view->update(1.0f / 60);
    const float rest = pos().y;
    EXPECT_LE(rest, 1e-4);
    // What is left before the last frame of a uniform slowdown is the way times the square of that
    // frame's share of the time: 200 x (1/60)² = 0.056. The scroll may end without that step, but
    // it must not pass the destination.
    EXPECT_NEAR(rest, 0, 200.0f / 3600 + 1e-3);  // at most the last frame's short step short
    events.clear();
    // Once at rest, a further update brings neither an event nor a correction of the small
    // remainder.
    view->update(1.0f / 60);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(pos().y, rest);

    struct Case {
        Dir dir;
        void (*command)(ScrollView*);
        Vec2 destination;
    };
    const Case cases[] = {
        {Dir::VERTICAL, [](ScrollView* v) { v->scrollToBottom(1.0f, false); }, {0, 0}},
        {Dir::BOTH, [](ScrollView* v) { v->scrollToBottomRight(1.0f, false); }, {-200, 0}},
        {Dir::BOTH, [](ScrollView* v) { v->scrollToPercentBothDirection(Vec2(50, 50), 1.0f, false); }, {-100, -100}},
    };
    for (const Case& c : cases) {
        view->removeFromParent();
        makeView(c.dir, Size(300, 300));
        c.command(view);
        for (int i = 0; i < 30; ++i) view->update(1.0f / 60);
        // Without attenuation, half the time covers half the way. Measuring the distance from the
        // start checks both axes at once: for (-200, 0) the way is 282.8, so 141.4 here.
        EXPECT_NEAR(pos().distance(Vec2(0, -200)), c.destination.distance(Vec2(0, -200)) / 2, 0.05);
        for (int i = 0; i < 40; ++i) view->update(1.0f / 60);
        EXPECT_NEAR(pos().x, c.destination.x, 1e-4);
        EXPECT_NEAR(pos().y, c.destination.y, 1e-4);
    }
}

TEST_F(ScrollViewTest, scrollWithNoTimeJumpsToTheDestination) {
    const float times[] = {0.0f, -1.0f};
    // Zero and negative times count alike: the content is at its destination when the command
    // returns, with no update in between.
    for (float t : times) {
        makeView(Dir::VERTICAL, Size(100, 300));
        view->scrollToBottom(t, true);
        EXPECT_EQ(pos(), Vec2(0, 0)) << t;
        view->scrollToTop(t, false);
        EXPECT_EQ(pos(), Vec2(0, -200)) << t;
        // Shows that no scroll was left running behind the jump to pull the content away again.
        view->update(0.1f);
        EXPECT_EQ(pos(), Vec2(0, -200)) << t;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, aPressStopsARunningScroll) {
    makeView(Dir::VERTICAL, Size(100, 300));
    view->scrollToBottom(1.0f, false);
    // A tenth of the second moves the content by 20 of its 200 points, so the press catches it on
    // its way.
    view->update(0.1f);
    finger(Code::kBegan, 150, 150);
    const Vec2 held = pos();
    // Without the stop at the press this update would carry the content 20 points further.
    view->update(0.1f);
    EXPECT_EQ(pos(), held);
    finger(Code::kEnded, 150, 150);
}

TEST_F(ScrollViewTest, childrenLiveInTheInnerContainer) {
    makeView();
    ge::ui::Widget* a = ge::ui::Widget::create();
    a->setTag(7);
    a->setName("a");
    // The view passes children on to its inner container; counting, looking up and removing go
    // there as well, so callers need not know that the container exists.
    view->addChild(a);
    view->addChild(ge::ui::Widget::create(), 3, "b");
    view->addChild(nullptr);  // refused, no crash
    EXPECT_EQ(a->getParent(), inner());
    EXPECT_EQ(view->getChildrenCount(), 2);
    EXPECT_EQ(view->getChildByTag(7), a);
    EXPECT_NE(view->getChildByName("b"), nullptr);
    // The inner container is itself a child node of the view, but the list shown to callers leaves
    // it out.
    EXPECT_FALSE(view->getChildren().contains(inner()));
    // The layout type is passed on too, because the inner container is the one that holds the
    // children to arrange.
    view->setLayoutType(ge::ui::Layout::Type::VERTICAL);
    EXPECT_EQ(inner()->getLayoutType(), ge::ui::Layout::Type::VERTICAL);
    view->removeChild(a);
    EXPECT_EQ(view->getChildrenCount(), 1);
    view->removeAllChildren();
    EXPECT_EQ(inner()->getChildrenCount(), 0);
}

// Until init parents the inner container, the view is no ancestor of it: a view made without
// init (a script's new), itself a list or not, still refuses itself and its ancestors as children.
TEST_F(ScrollViewTest, aViewRefusesItselfAndItsAncestorsAsChildrenAlsoBeforeItsInit) {
    struct Case {
        const char* name;
        ScrollView* view;
    };
    // A view made with new has no owner yet, so it goes to the autorelease pool. The cast restores
    // the type the table needs.
    const auto uninitialised = [](ScrollView* v) { return static_cast<ScrollView*>(v->autorelease()); };
    for (const Case& c : {Case{"made with create", ScrollView::create()},
                          Case{"made without init", uninitialised(new ScrollView())},
                          Case{"a list without init", uninitialised(new ge::ui::ListView())}}) {
        ScrollView* v = c.view;
        ge::ui::Widget* holder = ge::ui::Widget::create();
        holder->addChild(v);
        // Taken after the view got its parent, since being added raises its count. From here on a
        // refused call must leave both counts alone.
        const uint32_t refs = v->getReferenceCount();
        const uint32_t holderRefs = holder->getReferenceCount();
        // Adding the view to itself or adding its holder would close a loop in the node tree, and
        // walking up or down it would never end.
        for (ge::Node* refused : {static_cast<ge::Node*>(v), static_cast<ge::Node*>(holder)}) {
            // The four forms of addChild are separate ways in, so each one has to refuse on its
            // own.
            v->addChild(refused);
            v->addChild(refused, 3);
            v->addChild(refused, 3, 7);
            v->addChild(refused, 3, "x");
        }
        EXPECT_EQ(v->getChildrenCount(), 0) << c.name;
        EXPECT_EQ(v->getParent(), holder) << c.name;
        EXPECT_EQ(holder->getParent(), nullptr) << c.name;
        EXPECT_EQ(v->getReferenceCount(), refs) << c.name;
        EXPECT_EQ(holder->getReferenceCount(), holderRefs) << c.name;
    }
}

TEST_F(ScrollViewTest, cloneKeepsTheSettingsTheContentAndTheListener) {
    makeView(Dir::BOTH, Size(300, 400));
    view->setBounceEnabled(true);
    view->setInertiaScrollEnabled(false);
    view->setLayoutType(ge::ui::Layout::Type::VERTICAL);
    view->addChild(ge::ui::Widget::create());
    // clone returns the base type; the cast also proves that the copy is a scroll view and not a
    // plain widget.
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "ScrollView");
    EXPECT_EQ(copy->getDirection(), Dir::BOTH);
    EXPECT_EQ(copy->getInnerContainerSize(), Size(300, 400));
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    // The test never turned clipping on, so this is the view's default, present in the copy as
    // well.
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getLayoutType(), ge::ui::Layout::Type::VERTICAL);
    EXPECT_EQ(copy->getChildrenCount(), 1);
    events.clear();
    // A silent jump, so it adds nothing to the log and the single event below comes from the
    // update.
    copy->jumpToTop();
    copy->scrollToBottom(1.0f, false);
    copy->update(0.1f);
    EXPECT_EQ(events, Names{"SCROLLING"});  // the model's listener came along
    // The shared listener is handed the copy as sender, not the model it was registered on.
    EXPECT_EQ(lastSender, copy);

    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("ScrollView");
    ASSERT_NE(dynamic_cast<ScrollView*>(made), nullptr);
    // A view made by name starts out vertical, the default that no call here has set.
    EXPECT_EQ(static_cast<ScrollView*>(made)->getDirection(), Dir::VERTICAL);
}

} // namespace
