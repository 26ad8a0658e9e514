// The skeleton kit's animation side: timelines posing a skeleton, curves, keyed events, mix
// durations, and the animation state's tracks, queue, crossfades and notifications (also from
// listeners that call back into the state), and its disposal of entries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/spine/SpineTestSupport.h"
#include "spine/spine-ge.h"

namespace {

using spinetest::DataPtr;
using spinetest::SkeletonPtr;

// Bones root and arm (setup x 10, rotation 10, scale 1), slots "a" (attachments "open" and
// "shut") and "b", and these animations:
//   still   arm x stays at setup + 0, 1 s
//   moved   arm x stays at setup + 20, 1 s
//   walk    arm x from setup + 0 to + 10 over 1 s, event "step" at 0.5
//   ticks   events at 0, 0.5 and 1, 1 s
//   short   arm x + 5 at 0.25, 0.25 s
const char* kSkeleton = R"({
    "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 10}],
    "slots": [{"name": "a", "bone": "root", "attachment": "open"}, {"name": "b", "bone": "arm"}],
    "skins": {"default": {"a": {"open": {"width": 1, "height": 1}, "shut": {"width": 1, "height": 1}}}},
    "events": {"step": {"int": 7, "float": 0.25, "string": "left"}},
    "animations": {
        "still": {"bones": {"arm": {"translate": [{"time": 0}, {"time": 1}]}}},
        "moved": {"bones": {"arm": {"translate": [{"time": 0, "x": 20}, {"time": 1, "x": 20}]}}},
        "walk": {"bones": {"arm": {"translate": [{"time": 0}, {"time": 1, "x": 10}]}},
                 "events": [{"time": 0.5, "name": "step", "string": "right"}]},
        "ticks": {"events": [{"time": 0, "name": "step", "int": 0}, {"time": 0.5, "name": "step", "int": 1},
                             {"time": 1, "name": "step", "int": 2}]},
        "short": {"bones": {"arm": {"translate": [{"time": 0.25, "x": 5}]}}}}})";

DataPtr readData(const std::string& json) {
    spSkeletonJson* reader = spSkeletonJson_create(nullptr);
    std::string log;
    DataPtr data;
    // No atlas: the attachments keep no region, which these tests do not draw.
    getest::captureStderr([&] { data.reset(spSkeletonJson_readSkeletonData(reader, json.data(), static_cast<int>(json.size()))); });
    EXPECT_TRUE(data) << reader->error;
    spSkeletonJson_dispose(reader);
    return data;
}

float positiveDegrees(float degrees) {
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0 ? wrapped + 360 : wrapped;
}

// [SECTION] Timelines

TEST(SpineAnimation, curvesEaseBetweenKeys) {
    const spCurve linear;
    const spCurve stepped{SP_CURVE_STEPPED};
    const spCurve straight{SP_CURVE_BEZIER, 1 / 3.f, 1 / 3.f, 2 / 3.f, 2 / 3.f};  // a line drawn as a Bezier
    const spCurve ease{SP_CURVE_BEZIER, 0.25f, 0, 0.75f, 1};
    for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f}) {
        EXPECT_FLOAT_EQ(spCurve_getPercent(&linear, x), x);
        EXPECT_FLOAT_EQ(spCurve_getPercent(&stepped, x), 0);
        EXPECT_NEAR(spCurve_getPercent(&straight, x), x, 1e-5) << x;
        // A symmetric ease: slow at both ends, halfway at the middle.
        EXPECT_NEAR(spCurve_getPercent(&ease, x) + spCurve_getPercent(&ease, 1 - x), 1, 1e-5) << x;
    }
    EXPECT_NEAR(spCurve_getPercent(&ease, 0.5f), 0.5f, 1e-5);
    EXPECT_LT(spCurve_getPercent(&ease, 0.2f), 0.2f * 0.8f);
    EXPECT_FLOAT_EQ(spCurve_getPercent(&linear, 1.5f), 1);  // past the key: clamped
}

