// Armature playback: when movement events arrive for looping, play-once, empty and instant
// movements, play lists, speed through nested armatures, frame events around jumps, events
// without callbacks, and the calls that name no movement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"

namespace armature_node_test {

using Type = studio::MovementEventType;

// Pairs a movement event with the fixture's clock value at its arrival. Equality covers all three
// fields, so comparing whole vectors checks the order, the timing and the number of events at
// once.
struct Delivered {
    int step;
    Type type;
    std::string id;
    bool operator==(const Delivered& o) const { return step == o.step && type == o.type && id == o.id; }
};

// Found by gtest through argument-dependent lookup when it prints a mismatch, so it has to stay in
// the namespace of Delivered. The type shows as its integer value.
std::ostream& operator<<(std::ostream& out, const Delivered& d) {
    return out << "{step " << d.step << ", type " << static_cast<int>(d.type) << ", " << d.id << "}";
}

// Records the movement events of small hand-made armatures. hero() registers the data and hooks up
// the listener, the test starts a movement, and steps() drives the updates; the listener stamps
// each event with the clock, so a step of 5 means "during the fifth update since the clock was 0".
class ArmatureAnimationTest : public ArmatureNodeTest {
protected:
    // Armature "hero" with one bone and the given movements (name, duration, durationTo, loop),
    // each with a two-key-frame track for the bone.
    struct Movement {
        std::string name;
        // Both count updates at normal speed: a durationTo of 5 puts the start event at step 5,
        // and a duration of 30 puts the end of the first pass at step 35.
        int duration, durationTo;
        bool loop;
    };
    studio::Armature* hero(const std::vector<Movement>& movements) {
        boneData(armatureData("hero"), "body");
        for (const Movement& m : movements) {
            // The second key frame sits at half the duration in integer division: 30 gives 15,
            // while durations of 1 and 0 both give 0, so those tracks have two key frames at the
            // same place.
            track(movement("hero", m.name, m.duration, m.durationTo, m.loop), "body", {key(0), key(m.duration / 2)});
        }
        studio::Armature* armature = studio::Armature::create("hero");
        if (armature) {
            // The listener writes into this fixture, so the armature must not be updated after the
            // test object is gone. A failed create skips the hook and returns null, which the
            // callers assert on.
            armature->getAnimation()->setMovementEventCallFunc(
                [this](studio::Armature*, Type type, const std::string& id) { events.push_back({clock, type, id}); });
        }
        return armature;
    }
    void steps(studio::Armature* armature, int n) {
        for (int i = 0; i < n; ++i) {
            // Advancing the clock before the update gives the first update step 1. Step 0 is
            // thereby left for events delivered inside the play call itself.
            ++clock;
            armature->update(kFrame);
        }
    }

