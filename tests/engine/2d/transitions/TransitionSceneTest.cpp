// ge::TransitionScene: the notifications each scene gets, input switched off meanwhile, the
// drawing order, the reset and the hand-over one tick after finish, and the creation rules, for
// the base and (as a table) for every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "2d/transitions/TransitionFade.h"
#include "2d/transitions/TransitionFlip.h"
#include "2d/transitions/TransitionMoveIn.h"
#include "2d/transitions/TransitionPageTurn.h"
#include "2d/transitions/TransitionProgress.h"
#include "2d/transitions/TransitionTiles.h"
#include "2d/transitions/TransitionScene.h"
#include "2d/transitions/TransitionSlideIn.h"
#include "2d/transitions/TransitionZoom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

using TransitionFactory = std::function<ge::TransitionScene*(float, ge::Scene*)>;

struct TransitionKindCase {
    const char* name;
    TransitionFactory create;
};

template <class T>
TransitionKindCase transitionKind(const char* name) {
    return TransitionKindCase{name, [](float d, ge::Scene* s) -> ge::TransitionScene* { return T::create(d, s); }};
}

const std::vector<TransitionKindCase>& allTransitionKinds() {
    static const std::vector<TransitionKindCase> kinds = {
        transitionKind<ge::TransitionRotoZoom>("RotoZoom"),
        transitionKind<ge::TransitionJumpZoom>("JumpZoom"),
        transitionKind<ge::TransitionShrinkGrow>("ShrinkGrow"),
        transitionKind<ge::TransitionMoveInL>("MoveInL"),
        transitionKind<ge::TransitionMoveInR>("MoveInR"),
        transitionKind<ge::TransitionMoveInT>("MoveInT"),
        transitionKind<ge::TransitionMoveInB>("MoveInB"),
        transitionKind<ge::TransitionSlideInL>("SlideInL"),
        transitionKind<ge::TransitionSlideInR>("SlideInR"),
        transitionKind<ge::TransitionSlideInT>("SlideInT"),
        transitionKind<ge::TransitionSlideInB>("SlideInB"),
        transitionKind<ge::TransitionFlipX>("FlipX"),
        transitionKind<ge::TransitionFlipY>("FlipY"),
        transitionKind<ge::TransitionFlipAngular>("FlipAngular"),
        transitionKind<ge::TransitionZoomFlipX>("ZoomFlipX"),
        transitionKind<ge::TransitionZoomFlipY>("ZoomFlipY"),
        transitionKind<ge::TransitionZoomFlipAngular>("ZoomFlipAngular"),
        transitionKind<ge::TransitionFade>("Fade"),
        transitionKind<ge::TransitionCrossFade>("CrossFade"),
        transitionKind<ge::TransitionProgressRadialCCW>("ProgressRadialCCW"),
        transitionKind<ge::TransitionProgressRadialCW>("ProgressRadialCW"),
        transitionKind<ge::TransitionProgressHorizontal>("ProgressHorizontal"),
        transitionKind<ge::TransitionProgressVertical>("ProgressVertical"),
        transitionKind<ge::TransitionProgressInOut>("ProgressInOut"),
        transitionKind<ge::TransitionProgressOutIn>("ProgressOutIn"),
        transitionKind<ge::TransitionTurnOffTiles>("TurnOffTiles"),
        transitionKind<ge::TransitionSplitCols>("SplitCols"),
        transitionKind<ge::TransitionSplitRows>("SplitRows"),
        transitionKind<ge::TransitionFadeTR>("FadeTR"),
        transitionKind<ge::TransitionFadeBL>("FadeBL"),
        transitionKind<ge::TransitionFadeUp>("FadeUp"),
        transitionKind<ge::TransitionFadeDown>("FadeDown"),
        TransitionKindCase{"PageTurn", [](float d, ge::Scene* s) -> ge::TransitionScene* {
                               return ge::TransitionPageTurn::create(d, s, false);
                           }},
        TransitionKindCase{"PageTurnBackwards", [](float d, ge::Scene* s) -> ge::TransitionScene* {
                               return ge::TransitionPageTurn::create(d, s, true);
                           }},
    };
    return kinds;
}