TEST(SpineAnimation, timelinesPoseBonesAndSlotsAtTheirTime) {
    const DataPtr data = readData(R"({
        "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "y": 1, "rotation": 10, "scaleX": 2}],
        "slots": [{"name": "a", "bone": "root", "attachment": "open"}, {"name": "b", "bone": "arm"},
                  {"name": "c", "bone": "arm"}],
        "skins": {"default": {"a": {"open": {}, "shut": {}}}},
        "animations": {"all": {
            "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 350}],
                              "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 8, "y": 4}],
                              "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 0.5}]}},
            "slots": {"a": {"attachment": [{"time": 0.5, "name": "shut"}, {"time": 0.75, "name": null}],
                            "color": [{"time": 0, "color": "ff000000"}, {"time": 1, "color": "0000ffff"}]}},
            "draworder": [{"time": 0.5, "offsets": [{"slot": "a", "offset": 2}]}, {"time": 0.9}]}}})");
    ASSERT_TRUE(data);
    const spAnimation* all = spSkeletonData_findAnimation(data.get(), "all");
    struct Case {
        float time;
        float rotation, x, y, scaleX, scaleY, red, alpha;
        const char* attachment;  // "" for none
        const char* firstDrawn;
    };
    // Rotation turns the short way (0 to 350 is 10 degrees back); translation is stepped; past
    // the last key every value holds; before a timeline's first key it leaves the pose alone.
    for (const Case& c : {Case{0, 10, 10, 1, 2, 1, 1, 0, "open", "a"},
                          Case{0.5f, 5, 10, 1, 4, 0.75f, 0.5f, 0.5f, "shut", "b"},
                          Case{0.8f, 2, 10, 1, 5.2f, 0.6f, 0.2f, 0.8f, "", "b"},
                          Case{1, 0, 18, 5, 6, 0.5f, 0, 1, "", "a"},
                          Case{3, 0, 18, 5, 6, 0.5f, 0, 1, "", "a"}}) {
        const SkeletonPtr skeleton(spSkeleton_create(data.get()));
        spAnimation_apply(all, skeleton.get(), -1, c.time, 0, nullptr, 1);
        const spBone* arm = skeleton->bones[1].get();
        const spSlot* a = skeleton->slots[0].get();
        EXPECT_NEAR(positiveDegrees(arm->rotation), positiveDegrees(c.rotation), 1e-3) << c.time;
        EXPECT_NEAR(arm->x, c.x, 1e-4) << c.time;
        EXPECT_NEAR(arm->y, c.y, 1e-4) << c.time;
        EXPECT_NEAR(arm->scaleX, c.scaleX, 1e-4) << c.time;
        EXPECT_NEAR(arm->scaleY, c.scaleY, 1e-4) << c.time;
        EXPECT_NEAR(a->r, c.red, 1e-4) << c.time;
        EXPECT_NEAR(a->a, c.alpha, 1e-4) << c.time;
        EXPECT_EQ(a->attachment ? a->attachment->name : "", c.attachment) << c.time;
        EXPECT_EQ(skeleton->drawOrder[0]->data->name, c.firstDrawn) << c.time;
        EXPECT_EQ(skeleton->drawOrder.size(), 3u);
    }
}

TEST(SpineAnimation, loopingWrapsTimeAndAlphaMixesWithTheCurrentPose) {
    const DataPtr data = readData(kSkeleton);
    ASSERT_TRUE(data);
    const spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    spBone* arm = skeleton->bones[1].get();
    spAnimation_apply(walk, skeleton.get(), 2, 2.25f, 1, nullptr, 1);
    EXPECT_FLOAT_EQ(arm->x, 12.5f);  // a quarter into the third loop
    spAnimation_apply(walk, skeleton.get(), 2, 2.25f, 0, nullptr, 1);
    EXPECT_FLOAT_EQ(arm->x, 20);  // not looping: held at the last key
    // Half way from where the bone is (x 20) to the animation's value (x 15).
    spAnimation_apply(walk, skeleton.get(), 0, 0.5f, 0, nullptr, 0.5f);
    EXPECT_FLOAT_EQ(arm->x, 17.5f);
    spAnimation_apply(walk, skeleton.get(), 0, 0.5f, 0, nullptr, 0);
    EXPECT_FLOAT_EQ(arm->x, 17.5f);
}

TEST(SpineAnimation, aTimeThatIsNoNumberLeavesThePoseAlone) {
    const DataPtr data = readData(kSkeleton);
    ASSERT_TRUE(data);
    const spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    spBone* arm = skeleton->bones[1].get();
    for (float time : {NAN, INFINITY, -INFINITY}) {
        for (int loop : {0, 1}) {
            arm->x = 3;
            spAnimation_apply(walk, skeleton.get(), 0, time, loop, nullptr, 1);
            // Past the last key holds the last value; a time that is no number poses nothing.
            if (time == INFINITY && !loop) EXPECT_FLOAT_EQ(arm->x, 20) << time;
            else EXPECT_FLOAT_EQ(arm->x, 3) << time << " loop " << loop;
        }
    }
    // The state takes no such update at all.
    spAnimationStateData* mixes = spAnimationStateData_create(data.get());
    spAnimationState* state = spAnimationState_create(mixes);
    spTrackEntry* entry = spAnimationState_setAnimation(state, 0, walk, 1);
    ASSERT_NE(entry, nullptr);
    spAnimationState_update(state, 0.25f);
    for (float delta : {NAN, INFINITY}) spAnimationState_update(state, delta);
    EXPECT_FLOAT_EQ(entry->time, 0.25f);
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(mixes);
}

