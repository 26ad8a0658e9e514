// The movement clock and the bone tween: phase lengths and time scale, the carried blend-in
// overshoot and its quarter-sine ease, frame events of passed key frames, spans that write no
// pose, skew ranges, the loop delay, dropped long steps and one-frame and empty tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "2d/actions/Easing.h"
#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"

namespace armature_node_test {

namespace {

// The clock alone, over a movement of the given length.
class Clock : public studio::ProcessBase {
public:
    explicit Clock(int frames) { durationFrames = frames; }
};

constexpr float kDegrees = static_cast<float>(M_PI / 180);

} // namespace

class TweenTest : public ArmatureNodeTest {
protected:
    void SetUp() override {
        ArmatureNodeTest::SetUp();
        bone = studio::Bone::create("body");
        bone->retain();
    }
    void TearDown() override {
        bone->release();
        ArmatureNodeTest::TearDown();
    }
    // A track of the given key frames lasting frames, as the armature animation hands it over.
    static studio::MovementBoneData* trackOf(const std::vector<studio::FrameData*>& frames, float duration) {
        studio::MovementBoneData* data = studio::MovementBoneData::create();
        for (studio::FrameData* frame : frames) data->addFrameData(frame);
        data->duration = duration;
        return data;
    }
    static studio::FrameData* skewed(int frameIndex, float degrees) {
        studio::FrameData* frame = key(frameIndex);
        frame->skewX = degrees * kDegrees;
        return frame;
    }
    studio::Tween* tween() { return bone->getTween(); }
    // Steps of the given number of data frames.
    void advance(float frames) { tween()->update(frames * kFrame); }

    studio::Bone* bone = nullptr;
};

TEST_F(TweenTest, aPhaseEndsAfterItsFramesAtTheTimeScale) {
    const struct Case {
        float timeScale;
        int step;
    } cases[] = {{1, 10}, {2, 5}, {0.5f, 20}};
    for (const Case& c : cases) {
        Clock clock(30);
        clock.play(10, 30, 0, 0);
        clock.setTimeScale(c.timeScale);
        int reached = 0;
        for (int i = 1; i <= 40 && !reached; ++i) {
            clock.update(kFrame);
            if (clock.getCurrentPercent() >= 1) reached = i;
        }
        EXPECT_EQ(reached, c.step) << c.timeScale;
    }
    // A step longer than a second, or a movement without length, changes nothing.
    Clock clock(30);
    clock.play(10, 30, 0, 0);
    clock.update(1.5f);
    EXPECT_EQ(clock.getCurrentPercent(), 0);
    Clock empty(0);
    empty.play(0, 0, 0, 0);
    empty.update(kFrame);
    EXPECT_EQ(empty.getCurrentPercent(), 0);
}

TEST_F(TweenTest, theBlendInEasesOutAndCarriesItsOvershoot) {
    studio::MovementBoneData* data = trackOf({key(0, 0), key(29, 29)}, 30);
    tween()->play(data, 10, 30, 0, 0);
    advance(5);
    EXPECT_NEAR(tween()->getCurrentPercent(), std::sin(M_PI / 4), 1e-5);

    tween()->play(data, 10, 30, 0, 0);
    advance(12);  // 1.2 of the blend-in
    EXPECT_EQ(tween()->getLoopType(), studio::LoopType::Once);
    EXPECT_NEAR(tween()->getCurrentPercent(), 0.2 * 10 / 30, 1e-5);
    EXPECT_EQ(tween()->getPhaseFrames(), 30);
}

TEST_F(TweenTest, aLongStepRaisesTheEventsOfTheKeyFramesItPasses) {
    boneData(armatureData("hero"), "body");
    track(movement("hero", "walk", 21), "body", {key(0, 0, 0, "a"), key(10, 0, 0, "b"), key(20, 0, 0, "c")});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    struct Event {
        std::string name;
        int keyFrame, current;
    };
    std::vector<Event> events;
    armature->getAnimation()->setFrameEventCallFunc(
        [&events](studio::Bone*, const std::string& name, int keyFrame, int current) {
            events.push_back({name, keyFrame, current});
        });
    armature->getAnimation()->play("walk", 0, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "a");
    // The track's frame is the clock's times 20/21: frame 5.5, then one step to 15.5.
    armature->update(5.775f * kFrame);
    EXPECT_EQ(events.size(), 1u);
    armature->update(10.5f * kFrame);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "b");
    EXPECT_EQ(events[1].keyFrame, 10);
    EXPECT_EQ(events[1].current, 15);
}

