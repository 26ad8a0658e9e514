// ge::extension::ScrollView without drawing: the drag threshold in inches, damping past the
// limits, inertia and settling, clamping without bounce, zoom by call and by pinch, the view
// rectangle under negative scales, touch bookkeeping and the container.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/node/Layer.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "engine/extensions/scroll-view/ScrollViewTestSupport.h"
#include "extensions/scroll-view/ScrollView.h"

namespace {

using Code = ge::EventTouch::EventCode;
using ge::extension::ScrollView;
using Direction = ScrollView::Direction;

// Opens the settling step to the tests.
class ProbeScrollView : public ScrollView {
public:
    // Builds the probe itself, as ScrollView::create would give a plain ScrollView without the
    // opened method. The result is autoreleased, so a parent or a RefPtr has to hold it if it is
    // to last.
    static ProbeScrollView* create(const ge::Size& size) {
        auto* view = new ProbeScrollView();
        view->initWithViewSize(size, nullptr);
        view->autorelease();
        return view;
    }
    using ScrollView::relocateContainer;
};

// Touches go through the view's coordinate round trip, which costs a few ulps.
::testing::AssertionResult nearVec(const ge::Vec2& got, const ge::Vec2& want) {
    if (std::fabs(got.x - want.x) < 1e-3f && std::fabs(got.y - want.y) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

class ExtensionScrollViewTest : public scrolltest::ScrollSceneTest {
protected:
    // A 200 x 200 view at the origin over a container of the given size, offset as given.
    ScrollView* makeView(ge::Size content, ge::Vec2 offset, Direction dir = Direction::VERTICAL) {
        // The delegate goes in after the offset, so the set-up itself is not noted. The view
        // bounces unless told otherwise, so an offset beyond the limits is kept as asked; the
        // damping and settling tests start from such offsets.
        ScrollView* view = ProbeScrollView::create(ge::Size(200, 200));
        view->setPosition(ge::Vec2::ZERO);
        view->setContentSize(content);
        view->setDirection(dir);
        view->setContentOffset(offset);
        view->setDelegate(&noted);
        scene->addChild(view);
        return view;
    }
    // Finger down at (100, 50), then past the threshold with a move that itself scrolls by
    // nothing, so that the next move is a real step.
    void startDrag(Direction dir = Direction::VERTICAL) {
        // The 20 points of the second call exceed the threshold of about 14.26. The drag then
        // counts from the new finger place, so after a vertical start a move to y 80 is a step of
        // 10, not 30.
        finger(Code::kBegan, 100, 50);
        finger(Code::kMoved, dir == Direction::HORIZONTAL ? 120 : 100, dir == Direction::HORIZONTAL ? 50 : 70);
    }
    scrolltest::NotingScrollDelegate noted;
};

// A one-way view measures only its own axis, by magnitude: 30 points sideways do not start a
// vertical drag, and -14.5 counts like 14.5. With BOTH the straight distance counts: (10, 10) is
// 14.14 and stays under 14.2625, (11, 10) is 14.87 and passes.
TEST_F(ExtensionScrollViewTest, dragMustPassSevenSixtiethsOfAnInchAndTheCrossingMoveScrollsByNothing) {
    // 0.04375 in x 326 dpi / GL scale 1 = 14.2625 points.
    struct Case {
        Direction dir;
        float dx, dy;
        bool crosses;
    } cases[] = {
        {Direction::VERTICAL, 0, 14.0f, false},   {Direction::VERTICAL, 0, 14.5f, true},
        {Direction::VERTICAL, 0, -14.5f, true},   {Direction::VERTICAL, 30, 5, false},
        {Direction::HORIZONTAL, 14.0f, 0, false}, {Direction::HORIZONTAL, -14.5f, 30, true},
        {Direction::BOTH, 10, 10, false},         {Direction::BOTH, 11, 10, true},
    };
    for (const Case& c : cases) {
        // A 1000-point container in a 200-point view may sit from -800 to 0, so -400 leaves room
        // both ways and an unchanged offset cannot be the work of a limit.
        ScrollView* view = makeView(ge::Size(1000, 1000), ge::Vec2(-400, -400), c.dir);
        finger(Code::kBegan, 100, 100);
        finger(Code::kMoved, 100 + c.dx, 100 + c.dy);
        EXPECT_EQ(view->isTouchMoved(), c.crosses) << c.dx << "," << c.dy;
        EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(-400, -400))) << c.dx << "," << c.dy;
        finger(Code::kEnded, 100 + c.dx, 100 + c.dy);
        // The view leaves the scene before the next case, or it would lie under the same finger as
        // its successor.
        view->removeFromParent();
    }
}

// The crossing move to (130, 130) is swallowed, so only the step from there to (135, 137) counts:
// +5 in x and +7 in y, each applied only if the direction allows it. From -400 that gives -395 and
// -393.
TEST_F(ExtensionScrollViewTest, movesAfterTheThresholdScrollAlongTheDirectionOnly) {
    struct Case {
        Direction dir;
        ge::Vec2 expected;
    } cases[] = {
        {Direction::VERTICAL, ge::Vec2(-400, -393)},
        {Direction::HORIZONTAL, ge::Vec2(-395, -400)},
        {Direction::BOTH, ge::Vec2(-395, -393)},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(ge::Size(1000, 1000), ge::Vec2(-400, -400), c.dir);
        finger(Code::kBegan, 100, 100);
        finger(Code::kMoved, 130, 130);  // past the threshold in every direction
        finger(Code::kMoved, 135, 137);
        EXPECT_TRUE(nearVec(view->getContentOffset(), c.expected)) << static_cast<int>(c.dir);
        EXPECT_TRUE(view->isDragging());
        finger(Code::kEnded, 135, 137);
        // Lifting the last finger clears both flags, so the next touch has to pass the threshold
        // anew.
        EXPECT_FALSE(view->isDragging());
        EXPECT_FALSE(view->isTouchMoved());
        view->removeFromParent();
    }
}

// The limits here are -800 to 0 in y and exactly 0 in x. From y 20 a move of 10 adds 10 x 0.35 =
// 3.5. From -820 the move is damped as well, although it leads back towards the limit. Each axis
// is judged alone: in the fourth case x is outside and gains 3.5 while y is inside and gains the
// full 10.
TEST_F(ExtensionScrollViewTest, containerOutsideItsLimitsFollowsTheFingerAtPointThirtyFive) {
    struct Case {
        Direction dir;
        ge::Vec2 start;
        ge::Vec2 expected;  // after a further move of (+10, +10)
    } cases[] = {
        {Direction::VERTICAL, ge::Vec2(0, -400), ge::Vec2(0, -390)},
        {Direction::VERTICAL, ge::Vec2(0, 20), ge::Vec2(0, 23.5f)},
        {Direction::VERTICAL, ge::Vec2(0, -820), ge::Vec2(0, -816.5f)},
        {Direction::BOTH, ge::Vec2(30, -400), ge::Vec2(33.5f, -390)},
        {Direction::BOTH, ge::Vec2(30, 20), ge::Vec2(33.5f, 23.5f)},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(ge::Size(200, 1000), c.start, c.dir);
        finger(Code::kBegan, 100, 50);
        finger(Code::kMoved, 100, 70);
        finger(Code::kMoved, 110, 80);
        const ge::Vec2 offset = view->getContentOffset();
        EXPECT_TRUE(nearVec(offset, c.expected)) << c.start.x << "," << c.start.y;
        finger(Code::kCancelled, 110, 80);
        view->removeFromParent();
    }
}

// The last step of the drag becomes the speed of the glide. Step k is 10 x 0.95^k: the 45th is
// about 1.047 and still runs, the next would be about 0.995 and does not. Together they add about
// 180 points, so the container rests near -210, well inside its limits.
TEST_F(ExtensionScrollViewTest, inertiaLosesFivePercentPerFrameAndStopsAtOnePoint) {
    ScrollView* view = makeView(ge::Size(200, 1000), ge::Vec2(0, -400));
    startDrag();
    finger(Code::kMoved, 100, 80);  // a step of 10
    ASSERT_NEAR(view->getContentOffset().y, -390, 1e-3);
    finger(Code::kEnded, 100, 80);

    std::vector<float> steps;
    float last = view->getContentOffset().y;
    // 80 frames leave plenty of time after the 45 steps. Frames that change nothing are not
    // counted, so any late settling move would show up as an extra step.
    for (int i = 0; i < 80; ++i) {
        getest::runFrame();
        const float now = view->getContentOffset().y;
        if (now != last) steps.push_back(now - last);
        last = now;
    }
    // 10 x 0.95^k until the step left for the next frame is at most one point: 45 frames.
    ASSERT_EQ(steps.size(), 45u);
    float expected = 10.0f;
    for (float step : steps) {
        EXPECT_NEAR(step, expected, 1e-3);
        expected *= 0.95f;
    }
    // Inside the limits: no settling move afterwards.
    EXPECT_NEAR(last, -390 + 10 * (1 - std::pow(0.95f, 45)) / 0.05f, 2e-2);
    EXPECT_FALSE(view->isDragging());
}

// The insets lie 40 points, a fifth of the view's 200, beyond the limits: 0 + 40 above, -800 - 40
// below in y, and 0 - 40 below in x, where the container is as wide as the view.
TEST_F(ExtensionScrollViewTest, inertiaStopsAtTheInsetAndTheContainerSettlesBack) {
    ScrollView* view = makeView(ge::Size(200, 1000), ge::Vec2(0, -30));
    EXPECT_TRUE(view->getMaxInset().equals(ge::Vec2(40, 40)));
    EXPECT_TRUE(view->getMinInset().equals(ge::Vec2(-40, -840)));
    startDrag();
    finger(Code::kMoved, 100, 80);
    finger(Code::kEnded, 100, 80);
    int frames = 0;
    // The frame bound keeps the loop from running for ever if the glide dies before the inset; the
    // assertion after it tells the two ways out apart.
    while (view->getContentOffset().y < 40 && frames < 30) {
        getest::runFrame();
        frames++;
    }
    ASSERT_GE(view->getContentOffset().y, 40) << "never reached the inset";
    const float peak = view->getContentOffset().y;
    getest::runFrame();
    // Less or equal, since the first settling frame may not have moved the container yet.
    EXPECT_LE(view->getContentOffset().y, peak);  // inertia over, the settling runs
    // Forgets the offsets noted during the drag and the glide, so that the count below is of
    // settling alone.
    noted.offsets.clear();
    runFor(0.4);
    EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(0, 0)));
    EXPECT_GE(noted.offsets.size(), 2u);  // each animated frame and the end reach the delegate
}