TEST(SpineAnimation, eventsAreReportedOnceForKeysInTheSpanWithWrapping) {
    const DataPtr data = readData(kSkeleton);
    ASSERT_TRUE(data);
    const spAnimation* ticks = spSkeletonData_findAnimation(data.get(), "ticks");
    struct Case {
        float lastTime, time;
        int loop;
        std::vector<int> fired;  // the events' int values, in order
    };
    for (const Case& c : {Case{-1, 0, 0, {0}},
                          Case{0, 0.5f, 0, {1}},        // (0, 0.5]: not the key at 0
                          Case{0.5f, 0.5f, 0, {}},
                          Case{0.5f, 2, 0, {2}},
                          Case{1, 2, 0, {}},
                          Case{0.75f, 1.25f, 1, {2, 0}},  // the end of a loop, then the start of the next
                          Case{1.25f, 1.75f, 1, {1}},
                          Case{1, 1.25f, 1, {}}}) {
        std::vector<spEvent> events;
        spAnimation_collectEvents(ticks, c.lastTime, c.time, c.loop, &events);
        std::vector<int> fired;
        for (const spEvent& event : events) fired.push_back(event.intValue);
        EXPECT_EQ(fired, c.fired) << c.lastTime << " to " << c.time << " loop " << c.loop;
    }
    // apply reports them too, with the key's values over the definition's.
    const SkeletonPtr skeleton(spSkeleton_create(data.get()));
    std::vector<spEvent> events;
    spAnimation_apply(spSkeletonData_findAnimation(data.get(), "walk"), skeleton.get(), 0.25f, 0.5f, 0, &events, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].data->name, "step");
    EXPECT_EQ(events[0].intValue, 7);
    EXPECT_FLOAT_EQ(events[0].floatValue, 0.25f);
    EXPECT_EQ(events[0].stringValue, "right");
}

// [SECTION] Mix durations

TEST(SpineAnimationStateData, mixesAreSetByNameAndBadOnesAreIgnoredWithALogLine) {
    const DataPtr data = readData(kSkeleton);
    ASSERT_TRUE(data);
    spAnimationStateData* mixes = spAnimationStateData_create(data.get());
    const spAnimation* still = spSkeletonData_findAnimation(data.get(), "still");
    const spAnimation* walk = spSkeletonData_findAnimation(data.get(), "walk");
    EXPECT_FLOAT_EQ(spAnimationStateData_getMix(mixes, still, walk), 0);
    spAnimationStateData_setMixByName(mixes, "still", "walk", 0.2f);
    EXPECT_FLOAT_EQ(spAnimationStateData_getMix(mixes, still, walk), 0.2f);
    EXPECT_FLOAT_EQ(spAnimationStateData_getMix(mixes, walk, still), 0);  // one way only
    const std::string log = getest::captureStderr([&] {
        spAnimationStateData_setMixByName(mixes, "nope", "walk", 1);
        spAnimationStateData_setMixByName(mixes, "still", "gone", 1);
        spAnimationStateData_setMixByName(mixes, "still", "walk", -1);
        spAnimationStateData_setMixByName(mixes, "still", "walk", NAN);
    });
    EXPECT_NE(log.find("Spine: mix ignored, animation not found: nope\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Spine: mix ignored, animation not found: gone\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Spine: mix ignored, bad duration -1\n"), std::string::npos) << log;
    EXPECT_EQ(mixes->mixes.size(), 1u);
    EXPECT_FLOAT_EQ(spAnimationStateData_getMix(mixes, still, walk), 0.2f);
    spAnimationStateData_dispose(mixes);
}

// [SECTION] Animation state

