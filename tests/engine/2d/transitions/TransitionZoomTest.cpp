// Zoom transitions: rotate-and-zoom, jump-and-zoom and shrink-grow, their scales, turns,
// anchors and timing.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/transitions/TransitionZoom.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

// Each test starts a one-second transition towards the incoming scene, advances the clock by parts
// of that second and reads scale, turn, position and anchor off both scenes. The last advance
// stops one kStep short of the end, so the values are read while the transition still drives them.
class TransitionZoomTest : public TransitionTest {};

TEST_F(TransitionZoomTest, rotoZoomTurnsTheOutgoingSceneAwayThenTheIncomingOneBack) {
    start(ge::TransitionRotoZoom::create(1, incoming));
    EXPECT_EQ(incoming->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(outgoing->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    advance(0.5f);
    // 720 degrees is two whole turns, finished in the outgoing scene's half of the second.
    EXPECT_NEAR(outgoing->getRotation(), 720, 1e-3f);
    EXPECT_NEAR(outgoing->getScale(), 0.001f, 1e-6f);
    EXPECT_NEAR(incoming->getScale(), 0.001f, 1e-6f);  // still waiting
    EXPECT_EQ(incoming->getRotation(), 0);
    advance(0.25f);
    EXPECT_NEAR(incoming->getRotation(), -360, 1e-3f);
    advance(0.25f - kStep);
    // The scale grows linearly back from a thousandth.
    EXPECT_NEAR(incoming->getScale(), 0.001f + 0.999f * 0.875f, 1e-4f);
}

TEST_F(TransitionZoomTest, jumpZoomHopsBothScenesAtHalfSize) {
    start(ge::TransitionJumpZoom::create(1, incoming));
    EXPECT_EQ(incoming->getScale(), 0.5f);
    EXPECT_EQ(incoming->getPosition(), ge::Vec2(kWidth, 0));
    advance(0.25f);
    EXPECT_EQ(outgoing->getScale(), 0.5f);
    EXPECT_EQ(outgoing->getPosition(), ge::Vec2(0, 0));
    advance(0.25f);
    EXPECT_NEAR(outgoing->getPosition().x, -kWidth, 1e-4f);
    EXPECT_EQ(incoming->getPosition(), ge::Vec2(kWidth, 0));  // its hop starts now
    advance(0.25f);
    EXPECT_NEAR(incoming->getPosition().x, 0, 1e-4f);
    EXPECT_NEAR(outgoing->getPosition().x, -kWidth, 1e-4f);  // the shared hop left it alone
    EXPECT_EQ(incoming->getScale(), 0.5f);
    advance(0.25f - kStep);
    // The four stages take a quarter second each: shrink, hop out, hop in, grow. With three
    // quarters of the growth done the scale is 0.5 + 0.375 = 0.875.
    EXPECT_NEAR(incoming->getScale(), 0.5f + 0.5f * 0.75f, 1e-5f);
}

TEST_F(TransitionZoomTest, shrinkGrowScalesAboutPointsAThirdFromEitherSide) {
    start(ge::TransitionShrinkGrow::create(1, incoming));
    EXPECT_EQ(incoming->getAnchorPoint(), ge::Vec2(0.6666667f, 0.5f));
    EXPECT_EQ(outgoing->getAnchorPoint(), ge::Vec2(0.33333334f, 0.5f));
    EXPECT_EQ(incoming->getScale(), 0.001f);
    advance(0.5f);
    // The progress is eased: at half time it is the square root of 0.5, about 0.707, which puts
    // the incoming scale near 0.707 and the outgoing one near 0.3.
    const float done = std::sqrt(0.5f);
    EXPECT_NEAR(incoming->getScale(), 0.001f + (1 - 0.001f) * done, 1e-4f);
    EXPECT_NEAR(outgoing->getScale(), 1 + (0.01f - 1) * done, 1e-4f);
}

} // namespace
