// The timeline action on a small tree: time to frame numbers, loops and the end of a range,
// events passed over, jumps, clones, the timeline list, key frames kept in order, and listeners
// that stop the action or drop its node in the middle of a step.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/timeline/TimelineTestSupport.h"
#include "studio/timeline/ActionTimeline.h"

namespace action_timeline_test {

using namespace studio::timeline;
using tltest::frameAt;

// Drives timeline actions by hand with step() and checks the frame number, the mover's x and the
// events heard. The fixture hangs a tagged mover under a root, and moving() gives an action whose
// x on that mover equals the frame number, so a position can be read as a frame. Most tests follow
// one order: runAction() gives the action its target, a goto call sets the range and place, and
// step() then moves time on. The watched classes report their own destruction through flags that
// live in the test body, which lets the lifetime tests look after the object is gone.
constexpr int kTag = 7;
// One step of this length is one frame at speed 1. It is a rounded float, so a step can land just
// short of the next whole frame, and the frame number is then cut down, not rounded up.
constexpr float kSixtieth = 1.0f / 60.0f;

PositionFrame* positionAt(unsigned int index, float x) {
    PositionFrame* frame = frameAt<PositionFrame>(index);
    frame->setPosition(ge::Vec2(x, 0));
    return frame;
}

// The event's text is its own frame index, so a list of heard strings shows directly which key
// frames fired and in what order.
EventFrame* eventAt(unsigned int index) {
    EventFrame* frame = frameAt<EventFrame>(index);
    frame->setEvent(std::to_string(index));
    return frame;
}

// An action that shows its time and tells when it is freed.
class WatchedAction : public ActionTimeline {
public:
    // The flag is optional here. When given, it must outlive the action, because the destructor
    // writes through it.
    static WatchedAction* create(bool* freed = nullptr) {
        auto* action = new WatchedAction();
        action->freed = freed;
        action->autorelease();
        return action;
    }
    ~WatchedAction() override {
        if (freed) *freed = true;
    }
    // Reads the time member inherited from the base class, which lets a test compare the exact
    // stored time and not just the frame number cut from it.
    double elapsed() const { return time; }

private:
    bool* freed = nullptr;
};

// Unlike WatchedAction, this node needs a real flag: its destructor writes through the pointer
// without a null check.
class WatchedNode : public ge::Node {
public:
    static WatchedNode* create(bool* freed) {
        auto* node = new WatchedNode();
        node->freed = freed;
        node->autorelease();
        return node;
    }
    ~WatchedNode() override { *freed = true; }

private:
    bool* freed = nullptr;
};

class ActionTimelineTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        // A fatal assertion in the base SetUp() only returns from that function, so without this
        // check the tree would be built on a fixture that is not ready.
        if (HasFatalFailure()) return;
        root = ge::Node::create();
        root->setTag(42);
        mover = tltest::taggedNode(kTag, "mover");
        root->addChild(mover);
    }

    // Duration 60; the mover goes from x 0 at frame 0 to x 60 at frame 60.
    WatchedAction* moving() {
        WatchedAction* action = WatchedAction::create();
        action->setDuration(60);
        action->addTimeline(tltest::timelineOf(kTag, {positionAt(0, 0), positionAt(60, 60)}));
        return action;
    }

    // The fixture takes no reference of its own to these nodes. A test that clears the autorelease
    // pool has to retain the root first; the mover then lives on as its child.
    ge::Node* root = nullptr;
    ge::Node* mover = nullptr;
};

TEST_F(ActionTimelineTest, loopingRangeCallsTheLastFrameListenerOnceAndStartsOver) {
    WatchedAction* action = moving();
    int ends = 0;
    action->setLastFrameCallFunc([&ends] { ++ends; });
    root->runAction(action);
    EXPECT_EQ(42, action->getTag()) << "the target's tag";
    action->gotoFrameAndPlay(0);
    // Stops one frame short of the end: 59 steps give frame 59 and x 59, and the listener has not
    // been called yet. The 60th step below is the one that wraps.
    for (int i = 0; i < 59; ++i) action->step(kSixtieth);
    EXPECT_EQ(0, ends);
    EXPECT_EQ(59, action->getCurrentFrame());
    EXPECT_NEAR(59.0f, mover->getPositionX(), 1e-3);
    action->step(kSixtieth);
    EXPECT_EQ(1, ends);
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(0, action->getCurrentFrame());
    EXPECT_FLOAT_EQ(0.0f, mover->getPositionX()) << "every timeline back at the start";
    EXPECT_FALSE(action->isDone());
}