// A state over kSkeleton whose listener writes every notification as a line into `heard`, and
// whose disposal hook counts the entries it is handed.
class SpineAnimationState : public ::testing::Test {
protected:
    void SetUp() override {
        data = readData(kSkeleton);
        ASSERT_TRUE(data);
        skeleton.reset(spSkeleton_create(data.get()));
        mixes = spAnimationStateData_create(data.get());
        state = spAnimationState_create(mixes);
        state->rendererObject = this;
        state->listener = [](spAnimationState* s, int track, spEventType type, spEvent* event, int loopCount) {
            static_cast<SpineAnimationState*>(s->rendererObject)->heardNotification(s, track, type, event, loopCount);
        };
        state->disposeTrackEntry = [](spTrackEntry* entry) {
            ++disposed();
            spTrackEntry_dispose(entry);
        };
        disposed() = 0;
    }
    void TearDown() override {
        spAnimationState_dispose(state);
        spAnimationStateData_dispose(mixes);
    }

    static int& disposed() {
        static int count = 0;
        return count;
    }

    void heardNotification(spAnimationState* s, int track, spEventType type, spEvent* event, int loopCount) {
        const spTrackEntry* current = spAnimationState_getCurrent(s, track);
        static const char* const names[] = {"start", "end", "complete", "event"};
        std::string line = std::string(names[type]) + " " + std::to_string(track);
        if (type == SP_ANIMATION_COMPLETE) line += " " + std::to_string(loopCount);
        if (event) line += " " + event->data->name + " " + std::to_string(event->intValue);
        // Which animation plays on the track as it is heard.
        line += current ? " [" + current->animation->name + "]" : " []";
        heard.push_back(line);
        if (onHeard) onHeard(type, track);
    }

    const spAnimation* animation(const char* name) const { return spSkeletonData_findAnimation(data.get(), name); }
    float armX() {
        spAnimationState_apply(state, skeleton.get());
        return skeleton->bones[1]->x;
    }
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(heard);
        return lines;
    }

    DataPtr data;
    SkeletonPtr skeleton;
    spAnimationStateData* mixes = nullptr;
    spAnimationState* state = nullptr;
    std::vector<std::string> heard;
    std::function<void(spEventType, int)> onHeard;
};

using Lines = std::vector<std::string>;

TEST_F(SpineAnimationState, setAnimationEndsTheReplacedEntryThenStartsTheNewOne) {
    spTrackEntry* still = spAnimationState_setAnimation(state, 1, animation("still"), 1);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(spAnimationState_getCurrent(state, 1), still);
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);
    EXPECT_EQ(take(), (Lines{"start 1 [still]"}));
    spTrackEntry* walk = spAnimationState_setAnimation(state, 1, animation("walk"), 0);
    EXPECT_EQ(take(), (Lines{"end 1 [walk]", "start 1 [walk]"}));
    EXPECT_EQ(spAnimationState_getCurrent(state, 1), walk);
    EXPECT_EQ(disposed(), 1);  // the replaced one, without a mix to fade from it
    EXPECT_FLOAT_EQ(walk->endTime, 1);
    EXPECT_FLOAT_EQ(walk->time, 0);
}

TEST_F(SpineAnimationState, aNonLoopingEntryCompletesAtItsEndAndLeavesAfterItsLastPose) {
    spAnimationState_setAnimation(state, 0, animation("walk"), 0);
    take();
    spAnimationState_update(state, 0.4f);
    spAnimationState_update(state, 0.4f);
    EXPECT_EQ(take(), (Lines{"event 0 step 7 [walk]"}));
    spAnimationState_update(state, 0.4f);
    EXPECT_EQ(take(), (Lines{"complete 0 1 [walk]"}));
    EXPECT_FLOAT_EQ(armX(), 20);  // the last key is applied before the track empties
    spAnimationState_update(state, 0.4f);
    EXPECT_EQ(take(), (Lines{"end 0 []"}));
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);
    EXPECT_EQ(disposed(), 1);
    spAnimationState_update(state, 0.4f);
    EXPECT_TRUE(take().empty());
}

TEST_F(SpineAnimationState, aLoopingEntryCompletesEveryLoopWithItsCount) {
    spAnimationState_setAnimation(state, 2, animation("still"), 1);
    take();
    for (int i = 0; i < 7; ++i) spAnimationState_update(state, 0.5f);
    EXPECT_EQ(take(), (Lines{"complete 2 1 [still]", "complete 2 2 [still]", "complete 2 3 [still]"}));
    // The time scales of the state and of the entry multiply.
    state->timeScale = 2;
    spAnimationState_getCurrent(state, 2)->timeScale = 0.5f;
    spAnimationState_update(state, 0.5f);
    EXPECT_EQ(take(), (Lines{"complete 2 4 [still]"}));
    EXPECT_FLOAT_EQ(spAnimationState_getCurrent(state, 2)->time, 4);
}

