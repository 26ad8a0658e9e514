// Blink, fade and tint actions on a plain node.
#include <gtest/gtest.h>

#include "2d/actions/ActionFade.h"
#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

class ActionFadeTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        node = ge::Node::create();
    }
    // The cap of 1000 steps keeps an action that never finishes from hanging the test. stop() is
    // called at the end, as actions may restore or release state there.
    void runToEnd(ge::FiniteTimeAction* a, float dt = 0.25f) {
        a->startWithTarget(node);
        for (int i = 0; i < 1000 && !a->isDone(); ++i) a->step(dt);
        a->stop();
    }
    ge::Node* node = nullptr;
};

TEST_F(ActionFadeTest, blinkHidesTheFirstHalfOfEachSliceAndRestoresOnStop) {
    auto* blink = ge::Blink::create(3.0f, 3);
    node->setVisible(true);
    blink->startWithTarget(node);
    // Three blinks give slices of 1/3, hidden for the first 1/6. Progress 0.4 is 0.07 into the
    // second slice and hidden, while 0.6 is 0.27 into it and visible.
    struct { float t; bool visible; } rows[] = {
        {0.1f, false}, {0.2f, true}, {0.4f, false}, {0.6f, true}, {0.9f, true},
    };
    for (const auto& row : rows) {
        blink->update(row.t);
        EXPECT_EQ(node->isVisible(), row.visible) << row.t;
    }
    // Brings the node back into a hidden part, so that its being visible after stop() can only be
    // the work of stop().
    blink->update(0.1f);
    EXPECT_FALSE(node->isVisible());
    blink->stop();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionFadeTest, blinkWithNoOrNegativeCountStaysHidden) {
    // A count of 0 gives no slice length to divide by. The action must still be created, hide the
    // node throughout and show it again on stop().
    for (int count : {0, -4}) {
        node->setVisible(true);
        auto* blink = ge::Blink::create(1.0f, count);
        ASSERT_NE(blink, nullptr);
        blink->startWithTarget(node);
        for (float t : {0.0f, 0.3f, 0.7f, 0.99f}) {
            blink->update(t);
            EXPECT_FALSE(node->isVisible()) << count << " at " << t;
        }
        blink->stop();
        EXPECT_TRUE(node->isVisible());
    }
}

TEST_F(ActionFadeTest, fadeOutThenItsReverseReturnsToTheStartOpacity) {
    node->setOpacity(200);
    auto* out = ge::FadeOut::create(1.0f);
    // The reverse is made before the fade has run, so the opacity of 200 can only reach it once
    // the first fade starts.
    ge::FadeTo* back = out->reverse();
    runToEnd(ge::Sequence::create(out, back, nullptr));
    EXPECT_EQ(node->getOpacity(), 200);

    node->setOpacity(40);
    auto* in = ge::FadeIn::create(1.0f);
    ge::FadeTo* inBack = in->reverse();
    runToEnd(in);
    EXPECT_EQ(node->getOpacity(), 255);
    runToEnd(inBack);
    EXPECT_EQ(node->getOpacity(), 40);
}

TEST_F(ActionFadeTest, fadeWhosePartnerIsFreedFallsBackToItsOwnEnd) {
    node->setOpacity(120);
    auto* out = ge::FadeOut::create(1.0f);
    // The test's references keep the actions and the node alive through clearPool(), so that it
    // alone decides when the partner goes.
    out->retain();
    ge::FadeTo* back = out->reverse();
    back->retain();
    node->retain();
    clearPool();
    out->release();  // the partner goes first
    runToEnd(back);
    // The partner was freed without ever starting, so it has no opacity to hand over, and the
    // reverse fades to 255 instead of back to 120.
    EXPECT_EQ(node->getOpacity(), 255);
    back->release();
    node->release();
}

TEST_F(ActionFadeTest, fadeToInterpolatesBetweenItsEnds) {
    node->setOpacity(100);
    auto* fade = ge::FadeTo::create(1.0f, 200);
    fade->startWithTarget(node);
    fade->update(0.55f);
    // From 100 towards 200 at 0.55 gives 100 + 100 * 0.55 = 155.
    EXPECT_EQ(node->getOpacity(), 155);
    fade->update(1.0f);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(fade->reverse(), nullptr);
    EXPECT_NE(ge::FadeIn::create(1.0f)->clone(), nullptr);
}

TEST_F(ActionFadeTest, tintByWrapsInsteadOfClampingAndItsCloneTintsAlike) {
    node->setColor(ge::Color3B(20, 100, 250));
    auto* tint = ge::TintBy::create(1.0f, -50, 0, 30);
    tint->startWithTarget(node);
    tint->update(1.0f);
    // Red is 20 - 50 = -30, which wraps to 226, and blue is 250 + 30 = 280, which wraps to 24.
    EXPECT_EQ(node->getColor().r, 226);
    EXPECT_EQ(node->getColor().g, 100);
    EXPECT_EQ(node->getColor().b, 24);

    node->setColor(ge::Color3B(20, 100, 250));
    ge::TintBy* copy = tint->clone();
    copy->startWithTarget(node);
    copy->update(1.0f);
    EXPECT_EQ(node->getColor().r, 226);
    runToEnd(tint->reverse());
    // The reverse adds the 50 back, and 276 wraps to the original red of 20, so wrapping loses
    // nothing on the way back.
    EXPECT_EQ(node->getColor().r, (226 + 50) % 256);
}

TEST_F(ActionFadeTest, tintToReachesTheColourAndHasNoReverse) {
    node->setColor(ge::Color3B(0, 200, 10));
    auto* tint = ge::TintTo::create(1.0f, 100, 0, 10);
    tint->startWithTarget(node);
    tint->update(0.5f);
    // Channels move independently: halfway, red has risen from 0 to 50 while green has fallen from
    // 200 to 100.
    EXPECT_EQ(node->getColor().r, 50);
    EXPECT_EQ(node->getColor().g, 100);
    tint->update(1.0f);
    EXPECT_EQ(node->getColor().r, 100);
    EXPECT_EQ(node->getColor().g, 0);
    EXPECT_EQ(node->getColor().b, 10);
    EXPECT_EQ(tint->reverse(), nullptr);
}

} // namespace
