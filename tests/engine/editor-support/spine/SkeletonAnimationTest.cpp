// spine::SkeletonAnimation: tracks driven from the frame update, the node's and the track
// entries' listeners, unknown names, listeners that change the node, and what the node frees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/spine/SpineTestSupport.h"
#include "spine/SkeletonAnimation.h"

using spinetest::Pixel;
using spinetest::SpineTest;

namespace {

using spinetest::kAnimated;

using HeardLines = std::vector<std::string>;

// Drives a real animation node through update() and compares the lines its listeners wrote with
// the exact sequence expected. A test loads a node, hooks listeners that append to `heard`,
// advances time by hand and then calls take(), which empties the record so that the next check
// starts fresh. Since the node's and the track entries' listeners write into the same vector, the
// order between them is checked too.
class SkeletonAnimationTest : public SpineTest {
protected:
    // Returns null after recording a failure when the load fails, so callers assert on the result
    // before using it.
    spine::SkeletonAnimation* animationNode(const std::string& json = kAnimated) {
        auto* node = spine::SkeletonAnimation::createWithFile(put("animated.json", json), atlasPath);
        EXPECT_NE(node, nullptr);
        return node;
    }

    // All four node listeners, writing what they hear into `heard`.
    void listenToAll(spine::SkeletonAnimation* node) {
        node->setStartListener([this](int track) { heard.push_back("start " + std::to_string(track)); });
        node->setEndListener([this](int track) { heard.push_back("end " + std::to_string(track)); });
        node->setCompleteListener([this](int track, int loops) {
            heard.push_back("complete " + std::to_string(track) + " " + std::to_string(loops));
        });
        node->setEventListener([this](int track, spEvent* event) { heard.push_back(eventLine(track, event)); });
    }
    // With track 1, int 7, float 0.25 and string "right", an event called "step" becomes "event 1
    // step 7 0.25 right". Just the two numbers go through the fixed buffer; the name and the
    // string are appended outside it, so their length does not matter.
    static std::string eventLine(int track, const spEvent* event) {
        char values[64];
        snprintf(values, sizeof(values), " %d %g ", event->intValue, static_cast<double>(event->floatValue));
        return "event " + std::to_string(track) + " " + event->data->name + values + event->stringValue;
    }
    // The swap leaves `heard` empty. A test also calls this without using the result, to drop
    // lines it does not want to compare.
    HeardLines take() {
        HeardLines lines;
        lines.swap(heard);
        return lines;
    }

    HeardLines heard;
};

TEST_F(SkeletonAnimationTest, unknownAnimationNamesAreLoggedAndLeaveTheTrackAlone) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    spTrackEntry* walk = node->setAnimation(0, "walk", true);
    ASSERT_NE(walk, nullptr);
    const std::string log = getest::captureStderr([&] {
        EXPECT_EQ(node->setAnimation(0, "nope", true), nullptr);
        EXPECT_EQ(node->addAnimation(0, "gone", false, 0.5f), nullptr);
    });
    EXPECT_EQ(log, "warning: Spine: Animation not found: nope\nwarning: Spine: Animation not found: gone\n");
    // The failed set must not have ended the walk, and the failed add must not have queued
    // anything behind it.
    EXPECT_EQ(spAnimationState_getCurrent(node->getAnimationState(), 0), walk);
    EXPECT_EQ(walk->next, nullptr);
}

TEST_F(SkeletonAnimationTest, theUpdateScalesTimeThenPosesTheSkeletonAndItsWorldTransforms) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    spTrackEntry* walk = node->setAnimation(0, "walk", false);
    node->setTimeScale(0.5f);
    node->update(0.1f);
    // 0.1 s at scale 0.5 is 0.05 s, for the skeleton's clock and the track alike. The walk moves
    // the arm from x 4 to x 12 in one second, so it stands at 4 + 8 * 0.05 = 4.4.
    EXPECT_FLOAT_EQ(node->getSkeleton()->time, 0.05f);
    EXPECT_FLOAT_EQ(walk->time, 0.05f);
    const spBone* arm = node->getSkeleton()->bones[1].get();
    EXPECT_FLOAT_EQ(arm->x, 4.4f);
    EXPECT_FLOAT_EQ(arm->worldX, 4.4f);  // world transforms follow the applied pose

    // What is drawn follows: the square leaves x 2-6 for x 10-14 at the walk's end.
    node->setTimeScale(1);
    EXPECT_EQ(pixel(4, 8), (Pixel{0, 0, 0, 0}));
    drawFrame(node);
    EXPECT_EQ(pixel(4, 8), (Pixel{255, 255, 255, 255}));
    // This takes the track to 1.05 s, past the end of the one-second walk. The arm stays at the
    // last key, x 12, and the four pixel wide square covers 10 to 14.
    node->update(1);
    drawFrame(node);
    EXPECT_EQ(pixel(4, 8), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(12, 8), (Pixel{255, 255, 255, 255}));
}