TEST_F(ActionTimelineTest, rangeWithoutLoopStopsAtItsEnd) {
    WatchedAction* action = moving();
    int ends = 0;
    action->setLastFrameCallFunc([&ends] { ++ends; });
    root->runAction(action);
    action->gotoFrameAndPlay(0, false);
    // Ten steps more than the 60 frames need. They show that a finished range stays finished: the
    // listener count remains 1 and the time does not grow.
    for (int i = 0; i < 70; ++i) action->step(kSixtieth);
    EXPECT_EQ(1, ends);
    EXPECT_FALSE(action->isPlaying());
    // The product is made in float and only then widened to double, so this exact comparison holds
    // only if the action ends on the end frame's time computed the same way, not on the sum of the
    // steps.
    EXPECT_EQ(double(60 * 0.016666668f), action->elapsed());
    EXPECT_FLOAT_EQ(60.0f, mover->getPositionX());
}

TEST_F(ActionTimelineTest, stepTurnsTimeIntoFramesAndFiresEventsItPasses) {
    WatchedAction* action = WatchedAction::create();
    action->setDuration(60);
    action->addTimeline(tltest::timelineOf(kTag, {eventAt(0), eventAt(3), eventAt(5), eventAt(10)}));
    std::vector<std::string> heard;
    action->setFrameEventCallFunc([&heard](Frame* f) { heard.push_back(static_cast<EventFrame*>(f)->getEvent()); });
    root->runAction(action);
    action->gotoFrameAndPlay(0);
    // The jump to frame 0 already enters the key frame there, so its event is heard before any
    // step.
    EXPECT_EQ((std::vector<std::string>{"0"}), heard);
    action->step(0.1f);
    // 0.1 in float over the float frame interval is just under 6.
    EXPECT_EQ(5, action->getCurrentFrame());
    // A single step from frame 0 to 5 sends the events at 3 and 5 in order, and the one at 10 is
    // still ahead.
    EXPECT_EQ((std::vector<std::string>{"0", "3", "5"}), heard);

    struct Speed {
        float speed;
        int frameAfterOneStep;
    };
    for (const Speed& s : {Speed{2.0f, 2}, Speed{0.0f, 0}, Speed{1.0f, 1}}) {
        WatchedAction* timed = moving();
        timed->setTimeSpeed(s.speed);
        root->runAction(timed);
        timed->gotoFrameAndPlay(0);
        timed->step(kSixtieth);
        EXPECT_EQ(s.frameAfterOneStep, timed->getCurrentFrame()) << s.speed;
        // All three actions move the same mover, so each is stopped before the next one starts.
        root->stopAction(timed);
    }
}

TEST_F(ActionTimelineTest, speedThatIsNotFiniteIsRefusedAndAHugeOneRunsToTheEnd) {
    WatchedAction* action = moving();
    action->setTimeSpeed(2.0f);
    // The speed was set to 2 beforehand, so a refused value shows as 2 still being there and not
    // as some default.
    for (float speed : {NAN, INFINITY, -INFINITY}) {
        action->setTimeSpeed(speed);
        EXPECT_FLOAT_EQ(2.0f, action->getTimeSpeed()) << speed;
    }
    // Time past any frame number an int holds: the range ends, nothing wraps round.
    action->setTimeSpeed(1.2e37f);
    root->runAction(action);
    action->gotoFrameAndPlay(0, false);
    // One step adds about 2e35 seconds, or 1.2e37 frames. Converting that to int directly would be
    // undefined, so the end of the range has to be found before the frame number is made.
    action->step(kSixtieth);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_GE(action->getCurrentFrame(), 60);
    EXPECT_FLOAT_EQ(60.0f, mover->getPositionX());
}

TEST_F(ActionTimelineTest, pauseJumpsAndRangeChecks) {
    WatchedAction* action = moving();
    // Before the action has a target a jump moves nothing, but play is recorded.
    action->gotoFrameAndPlay(10, 50, 20, true);
    // The arguments above are start 10, end 50, current 20 and loop. The mover is still at 0
    // because no timeline has been bound to a node yet.
    EXPECT_FLOAT_EQ(0.0f, mover->getPositionX());
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(10, action->getStartFrame());
    EXPECT_EQ(50, action->getEndFrame());
    root->runAction(action);
    action->step(kSixtieth);
    // Frame 20's time and one more sixtieth, in float, fall just short of frame 21.
    EXPECT_EQ(20, action->getCurrentFrame());
    EXPECT_FLOAT_EQ(20.0f, mover->getPositionX()) << "the first step moves the timelines";

    action->gotoFrameAndPause(30);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_FLOAT_EQ(30.0f, mover->getPositionX());
    action->step(kSixtieth);
    EXPECT_FLOAT_EQ(30.0f, mover->getPositionX());
    EXPECT_EQ(50, action->getEndFrame()) << "the end frame stays";

    // 51 is past the end frame 50, so the call is ignored and 30 stays; 40 is inside the range and
    // is taken.
    action->setCurrentFrame(51);
    EXPECT_EQ(30, action->getCurrentFrame()) << "outside the range";
    action->setCurrentFrame(40);
    EXPECT_EQ(40, action->getCurrentFrame());
    EXPECT_FLOAT_EQ(30.0f, mover->getPositionX()) << "applied with the next step only";
    action->resume();
    action->step(kSixtieth);
    // The step lands at frame 40 and a little, short of 41, so x is exactly 40.
    EXPECT_FLOAT_EQ(40.0f, mover->getPositionX());

    // No duration: no advance.
    WatchedAction* still = moving();
    still->setDuration(0);
    root->runAction(still);
    still->gotoFrameAndPlay(0);
    // A whole second would be 60 frames at this speed, yet the frame stays 0 with a duration of 0.
    still->step(1.0f);
    EXPECT_EQ(0, still->getCurrentFrame());
}