TEST_F(TweenTest, spansThatAreNotTweenedHoldThePose) {
    const struct Case {
        const char* name;
        int easing;
        bool tweenFrame;
        bool moves;
    } cases[] = {{"linear", 0, true, true}, {"eased", 1, true, true}, {"no tween", 10000, true, false},
                 {"held key frame", 0, false, false}};
    for (const Case& c : cases) {
        studio::FrameData* first = key(0, 0);
        first->tweenEasing = c.easing;
        first->tweenFrame = c.tweenFrame;
        tween()->play(trackOf({first, key(10, 100)}, 11), 0, 11, 1, 0);
        advance(0);  // ends the blend-in of no length, as the armature's own update does
        advance(5);
        EXPECT_EQ(bone->getTweenData()->x > 0, c.moves) << c.name << ": x " << bone->getTweenData()->x;
        EXPECT_LT(bone->getTweenData()->x, 100) << c.name;
    }
}

TEST_F(TweenTest, aCustomEasingWithFewerThanEightParametersTakesZeroForTheRest) {
    // The custom curve reads parameters 1, 3, 5 and 7; a file may store only two. The same
    // span without easing gives the fraction the curve is taken at.
    tween()->play(trackOf({key(0, 0), key(10, 100)}, 11), 0, 11, 1, 0);
    advance(0);
    advance(5);
    const float fraction = bone->getTweenData()->x / 100;
    studio::FrameData* first = key(0, 0);
    first->tweenEasing = -1;
    first->easingParamCount = 2;
    first->easingParams.reset(new float[2]{0.1f, 0.9f});
    tween()->play(trackOf({first, key(10, 100)}, 11), 0, 11, 1, 0);
    advance(0);
    advance(5);
    const float eased = ge::easing::custom(fraction, std::vector<float>{0.1f, 0.9f, 0, 0, 0, 0, 0, 0}.data());
    EXPECT_NEAR(bone->getTweenData()->x, 100 * eased, 1e-3);
}

TEST_F(TweenTest, aBlendInTakesTheShortWayWhileAKeyFrameSpanTakesTheLongOne) {
    bone->getTweenData()->skewX = -170 * kDegrees;
    bone->getTweenData()->displayIndex = 0;
    studio::MovementBoneData* data = trackOf({skewed(0, 170), skewed(10, 170)}, 11);
    tween()->play(data, 10, 11, 1, 0);
    EXPECT_NEAR(tween()->getBetween()->skewX, -20 * kDegrees, 1e-5);

    studio::MovementBoneData* span = trackOf({skewed(0, -170), skewed(10, 170)}, 11);
    tween()->play(span, 0, 11, 1, 0);
    advance(1);
    EXPECT_NEAR(tween()->getBetween()->skewX, 340 * kDegrees, 1e-5);
}

TEST_F(TweenTest, aDelayedLoopStartsItsPassesLate) {
    studio::MovementBoneData* data = trackOf({key(0, 0), key(20, 20)}, 21);
    data->delay = 0.25f;
    tween()->play(data, 5, 21, 1, 0);
    advance(5);
    EXPECT_EQ(tween()->getLoopType(), studio::LoopType::Loop);
    EXPECT_FLOAT_EQ(tween()->getCurrentPercent(), 0.75f);
}

TEST_F(TweenTest, shortAndEmptyTracksAreSafe) {
    // One frame: a jump has no span to divide.
    tween()->play(trackOf({key(0, 4)}, 1), 0, 1, 0, 0);
    tween()->gotoAndPlay(0);
    EXPECT_EQ(tween()->getCurrentPercent(), 0);
    EXPECT_FALSE(std::isnan(bone->getTweenData()->x));

    // No key frames: the tween is left as it was.
    studio::Tween* fresh = studio::Bone::create("other")->getTween();
    fresh->play(trackOf({}, 10), 0, 10, 1, 0);
    EXPECT_TRUE(fresh->isCompleted());
    EXPECT_EQ(fresh->getMovementBoneData(), nullptr);
    EXPECT_EQ(fresh->updateKeyFrames(0.5f), 0);
    fresh->update(kFrame);
}

} // namespace armature_node_test
