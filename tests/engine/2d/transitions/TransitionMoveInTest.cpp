// Move-in transitions: the incoming scene starts beside its edge and eases out into place over
// the outgoing scene, which stays still.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "2d/transitions/TransitionMoveIn.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

struct MoveInCase {
    const char* name;
    std::function<ge::TransitionScene*(ge::Scene*)> create;
    ge::Vec2 start;  // in window sizes
};

class TransitionMoveInTest : public TransitionTest, public ::testing::WithParamInterface<MoveInCase> {};

TEST_P(TransitionMoveInTest, incomingEasesInFromItsEdgeAboveTheStillOutgoingScene) {
    const MoveInCase& c = GetParam();
    ge::TransitionScene* transition = c.create(incoming);
    EXPECT_TRUE(transition->isInSceneOnTop());
    start(transition);
    const ge::Vec2 from(c.start.x * kWidth, c.start.y * kHeight);
    EXPECT_EQ(incoming->getPosition(), from);
    advance(0.5f);
    // Ease out with rate 2: the square root of the time.
    const float done = std::sqrt(0.5f);
    EXPECT_NEAR(incoming->getPosition().x, from.x * (1 - done), 1e-4f);
    EXPECT_NEAR(incoming->getPosition().y, from.y * (1 - done), 1e-4f);
    EXPECT_EQ(outgoing->getPosition(), ge::Vec2(0, 0));
    advance(0.5f);
    EXPECT_EQ(incoming->getPosition(), ge::Vec2(0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TransitionMoveInTest,
    ::testing::Values(MoveInCase{"L", [](ge::Scene* s) { return ge::TransitionMoveInL::create(1, s); }, {-1, 0}},
                      MoveInCase{"R", [](ge::Scene* s) { return ge::TransitionMoveInR::create(1, s); }, {1, 0}},
                      MoveInCase{"T", [](ge::Scene* s) { return ge::TransitionMoveInT::create(1, s); }, {0, 1}},
                      MoveInCase{"B", [](ge::Scene* s) { return ge::TransitionMoveInB::create(1, s); }, {0, -1}}),
    [](const ::testing::TestParamInfo<MoveInCase>& info) { return std::string(info.param.name); });

TEST_F(TransitionTest, moveInFromTheLeftShowsTheIncomingSceneOverTheOutgoingOne) {
    start(ge::TransitionMoveInL::create(1, incoming));
    advance(0.5f);
    runFrame();
    // The incoming scene's right edge is at 16 * (sqrt(0.5) - 0) points from the left: blue
    // there, the still outgoing scene red beyond it.
    EXPECT_EQ(pixel(2, 8), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(14, 8), (std::array<int, 4>{255, 0, 0, 255}));
}

} // namespace