TEST_F(ActionTimelineTest, seeksBeforeTheFirstAndPastTheLastKeyFrame) {
    WatchedAction* action = WatchedAction::create();
    action->setDuration(60);
    action->addTimeline(tltest::timelineOf(kTag, {positionAt(10, 100), positionAt(20, 200)}));
    std::vector<std::string> heard;
    action->addTimeline(tltest::timelineOf(kTag, {eventAt(10), eventAt(20)}));
    action->setFrameEventCallFunc([&heard](Frame* f) { heard.push_back(static_cast<EventFrame*>(f)->getEvent()); });
    root->runAction(action);
    // Frame 3 is before both key frames. The position timeline takes the value of its first key
    // frame, while the event timeline must not send "10" seven frames too soon.
    action->gotoFrameAndPause(3);
    EXPECT_FLOAT_EQ(100.0f, mover->getPositionX()) << "the first key frame, entered early";
    EXPECT_TRUE(heard.empty()) << "an event entered before its index stays silent";
    action->gotoFrameAndPause(15);
    EXPECT_FLOAT_EQ(150.0f, mover->getPositionX());
    // 99 is past the last key frame and also past the duration. The position holds its last value,
    // and "20" is sent, while "10", already sent by the jump to 15, is not repeated.
    action->gotoFrameAndPause(99);
    EXPECT_FLOAT_EQ(200.0f, mover->getPositionX());
    EXPECT_EQ((std::vector<std::string>{"10", "20"}), heard);
}

TEST_F(ActionTimelineTest, cloneHoldsCopiesOfTheTimelinesAndPlaysOnItsOwn) {
    WatchedAction* action = moving();
    int ends = 0;
    action->setLastFrameCallFunc([&ends] { ++ends; });
    action->setTimeSpeed(2.0f);
    ActionTimeline* copy = action->clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(60, copy->getDuration());
    EXPECT_FLOAT_EQ(2.0f, copy->getTimeSpeed());
    ASSERT_EQ(1u, copy->getTimelines().size());
    // A copied list of the same timeline pointers would pass the size check above, so identity is
    // compared as well; sharing would let one action rebind the other's nodes.
    EXPECT_NE(action->getTimelines().at(0), copy->getTimelines().at(0));
    EXPECT_EQ(2u, copy->getTimelines().at(0)->getFrames().size());
    EXPECT_EQ(copy, copy->getTimelines().at(0)->getActionTimeline());

    ge::Node* otherRoot = ge::Node::create();
    ge::Node* otherMover = tltest::taggedNode(kTag);
    otherRoot->addChild(otherMover);
    root->runAction(action);
    otherRoot->runAction(copy);
    action->gotoFrameAndPause(0);
    copy->gotoFrameAndPlay(0, 10, false);
    // At the copied speed of 2, the range 0 to 10 ends after about five steps; the rest show that
    // it stays stopped.
    for (int i = 0; i < 20; ++i) copy->step(kSixtieth);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_GE(otherMover->getPositionX(), 10.0f);
    // Both actions use the same tag but search under their own roots, so playing the copy must
    // leave this mover where it was.
    EXPECT_FLOAT_EQ(0.0f, mover->getPositionX());
    EXPECT_EQ(0, ends) << "the clone has no listeners";
}

TEST_F(ActionTimelineTest, timelineIsHeldOnceAndRemovingAnAbsentOneChangesNothing) {
    WatchedAction* action = WatchedAction::create();
    Timeline* timeline = tltest::timelineOf(kTag, {positionAt(0, 0)});
    action->addTimeline(timeline);
    action->addTimeline(timeline);
    EXPECT_EQ(1u, action->getTimelines().size());
    // Has the same tag as the held timeline, so removal has to go by identity and not by tag. The
    // next call uses a tag under which nothing is held.
    Timeline* stranger = tltest::timelineOf(kTag, {});
    action->removeTimeline(stranger);
    action->removeTimeline(tltest::timelineOf(99, {}));
    EXPECT_EQ(1u, action->getTimelines().size());
    action->removeTimeline(timeline);
    EXPECT_TRUE(action->getTimelines().empty());
    // Removal also clears the link back to the action, or the timeline would point at an action
    // that no longer owns it.
    EXPECT_EQ(nullptr, timeline->getActionTimeline());
}

