// Animation frames and animations: delay units and durations, the frame list, and what clones share.
#include <gtest/gtest.h>

#include "2d/sprites/Animation.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/AutoreleasePool.h"
#include "engine/platform/host/HostFixture.h"

namespace {

// Checks the arithmetic and the sharing rules of animations without drawing anything. Sprite
// frames are wrapped in animation frames that carry delay units, and an animation sums those units
// and multiplies them by its delay per unit to get a duration. The helpers build frames with
// different rectangles, and the teardown clears the autorelease pool so that a test's objects do
// not outlast it.
class AnimationTest : public HostFixture {
protected:
    void TearDown() override {
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        HostFixture::TearDown();
    }
    static ge::SpriteFrame* frame(float x) { return ge::SpriteFrame::create("sheet.png", ge::Rect(x, 0, 4, 4)); }
    static ge::Vector<ge::AnimationFrame*> frames(int n, float units) {
        ge::Vector<ge::AnimationFrame*> list;
        for (int i = 0; i < n; ++i) list.pushBack(ge::AnimationFrame::create(frame(i), units, ge::ValueMap()));
        return list;
    }
};

TEST_F(AnimationTest, newAnimationLoopsOnceWithNothingInIt) {
    ge::Animation* animation = ge::Animation::create();
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 0);
    EXPECT_TRUE(animation->getFrames().empty());
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
    animation->addSpriteFrame(frame(0));
    animation->addSpriteFrame(frame(4));
    // A sprite frame added without a delay counts as one unit, so two of them give 2.
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 2);
    EXPECT_FLOAT_EQ(animation->getFrames().at(1)->getDelayUnits(), 1);
    EXPECT_TRUE(animation->getFrames().at(1)->getUserInfo().empty());
    animation->addSpriteFrameWithTexture(nullptr, ge::Rect(0, 0, 1, 1));  // nothing to show: nothing added
    EXPECT_EQ(animation->getFrames().size(), 2u);
}

TEST_F(AnimationTest, durationIsUnitsTimesDelayAndSetFramesKeepsTheTotal) {
    // The duration is frames * units * perUnit: 4 * 2 * 0.1 = 0.8, and 1 * 0.5 * 2 = 1 for a
    // fractional unit. An empty list gives 0 whatever the delay is.
    const struct Case {
        int frames;
        float units, perUnit, duration;
    } cases[] = {{4, 2, 0.1f, 0.8f}, {3, 1, 0.5f, 1.5f}, {1, 0.5f, 2, 1}, {0, 1, 1, 0}};
    for (const Case& c : cases) {
        ge::Animation* animation = ge::Animation::create(frames(c.frames, c.units), c.perUnit, 3);
        EXPECT_FLOAT_EQ(animation->getDuration(), c.duration) << c.frames << " frames";
        EXPECT_EQ(animation->getLoops(), 3u);
    }

    ge::Animation* animation = ge::Animation::create(frames(4, 2), 0.1f);
    // The total is summed at creation, 4 * 2 = 8, and replacing the list does not sum it again, so
    // it stays 8 although the one new frame has 5 units.
    animation->setFrames(frames(1, 5));
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 8);
    EXPECT_EQ(animation->getFrames().size(), 1u);

    ge::Vector<ge::SpriteFrame*> spriteFrames{frame(0), frame(1), frame(2)};
    ge::Animation* fromSpriteFrames = ge::Animation::createWithSpriteFrames(spriteFrames, 0.25f, 2);
    // Each of the three sprite frames counts one unit, so the duration is 3 * 0.25 = 0.75.
    EXPECT_FLOAT_EQ(fromSpriteFrames->getTotalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(fromSpriteFrames->getDuration(), 0.75f);
    EXPECT_EQ(fromSpriteFrames->getFrames().at(2)->getSpriteFrame(), spriteFrames.at(2));
}

TEST_F(AnimationTest, animationCloneSharesFramesAndFrameCloneCopiesTheSpriteFrame) {
    ge::Animation* animation = ge::Animation::create(frames(2, 1), 0.2f, 4);
    animation->setRestoreOriginalFrame(true);
    ge::Animation* copy = animation->clone();
    EXPECT_NE(copy, animation);
    EXPECT_EQ(copy->getLoops(), 4u);
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.2f);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 2);
    // The clone has its own settings but points to the same frame objects, so the new delay set
    // through the copy also shows in the original.
    ASSERT_EQ(copy->getFrames().at(0), animation->getFrames().at(0));
    copy->getFrames().at(0)->setDelayUnits(7);
    EXPECT_FLOAT_EQ(animation->getFrames().at(0)->getDelayUnits(), 7);

    ge::ValueMap info;
    info["event"] = ge::Value("hit");
    ge::AnimationFrame* source = ge::AnimationFrame::create(frame(0), 2, info);
    ge::AnimationFrame* frameCopy = source->clone();
    // Cloning a single frame goes deeper: the sprite frame is a new object with an equal
    // rectangle. Giving the copy another one must therefore leave the source as it was.
    EXPECT_NE(frameCopy->getSpriteFrame(), source->getSpriteFrame());
    EXPECT_TRUE(frameCopy->getSpriteFrame()->getRect().equals(source->getSpriteFrame()->getRect()));
    EXPECT_EQ(frameCopy->getUserInfo().at("event").asString(), "hit");
    ge::SpriteFrame* original = source->getSpriteFrame();
    frameCopy->setSpriteFrame(frame(9));
    EXPECT_EQ(source->getSpriteFrame(), original);
}

} // namespace