TEST_F(SkeletonAnimationTest, timeScalesAndDeltasThatAreNotFiniteChangeNothing) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    spTrackEntry* walk = node->setAnimation(0, "walk", true);
    node->update(0.25f);
    const std::string log = getest::captureStderr([&] {
        for (float scale : {NAN, INFINITY, -INFINITY}) node->setTimeScale(scale);
        for (float delta : {NAN, INFINITY, -INFINITY}) node->update(delta);
        // Scale and delta are both finite here, but 3e38 * 10 overflows a float to infinity, so
        // the product needs a check of its own. The scale itself is accepted, as the getter shows
        // below.
        node->setTimeScale(3e38f);
        node->update(10);
    });
    EXPECT_FLOAT_EQ(node->getTimeScale(), 3e38f);
    EXPECT_FLOAT_EQ(node->getSkeleton()->time, 0.25f);
    EXPECT_FLOAT_EQ(walk->time, 0.25f);
    EXPECT_NE(log.find("time scale nan refused"), std::string::npos) << log;
    node->setTimeScale(1);
    // The clocks resume from the 0.25 s they held before the refused values: another 0.25 s makes
    // 0.5 s, where the arm is at 4 + 8 * 0.5 = 8.
    node->update(0.25f);
    EXPECT_FLOAT_EQ(node->getSkeleton()->bones[1]->x, 8.0f);  // half way through the walk
}

TEST_F(SkeletonAnimationTest, listenersHearTheirOwnNotificationsOnly) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    listenToAll(node);
    node->setAnimation(2, "idle", true);
    // Six steps of 0.5 s make 3 s, three rounds of the one-second idle. The loop count passed to
    // the complete listener rises with each round, and a looping track does not end until it is
    // cleared.
    for (int i = 0; i < 6; ++i) node->update(0.5f);
    EXPECT_EQ(take(), (HeardLines{"start 2", "complete 2 1", "complete 2 2", "complete 2 3"}));
    node->clearTrack(2);
    EXPECT_EQ(take(), (HeardLines{"end 2"}));

    node->setAnimation(1, "walk", false);
    // Drops the "start 1" line.
    take();
    node->update(0.6f);
    EXPECT_EQ(take(), (HeardLines{"event 1 step 7 0.25 right"}));
    // These steps bring the track to 1.2 s and 1.3 s. An animation that does not loop still
    // reports one completed round, and its end follows the completion.
    node->update(0.6f);
    node->update(0.1f);
    EXPECT_EQ(take(), (HeardLines{"complete 1 1", "end 1"}));
}

TEST_F(SkeletonAnimationTest, anEmptyListenerSilencesItsTypeAndOtherTypesAreIgnored) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    listenToAll(node);
    // A null pointer and an empty function are two ways to pass no listener, and either must keep
    // the callback from being called. The end listener stays set and shows that notifications
    // still arrive.
    node->setStartListener(nullptr);
    node->setCompleteListener({});
    node->setAnimation(0, "idle", false);
    node->update(1);
    node->update(0.1f);
    EXPECT_EQ(take(), (HeardLines{"end 0"}));

    spTrackEntry* walk = node->setAnimation(0, "walk", true);
    node->setTrackEndListener(walk, [this](int) { heard.push_back("entry end"); });
    take();
    spEvent event;
    // The type arrives as a plain int, so values on either side of the known ones are tried. The
    // node's handler and the entry's are called directly, without the animation state.
    for (int type : {4, 5, -1}) {
        node->onAnimationStateEvent(0, type, &event, 1);
        node->onTrackEntryEvent(walk, 0, type, &event, 1);
    }
    EXPECT_TRUE(take().empty());
    // The entry's handler reaches the entry's own listener and not the node's, so no "end 0" line
    // appears.
    node->onTrackEntryEvent(walk, 0, SP_ANIMATION_END, nullptr, 0);
    EXPECT_EQ(take(), (HeardLines{"entry end"}));

    // The delay defaults to 0, which queues after the entry before it has played once.
    spTrackEntry* idle = node->addAnimation(0, "idle", false);
    ASSERT_NE(idle, nullptr);
    // The walk lasts 1 s and no mix is set between the two, so the idle is due after 1 s.
    EXPECT_FLOAT_EQ(idle->delay, 1);
    EXPECT_EQ(walk->next, idle);
}