// The lowest offset is view size minus container size, the highest 0. For 600 x 1000 that is
// (-400, -800), so (-500, 10) becomes (-400, 0). For 100 x 100 the lowest offset is +100, above
// the highest; the lower bound wins, and the result is 100 on both axes.
TEST_F(ExtensionScrollViewTest, withoutBounceOffsetsStayWithinTheLimits) {
    struct Case {
        ge::Size content;
        ge::Vec2 asked;
        ge::Vec2 got;
    } cases[] = {
        {ge::Size(200, 1000), ge::Vec2(0, 50), ge::Vec2(0, 0)},
        {ge::Size(200, 1000), ge::Vec2(0, -5000), ge::Vec2(0, -800)},
        {ge::Size(200, 1000), ge::Vec2(-30, -100), ge::Vec2(0, -100)},
        {ge::Size(600, 1000), ge::Vec2(-500, 10), ge::Vec2(-400, 0)},
        // A container smaller than the view clamps both ways to its minimum offset.
        {ge::Size(100, 100), ge::Vec2(-50, -50), ge::Vec2(100, 100)},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(c.content, ge::Vec2::ZERO, Direction::BOTH);
        view->setBounceable(false);
        view->setContentOffset(c.asked);
        EXPECT_TRUE(view->getContentOffset().equals(c.got)) << c.asked.x << "," << c.asked.y;
        view->removeFromParent();
    }

    // A drag past the top keeps the container at it.
    ScrollView* view = makeView(ge::Size(200, 1000), ge::Vec2(0, -5));
    view->setBounceable(false);
    startDrag();
    // Starts at -5, and the step from y 70 to 120 would carry the container to 45; without bounce
    // it stops at 0.
    finger(Code::kMoved, 100, 120);
    EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(0, 0)));
    finger(Code::kEnded, 100, 120);
    // A few frames more, to see that neither a glide nor a settling move shifts the container
    // after the finger is up.
    runFrames(3);
    EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(0, 0)));
}