TEST_F(SpineAnimationState, queuedEntriesStartAfterTheirDelay) {
    spAnimationState_setAnimation(state, 0, animation("still"), 1);
    spTrackEntry* walk = spAnimationState_addAnimation(state, 0, animation("walk"), 0, 0.5f);
    // A delay of 0 counts from the end of the one before (walk lasts 1 s).
    spTrackEntry* moved = spAnimationState_addAnimation(state, 0, animation("moved"), 0, 0);
    EXPECT_FLOAT_EQ(moved->delay, 1);
    EXPECT_EQ(take(), (Lines{"start 0 [still]"}));
    spAnimationState_update(state, 0.25f);
    EXPECT_TRUE(take().empty());
    spAnimationState_update(state, 0.5f);
    EXPECT_EQ(take(), (Lines{"end 0 [walk]", "start 0 [walk]"}));
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), walk);
    EXPECT_FLOAT_EQ(walk->time, 0.25f);  // what it played already of the update that started it
    EXPECT_FLOAT_EQ(armX(), 12.5f);
    spAnimationState_update(state, 0.5f);
    spAnimationState_update(state, 0.25f);
    EXPECT_EQ(take(), (Lines{"event 0 step 7 [walk]", "complete 0 1 [moved]", "end 0 [moved]", "start 0 [moved]"}));
    EXPECT_FLOAT_EQ(armX(), 30);

    // On an empty track an added entry starts at once; a queued one can be dropped by setAnimation.
    spTrackEntry* first = spAnimationState_addAnimation(state, 3, animation("still"), 0, 2);
    EXPECT_EQ(spAnimationState_getCurrent(state, 3), first);
    spAnimationState_addAnimation(state, 3, animation("walk"), 0, 0.1f);
    const int before = disposed();
    spAnimationState_setAnimation(state, 3, animation("moved"), 0);
    EXPECT_EQ(disposed(), before + 2);  // the replaced entry and its queue
    spAnimationState_update(state, 0.5f);
    EXPECT_EQ(spAnimationState_getCurrent(state, 3)->animation->name, "moved");
}

TEST_F(SpineAnimationState, aMixCrossfadesLinearlyOverItsDuration) {
    spAnimationStateData_setMixByName(mixes, "still", "moved", 0.2f);
    spAnimationState_setAnimation(state, 0, animation("still"), 1);
    spAnimationState_update(state, 0.1f);
    EXPECT_FLOAT_EQ(armX(), 10);
    spTrackEntry* moved = spAnimationState_setAnimation(state, 0, animation("moved"), 1);
    EXPECT_FLOAT_EQ(moved->mixDuration, 0.2f);
    ASSERT_NE(moved->previous, nullptr);
    EXPECT_EQ(moved->previous->animation->name, "still");
    // From x 10 to x 30 in 0.2 s, linearly.
    for (float expected : {15.0f, 20.0f, 25.0f, 30.0f, 30.0f}) {
        spAnimationState_update(state, 0.05f);
        EXPECT_NEAR(armX(), expected, 1e-3);
    }
    EXPECT_EQ(moved->previous, nullptr);
    EXPECT_EQ(disposed(), 1);  // the faded-out entry
    // Without a mix the change is at once.
    spAnimationState_setAnimation(state, 0, animation("still"), 1);
    EXPECT_FLOAT_EQ(armX(), 10);
}

TEST_F(SpineAnimationState, clearingReportsEndAndLeavesThePose) {
    spAnimationState_setAnimation(state, 0, animation("moved"), 1);
    spAnimationState_setAnimation(state, 4, animation("walk"), 1);
    spAnimationState_addAnimation(state, 4, animation("still"), 1, 0);
    take();
    EXPECT_FLOAT_EQ(armX(), 10);  // track 4 (walk at 0) poses after track 0
    spAnimationState_clearTrack(state, 4);
    EXPECT_EQ(take(), (Lines{"end 4 []"}));
    EXPECT_EQ(disposed(), 2);  // with its queue
    EXPECT_FLOAT_EQ(armX(), 30);
    spAnimationState_clearTrack(state, 4);
    spAnimationState_clearTrack(state, 99);
    spAnimationState_clearTrack(state, -1);
    EXPECT_TRUE(take().empty());
    spAnimationState_setAnimation(state, 1, animation("still"), 1);
    take();
    spAnimationState_clearTracks(state);
    EXPECT_EQ(take(), (Lines{"end 0 []", "end 1 []"}));
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);
    EXPECT_FLOAT_EQ(armX(), 30);  // bones keep the last pose
}