TEST_F(SkeletonAnimationTest, entryListenersHearThatEntryAndAreFreedWithIt) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    listenToAll(node);
    // Counting starts before the entries exist. Five setter calls on two entries then make two
    // allocations, because the setters of one entry share its record.
    spinetest::AllocationCounter counter;
    spTrackEntry* walk = node->setAnimation(0, "walk", false);
    spTrackEntry* idle = node->addAnimation(0, "idle", false, 0);
    node->setTrackEventListener(walk, [this](int track, spEvent* event) { heard.push_back("walk " + eventLine(track, event)); });
    node->setTrackCompleteListener(walk, [this](int track, int loops) {
        heard.push_back("walk complete " + std::to_string(track) + " " + std::to_string(loops));
    });
    node->setTrackEndListener(walk, [this](int track) { heard.push_back("walk end " + std::to_string(track)); });
    node->setTrackStartListener(idle, [this](int track) { heard.push_back("idle start " + std::to_string(track)); });
    node->setTrackEndListener(idle, [this](int track) { heard.push_back("idle end " + std::to_string(track)); });
    EXPECT_EQ(counter.allocations(), 2);  // one record per entry
    // Saved now because the entry is freed along with the record during the updates below, after
    // which `walk` must not be read.
    void* walkRecord = walk->rendererObject;
    ASSERT_NE(walkRecord, nullptr);
    take();

    // At 0.6 s the walk has passed its event; the next step reaches 1.1 s, where it completes and
    // the idle takes the track. For each notification the entry's listener is heard before the
    // node's.
    node->update(0.6f);
    // The replaced entry's end goes to its own record, though the next one holds the track by then.
    node->update(0.5f);
    EXPECT_EQ(take(), (HeardLines{"walk event 0 step 7 0.25 right", "event 0 step 7 0.25 right", "walk complete 0 1",
                             "complete 0 1", "walk end 0", "end 0", "idle start 0", "start 0"}));
    EXPECT_EQ(counter.freed().count(walkRecord), 1u);  // through the kit's free, with its entry
    void* idleRecord = idle->rendererObject;
    node->setTrackEndListener(nullptr, [](int) {});  // no entry: nothing
    EXPECT_EQ(counter.allocations(), 2);
    node->clearTracks();
    EXPECT_EQ(take(), (HeardLines{"idle end 0", "end 0"}));
    EXPECT_EQ(counter.freed().count(idleRecord), 1u);
}

TEST_F(SkeletonAnimationTest, destroyingTheNodeReleasesItsStateEntriesAndListeners) {
    spinetest::AllocationCounter counter;
    // Built with new, so the test holds the one reference and the release below destroys the node.
    auto* node = new spine::SkeletonAnimation(put("animated.json", kAnimated), atlasPath);
    ASSERT_NE(node->getAnimationState(), nullptr);
    const auto token = std::make_shared<int>(0);
    // The mix time keeps the walk alive as the fading entry when the idle replaces it. Without it
    // there would be no previous entry to free.
    node->setMix("walk", "idle", 0.5f);
    node->setStartListener([token](int) {});
    node->setEventListener([token](int, spEvent*) {});
    spTrackEntry* walk = node->setAnimation(0, "walk", true);
    node->update(0.25f);
    spTrackEntry* idle = node->setAnimation(0, "idle", true);  // walk fades out as the previous entry
    spTrackEntry* queued = node->addAnimation(0, "walk", true, 0.5f);
    std::vector<void*> records;
    // One entry each in the three places a track can hold them: fading out, current and queued.
    // Destruction has to reach all three.
    for (spTrackEntry* entry : {walk, idle, queued}) {
        node->setTrackCompleteListener(entry, [token](int, int) {});
        records.push_back(entry->rendererObject);
    }
    // Tracks 1 and 2 stay empty, so the cleanup also has to step over gaps.
    node->setAnimation(3, "walk", true);
    // The test's own copy, the start and event listeners, and three complete listeners make six. A
    // count back at 1 after the release proves that every closure was destroyed.
    EXPECT_EQ(token.use_count(), 6);
    node->release();
    EXPECT_EQ(token.use_count(), 1);
    for (void* record : records) EXPECT_EQ(counter.freed().count(record), 1u);
}

