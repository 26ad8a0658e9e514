// The action base, Speed and Follow.
#include <gtest/gtest.h>

#include "2d/actions/Action.h"
#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "engine/2d/actions/ActionTestSupport.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Checks the defaults of the action base, then the two wrappers built on it: Speed, which scales
// the time given to an inner action, and Follow, which moves one node to keep another in view.
// PlainAction overrides nothing, so what it reports is the base's own behaviour. The Speed tests
// read a log written by a recording inner action, while the Follow tests set a screen size and
// compare positions after a single step.
class PlainAction : public ge::Action {
public:
    static PlainAction* create() {
        auto* a = new PlainAction();
        a->autorelease();
        return a;
    }
};

class ActionBaseTest : public DirectorTestBase {};

TEST_F(ActionBaseTest, newActionHasNoTagNoTargetsAndIsDone) {
    PlainAction* a = PlainAction::create();
    EXPECT_EQ(a->getTag(), -1);
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getOriginalTarget(), nullptr);
    EXPECT_TRUE(a->isDone());
    EXPECT_EQ(a->clone(), nullptr);
    EXPECT_EQ(a->reverse(), nullptr);
    a->setTag(7);
    EXPECT_EQ(a->description(), "<Action | Tag = 7");
}

TEST_F(ActionBaseTest, stopClearsTargetButKeepsStartingTarget) {
    ge::Node* node = ge::Node::create();
    PlainAction* a = PlainAction::create();
    a->startWithTarget(node);
    EXPECT_EQ(a->getTarget(), node);
    // Only the current target is cleared. The starting target stays readable after the stop.
    a->stop();
    EXPECT_EQ(a->getTarget(), nullptr);
    EXPECT_EQ(a->getOriginalTarget(), node);
}

TEST_F(ActionBaseTest, speedScalesTimeAndZeroFreezes) {
    std::vector<std::string> log;
    RecordingAction* inner = RecordingAction::create("a", 1.0f, &log);
    ge::Speed* speed = ge::Speed::create(inner, 0.0f);
    ASSERT_NE(speed, nullptr);
    ge::Node* node = ge::Node::create();
    speed->startWithTarget(node);
    EXPECT_EQ(log.back(), "a:start");
    // At speed 0 each step reaches the inner action as 0 seconds, so five seconds leave it at its
    // start and not done.
    for (int i = 0; i < 5; ++i) speed->step(1.0f);
    EXPECT_EQ(inner->getElapsed(), 0.0f);
    EXPECT_FALSE(speed->isDone());
    speed->setSpeed(2.0f);
    // 0.25 s at speed 2 gives the inner action 0.5 s, half of its 1 s. The same step again
    // completes it.
    speed->step(0.25f);
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.5f);
    EXPECT_EQ(log.back(), "a:update(0.5)");
    speed->step(0.25f);
    EXPECT_TRUE(speed->isDone());
    speed->stop();
    EXPECT_EQ(log.back(), "a:stop");
    EXPECT_EQ(speed->getTarget(), nullptr);
}

TEST_F(ActionBaseTest, speedInnerActionSwapAndNullRefused) {
    std::vector<std::string> log;
    RecordingAction* inner = RecordingAction::create("a", 1.0f, &log);
    ge::Speed* speed = ge::Speed::create(inner, 1.0f);
    const uint32_t count = inner->getReferenceCount();
    // Setting the action it already holds must leave the count as it was, neither leaking a
    // reference nor dropping the last one.
    speed->setInnerAction(inner);
    EXPECT_EQ(inner->getReferenceCount(), count);
    ge::Speed* copy = speed->clone();
    ASSERT_NE(copy, nullptr);
    // The clone wraps a copy, so the two Speed actions do not drive the same inner action.
    EXPECT_NE(copy->getInnerAction(), inner);
    EXPECT_EQ(copy->getSpeed(), 1.0f);
    ge::Speed* back = speed->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<RecordingAction*>(back->getInnerAction())->name, "a'");
    EXPECT_EQ(ge::Speed::create(nullptr, 1.0f), nullptr);
}

class FollowTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        // Sets a 480 by 320 window, whose centre (240, 160) is behind the expected positions in
        // the tests below.
        ge::Director::getInstance()->setOpenGLView(FakeGLView::create(480, 320));
        layer = ge::Node::create();
        followed = ge::Node::create();
    }
    ge::Node* layer = nullptr;
    ge::Node* followed = nullptr;
};

TEST_F(FollowTest, withoutRectangleCentresFollowedNodeUnclamped) {
    ASSERT_EQ(ge::Director::getInstance()->getWinSize().width, 480.0f);
    ge::Follow* follow = ge::Follow::create(followed);
    EXPECT_FALSE(follow->isBoundarySet());
    follow->startWithTarget(layer);
    followed->setPosition(1000.0f, -50.0f);
    follow->step(0.1f);
    // The layer goes to the screen centre minus the followed position: 240 - 1000 = -760 and 160 +
    // 50 = 210.
    EXPECT_EQ(layer->getPosition(), ge::Vec2(240.0f - 1000.0f, 160.0f + 50.0f));
}

TEST_F(FollowTest, clampsToWorldRectangle) {
    struct Case {
        ge::Rect world;
        ge::Vec2 followedAt;
        ge::Vec2 expected;
    };
    // For a 1000 by 1000 world, x may run from 480 - 1000 = -520 to 0 and y from 320 - 1000 = -680
    // to 0; following (500, 500) gives (-260, -340), inside both ranges. A world 200 wide cannot
    // fill the screen, so x rests at (480 - 200) / 2 = 140.
    const Case cases[] = {
        // World larger than the screen: clamped in both directions.
        {{0, 0, 1000, 1000}, {5000, 5000}, {-520, -680}},
        {{0, 0, 1000, 1000}, {-100, -100}, {0, 0}},
        {{0, 0, 1000, 1000}, {500, 500}, {-260, -340}},
        // Narrower but taller: x fixed at the middle, only y clamped.
        {{0, 0, 200, 1000}, {5000, 5000}, {140, -680}},
        {{0, 0, 200, 1000}, {-900, 400}, {140, -240}},
    };
    for (const Case& c : cases) {
        // A new target for each case, so no position carries over from the one before.
        ge::Node* target = ge::Node::create();
        ge::Follow* follow = ge::Follow::create(followed, c.world);
        EXPECT_TRUE(follow->isBoundarySet());
        follow->startWithTarget(target);
        followed->setPosition(c.followedAt);
        follow->step(0.0f);
        EXPECT_EQ(target->getPosition(), c.expected) << c.followedAt.x << "," << c.followedAt.y;
    }
}

TEST_F(FollowTest, worldSmallerThanScreenNeverMoves) {
    ge::Follow* follow = ge::Follow::create(followed, ge::Rect(0, 0, 100, 100));
    // An arbitrary position away from the origin, so that a step which wrongly centred or reset
    // the layer would show.
    layer->setPosition(7.0f, 9.0f);
    follow->startWithTarget(layer);
    followed->setPosition(300.0f, -300.0f);
    follow->step(0.1f);
    EXPECT_EQ(layer->getPosition(), ge::Vec2(7.0f, 9.0f));
}

TEST_F(FollowTest, boundarySetWithoutRectangleHoldsOrigin) {
    ge::Follow* follow = ge::Follow::create(followed);
    // Turns clamping on with no rectangle given. Unclamped, the layer would go to (207, 116); here
    // it is held at the origin.
    follow->setBoundarySet(true);
    follow->startWithTarget(layer);
    followed->setPosition(33.0f, 44.0f);
    follow->step(0.1f);
    EXPECT_EQ(layer->getPosition(), ge::Vec2(0.0f, 0.0f));
}

TEST_F(FollowTest, doneWhenFollowedNodeLeavesRunningScene) {
    ge::Scene* scene = ge::Scene::create();
    scene->addChild(followed);
    // Entering the scene makes the followed node running, which is what isDone looks at; the
    // action itself need not have been started.
    scene->onEnter();
    ge::Follow* follow = ge::Follow::create(followed);
    EXPECT_FALSE(follow->isDone());
    followed->removeFromParentAndCleanup(true);
    EXPECT_TRUE(follow->isDone());
    scene->onExit();
}

TEST_F(FollowTest, nullFollowedNodeRefused) {
    EXPECT_EQ(ge::Follow::create(nullptr), nullptr);
}

} // namespace