// A scene at rest: the director's plain pose, no extra transform.
void expectSceneAtRest(ge::Scene* scene, const char* which) {
    EXPECT_EQ(scene->getPosition(), ge::Vec2(0, 0)) << which;
    EXPECT_EQ(scene->getScale(), 1.0f) << which;
    EXPECT_EQ(scene->getScaleY(), 1.0f) << which;
    EXPECT_EQ(scene->getRotation(), 0.0f) << which;
    EXPECT_TRUE(scene->isVisible()) << which;
    EXPECT_TRUE(scene->getNodeToParentTransform().isIdentity()) << which;
}

class TransitionSceneTest : public TransitionTest {};

TEST_F(TransitionSceneTest, eachSceneGetsEachNotificationOnceAndTheHandOverFollowsFinishByATick) {
    ge::TransitionScene* transition = ge::TransitionMoveInL::create(1, incoming);
    EXPECT_EQ(transition->getInScene(), incoming);
    EXPECT_EQ(transition->getOutScene(), outgoing);
    start(transition);
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExitTransitionDidStart", "B:onEnter"}));
    lifeTrace().clear();

    advance(1);  // the last step calls finish
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), transition);
    EXPECT_TRUE(lifeTrace().empty());
    step(kStep);  // the hand-over
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExit", "B:onEnterTransitionDidFinish", "A:cleanup"}));
    expectSceneAtRest(incoming, "incoming");
    expectSceneAtRest(outgoing, "outgoing");
}

TEST_F(TransitionSceneTest, eventsReachNoListenerWhileTheTransitionRuns) {
    int received = 0;
    ge::EventDispatcher* dispatcher = director()->getEventDispatcher();
    dispatcher->addCustomEventListener("probe", [&](ge::EventCustom*) { received++; });
    dispatcher->dispatchCustomEvent("probe");
    ASSERT_EQ(received, 1);

    start(ge::TransitionMoveInR::create(0.5f, incoming));
    dispatcher->dispatchCustomEvent("probe");
    advance(0.25f);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(received, 1);
    runToEnd(0.25f);
    ASSERT_EQ(director()->getRunningScene(), incoming);
    dispatcher->dispatchCustomEvent("probe");
    EXPECT_EQ(received, 2);
}

TEST_F(TransitionSceneTest, withoutARunningSceneTheOutgoingSceneIsNewAndTheFullDurationRuns) {
    director()->resume();
    ge::Director::getInstance()->end();
    ge::Director::getInstance()->mainLoop();
    director()->setOpenGLView(FakeGLView::create(kWidth, kHeight));
    ASSERT_EQ(director()->getRunningScene(), nullptr);

    ge::Scene* in = ge::Scene::create();
    ge::TransitionScene* transition = ge::TransitionMoveInL::create(1, in);
    ASSERT_NE(transition, nullptr);
    ge::Scene* fresh = transition->getOutScene();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, in);
    EXPECT_EQ(fresh->getChildrenCount(), 1);  // its default camera only
    director()->runWithScene(transition);
    runFrame();
    runFrame();
    director()->pause();
    runFrame();
    ASSERT_EQ(director()->getRunningScene(), transition);
    step(0);
    advance(1 - kStep);
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), transition);
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), in);
}

TEST_F(TransitionSceneTest, plainTransitionShowsBothScenesUntilSomethingCallsFinish) {
    ge::TransitionScene* transition = ge::TransitionScene::create(0.5f, incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_TRUE(transition->isInSceneOnTop());
    start(transition);
    advance(2);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), transition);
    // The incoming scene is drawn above.
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 0, 255, 255}));
    transition->hideOutShowIn();
    EXPECT_FALSE(outgoing->isVisible());
    transition->finish();
    // Scheduled between ticks, the hand-over's timer starts with the next tick and runs at the one after.
    step(kStep);
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_TRUE(outgoing->isVisible());
}