// Settling differs from the clamp without bounce, which puts this container at (100, 100). Here x
// goes to 0, the left edge, and y to 200 - 100 = 100, where the upper edges of container and view
// meet. Passing false moves it at once, so the offset can be read without running frames. The cast
// holds because makeView creates a ProbeScrollView.
TEST_F(ExtensionScrollViewTest, smallContainerSettlesAtTheLeftAndTheTop) {
    auto* view = static_cast<ProbeScrollView*>(makeView(ge::Size(100, 100), ge::Vec2(37, -12), Direction::BOTH));
    EXPECT_TRUE(view->minContainerOffset().equals(ge::Vec2(100, 100)));
    view->relocateContainer(false);
    EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(0, 100)));
}

// Equal scales of 1 lock the zoom. Scaling works from the container's lower left corner, so the
// offset has to shift to hold the centre. For 1.5 from offset -100, container point 200 lies under
// view point 100, and the new offset must be 100 - 200 x 1.5 = -200.
TEST_F(ExtensionScrollViewTest, zoomIsClampedToTheScalesAndKeepsThePointUnderTheCentre) {
    struct Case {
        float minScale, maxScale, asked, got;
    } cases[] = {
        {1, 1, 3, 1}, {1, 1, 0.2f, 1}, {0.5f, 2, 5, 2}, {0.5f, 2, 0.1f, 0.5f}, {0.5f, 2, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        ScrollView* view = makeView(ge::Size(400, 400), ge::Vec2(-100, -100), Direction::BOTH);
        view->setMinScale(c.minScale);
        view->setMaxScale(c.maxScale);
        const ge::Vec2 centre = view->convertToWorldSpace(ge::Vec2(100, 100));
        // Taken before the zoom: this names a fixed point of the container, whose place on screen
        // is compared afterwards.
        const ge::Vec2 underCentre = view->getContainer()->convertToNodeSpace(centre);
        view->setZoomScale(c.asked);
        EXPECT_FLOAT_EQ(view->getZoomScale(), c.got) << c.asked;
        const ge::Vec2 after = view->getContainer()->convertToWorldSpace(underCentre);
        EXPECT_NEAR(after.x, centre.x, 1e-3) << c.asked;
        EXPECT_NEAR(after.y, centre.y, 1e-3) << c.asked;
        view->removeFromParent();
    }

    ScrollView* view = makeView(ge::Size(400, 400), ge::Vec2(-100, -100), Direction::BOTH);
    view->setMaxScale(2);
    noted.heard.clear();
    view->setZoomScale(2);
    // One zoom makes two calls in this order: the scale changes first, then the offset that keeps
    // the centre in place.
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"zoom", "scroll"}));
    noted.heard.clear();
    view->setZoomScale(2);  // the present scale: nothing
    EXPECT_TRUE(noted.heard.empty());
    view->setZoomScale(1, true);
    // An animated zoom changes nothing within the call itself; the scale is still 2 until frames
    // run.
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2);
    runFor(0.4);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1);
}

