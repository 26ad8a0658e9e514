// Animate: split times, loops, the frames shown per update and their events, restoring the start
// frame, reverse and clone, and animations of no length or with frames the split times miss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/actions/Animate.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace {

// An 8x8 sheet cut into four 4x4 frames, two by two.
const char* const kAnimateFrameNames[] = {"f0", "f1", "f2", "f3"};
// Entry i belongs to name i above; the number that identifies a frame throughout the tests is this
// shared index.
const ge::Rect kAnimateFrameRects[] = {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}, {4, 4, 4, 4}};

// Builds the frame list as text, so that the frames are loaded the usual way, through the sprite
// frame cache. Frame f1 gets "{{4,0},{4,4}}": origin first, then size. The offset is zero and the
// source size equals the frame size, so nothing is trimmed.
std::string animateSheetPlist() {
    std::string frames;
    for (int i = 0; i < 4; ++i) {
        const ge::Rect& r = kAnimateFrameRects[i];
        char rect[64];
        std::snprintf(rect, sizeof rect, "{{%g,%g},{%g,%g}}", static_cast<double>(r.origin.x),
                      static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
                      static_cast<double>(r.size.height));
        frames += std::string("<key>") + kAnimateFrameNames[i] + "</key><dict><key>frame</key><string>" + rect +
                  "</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                  "<key>sourceSize</key><string>{4,4}</string></dict>";
    }
    // The texture is given by its bare file name, so the sheet image has to lie next to the list.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>\n";
}

// Plays an Animate on one sprite and watches it from two sides: the sprite's texture rectangle
// tells which frame is showing, and the displayed-frame event tells which frames were shown on the
// way, in order. Both are needed, because one update can pass several frames while the sprite ends
// up showing just the last. Tests that look at one update alone clear the list of shown frames
// before it.
class AnimateTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // looked for here before going on.
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        // All bytes are 200, so the frames look alike; the tests tell them apart by rectangle and
        // not by pixels.
        const getest::Bytes png = getest::makeRgbaPng(8, 8, getest::Bytes(8 * 8 * 4, 200));
        ASSERT_TRUE(ge_test::writeFile(dir / "sheet.png", std::string(png.begin(), png.end())));
        ASSERT_TRUE(ge_test::writeFile(dir / "sheet.plist", animateSheetPlist()));
        ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(dir / "sheet.plist");
        for (const char* name : kAnimateFrameNames)
            ASSERT_TRUE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) << name;

        sprite = ge::Sprite::createWithSpriteFrameName("f0");
        ASSERT_TRUE(sprite);
        // The fixture holds its own reference, given back in TearDown, so the sprite lasts for the
        // whole test.
        sprite->retain();
        shown.clear();
        // The director turns its dispatcher on with a view; there is none here.
        ge::Director::getInstance()->getEventDispatcher()->setEnabled(true);
        // The callback captures the fixture, so it must be removed before the fixture goes away;
        // TearDown does that first.
        listener = ge::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            "GEAnimationFrameDisplayedNotification", [this](ge::EventCustom* event) {
                auto* info = static_cast<ge::AnimationFrame::DisplayedEventInfo*>(event->getUserData());
                ASSERT_TRUE(info);
                EXPECT_EQ(info->target, sprite);
                ASSERT_TRUE(info->userInfo);
                shown.push_back(info->userInfo->at("index").asInt());
                // Kept as a pointer, not a copy, so that a test can check whose map was sent. It
                // is valid only as long as the frame that owns the map.
                infos.push_back(info->userInfo);
            });
    }
    // The listener and sprite may be null when SetUp gave up early, hence the checks. Frames and
    // textures are dropped before the base class tears down what they were made with.
    void TearDown() override {
        if (listener) ge::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        if (sprite) sprite->release();
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    // Frames by sheet index, each with its index as user information unless told otherwise.
    static ge::Animation* animation(const std::vector<int>& order, const std::vector<float>& units, float perUnit,
                                    unsigned int loops, bool withInfo = true) {
        ge::Vector<ge::AnimationFrame*> frames;
        // Both vectors are read at the same index, so units needs at least as many entries as
        // order. Listing an index twice is fine and shows that frame twice.
        for (size_t i = 0; i < order.size(); ++i) {
            ge::ValueMap info;
            if (withInfo) info["index"] = ge::Value(order[i]);
            frames.pushBack(ge::AnimationFrame::create(
                ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(kAnimateFrameNames[order[i]]), units[i],
                info));
        }
        return ge::Animation::create(frames, perUnit, loops);
    }
    // Which sheet frame the sprite shows now (-1 for none of them).
    int showing() const {
        for (int i = 0; i < 4; ++i)
            if (sprite->getTextureRect().equals(kAnimateFrameRects[i])) return i;
        return -1;
    }

    ge_test::TempDir dir;
    ge::Sprite* sprite = nullptr;
    ge::EventListenerCustom* listener = nullptr;
    std::vector<int> shown;
    std::vector<const ge::ValueMap*> infos;
};