// A kind that draws the outgoing scene above.
class OutgoingOnTop : public ge::TransitionScene {
public:
    static OutgoingOnTop* create(float duration, ge::Scene* scene) {
        return createWith(new OutgoingOnTop(), duration, scene);
    }

protected:
    void setSceneDrawOrder() override { isInSceneOnTop_ = false; }
};

TEST_F(TransitionSceneTest, drawingOrderFollowsTheKindsFlag) {
    OutgoingOnTop* transition = OutgoingOnTop::create(1, incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_FALSE(transition->isInSceneOnTop());
    start(transition);
    runFrame();
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(TransitionSceneTest, orientedTransitionKeepsItsOrientation) {
    ge::TransitionSceneOriented* transition = ge::TransitionSceneOriented::create(1, incoming, 1);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getOrientation(), 1);
    EXPECT_EQ(ge::TransitionSceneOriented::create(1, nullptr, 0), nullptr);
}

class TransitionKindTest : public TransitionTest, public ::testing::WithParamInterface<TransitionKindCase> {};

TEST_P(TransitionKindTest, refusesANullSceneAndTheRunningScene) {
    EXPECT_EQ(GetParam().create(1, nullptr), nullptr);
    EXPECT_EQ(GetParam().create(1, outgoing), nullptr);
}

TEST_P(TransitionKindTest, handsOverExactlyOneTickAfterItsDurationAndLeavesBothScenesAtRest) {
    ge::TransitionScene* transition = GetParam().create(1, incoming);
    start(transition);
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExitTransitionDidStart", "B:onEnter"}));
    advance(1 - kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), transition) << "finished early";
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), transition) << "handed over within the finishing tick";
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    expectSceneAtRest(incoming, "incoming");
    expectSceneAtRest(outgoing, "outgoing");
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExitTransitionDidStart", "B:onEnter", "A:onExit",
                                                     "B:onEnterTransitionDidFinish", "A:cleanup"}));
}

TEST_P(TransitionKindTest, leftInTheMiddleItStopsItsEffectAndItsCallsReachNothing) {
    // The director replaces the transition half way; the scenes keep the effect's actions.
    ge::TransitionScene* transition = GetParam().create(1, incoming);
    start(transition);
    advance(0.5f);
    ge::Scene* next = ge::Scene::create();
    director()->replaceScene(next);
    runFrame();
    ASSERT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    // The effect's actions stop with it: left running they would keep the scenes for good.
    EXPECT_EQ(incoming->getNumberOfRunningActions(), 0);
    EXPECT_EQ(outgoing->getNumberOfRunningActions(), 0);
    advance(1);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), next);
}

// A script may put a transition inside a scene it shows: the scene's walks reach the
// transition, whose hand-offs and drawing would lead back into the scene without end.
TEST_P(TransitionKindTest, aTransitionInsideASceneItShowsWalksAndDrawsItOnce) {
    for (RecordingScene* holder : {outgoing, incoming}) {
        ge::TransitionScene* transition = GetParam().create(1, incoming);
        ASSERT_NE(transition, nullptr);
        lifeTrace().clear();
        holder->addChild(transition);
        if (holder == incoming) director()->replaceScene(incoming);
        runFrame();
        runFrame();
        const std::vector<std::string>& trace = lifeTrace();
        // Entered once: by the transition, or by the director and not again through the transition.
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "B:onEnter"), 1) << holder->getName();
        EXPECT_EQ(transition->getParent(), holder);
        transition->removeFromParent();
        runFrame();
        if (holder == incoming) {
            director()->replaceScene(outgoing);
            runFrame();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionKindTest, ::testing::ValuesIn(allTransitionKinds()),
                         [](const ::testing::TestParamInfo<TransitionKindCase>& info) { return std::string(info.param.name); });

} // namespace