// The fingers start 100 points apart and end 200 apart, so the zoom goes from 1 to 200 / 100 = 2.
// The scale range is opened first, because a pinch result beyond it would be clamped.
TEST_F(ExtensionScrollViewTest, pinchZoomsByTheRatioOfFingerDistancesAndAFourthFingerIsRefused) {
    ScrollView* view = makeView(ge::Size(400, 400), ge::Vec2(-100, -100), Direction::BOTH);
    view->setMinScale(0.5f);
    view->setMaxScale(4);
    finger(Code::kBegan, 50, 100, 0);
    EXPECT_TRUE(view->isDragging());
    finger(Code::kBegan, 150, 100, 1);
    // The second finger turns the drag into a pinch. From here the touch length is the distance
    // between the fingers and the touch point their middle; the view sits at the origin, so the
    // numbers match the scene's.
    EXPECT_FALSE(view->isDragging());
    EXPECT_NEAR(view->getTouchLength(), 100, 1e-3);
    EXPECT_TRUE(nearVec(view->getTouchPoint(), ge::Vec2(100, 100)));
    finger(Code::kMoved, 250, 100, 1);
    EXPECT_NEAR(view->getZoomScale(), 2, 1e-4);

    finger(Code::kBegan, 20, 20, 2);
    EXPECT_EQ(view->getTouchCount(), 3u);
    // Three touches is the most the view holds, so the count stays at 3.
    finger(Code::kBegan, 30, 30, 3);
    EXPECT_EQ(view->getTouchCount(), 3u);
    // The third finger neither scrolls nor zooms.
    const ge::Vec2 offset = view->getContentOffset();
    finger(Code::kMoved, 60, 60, 2);
    EXPECT_TRUE(view->getContentOffset().equals(offset));
    EXPECT_NEAR(view->getZoomScale(), 2, 1e-4);

    // Ending these three empties the list, since finger 3 was never taken into it.
    for (int id : {0, 1, 2}) finger(Code::kEnded, 60, 60, id);
    EXPECT_EQ(view->getTouchCount(), 0u);
    EXPECT_FALSE(view->isDragging());
}