TEST_F(AnimateTest, splitTimesAreEachFramesStartWithinOneLoop) {
    // A split time is the sum of the units before a frame over the total of 5: 0, 1 / 5, 2 / 5 and
    // 4 / 5. The duration is 5 * 0.1 = 0.5 seconds for the single loop.
    ge::Animate* animate = ge::Animate::create(animation({0, 1, 2, 3}, {1, 1, 2, 1}, 0.1f, 1));
    ASSERT_TRUE(animate);
    ASSERT_EQ(animate->getSplitTimes().size(), 4u);
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.8f};
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(animate->getSplitTimes()[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);

    // Each update shows every frame whose time has come, in order, one event each.
    const struct Step {
        float t;
        std::vector<int> newlyShown;
        int showing;
    } steps[] = {{0.0f, {0}, 0}, {0.1f, {}, 0}, {0.3f, {1}, 1}, {0.9f, {2, 3}, 3}, {1.0f, {}, 3}};
    animate->startWithTarget(sprite);
    // The jump from 0.3 to 0.9 passes the splits 0.4 and 0.8, so frames 2 and 3 are both reported
    // though only 3 stays visible. An empty list means that a frame already shown is not reported
    // again.
    for (const Step& s : steps) {
        shown.clear();
        animate->update(s.t);
        EXPECT_EQ(shown, s.newlyShown) << "t = " << s.t;
        EXPECT_EQ(showing(), s.showing) << "t = " << s.t;
    }
}

