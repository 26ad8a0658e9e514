// Percentage actions: ProgressTo from the timer's own value, ProgressFromTo between two values
// and backwards, clones, and targets that are no progress timer.
#include <gtest/gtest.h>

#include <vector>

#include "2d/actions/ActionProgressTimer.h"
#include "2d/effects/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace {

// Runs percentage actions on a progress timer and compares the values they set with straight-line
// interpolation. The run helper starts an action on a target, feeds it fractions of its duration
// directly and reads the timer after each one, so no manager or clock takes part. Targets of
// another type are driven by hand, because the helper casts its target to a timer.
class ActionProgressTimerTest : public gltest::GLTest {
protected:
    void TearDown() override {
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    ge::ProgressTimer* timer() { return ge::ProgressTimer::create(ge::Sprite::create()); }
    // The percentages an action sets at the given times.
    static std::vector<float> run(ge::ActionInterval* action, ge::Node* target, const std::vector<float>& times) {
        // The start comes first because ProgressTo reads the timer's current percentage there.
        action->startWithTarget(target);
        std::vector<float> seen;
        for (float t : times) {
            action->update(t);
            // An unchecked cast: the target passed in must really be a ProgressTimer.
            seen.push_back(static_cast<ge::ProgressTimer*>(target)->getPercentage());
        }
        return seen;
    }
};

TEST_F(ActionProgressTimerTest, progressToRunsFromTheTimersPercentage) {
    ge::ProgressTimer* t = timer();
    t->setPercentage(40);
    ge::ProgressTo* action = ge::ProgressTo::create(1, 100);
    // The span runs from 40 to 100, so halfway gives 40 + 60 * 0.5 = 70.
    EXPECT_EQ(run(action, t, {0, 0.5f, 1}), (std::vector<float>{40, 70, 100}));
    // The start value is known only once the action runs, so there is no fixed span to turn round.
    EXPECT_EQ(action->reverse(), nullptr);

    ge::ProgressTo* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 1.0f);
    t->setPercentage(0);
    // The clone reads its own start, now 0, and not the 40 the first action began at: a quarter of
    // the way to 100 is 25.
    EXPECT_EQ(run(copy, t, {0.25f}), (std::vector<float>{25}));
}

TEST_F(ActionProgressTimerTest, progressFromToIgnoresTheTimersValueAndReversesItsSpan) {
    ge::ProgressTimer* t = timer();
    t->setPercentage(80);
    ge::ProgressFromTo* action = ge::ProgressFromTo::create(2, 0, 100);
    EXPECT_EQ(run(action, t, {0, 0.25f, 1}), (std::vector<float>{0, 25, 100}));
    ge::ProgressFromTo* back = action->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDuration(), 2.0f);
    // The reversed span goes from 100 to 0, so a quarter of the way is 100 - 100 * 0.25 = 75.
    EXPECT_EQ(run(back, t, {0, 0.25f, 1}), (std::vector<float>{100, 75, 0}));
    EXPECT_EQ(run(action->clone(), t, {0.5f}), (std::vector<float>{50}));
}

TEST_F(ActionProgressTimerTest, otherTargetsAreLeftAlone) {
    ge::Node* node = ge::Node::create();
    ge::ProgressTo* to = ge::ProgressTo::create(1, 50);
    to->startWithTarget(node);
    // A plain node has no percentage to set, so both actions must cope with a target that is not a
    // timer.
    to->update(0.5f);
    ge::ProgressFromTo* fromTo = ge::ProgressFromTo::create(1, 0, 50);
    fromTo->startWithTarget(node);
    fromTo->update(0.5f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(0, 0));
}

} // namespace