// Scales of (-2, -0.5) on a 200 x 100 view must give a rectangle of 400 x 50. With a negative
// width or height no point would lie inside it, and a mirrored view could take no touch; the
// finger at the middle checks that it still does.
TEST_F(ExtensionScrollViewTest, viewRectangleStaysPositiveUnderNegativeScales) {
    struct Case {
        float sx, sy;
    } cases[] = {{1, 1}, {-1, 1}, {1, -1}, {-2, -0.5f}};
    for (const Case& c : cases) {
        ScrollView* view = ScrollView::create(ge::Size(200, 100));
        view->setPosition(ge::Vec2(300, 200));
        view->setScale(c.sx, c.sy);
        scene->addChild(view);
        const ge::Rect rect = view->getViewRect();
        const ge::Rect box = view->getBoundingBox();
        EXPECT_FLOAT_EQ(rect.size.width, 200 * std::fabs(c.sx)) << c.sx << "," << c.sy;
        EXPECT_FLOAT_EQ(rect.size.height, 100 * std::fabs(c.sy)) << c.sx << "," << c.sy;
        EXPECT_NEAR(rect.origin.x, box.origin.x, 1e-3) << c.sx << "," << c.sy;
        EXPECT_NEAR(rect.origin.y, box.origin.y, 1e-3) << c.sx << "," << c.sy;
        finger(Code::kBegan, rect.getMidX(), rect.getMidY());
        EXPECT_EQ(view->getTouchCount(), 1u) << c.sx << "," << c.sy;
        finger(Code::kEnded, rect.getMidX(), rect.getMidY());
        view->removeFromParent();
    }
}