TEST_F(SkeletonAnimationTest, listenersMayReplaceClearOrLetGoOfTheNode) {
    spine::SkeletonAnimation* node = animationNode();
    ASSERT_NE(node, nullptr);
    listenToAll(node);
    // Replaces the listener set by listenToAll, so it has to write its own line before it changes
    // the track.
    node->setCompleteListener([&](int track, int loops) {
        heard.push_back("complete " + std::to_string(track) + " " + std::to_string(loops));
        node->setAnimation(track, "walk", false);
    });
    int starts = 0;
    node->setStartListener([&](int track) {
        heard.push_back("start " + std::to_string(track));
        // The first start comes from the test's own setAnimation, the second from the walk set
        // inside the complete listener. The tracks are thus cleared while that setAnimation and
        // the update are still running.
        if (++starts == 2) node->clearTracks();
    });
    node->setAnimation(0, "idle", true);
    // The idle completes at 1 s, the listener sets the walk, which ends the idle, and the walk's
    // start clears the tracks, which ends the walk. That gives the two "end 0" lines.
    node->update(1.2f);
    EXPECT_EQ(take(), (HeardLines{"start 0", "complete 0 1", "end 0", "start 0", "end 0"}));
    EXPECT_EQ(spAnimationState_getCurrent(node->getAnimationState(), 0), nullptr);

    // A listener dropping the last reference: the node goes once the update has returned.
    auto* owned = new spine::SkeletonAnimation(put("animated.json", kAnimated), atlasPath);
    auto token = std::make_shared<int>(0);
    // Watches the closures without keeping them alive, so the test can tell that the node is gone
    // without touching it.
    const std::weak_ptr<int> alive = token;
    // The release happens inside a closure that the node itself owns, so destroying the node at
    // once would destroy the function being run.
    owned->setCompleteListener([owned, token](int, int) { owned->release(); });
    owned->setEndListener([token](int) {});
    token.reset();  // the listeners hold it now
    ASSERT_FALSE(alive.expired());
    owned->setAnimation(0, "walk", false);
    owned->update(1);
    EXPECT_TRUE(alive.expired());
}

TEST_F(SkeletonAnimationTest, aBadAnimationSectionGivesNoNodeAndANodeWithoutSkeletonDoesNothing) {
    std::string log = getest::captureStderr([&] {
        // The animation names a bone the skeleton lacks. The log must carry both the general
        // failure and the specific reason.
        EXPECT_EQ(spine::SkeletonAnimation::createWithFile(
                      put("bad.json", R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"nobody": {"rotate": []}}}}})"),
                      atlasPath),
                  nullptr);
    });
    EXPECT_NE(log.find("Spine: skeleton data not loaded: "), std::string::npos) << log;
    EXPECT_NE(log.find("animation bone not found: nobody"), std::string::npos) << log;

    // The constructor cannot return null as createWithFile does, so a failed load leaves a node
    // without skeleton or state. It is built before the capture begins, which keeps its own load
    // message out of the log compared below.
    auto* hollow = new spine::SkeletonAnimation(dir / "missing.json", atlasPath);
    EXPECT_EQ(hollow->getAnimationState(), nullptr);
    log = getest::captureStderr([&] {
        EXPECT_EQ(hollow->setAnimation(0, "walk", true), nullptr);
        EXPECT_EQ(hollow->addAnimation(0, "walk", true), nullptr);
        hollow->setMix("walk", "idle", 1);
        hollow->clearTracks();
        hollow->clearTrack(0);
        hollow->update(1);
    });
    EXPECT_EQ(log, "");
    hollow->release();
}

} // namespace
