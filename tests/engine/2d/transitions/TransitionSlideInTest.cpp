// Slide-in transitions: both scenes move by the window size less half a point, the incoming
// scene in from one edge and the outgoing one off the other; which draws above depends on the
// edge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "2d/actions/ActionInterval.h"
#include "2d/transitions/TransitionSlideIn.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

struct SlideInCase {
    const char* name;
    std::function<ge::TransitionScene*(ge::Scene*)> create;
    ge::Vec2 direction;  // where the incoming scene starts: +1 or -1 window size less half a point
    bool incomingOnTop;
};

class TransitionSlideInTest : public TransitionTest, public ::testing::WithParamInterface<SlideInCase> {};

TEST_P(TransitionSlideInTest, bothScenesMoveByTheWindowLessHalfAPoint) {
    const SlideInCase& c = GetParam();
    ge::TransitionScene* transition = c.create(incoming);
    EXPECT_EQ(transition->isInSceneOnTop(), c.incomingOnTop);
    start(transition);
    const ge::Vec2 from(c.direction.x * (kWidth - 0.5f), c.direction.y * (kHeight - 0.5f));
    EXPECT_EQ(incoming->getPosition(), from);
    EXPECT_EQ(outgoing->getPosition(), ge::Vec2(0, 0));
    // Ease out with rate 2: the square root of the time; finish puts both back at the end.
    for (float t : {0.5f, 1 - kStep}) {
        advance(t == 0.5f ? 0.5f : 0.5f - kStep);
        const float done = std::sqrt(t);
        EXPECT_NEAR(incoming->getPosition().x, from.x * (1 - done), 1e-4f) << t;
        EXPECT_NEAR(incoming->getPosition().y, from.y * (1 - done), 1e-4f) << t;
        EXPECT_NEAR(outgoing->getPosition().x, -from.x * done, 1e-4f) << t;
        EXPECT_NEAR(outgoing->getPosition().y, -from.y * done, 1e-4f) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TransitionSlideInTest,
    ::testing::Values(
        SlideInCase{"L", [](ge::Scene* s) { return ge::TransitionSlideInL::create(1, s); }, {-1, 0}, false},
        SlideInCase{"R", [](ge::Scene* s) { return ge::TransitionSlideInR::create(1, s); }, {1, 0}, true},
        SlideInCase{"T", [](ge::Scene* s) { return ge::TransitionSlideInT::create(1, s); }, {0, 1}, false},
        SlideInCase{"B", [](ge::Scene* s) { return ge::TransitionSlideInB::create(1, s); }, {0, -1}, true}),
    [](const ::testing::TestParamInfo<SlideInCase>& info) { return std::string(info.param.name); });

TEST_F(TransitionTest, slideActionsAreSeparateObjectsWithTheSameMovement) {
    ge::TransitionSlideInR* transition = ge::TransitionSlideInR::create(1, incoming);
    ge::ActionInterval* one = transition->action();
    ge::ActionInterval* two = transition->action();
    EXPECT_NE(one, two);
    EXPECT_EQ(one->getDuration(), 1.0f);
    EXPECT_NE(transition->easeActionWithAction(one), one);
}

} // namespace