// The view sits at the origin and is 200 wide, so x 250 misses it. Being hidden counts through the
// parents too: with only the holder hidden, the view still calls itself visible but must refuse
// the finger.
TEST_F(ExtensionScrollViewTest, touchesOutsideOrOnHiddenViewsAreRefusedAndUntakenCancelsChangeNothing) {
    ge::Node* holder = ge::Node::create();
    scene->addChild(holder);
    ScrollView* view = ScrollView::create(ge::Size(200, 200));
    holder->addChild(view);

    finger(Code::kBegan, 250, 50);
    EXPECT_EQ(view->getTouchCount(), 0u);
    finger(Code::kEnded, 250, 50);

    view->setVisible(false);
    finger(Code::kBegan, 50, 50);
    EXPECT_EQ(view->getTouchCount(), 0u);
    finger(Code::kEnded, 50, 50);
    view->setVisible(true);
    holder->setVisible(false);
    finger(Code::kBegan, 50, 50);
    EXPECT_EQ(view->getTouchCount(), 0u);
    finger(Code::kEnded, 50, 50);
    holder->setVisible(true);

    finger(Code::kBegan, 50, 50, 0);
    ASSERT_EQ(view->getTouchCount(), 1u);
    ge::Touch* stranger = makeTouch(7, 10, 10);
    // Handed to the view directly. It must look for the touch in its own list and not simply drop
    // its state, or finger 0 would lose its drag.
    view->onTouchCancelled(stranger, nullptr);
    EXPECT_EQ(view->getTouchCount(), 1u);
    EXPECT_TRUE(view->isDragging());

    // Switching touches off also drops the finger being held and ends the drag; otherwise the view
    // would go on waiting for an end that no longer reaches it.
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_EQ(view->getTouchCount(), 0u);
    EXPECT_FALSE(view->isDragging());
    finger(Code::kEnded, 50, 50, 0);
    finger(Code::kBegan, 50, 50, 0);
    EXPECT_EQ(view->getTouchCount(), 0u);
    finger(Code::kEnded, 50, 50, 0);
    view->setTouchEnabled(true);
    EXPECT_TRUE(view->isTouchEnabled());
    finger(Code::kBegan, 50, 50, 0);
    EXPECT_EQ(view->getTouchCount(), 1u);
    finger(Code::kEnded, 50, 50, 0);
}

// The view has one child of its own, the container, and passes further children and the content
// size on to it. Offsets and limits are reckoned from the container's lower left corner, so
// whichever node takes that role must have its anchor at zero and must not ignore it.
TEST_F(ExtensionScrollViewTest, containerSwapAndChildrenGoingIntoTheContainer) {
    ScrollView* view = ScrollView::create(ge::Size(200, 200));
    ASSERT_NE(view, nullptr);
    ge::Node* first = view->getContainer();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getAnchorPoint().equals(ge::Vec2::ZERO));
    EXPECT_FALSE(first->isIgnoreAnchorPointForPosition());

    // Nothing, the view itself or a node above it: the container stays.
    ge::Node* holder = ge::Node::create();
    holder->addChild(view);
    // Taking the view or a node above it as container would make a node its own ancestor, a ring
    // of parents that hold each other alive.
    for (ge::Node* refused : {static_cast<ge::Node*>(nullptr), static_cast<ge::Node*>(view), holder}) {
        view->setContainer(refused);
        EXPECT_EQ(view->getContainer(), first);
    }
    view->setContentSize(ge::Size(50, 60));
    EXPECT_TRUE(first->getContentSize().equals(ge::Size(50, 60)));

    ge::Node* child = ge::Node::create();
    // Both forms of addChild, by tag and by name, have to pass the node on; a child of the view
    // itself would not scroll.
    view->addChild(child, 3, 42);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(first->getChildByTag(42), child);
    ge::Node* named = ge::Node::create();
    view->addChild(named, 1, std::string("named"));
    EXPECT_EQ(first->getChildByName("named"), named);

    // The present container again: kept alive through the swap.
    view->setContainer(first);
    EXPECT_EQ(view->getContainer(), first);
    ASSERT_EQ(view->getChildrenCount(), 1);
    EXPECT_EQ(view->getChildren().at(0), first);

    ge::Layer* second = ge::Layer::create();
    // A centred anchor to start with, so that the reset by setContainer can be seen.
    second->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    view->setContainer(second);
    EXPECT_EQ(view->getContainer(), second);
    EXPECT_TRUE(second->getAnchorPoint().equals(ge::Vec2::ZERO));
    EXPECT_FALSE(second->isIgnoreAnchorPointForPosition());
    ASSERT_EQ(view->getChildrenCount(), 1);
    EXPECT_EQ(view->getChildren().at(0), second);
    // The view size is kept apart from the content size, which is the container's: a larger
    // container moves the limits to 200 - 300 = -100 and 200 - 500 = -300 but not the window.
    EXPECT_TRUE(view->getViewSize().equals(ge::Size(200, 200)));

    view->setContentSize(ge::Size(300, 500));
    EXPECT_TRUE(second->getContentSize().equals(ge::Size(300, 500)));
    EXPECT_TRUE(view->getContentSize().equals(ge::Size(300, 500)));
    EXPECT_TRUE(view->minContainerOffset().equals(ge::Vec2(-100, -300)));
}