TEST_F(AnimateTest, laterLoopsStartAgainFromTheFirstFrame) {
    ge::Animate* animate = ge::Animate::create(animation({0, 1, 2, 3}, {1, 1, 2, 1}, 0.1f, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    animate->startWithTarget(sprite);
    // Two loops share the range 0 to 1, so the time is doubled and the whole part counts the
    // loops: 0.45 is 0.9 of loop 0, and 0.6 is 1.2, or 0.2 of loop 1. That last value is right at
    // the split time of frame 1, which therefore shows.
    animate->update(0.45f);  // loop 0 at 0.9: every frame
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
    shown.clear();
    animate->update(0.6f);  // loop 1 at about 0.2
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    EXPECT_EQ(showing(), 1);
    shown.clear();
    animate->update(1.0f);  // the last update shows whatever remains
    EXPECT_EQ(shown, (std::vector<int>{2, 3}));

    // A restart begins at the first loop again.
    shown.clear();
    animate->startWithTarget(sprite);
    // 0.1 into loop 0, before the split at 0.2. Had the restart kept the old position, frame 0
    // would count as shown and nothing would be reported.
    animate->update(0.05f);
    EXPECT_EQ(shown, (std::vector<int>{0}));
}

TEST_F(AnimateTest, eventCarriesTheTargetAndTheShownFramesOwnMap) {
    ge::Animation* anim = animation({1, 2}, {1, 1}, 0.5f, 1);
    anim->getFrames().at(1)->setUserInfo(ge::ValueMap());  // a frame without information sends nothing
    ge::Animate* animate = ge::Animate::create(anim);
    animate->startWithTarget(sprite);
    // One update passes both frames. Frame 2 sends no event but is still displayed, as the check
    // of the sprite shows.
    animate->update(1.0f);
    EXPECT_EQ(shown, (std::vector<int>{1}));
    ASSERT_EQ(infos.size(), 1u);
    // The addresses are compared: the event hands out the frame's own map, not a copy.
    EXPECT_EQ(infos[0], &anim->getFrames().at(0)->getUserInfo());
    EXPECT_EQ(showing(), 2);

    // Shown again on the next run: sent again, exactly once.
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    // The second frame starts at 0.5, so at 0.2 the first is still showing and must not be
    // reported again.
    animate->update(0.2f);
    EXPECT_EQ(shown, (std::vector<int>{1, 1}));
}

TEST_F(AnimateTest, stopRestoresTheStartFrameOnlyWhenAsked) {
    for (bool restore : {true, false}) {
        // f3 is not part of the animation, so the sprite can show it after the stop only if it was
        // restored. It is set before the start, when the frame to restore is taken.
        sprite->setSpriteFrame(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("f3"));
        ge::Animation* anim = animation({0, 1, 2}, {1, 1, 1}, 1.0f, 1);
        anim->setRestoreOriginalFrame(restore);
        ge::Animate* animate = ge::Animate::create(anim);
        animate->startWithTarget(sprite);
        // Three equal frames start at 0, 1 / 3 and 2 / 3, so 0.5 falls in the middle one.
        animate->update(0.5f);  // stopped early, at frame 1
        EXPECT_EQ(showing(), 1);
        animate->stop();
        EXPECT_EQ(showing(), restore ? 3 : 1) << "restore " << restore;
    }
}

TEST_F(AnimateTest, reversePlaysTheFramesBackwardsWithTheSameTiming) {
    // The total is 4 units of 0.25 seconds in 3 loops, so 3 seconds. Restoring is switched on
    // because the reverse has to take that setting over too.
    ge::Animation* anim = animation({0, 1, 2}, {1, 2, 1}, 0.25f, 3);
    anim->setRestoreOriginalFrame(true);
    ge::Animate* animate = ge::Animate::create(anim);
    ge::Animate* backwards = animate->reverse();
    ASSERT_TRUE(backwards);
    ge::Animation* reversed = backwards->getAnimation();
    // The reverse builds a new animation, since turning the frames round in place would also
    // change the forward action.
    EXPECT_NE(reversed, anim);
    EXPECT_FLOAT_EQ(reversed->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(reversed->getLoops(), 3u);
    EXPECT_TRUE(reversed->getRestoreOriginalFrame());
    EXPECT_FLOAT_EQ(backwards->getDuration(), animate->getDuration());
    ASSERT_EQ(reversed->getFrames().size(), 3u);
    EXPECT_FLOAT_EQ(reversed->getFrames().at(0)->getDelayUnits(), 1);
    EXPECT_FLOAT_EQ(reversed->getFrames().at(1)->getDelayUnits(), 2);

    backwards->startWithTarget(sprite);
    // Three loops take a third each, so this is about 0.997 of the first loop, past the splits 0,
    // 0.25 and 0.75. Staying just below 1 / 3 keeps the second loop from starting.
    backwards->update(1.0f / 3.0f - 0.001f);  // the end of the first loop
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(showing(), 0);

    // A clone plays its own copy of the animation, frames in the same order.
    shown.clear();
    ge::Animate* copy = animate->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->getAnimation(), anim);
    EXPECT_FLOAT_EQ(copy->getDuration(), animate->getDuration());
    copy->startWithTarget(sprite);
    // A single jump to the end crosses three loops but shows the frames once: loops that are
    // skipped are not replayed.
    copy->update(1.0f);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2}));
}