TEST_F(ActionTimelineTest, keyFramesStayInOrderAndDisorderedOnesCannotHangTheWalk) {
    Timeline* timeline = tltest::timelineOf(kTag, {positionAt(10, 10), positionAt(0, 0), positionAt(5, 5)});
    timeline->insertFrame(positionAt(3, 3), 0);  // before 0 would break the order
    timeline->insertFrame(positionAt(5, 55), 2); // among the frames of index 5, where asked
    std::vector<float> xs;
    for (Frame* frame : timeline->getFrames()) xs.push_back(static_cast<PositionFrame*>(frame)->getX());
    // Adding sorts 10, 0, 5 into 0, 5, 10. The 3 asked for position 0 but goes after 0, and 55
    // takes position 2, ahead of the older frame with the same index.
    EXPECT_EQ((std::vector<float>{0, 3, 55, 5, 10}), xs);

    // A script changes indices after adding: the walk ends within one pass.
    timeline->getFrames().at(1)->setFrameIndex(40);
    timeline->setNode(mover);
    // The indices now run 0, 40, 5, 5, 10. The numbers go forwards and backwards so that both the
    // walk and the seek meet the disorder from either side.
    for (int f : {0, 2, 7, 30, 12, 50, 1, 45}) {
        timeline->stepToFrame(f);
        timeline->gotoFrame(f);
    }
    SUCCEED() << "every walk and seek returned";
}

TEST_F(ActionTimelineTest, listenerMayStopTheActionAndDropItsNodeDuringAStep) {
    bool actionFreed = false, nodeFreed = false;
    ge::Node* parent = ge::Node::create();
    // Held by the test itself, since the pool is emptied before the step and nothing else owns the
    // parent.
    parent->retain();
    WatchedNode* target = WatchedNode::create(&nodeFreed);
    ge::Node* child = tltest::taggedNode(kTag);
    target->addChild(child);
    parent->addChild(target);
    WatchedAction* action = WatchedAction::create(&actionFreed);
    action->setDuration(60);
    action->addTimeline(tltest::timelineOf(kTag, {eventAt(0), eventAt(2)}));
    action->addTimeline(tltest::timelineOf(kTag, {positionAt(0, 0), positionAt(10, 10)}));
    bool aliveInListener = false;
    action->setFrameEventCallFunc([&](Frame* frame) {
        // Event "0" already arrives during gotoFrameAndPlay(), so it is passed over here and the
        // teardown waits for the step.
        if (static_cast<EventFrame*>(frame)->getEvent() != "2") return;
        // These two calls drop the outside references to the action and its target while step() is
        // still running on them. The flags are read straight afterwards, inside the listener, to
        // catch a release that came too early.
        target->stopAction(action);
        parent->removeChild(target, true);
        aliveInListener = !actionFreed && !nodeFreed;
    });
    target->runAction(action);
    action->gotoFrameAndPlay(0);
    // Only the action manager and the parent hold them now.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // About three frames, enough to pass the event at 2 within a single call.
    action->step(3 * kSixtieth);
    EXPECT_TRUE(aliveInListener) << "both held until the step returns";
    EXPECT_TRUE(actionFreed);
    EXPECT_TRUE(nodeFreed);
    parent->release();
}

TEST_F(ActionTimelineTest, aNodeTakenOutOfTheTreeWhilePlayingIsLeftAlone) {
    bool freed = false;
    WatchedNode* leaving = WatchedNode::create(&freed);
    // Gives the node tag 8, which the second timeline below is made for, next to the mover's 7.
    leaving->setUserObject(ActionTimelineData::create(kTag + 1));
    root->addChild(leaving);
    root->retain();
    WatchedAction* action = moving();
    action->addTimeline(tltest::timelineOf(kTag + 1, {positionAt(0, 0), positionAt(60, 60)}));
    root->runAction(action);
    action->gotoFrameAndPlay(0);
    // Takes away the pool's references, so that removing the child drops the last one. The
    // assertion on freed then also proves that the timeline bound to the node does not keep it
    // alive.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    root->removeChild(leaving, true);
    ASSERT_TRUE(freed);
    action->step(30 * kSixtieth);
    // The node still in the tree moves on: its x is the frame number.
    EXPECT_GT(action->getCurrentFrame(), 0);
    // Compared with the action's own frame number and not with 30, because float rounding may
    // leave the step just short of it.
    EXPECT_NEAR(mover->getPosition().x, static_cast<float>(action->getCurrentFrame()), 0.01f);
    root->release();
}

} // namespace action_timeline_test