// The window shows the container from minus the offset upwards for 200 points. At -400 that is 400
// to 600, with the node at 450 inside and the one at 700 outside; at -650 it is 650 to 850 and the
// two change places.
TEST_F(ExtensionScrollViewTest, animatedOffsetReportsEveryFrameAndVisibilityFollowsTheWindow) {
    ScrollView* view = makeView(ge::Size(200, 1000), ge::Vec2(0, -400));
    ge::Node* near = ge::Node::create();
    near->setContentSize(ge::Size(10, 10));
    near->setPosition(ge::Vec2(0, 450));
    ge::Node* far = ge::Node::create();
    far->setContentSize(ge::Size(10, 10));
    far->setPosition(ge::Vec2(0, 700));
    view->addChild(near);
    view->addChild(far);
    EXPECT_TRUE(view->isNodeVisible(near));
    EXPECT_FALSE(view->isNodeVisible(far));

    noted.offsets.clear();
    view->setContentOffset(ge::Vec2(0, -650), true);
    // The animated call only starts the move; the old offset holds until frames run.
    EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(0, -400)));
    runFor(0.4);
    EXPECT_TRUE(view->getContentOffset().equals(ge::Vec2(0, -650)));
    EXPECT_GE(noted.offsets.size(), 3u);
    // The last report is the exact target, not a value just short of it, so a delegate that keeps
    // the latest offset ends up right.
    EXPECT_TRUE(noted.offsets.back().equals(ge::Vec2(0, -650)));
    EXPECT_FALSE(view->isNodeVisible(near));
    EXPECT_TRUE(view->isNodeVisible(far));
}

// removeAllChildren takes away the reference held by the child list, and clearing the pool the one
// left from creation. What remains is the view's own hold on the container. The view is in no
// scene, so the RefPtr is what keeps it alive through the same clearing.
TEST_F(ExtensionScrollViewTest, emptyingTheChildListLeavesTheContainerToTheView) {
    const ge::RefPtr<ScrollView> view(ScrollView::create(ge::Size(200, 200)));
    ASSERT_TRUE(view);
    ge::Node* container = view->getContainer();
    view->removeAllChildren();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(view->getContainer(), container);
    view->setContentSize(ge::Size(50, 60));
    EXPECT_TRUE(container->getContentSize().equals(ge::Size(50, 60)));

    // Out of the list the container has no parent, so the view is no ancestor of it: the view
    // itself or a node above it, put in the container, would keep the view alive for ever.
    ge::Node* holder = ge::Node::create();
    holder->addChild(view.get());
    // Counted after the holder has taken its reference, so any later rise would come from a
    // refused node that was added all the same.
    const uint32_t refs = view->getReferenceCount();
    for (ge::Node* refused : {static_cast<ge::Node*>(view.get()), holder}) {
        view->addChild(refused, 0, 1);
        view->addChild(refused, 0, std::string("refused"));
    }
    EXPECT_EQ(container->getChildrenCount(), 0);
    EXPECT_EQ(holder->getParent(), nullptr);
    EXPECT_EQ(view->getReferenceCount(), refs);
}

} // namespace