TEST_F(SpineAnimationState, badTracksAndNullAnimationsAreRefused) {
    std::string log = getest::captureStderr([&] {
        EXPECT_EQ(spAnimationState_setAnimation(state, -1, animation("still"), 0), nullptr);
        EXPECT_EQ(spAnimationState_addAnimation(state, SP_MAX_TRACKS, animation("still"), 0, 0), nullptr);
        EXPECT_EQ(spAnimationState_setAnimation(state, 0, nullptr, 0), nullptr);
    });
    EXPECT_NE(log.find("Spine: track index out of range: -1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Spine: track index out of range: 256\n"), std::string::npos) << log;
    EXPECT_TRUE(state->tracks.empty());
    EXPECT_NE(spAnimationState_setAnimation(state, SP_MAX_TRACKS - 1, animation("still"), 0), nullptr);
    EXPECT_EQ(take().size(), 1u);
}

TEST_F(SpineAnimationState, listenersThatChangeTheStateHearEverythingOnceInOrder) {
    // On the first complete, replace the animation; on the second start, clear every track.
    int completes = 0, starts = 0;
    onHeard = [&](spEventType type, int track) {
        if (type == SP_ANIMATION_COMPLETE && ++completes == 1) spAnimationState_setAnimation(state, track, animation("short"), 0);
        if (type == SP_ANIMATION_START && ++starts == 2) spAnimationState_clearTracks(state);
    };
    spAnimationState_setAnimation(state, 0, animation("walk"), 1);
    spAnimationState_update(state, 1.25f);
    // The update's own notifications come first; those of the listeners' calls follow, each once.
    EXPECT_EQ(take(), (Lines{"start 0 [walk]", "complete 0 1 [walk]", "end 0 [short]", "start 0 [short]",
                             "end 0 []"}));
    EXPECT_EQ(spAnimationState_getCurrent(state, 0), nullptr);
    EXPECT_EQ(disposed(), 2);
    spAnimationState_update(state, 1);
    EXPECT_TRUE(take().empty());
}

TEST_F(SpineAnimationState, aReplacedEntryIsStillReadableWhenItsEndArrives) {
    static std::vector<std::string> entryHeard;
    entryHeard.clear();
    bool replacedAgain = false;
    onHeard = [&](spEventType type, int track) {
        // Replacing again from the end listener retires another entry in the middle of the delivery.
        if (type == SP_ANIMATION_END && !replacedAgain) {
            replacedAgain = true;
            spAnimationState_setAnimation(state, track, animation("moved"), 1);
        }
    };
    spTrackEntry* first = spAnimationState_setAnimation(state, 0, animation("still"), 1);
    first->listener = [](spAnimationState*, spTrackEntry* entry, int track, spEventType type, spEvent*, int) {
        entryHeard.push_back(std::to_string(type) + " " + std::to_string(track) + " " + entry->animation->name);
    };
    spAnimationState_setAnimation(state, 0, animation("walk"), 1);
    EXPECT_EQ(entryHeard, (Lines{"1 0 still"}));  // its own end only, before the state's listener
    EXPECT_EQ(take(), (Lines{"start 0 [still]", "end 0 [walk]", "start 0 [moved]", "end 0 [moved]", "start 0 [moved]"}));
    EXPECT_EQ(disposed(), 2);
}

TEST_F(SpineAnimationState, disposingTheStateHandsEveryEntryToTheHookAndReportsNothing) {
    spAnimationStateData_setMixByName(mixes, "still", "walk", 1);
    spAnimationState_setAnimation(state, 0, animation("still"), 1);
    spAnimationState_setAnimation(state, 0, animation("walk"), 1);  // still fades out as previous
    spAnimationState_addAnimation(state, 0, animation("moved"), 1, 0);
    spAnimationState_addAnimation(state, 0, animation("short"), 1, 0);
    spAnimationState_setAnimation(state, 5, animation("still"), 1);
    take();
    EXPECT_EQ(disposed(), 0);
    spAnimationState_dispose(state);
    state = spAnimationState_create(mixes);
    EXPECT_EQ(disposed(), 5);
    EXPECT_TRUE(take().empty());
}

} // namespace