    // Moves in steps() alone. Tests that advance time by frames() or step() can't compare step
    // numbers, and look at types or names instead.
    int clock = 0;
    std::vector<Delivered> events;
};

// With a blend-in of 5 and a duration of 30, "walk" starts at 5 and closes passes at 35, 65 and
// 95; the next, at 125, lies beyond the 100 updates. "jump" completes once and leaves no current
// movement. "still" has no length and raises nothing, yet stays current. "snap" has no blend-in,
// so its start arrives within play() at step 0.
TEST_F(ArmatureAnimationTest, movementEventsArriveAtTheEndsOfBlendInAndPasses) {
    const struct Case {
        Movement movement;
        std::vector<Delivered> expected;
        std::string idAfter;
    } cases[] = {
        {{"walk", 30, 5, true},
         {{5, Type::Start, "walk"}, {35, Type::LoopComplete, "walk"}, {65, Type::LoopComplete, "walk"},
          {95, Type::LoopComplete, "walk"}},
         "walk"},
        {{"jump", 30, 5, false}, {{5, Type::Start, "jump"}, {35, Type::Complete, "jump"}}, ""},
        {{"still", 0, 5, true}, {}, "still"},
        {{"snap", 30, 0, true}, {{0, Type::Start, "snap"}, {30, Type::LoopComplete, "snap"},
                                  {60, Type::LoopComplete, "snap"}, {90, Type::LoopComplete, "snap"}},
         "snap"},
    };
    for (const Case& c : cases) {
        studio::Armature* armature = hero({c.movement});
        ASSERT_NE(armature, nullptr);
        clock = 0;
        events.clear();
        // Passing -1 twice leaves the blend-in length and the looping to the movement's data,
        // which is what the cases vary.
        armature->getAnimation()->play(c.movement.name, -1, -1);
        steps(armature, 100);
        EXPECT_EQ(events, c.expected) << c.movement.name;
        EXPECT_EQ(armature->getAnimation()->getCurrentMovementID(), c.idAfter) << c.movement.name;
        // Drops the registered data, since the next case registers "hero" again with another
        // movement.
        studio::ArmatureDataManager::destroyInstance();
    }
}

TEST_F(ArmatureAnimationTest, aRunningArmatureIsSteppedEveryFrameByTheScheduler) {
    studio::Armature* armature = hero({{"walk", 30, 5, true}});
    ASSERT_NE(armature, nullptr);
    // The test's own reference keeps the armature alive while frames run, until the matching
    // release() at the end.
    armature->retain();
    armature->getAnimation()->play("walk");
    armature->onEnter();
    frames(5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, Type::Start);
    armature->onExit();
    // Five frames have brought the start event. Another 40 would pass the end of the first pass at
    // 35, so a count that stays at 1 shows that onExit ended the stepping.
    frames(40);
    EXPECT_EQ(events.size(), 1u);
    armature->release();
}

// Both movements loop by their data, yet in a list each one ends with Complete rather than
// LoopComplete. The follower starts in the very update that completes its predecessor, hence two
// events at step 10. Without list looping, the updates from 21 to 60 are silent.
TEST_F(ArmatureAnimationTest, aPlayListPlaysEachMovementOnceAndLoopsOnRequest) {
    studio::Armature* armature = hero({{"a", 10, 0, true}, {"b", 10, 0, true}});
    ASSERT_NE(armature, nullptr);
    armature->getAnimation()->playWithNames({"a", "b"}, -1, false);
    steps(armature, 60);
    const std::vector<Delivered> once = {{0, Type::Start, "a"}, {10, Type::Complete, "a"}, {10, Type::Start, "b"},
                                         {20, Type::Complete, "b"}};
    EXPECT_EQ(events, once);

    clock = 0;
    events.clear();
    // Indexes follow the order in which the movements were added, so {1, 0} plays "b" before "a".
    // On request the list wraps: "b" starts again at 20 and at 40.
    armature->getAnimation()->playWithIndexes({1, 0}, -1, true);
    steps(armature, 40);
    const std::vector<Delivered> looped = {
        {0, Type::Start, "b"},     {10, Type::Complete, "b"}, {10, Type::Start, "a"}, {20, Type::Complete, "a"},
        {20, Type::Start, "b"},    {30, Type::Complete, "b"}, {30, Type::Start, "a"}, {40, Type::Complete, "a"},
        {40, Type::Start, "b"},
    };
    EXPECT_EQ(events, looped);
}

TEST_F(ArmatureAnimationTest, speedReachesNestedArmaturesOnce) {
    boneData(armatureData("inner"), "core");
    movement("inner", "spin", 10);
    studio::BoneData* holder = boneData(armatureData("outer"), "holder");
    studio::ArmatureDisplayData* nested = studio::ArmatureDisplayData::create();
    // The display refers to the armature data "inner" registered above by name; this is how the
    // bone "holder" comes to have a child armature.
    nested->displayName = "inner";
    holder->addDisplayData(nested);
    studio::MovementData* idle = movement("outer", "idle", 10);
    idle->scale = 1.5f;
    track(idle, "holder", {key(0)});
    studio::Armature* outer = studio::Armature::create("outer");
    ASSERT_NE(outer, nullptr);
    studio::Armature* inner = outer->getBone("holder")->getChildArmature();
    ASSERT_NE(inner, nullptr);

    outer->getAnimation()->setSpeedScale(2);
    EXPECT_EQ(inner->getAnimation()->getSpeedScale(), 2);
    EXPECT_EQ(outer->getBone("holder")->getTween()->getTimeScale(), 2);
    // Setting the inner speed apart makes any later hand-down visible: a repeated 2 would
    // overwrite the 5.
    inner->getAnimation()->setSpeedScale(5);
    outer->getAnimation()->setSpeedScale(2);  // no change: nothing is passed on
    EXPECT_EQ(inner->getAnimation()->getSpeedScale(), 5);
    // Playing passes the movement's own scale down too.
    outer->getAnimation()->play("idle");
    // The outer speed 2 times the movement's scale 1.5 gives 3. It replaces the inner 5 instead of
    // being multiplied with it.
    EXPECT_EQ(inner->getAnimation()->getSpeedScale(), 3);
}

TEST_F(ArmatureAnimationTest, aFrameCallbackThatJumpsRaisesNoEventsFromTheJump) {
    boneData(armatureData("hero"), "body");
    track(movement("hero", "walk", 11), "body", {key(0, 0, 0, "a"), key(5, 0, 0, "b")});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    studio::ArmatureAnimation* animation = armature->getAnimation();
    std::vector<std::string> names;
    animation->setFrameEventCallFunc([&](studio::Bone*, const std::string& name, int, int) {
        names.push_back(name);
        // Jumps from inside event delivery, so the animation has to cope with its position
        // changing under it. The key frame "a" at 0 isn't reported again after the jump.
        if (name == "b") animation->gotoAndPlay(0);
    });
    animation->play("walk", 0, 1);
    steps(armature, 8);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    // Eight updates without the jump would have gone well past the middle of the 11 frames, so a
    // value below one half proves that the jump took effect.
    EXPECT_LT(animation->getCurrentPercent(), 0.5f);
}

TEST_F(ArmatureAnimationTest, eventsAreQueuedOnlyWhileACallbackListens) {
    boneData(armatureData("hero"), "body");
    track(movement("hero", "walk", 11, 0, true), "body", {key(0, 0, 0, "a"), key(5, 0, 0, "b")});
    studio::Armature* armature = studio::Armature::create("hero");
    ASSERT_NE(armature, nullptr);
    studio::ArmatureAnimation* animation = armature->getAnimation();
    animation->play("walk");
    steps(armature, 8);  // start and "a", "b" with nobody listening
    int heard = 0;
    animation->setMovementEventCallFunc([&](studio::Armature*, Type, const std::string&) { heard++; });
    animation->setFrameEventCallFunc([&](studio::Bone*, const std::string&, int, int) { heard++; });
    // No time passes here, but anything still queued would be handed over now. Hearing nothing
    // shows that the earlier events were dropped, not saved for the first listener.
    armature->update(0);
    EXPECT_EQ(heard, 0);
    steps(armature, 4);  // the end of the pass (its loop-complete), then the wrap to "a"
    EXPECT_EQ(heard, 2);
}

// Three movements make 0 to 2 the valid indexes, so 3 and -1 are refused. The list {1, 7} has one
// valid entry and still changes nothing. Frame 10 is just past the ten frames of "a", numbered 0
// to 9.
TEST_F(ArmatureAnimationTest, callsThatNameNoMovementAreIgnored) {
    studio::Armature* armature = hero({{"a", 10, 0, true}, {"b", 10, 0, true}, {"one", 1, 0, true}});
    ASSERT_NE(armature, nullptr);
    studio::ArmatureAnimation* animation = armature->getAnimation();
    animation->play("a");
    animation->play("nope");
    animation->playWithIndex(3);
    animation->playWithIndex(-1);
    animation->playWithIndexes({1, 7});
    animation->playWithNames({}, -1, true);
    animation->playWithNames({}, -1, false);
    animation->gotoAndPlay(10);
    animation->gotoAndPlay(-1);
    EXPECT_EQ(animation->getCurrentMovementID(), "a");
    EXPECT_TRUE(animation->isPlaying());
    animation->playWithIndex(1);
    EXPECT_EQ(animation->getCurrentMovementID(), "b");
    EXPECT_EQ(animation->getMovementCount(), 3);

    // A movement of one frame has no span to jump within.
    animation->play("one");
    animation->gotoAndPlay(0);
    // A NaN equals nothing, so this also rules out a position computed as 0 / 0 for a movement
    // with no span.
    EXPECT_EQ(animation->getCurrentPercent(), 0);
    steps(armature, 3);

    // Stop ends the movement and lets the tweens go.
    animation->play("a");
    animation->stop();
    EXPECT_TRUE(animation->isCompleted());
    EXPECT_TRUE(animation->getActiveTweens().empty());
    EXPECT_EQ(animation->getCurrentMovementID(), "");
}

TEST_F(ArmatureAnimationTest, aBoneRemovedWhilePlayingTakesItsTweenAlong) {
    const ge::RefPtr<studio::Armature> armature(hero({{"walk", 10, 0, true}}));
    ASSERT_TRUE(armature);
    studio::ArmatureAnimation* animation = armature->getAnimation();
    animation->play("walk");
    ASSERT_EQ(animation->getActiveTweens().size(), 1u);
    // Empties the autorelease pool, so that the armature lives by the RefPtr and the removed bone
    // isn't kept alive by a pending release.
    drainPool();
    armature->removeBone(armature->getBone("body"), true);
    EXPECT_TRUE(animation->getActiveTweens().empty());
    // Updating and then jumping both work through the active tweens, and would touch the removed
    // bone's tween if it were still listed.
    steps(armature, 3);
    animation->gotoAndPlay(2);
}

// Two bones pass their event key frames in one update; the first event's listener removes the
// other bone, whose event is already queued: it still arrives, with its bone.
TEST_F(ArmatureAnimationTest, aQueuedFrameEventReachesTheListenerAfterAnEarlierListenerRemovedItsBone) {
    studio::ArmatureData* data = armatureData("hero");
    boneData(data, "body");
    boneData(data, "arm");
    studio::MovementData* walk = movement("hero", "walk", 11, 0, true);
    track(walk, "body", {key(0), key(5, 0, 0, "step")});
    track(walk, "arm", {key(0), key(5, 0, 0, "swing")});
    const ge::RefPtr<studio::Armature> armature(studio::Armature::create("hero"));
    ASSERT_TRUE(armature);
    std::vector<std::string> heard;
    armature->getAnimation()->setFrameEventCallFunc([&](studio::Bone* bone, const std::string& name, int, int) {
        // Reads the name from the bone itself. On the second call that bone has already left the
        // armature, so this relies on the queued event keeping it alive.
        heard.push_back(bone->getName() + ":" + name);
        if (heard.size() > 1) return;
        // Whichever bone reports first removes the other, so the test doesn't depend on the order
        // of the bones.
        const std::string other = bone->getName() == "body" ? "arm" : "body";
        armature->removeBone(armature->getBone(other), true);
    });
    armature->getAnimation()->play("walk");
    drainPool();
    // Stops after the update that first delivers something. Two entries at that point mean that
    // both events came from the same update.
    for (int frame = 0; frame < 8 && heard.empty(); ++frame) step(armature);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0] == "body:step" ? heard[1] : heard[0], "arm:swing");
    EXPECT_EQ(armature->getBoneDic().size(), 1u);
}

} // namespace armature_node_test