TEST_F(AnimateTest, animationsOfNoLengthShowNoFramesAndDivideByNothing) {
    // The first two cases have a total delay of 0, so there is nothing to divide by for split
    // times and no frame is shown. With zero loops the frames still have delays and split times,
    // so they are shown even though the run has no length.
    const struct Case {
        const char* name;
        std::vector<float> units;
        float perUnit;
        unsigned int loops;
        bool framesShown;
    } cases[] = {
        {"zero delay per unit", {1, 1}, 0.0f, 1, false},
        {"zero delay units", {0, 0}, 0.5f, 1, false},
        {"zero loops", {1, 1}, 0.5f, 0, true},
    };
    for (const Case& c : cases) {
        shown.clear();
        ge::Animate* animate = ge::Animate::create(animation({0, 1}, c.units, c.perUnit, c.loops));
        ASSERT_TRUE(animate) << c.name;
        // Even with no length the duration is a small positive number, so progress can be computed
        // from it.
        EXPECT_GT(animate->getDuration(), 0.0f) << c.name;
        animate->startWithTarget(sprite);
        for (float t : {0.0f, 0.5f, 1.0f}) animate->update(t);
        EXPECT_EQ(shown.empty(), !c.framesShown) << c.name;
        // NaN fails both comparisons, so this also catches the result of dividing 0 by 0.
        for (float s : animate->getSplitTimes()) EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << c.name;
    }
    EXPECT_EQ(ge::Animate::create(nullptr), nullptr);
}

TEST_F(AnimateTest, framesTheSplitTimesDoNotCoverAreNeverRead) {
    ge::Animation* anim = animation({0, 1}, {1, 1}, 0.5f, 1);
    // The split times are worked out here, for two frames; replacing the frames of the animation
    // later does not update them.
    ge::Animate* animate = ge::Animate::create(anim);

    // Frames added to the animation afterwards have no time: the run stops at the known ones.
    anim->setFrames(animation({0, 1, 2, 3}, {1, 1, 1, 1}, 0.5f, 1)->getFrames());
    animate->startWithTarget(sprite);
    animate->update(1.0f);
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));

    // A new, longer animation brings its own split times.
    shown.clear();
    // Four equal units give the splits 0, 0.25, 0.5 and 0.75. An update at 0.5 meets the third
    // exactly, and a frame whose time is reached counts as due, so 3, 2 and 1 show.
    animate->setAnimation(animation({3, 2, 1, 0}, {1, 1, 1, 1}, 0.5f, 1));
    ASSERT_EQ(animate->getSplitTimes().size(), 4u);
    EXPECT_FLOAT_EQ(animate->getSplitTimes()[3], 0.75f);
    animate->startWithTarget(sprite);
    animate->update(0.5f);
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    animate->update(1.0f);
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(AnimateTest, repeatedForeverThroughTheActionManagerKeepsCycling) {
    // The frames start at 0 and at half of the one-second run, so steps of 0.5 land on each frame
    // in turn.
    ge::Animate* animate = ge::Animate::create(animation({0, 1}, {1, 1}, 0.5f, 1));
    sprite->runAction(ge::RepeatForever::create(animate));
    sprite->resume();  // not in a running scene: its actions start paused
    ge::ActionManager* manager = ge::Director::getInstance()->getActionManager();
    for (int i = 0; i < 12; ++i) manager->update(0.5f);
    // Six seconds of a one-second loop: each run shows both frames again, in order.
    ASSERT_GE(shown.size(), 10u);
    // Strict alternation from 0 shows that each new run begins at the first frame and neither
    // repeats nor loses one. The count above is only a lower limit, since the first update counts
    // as time 0.
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i % 2)) << i;
    // The action never finishes by itself, so it is removed here from the director's action
    // manager before the sprite is released.
    sprite->stopAllActions();
}

} // namespace