namespace armature_node_test {

// A speed that is not a number or infinite is refused, and a speed so large that one update
// passes the movement many times over lands where the loop would be: the pose and the frame
// index stay numbers within the movement.
TEST_F(ArmatureAnimationTest, speedsThatAreNoNumberOrHugeLeaveThePoseAndFrameWithinTheMovement) {
    // taken tells whether setSpeedScale keeps the value; a refused one leaves the speed at 1. Two
    // factors of 1e30 multiply to 1e60, beyond the range of float, and 3e9 is more than a 32-bit
    // int can hold.
    const struct {
        float speed, movementScale;
        bool taken;
    } cases[] = {
        {NAN, 1, false}, {INFINITY, 1, false}, {-INFINITY, 1, false}, {1, 1e30f, true},
        {1e30f, 1e30f, true}, {-1e30f, 1, true}, {3e9f, 1, true},
    };
    int made = 0;
    for (const auto& c : cases) {
        // A name per case, "walker1" onwards, keeps the registered data of the cases apart without
        // resetting the manager.
        const std::string name = "walker" + std::to_string(++made);
        boneData(armatureData(name), "body");
        studio::MovementData* walk = movement(name, "walk", 10);
        walk->scale = c.movementScale;
        track(walk, "body", {key(0, 0), key(9, 90)});
        studio::Armature* armature = studio::Armature::create(name);
        ASSERT_NE(armature, nullptr);
        studio::ArmatureAnimation* animation = armature->getAnimation();
        animation->play("walk");
        animation->setSpeedScale(c.speed);
        EXPECT_EQ(animation->getSpeedScale(), c.taken ? c.speed : 1.0f) << c.speed;
        steps(armature, 5);
        const int frame = animation->getCurrentFrameIndex();
        // Allows one movement length of 10 on either side of the range from 0 to 10. The x below
        // gets a margin of 1 around its key values 0 and 90.
        EXPECT_GE(frame, -10) << c.speed << " x " << c.movementScale;
        EXPECT_LE(frame, 20) << c.speed << " x " << c.movementScale;
        const float x = armature->getBone("body")->getTweenData()->x;
        EXPECT_TRUE(std::isfinite(x)) << c.speed << " x " << c.movementScale;
        EXPECT_GE(x, -1.0f) << c.speed;
        EXPECT_LE(x, 91.0f) << c.speed;
        drainPool();
    }
}

} // namespace armature_node_test
