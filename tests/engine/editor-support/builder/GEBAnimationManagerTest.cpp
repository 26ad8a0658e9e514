// The builder animation manager: sequences turned into actions on their nodes, the timing of
// tweens, callbacks, sounds and completions, chaining, interrupts and the node tables.
#include <gtest/gtest.h>

#include <string>

#include "2d/actions/ActionInstant.h"
#include "builder/GEBSelectorResolver.h"
#include "engine/editor-support/builder/BuilderTestSupport.h"

using namespace builder;
using gebtest::channel;
using gebtest::keyframe;
using gebtest::listOf;
using gebtest::point;
using gebtest::sequence;

namespace {

// An owner that resolves "onHit" and counts the calls with the node it was called for.
class Owner : public ge::Ref, public GEBSelectorResolver {
public:
    // Puts itself in the pool, so a test that needs it past a clearPool() must retain it; the
    // manager does not hold its owner.
    Owner() { autorelease(); }
    SEL_MenuHandler resolveMenuItemSelector(ge::Ref*, const char*) override { return nullptr; }
    SEL_CallFuncN resolveCallFuncSelector(ge::Ref*, const char* name) override {
        // Names other than "onHit" resolve to null, which stands for a callback the owner does not
        // know.
        return std::string(name) == "onHit" ? GEB_CALLFUNCN_SELECTOR(Owner::onHit) : nullptr;
    }
    ge::extension::ControlHandler resolveControlSelector(ge::Ref*, const char*) override { return nullptr; }
    void onHit(ge::Node* node) {
        hits++;
        lastNode = node;
    }
    int hits = 0;
    ge::Node* lastNode = nullptr;
};

// The value of a callback keyframe: the name, then the kind of target. Kind 2 reaches the owner; a
// script-controlled document looks the pair up under a joined key such as "1:onHit".
ge::Value callback(const char* name, int target) {
    return listOf({ge::Value(name), ge::Value(target)});
}

class GEBAnimationManagerTest : public gebtest::BuilderTest {
protected:
    // A node with a 1 s opacity channel from 0 to 255 whose first keyframe eases as given.
    ge::Node* fadingNode(int easing, float parameter = 0.0f) {
        ge::Node* node = child();
        // Each call adds another sequence with id 0 and the name "fade", so a test that calls this
        // in a loop must clear the sequences first.
        addSequence(sequence(0, "fade", 1.0f));
        animate(node, 0,
                {channel("opacity", {keyframe(0, ge::Value(0), easing, parameter), keyframe(1, ge::Value(255))})});
        return node;
    }
    // Lets the actions of a node outside the running tree step, from its first step.
    void resume(ge::Node* node) {
        // The zero step in start() passes over paused actions. Once resumed they need their own
        // zero step, or the next tick would be spent as their first one.
        ge::Director::getInstance()->getActionManager()->resumeTarget(node);
        tick(0.0f);
    }
};

TEST_F(GEBAnimationManagerTest, easedOpacitySegmentStartsAtOnceAndFollowsItsRate) {
    ge::Node* node = fadingNode(GEBKeyframe::kEaseIn, 2.0f);
    start("fade");
    EXPECT_EQ(node->getOpacity(), 0);
    tick(0.5f);
    // At half time the eased fraction is 0.5 * 0.5 = 0.25, so the opacity is near 63.75; the
    // tolerance allows for rounding to a whole byte.
    EXPECT_NEAR(node->getOpacity(), 255 * 0.25, 1.0);  // ease in at rate 2: t squared
    tick(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(GEBAnimationManagerTest, easingTypesShapeTheSegment) {
    // A negative atHalf means that no exact value is expected, just one that differs from the
    // linear 127 or 128. The instant case is already at 255 halfway.
    struct Case {
        int easing;
        double atHalf;
    } cases[] = {
        {GEBKeyframe::kInstant, 255},
        {GEBKeyframe::kLinear, 127.5},
        {GEBKeyframe::kEaseOut, -1},
        {GEBKeyframe::kBounceIn, -1},
        {GEBKeyframe::kBounceOut, -1},
    };
    for (const Case& c : cases) {
        // The passes share the sequence id and name. Without this, actions and sequences of the
        // pass before would still be there when "fade" starts again.
        ge::Director::getInstance()->getActionManager()->removeAllActions();
        manager->getSequences().clear();
        ge::Node* node = fadingNode(c.easing, 2.0f);
        start("fade");
        tick(0.5f);
        if (c.atHalf >= 0) {
            EXPECT_NEAR(node->getOpacity(), c.atHalf, 1.5) << "easing " << c.easing;
        } else {
            EXPECT_NE(node->getOpacity(), 127) << "easing " << c.easing;  // eased, not linear
            EXPECT_NE(node->getOpacity(), 128) << "easing " << c.easing;
        }
        tick(0.5f);
        // Easing shapes the way, not the goal: each type ends on the value of the last keyframe.
        EXPECT_EQ(node->getOpacity(), 255) << "easing " << c.easing;
        // The manager still lists this node and animates it on the next start, but outside the
        // running tree its actions stay paused and do not disturb the next pass.
        node->removeFromParent();
    }
}

TEST_F(GEBAnimationManagerTest, unknownEasingTypesLogAndRunLinearly) {
    // One value above the known types and one below zero, so both ends of the range are covered.
    for (int easing : {14, -1}) {
        ge::Director::getInstance()->getActionManager()->removeAllActions();
        manager->getSequences().clear();
        // Capturing begins before start() because the message is logged while the actions are
        // being built, not while they run. GetCapturedStderr() ends the capture, so each pass
        // opens a new one.
        testing::internal::CaptureStderr();
        ge::Node* node = fadingNode(easing);
        start("fade");
        // The text is matched letter for letter, number included; a change to the log message has
        // to be made here as well.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("GEBReader: Unkown easing type " + std::to_string(easing)),
                  std::string::npos);
        tick(0.5f);
        EXPECT_NEAR(node->getOpacity(), 127.5, 1.0) << "easing " << easing;
        node->removeFromParent();
    }
}

TEST_F(GEBAnimationManagerTest, visibleAndDisplayFrameSegmentsIgnoreTheirEasingSilently) {
    ge::Node* node = child();
    addSequence(sequence(0, "blink", 1.0f));
    // Easings 99 and -5 match no type and would be logged on an opacity channel. These two
    // properties switch at a keyframe and have nothing to ease, so the segment waits out its time:
    // visible stays true at 0.75 s and turns false at 1 s.
    animate(node, 0,
            {channel("visible", {keyframe(0, ge::Value(true), 99), keyframe(1, ge::Value(false))}),
             channel("displayFrame", {keyframe(0, ge::Value(), -5), keyframe(0.5f, ge::Value())})});
    testing::internal::CaptureStderr();
    start("blink");
    tick(0.75f);
    EXPECT_TRUE(node->isVisible());  // not eased to the end at once
    tick(0.25f);
    EXPECT_FALSE(node->isVisible());
    // Empty output covers more than the easing: the displayFrame keyframes hold no frame, and that
    // has to pass without a message too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GEBAnimationManagerTest, unknownPropertiesLogForTheStartValueAndTheSegment) {
    ge::Node* node = child();
    addSequence(sequence(0, "odd", 1.0f));
    animate(node, 0,
            {channel("wobble", {keyframe(0, ge::Value(1)), keyframe(1, ge::Value(2))}),
             channel("opacity", {keyframe(0, ge::Value(0)), keyframe(1, ge::Value(200))})});
    testing::internal::CaptureStderr();
    start("odd");
    const std::string out = testing::internal::GetCapturedStderr();
    // The two messages come from separate steps: the first from setting the start value of the
    // channel, the second from building the segment between its keyframes.
    EXPECT_NE(out.find("unsupported property name is wobble"), std::string::npos);
    EXPECT_NE(out.find("GEBReader: Failed to create animation for property: wobble"), std::string::npos);
    tick(1.0f);
    EXPECT_EQ(node->getOpacity(), 200);  // the other channel still runs
}

TEST_F(GEBAnimationManagerTest, tweenDurationDelaysChannelsAndCompletionButNotCallbacks) {
    auto* owner = new Owner();
    manager->setOwner(owner);
    auto* delegate = new gebtest::RecordingDelegate();
    delegate->manager = manager;
    manager->attachDelegate(delegate);

    ge::Node* node = child();
    node->setPosition(40, 0);
    // A position base value is x, y and a type; type 0 takes the numbers as they are. The node
    // stands at 40 beforehand so that the tween to the start value has a way to go.
    manager->setBaseValue(listOf({ge::Value(0.0f), ge::Value(0.0f), ge::Value(0)}), node, "position");
    GEBSequence* s = sequence(0, "walk", 1.0f);
    s->setCallbackChannel(channel("", {keyframe(0.5f, callback("onHit", 2))}));
    addSequence(s);
    animate(node, 0, {channel("position", {keyframe(0.5f, point(0, 0)), keyframe(1.0f, point(100, 0))})});

    // The tween of 0.25 s shifts the position channel: its first keyframe moves from 0.5 to 0.75 s
    // and its last from 1 to 1.25 s. Completion moves from 1 to 1.25 s as well, while the callback
    // keeps its own time of 0.5 s.
    start("walk", 0.25f);
    tick(0.25f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 0.0f);  // the start value, tweened over 0.25 s
    EXPECT_EQ(owner->hits, 0);
    tick(0.25f);  // 0.5 s
    EXPECT_EQ(owner->hits, 1);
    // The callback runs as an action of the root, so the owner is handed the root and not the
    // animated node.
    EXPECT_EQ(owner->lastNode, root);
    tick(0.25f);  // 0.75 s: the leading delay of 0.5 + 0.25 ends
    EXPECT_FLOAT_EQ(node->getPosition().x, 0.0f);
    tick(0.25f);  // 1 s: halfway through the 0.5 s segment, and the sequence's own end
    EXPECT_FLOAT_EQ(node->getPosition().x, 50.0f);
    EXPECT_TRUE(delegate->heard.empty());
    tick(0.25f);  // 1.25 s
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    ASSERT_EQ(delegate->heard.size(), 1u);
    // The manager has updated its state before it tells the delegate: "walk" is already the last
    // completed sequence and nothing is running any more.
    EXPECT_EQ(delegate->heard[0], "walk last=walk running=none");
    EXPECT_EQ(owner->hits, 1);
}

TEST_F(GEBAnimationManagerTest, callbackTargetsTheOwnerAliveWhileTheActionLives) {
    auto* owner = new Owner();
    owner->retain();
    // Drops the pool's reference, so that the counts below show just the test's own hold and those
    // of the actions.
    getest::clearPool();
    manager->setOwner(owner);
    ge::Sequence* action = manager->actionForCallbackChannel(channel("", {keyframe(0, callback("onHit", 2))}));
    ASSERT_NE(action, nullptr);
    action->retain();
    // One reference is the test's and one the action's. The manager adds none, so a stored owner
    // has to be kept alive by someone else.
    EXPECT_EQ(owner->getReferenceCount(), 2u);
    ge::Action* copy = action->clone();
    copy->retain();
    action->release();
    getest::clearPool();
    // The clone holds the owner in its own right. With the original gone the count is still 2, and
    // it falls to 1 when the clone goes.
    EXPECT_EQ(owner->getReferenceCount(), 2u);
    copy->release();
    EXPECT_EQ(owner->getReferenceCount(), 1u);
    owner->release();

    // Unknown names, target kinds without object and targets that resolve nothing add nothing.
    manager->setOwner(nullptr);
    // Without an owner none of these keyframes finds anything to call, and at time 0 there is no
    // delay to add either. The result is then null, not an empty sequence.
    EXPECT_EQ(manager->actionForCallbackChannel(channel("", {keyframe(0, callback("onHit", 2)),
                                                             keyframe(0, callback("onHit", 1)),
                                                             keyframe(0, callback("onHit", 3))})),
              nullptr);
}

TEST_F(GEBAnimationManagerTest, scriptControlledDocumentsRunACloneOfTheCallFuncUnderTheKey) {
    manager->setScriptControlled(true);
    int calls = 0;
    ge::CallFunc* stored = ge::CallFunc::create([&calls] { calls++; });
    manager->setCallFuncForLuaCallbackNamed(stored, "1:onHit");
    // One reference from the pool and one from the manager. Storing the same action again under
    // its key must neither add a reference nor free the action on the way.
    EXPECT_EQ(stored->getReferenceCount(), 2u);
    manager->setCallFuncForLuaCallbackNamed(stored, "1:onHit");
    EXPECT_EQ(stored->getReferenceCount(), 2u);

    GEBSequence* s = sequence(0, "hit", 1.0f);
    // No action is stored for "onMiss", so its keyframe at 0.75 s passes in silence and the count
    // stays at 1 until the end.
    s->setCallbackChannel(channel("", {keyframe(0.5f, callback("onHit", 1)), keyframe(0.75f, callback("onMiss", 1))}));
    addSequence(s);
    start("hit");
    EXPECT_EQ(stored->getReferenceCount(), 2u);  // a clone runs, not the stored action
    tick(0.25f);
    EXPECT_EQ(calls, 0);
    tick(0.25f);
    EXPECT_EQ(calls, 1);
    tick(0.5f);
    EXPECT_EQ(calls, 1);

    // Keyframes at 0 that find nothing give no action at all; a later one gives its delay.
    EXPECT_EQ(manager->actionForCallbackChannel(channel("", {keyframe(0, callback("onMiss", 1)),
                                                             keyframe(0, callback("onHit", 2))})),
              nullptr);
    // With the callback missing, the delay of 0.5 s up to its keyframe is still built, so the
    // sequence is not null and lasts that long.
    ge::Sequence* delayOnly = manager->actionForCallbackChannel(channel("", {keyframe(0.5f, callback("onMiss", 1))}));
    ASSERT_NE(delayOnly, nullptr);
    EXPECT_FLOAT_EQ(delayOnly->getDuration(), 0.5f);
}

TEST_F(GEBAnimationManagerTest, soundChannelPlaysPlainEffectsAtTheirTimes) {
    gebtest::RecordingAudio audio;
    sound::SimpleAudioEngine::setInstance(&audio);
    GEBSequence* s = sequence(0, "noise", 1.0f);
    // A sound keyframe lists the file and three numbers. They are set away from the plain values
    // so that the check further down would notice if they reached the audio engine.
    auto sound = [](float time, const char* file) {
        return keyframe(time, listOf({ge::Value(file), ge::Value(2.0f), ge::Value(-1.0f), ge::Value(0.3f)}));
    };
    // Both sounds share one time: they have to play in the same tick and in the order of the
    // channel.
    s->setSoundChannel(channel("", {sound(0.5f, "boom.wav"), sound(0.5f, "bang.wav")}));
    addSequence(s);
    start("noise", 0.25f);  // sounds take no tween offset
    tick(0.25f);
    EXPECT_TRUE(audio.effects.empty());
    tick(0.25f);
    ASSERT_EQ(audio.effects.size(), 2u);
    EXPECT_EQ(audio.effects[0].file, "boom.wav");
    EXPECT_EQ(audio.effects[1].file, "bang.wav");
    // The numbers 2, -1 and 0.3 from the keyframes do not arrive; the effects play at pitch 1, pan
    // 0 and gain 1.
    for (const auto& effect : audio.effects) {
        EXPECT_FALSE(effect.loop);
        EXPECT_EQ(effect.pitch, 1.0f);
        EXPECT_EQ(effect.pan, 0.0f);
        EXPECT_EQ(effect.gain, 1.0f);
    }
    EXPECT_EQ(manager->actionForSoundChannel(channel("", {})), nullptr);
}

TEST_F(GEBAnimationManagerTest, propertiesTheSequenceLeavesAloneReturnToTheirBaseValues) {
    for (float tween : {0.0f, 0.5f}) {
        ge::Director::getInstance()->getActionManager()->removeAllActions();
        manager->getSequences().clear();
        ge::Node* node = child();
        // Neither the base value nor the default, so it shows whether the opacity has been touched
        // yet.
        node->setOpacity(7);
        manager->setBaseValue(listOf({ge::Value(10.0f), ge::Value(20.0f), ge::Value(0)}), node, "position");
        manager->setBaseValue(ge::Value(static_cast<unsigned char>(100)), node, "opacity");
        addSequence(sequence(0, "move", 1.0f));
        // The sequence animates the position alone. Its keyframe wins over the position's base
        // value of 10, 20, while the opacity has no channel and goes back to its base value of
        // 100.
        animate(node, 0, {channel("position", {keyframe(0, point(30, 40))})});
        start("move", tween);
        if (tween == 0.0f) {
            EXPECT_EQ(node->getOpacity(), 100);
            EXPECT_FLOAT_EQ(node->getPosition().x, 30.0f);  // a single keyframe sets its value
        } else {
            // With a tween the zero step changes nothing yet. After 0.25 of 0.5 s the opacity is
            // halfway from 7 to 100, at 53.5, and x is halfway from 0 to 30, at 15.
            EXPECT_EQ(node->getOpacity(), 7);
            tick(0.25f);
            EXPECT_NEAR(node->getOpacity(), 53.5, 1.0);
            EXPECT_FLOAT_EQ(node->getPosition().x, 15.0f);
            tick(0.25f);
            EXPECT_EQ(node->getOpacity(), 100);
            EXPECT_FLOAT_EQ(node->getPosition().y, 40.0f);
        }
        node->removeFromParent();
    }
}

TEST_F(GEBAnimationManagerTest, storedTypesResolvePositionsAndScalesOfEveryKeyframe) {
    builder::GEBReader::setResolutionScale(2.0f);
    ge::Node* parent = child();
    parent->setContentSize(ge::Size(50, 100));
    ge::Node* node = ge::Node::create();
    parent->addChild(node);
    // The third number is the type, and it holds for each keyframe of the property, since
    // keyframes carry just the numbers. Type 1 measures y down from the parent's top: 100 - 10 =
    // 90 at the start and 100 - 30 = 70 at the end.
    manager->setBaseValue(listOf({ge::Value(0.0f), ge::Value(0.0f), ge::Value(1)}), node, "position");
    // For a scale, type 1 multiplies by the resolution scale of 2: a keyframe of 1 gives 2, and
    // the last one of 2 and 3 gives 4 and 6. BuilderTest's TearDown sets the resolution scale back
    // to 1.
    manager->setBaseValue(listOf({ge::Value(1.0f), ge::Value(1.0f), ge::Value(1)}), node, "scale");
    addSequence(sequence(0, "grow", 1.0f));
    animate(node, 0,
            {channel("position", {keyframe(0, point(5, 10)), keyframe(1, point(5, 30))}),
             channel("scale", {keyframe(0, point(1, 1)), keyframe(1, point(2, 3))})});
    start("grow");
    EXPECT_FLOAT_EQ(node->getPosition().y, 90.0f);  // from the parent's top
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    tick(1.0f);
    EXPECT_FLOAT_EQ(node->getPosition().y, 70.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 6.0f);

    // The root's own children measure from the root container when they have no parent.
    ge::Node* orphan = ge::Node::create();
    // Type 2 measures from the right and the top. With the fixture's container of 200 by 100, the
    // point 10, 10 lands at 190, 90.
    manager->setBaseValue(listOf({ge::Value(0.0f), ge::Value(0.0f), ge::Value(2)}), orphan, "position");
    animate(orphan, 0, {channel("position", {keyframe(0, point(10, 10))})});
    // The lone keyframe is applied by the start itself, so the orphan needs no resume() although
    // it is outside the running tree.
    start("grow");
    EXPECT_FLOAT_EQ(orphan->getPosition().x, 190.0f);
    EXPECT_FLOAT_EQ(orphan->getPosition().y, 90.0f);
}

TEST_F(GEBAnimationManagerTest, startingAnotherSequenceCancelsTheRunningOnesCompletion) {
    auto* delegate = new gebtest::RecordingDelegate();
    delegate->manager = manager;
    manager->attachDelegate(delegate);
    addSequence(sequence(0, "A", 1.0f));
    addSequence(sequence(1, "B", 1.0f));
    start("A");
    tick(0.5f);
    start("B");
    EXPECT_STREQ(manager->getRunningSequenceName(), "B");
    // A would have ended 0.5 s after B began, so this step goes past that moment while B has 0.25
    // s left. Hearing nothing shows that A's completion was taken away and not just delayed.
    tick(0.75f);  // past A's end
    EXPECT_TRUE(delegate->heard.empty());
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "");
    tick(0.25f);
    ASSERT_EQ(delegate->heard.size(), 1u);
    EXPECT_EQ(delegate->heard[0], "B last=B running=none");
    // The running name is a null pointer when nothing runs, whereas the last completed name is an
    // empty string before the first completion. Callers have to check the first for null.
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
}

TEST_F(GEBAnimationManagerTest, aChainedSequenceRunsWhenTheDelegateHearsOfItsPredecessor) {
    auto* delegate = new gebtest::RecordingDelegate();
    delegate->manager = manager;
    manager->attachDelegate(delegate);
    // The last argument is the id of the sequence to run next; B below leaves it at its default of
    // -1 and so ends the chain.
    addSequence(sequence(0, "A", 0.5f, 1));
    addSequence(sequence(1, "B", 0.5f));
    start("A");
    tick(0.5f);
    ASSERT_EQ(delegate->heard.size(), 1u);
    // B has been started before the delegate hears of A, so a delegate that starts a sequence of
    // its own at this point interrupts B.
    EXPECT_EQ(delegate->heard[0], "A last=A running=B");
    // B's actions were added during the tick that ended A and have not stepped yet. Without this
    // zero step the next 0.5 s would count as their first step, and B would not finish in it.
    tick(0.0f);  // B's first step
    tick(0.5f);
    ASSERT_EQ(delegate->heard.size(), 2u);
    EXPECT_EQ(delegate->heard[1], "B last=B running=none");
}

TEST_F(GEBAnimationManagerTest, lookupsOfUnknownNamesAndIdsChangeNothing) {
    addSequence(sequence(3, "A", 1.5f));
    EXPECT_EQ(manager->getSequenceId("A"), 3);
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("A"), 1.5f);
    // An unknown name gives the id -1, which the start by id below accepts without doing anything,
    // so a wrong name can pass through both calls harmlessly.
    EXPECT_EQ(manager->getSequenceId("nope"), -1);
    EXPECT_EQ(manager->getSequenceDuration("nope"), 0.0f);
    EXPECT_EQ(manager->findSequence(4), nullptr);

    ge::Node* node = fadingNode(GEBKeyframe::kLinear);  // sequence 0, "fade"
    start("fade");
    tick(0.5f);
    // Taken in the middle of the fade. A start that finds no sequence must return before it stops
    // anything, so the count, the running name and the rest of the fade stay as they were.
    const ssize_t actions = ge::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node);
    manager->runAnimationsForSequenceIdTweenDuration(-1, 0.0f);
    manager->runAnimationsForSequenceIdTweenDuration(42, 0.5f);
    manager->runAnimationsForSequenceNamed("nope");
    EXPECT_EQ(ge::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(node), actions);
    EXPECT_STREQ(manager->getRunningSequenceName(), "fade");
    tick(0.5f);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "fade");
}

TEST_F(GEBAnimationManagerTest, listedNodesOtherThanTheRootStayAliveWhileListed) {
    const uint32_t rootCount = root->getReferenceCount();
    manager->setBaseValue(ge::Value(true), root, "visible");
    // The root is listed without being held. It holds the manager, and a reference back would keep
    // both alive for good.
    EXPECT_EQ(root->getReferenceCount(), rootCount);

    ge::Node* node = child();
    addSequence(sequence(0, "fade", 1.0f));
    animate(node, 0, {channel("opacity", {keyframe(0, ge::Value(0)), keyframe(1, ge::Value(255))})});
    node->retain();
    getest::clearPool();
    EXPECT_EQ(node->getReferenceCount(), 3u);  // the root, the manager, this test
    // After these two releases the manager's reference is the last one, so the fade below works on
    // a node that nothing else keeps alive.
    node->removeFromParent();
    node->release();  // a script frees the node; the manager still lists it
    start("fade");
    // The node has left the tree, so its new actions start paused and would not move without this.
    resume(node);
    tick(0.5f);
    EXPECT_NEAR(node->getOpacity(), 127.5, 1.0);

    // Moving the entries moves the hold.
    ge::Node* other = ge::Node::create();
    other->retain();
    getest::clearPool();
    // Moving the entries drops the manager's hold on the node; this reference keeps it alive for
    // the count that follows.
    node->retain();
    manager->moveAnimationsFromNode(node, other);
    EXPECT_EQ(other->getReferenceCount(), 2u);
    // The action manager holds the targets of its actions. The fade started above has to go before
    // the count can show the test's reference alone.
    ge::Director::getInstance()->getActionManager()->removeAllActions();
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    start("fade");
    resume(other);
    tick(0.5f);
    EXPECT_NEAR(other->getOpacity(), 127.5, 1.0);
    // Clears the action manager's hold on the other node, so that the count after the manager's
    // end shows whether the manager let go of it.
    ge::Director::getInstance()->getActionManager()->removeAllActions();
    manager->release();
    manager = nullptr;
    EXPECT_EQ(other->getReferenceCount(), 1u);
    other->release();
    // The fixture's TearDown releases the manager without a null check, so there has to be one
    // again.
    manager = new GEBAnimationManager();
}

TEST_F(GEBAnimationManagerTest, aManagerMayEndBeforeOrAfterItsRoot) {
    // Ended while its completion is pending: the completion does nothing.
    auto* delegate = new gebtest::RecordingDelegate();
    // The delegate is read after the manager has gone, so the test holds it itself.
    delegate->retain();
    delegate->manager = manager;
    manager->attachDelegate(delegate);
    addSequence(sequence(0, "A", 0.5f));
    start("A");
    // The completion is an action on the root and outlives the manager. When the tick below passes
    // 0.5 s it has to notice that its manager is gone and tell nobody.
    manager->release();
    manager = new GEBAnimationManager();
    tick(1.0f);
    EXPECT_TRUE(delegate->heard.empty());
    delegate->release();

    // Ending after its root (a reader still holding it) leaves the freed root alone.
    ge::Node* shortLived = ge::Node::create();
    shortLived->retain();
    auto* survivor = new GEBAnimationManager();
    survivor->setRootNode(shortLived);
    addSequence(sequence(0, "B", 0.5f));
    // The sequence was added to the fixture's manager, so its list is handed to the survivor,
    // which has none of its own.
    survivor->setSequences(manager->getSequences());
    survivor->runAnimationsForSequenceNamed("B");
    // The root is held by its actions, by the pool and by this test. All three have to let go, in
    // these lines, for it to be really freed before the survivor ends.
    ge::Director::getInstance()->getActionManager()->removeAllActionsFromTarget(shortLived);
    getest::clearPool();
    shortLived->release();
    survivor->release();
}

TEST_F(GEBAnimationManagerTest, baseObjectsAndCallFuncsAreKeptAndReplaced) {
    ge::Node* node = child();
    ge::Ref* first = ge::Node::create();
    ge::Ref* second = ge::Node::create();
    manager->setObject(first, node, "displayFrame");
    // Setting the same object twice leaves the count at 2, the pool's reference and the manager's.
    // Replacing it gives back the manager's one and leaves the first object with the pool.
    manager->setObject(first, node, "displayFrame");
    EXPECT_EQ(first->getReferenceCount(), 2u);
    manager->setObject(second, node, "displayFrame");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(manager->lookupObject(node, "displayFrame"), second);
    EXPECT_EQ(manager->lookupObject(node, "other"), nullptr);
    EXPECT_EQ(manager->lookupObject(root, "displayFrame"), nullptr);

    ge::Node* to = child();
    // A move carries the objects over along with their hold: the old node finds nothing any more,
    // and the count of the second object stays at 2.
    manager->moveAnimationsFromNode(node, to);
    EXPECT_EQ(manager->lookupObject(to, "displayFrame"), second);
    EXPECT_EQ(manager->lookupObject(node, "displayFrame"), nullptr);
    EXPECT_EQ(second->getReferenceCount(), 2u);
}

TEST_F(GEBAnimationManagerTest, documentListsAndTheContainerSize) {
    ge::Node* node = child();
    node->setContentSize(ge::Size(3, 4));
    manager->addDocumentOutletName("title");
    manager->addDocumentOutletNode(node);
    manager->addDocumentCallbackName("onTap");
    manager->addDocumentCallbackNode(node);
    manager->addDocumentCallbackControlEvents(32);
    ASSERT_EQ(manager->getDocumentOutletNames().size(), 1u);
    EXPECT_EQ(manager->getDocumentOutletNames()[0].asString(), "title");
    EXPECT_EQ(manager->getDocumentOutletNodes().at(0), node);
    EXPECT_EQ(manager->getDocumentCallbackNames()[0].asString(), "onTap");
    EXPECT_EQ(manager->getDocumentCallbackNodes().at(0), node);
    EXPECT_EQ(manager->getDocumentCallbackControlEvents()[0].asInt(), 32);
    // A node gives its own content size; null stands for the top level and gives the root
    // container's size, 200 by 100 in this fixture.
    EXPECT_FLOAT_EQ(manager->getContainerSize(node).height, 4.0f);
    EXPECT_FLOAT_EQ(manager->getContainerSize(nullptr).width, 200.0f);
}

// The tables key the document root's channels by its address and do not hold it (it holds the
// manager). Replaced by another root, it is watched: its channels run while it lives and are
// dropped once it goes, never touched after.
TEST_F(GEBAnimationManagerTest, aReplacedRootKeepsItsChannelsWhileItLivesAndLosesThemWhenItGoes) {
    addSequence(sequence(0, "fade", 1.0f));
    ge::Node* documents[2] = {ge::Node::create(), ge::Node::create()};
    for (ge::Node* document : documents) {
        document->retain();
        // Each document becomes the root before its channels are listed, so the manager keys them
        // without a hold. The next setRootNode() replaces it, and from then on it is watched.
        manager->setRootNode(document);
        animate(document, 0, {channel("opacity", {keyframe(0, ge::Value(0)), keyframe(1, ge::Value(255))})});
    }
    manager->setRootNode(root);
    // The first document goes; the second lives on and is still animated.
    ge::Director::getInstance()->getActionManager()->removeAllActionsFromTarget(documents[0]);
    getest::clearPool();
    // The last reference, as the pool was cleared above. The start that follows must skip this
    // document's channels, because the address they are keyed by is no longer a node.
    documents[0]->release();
    start("fade");
    // The second document is no part of the running tree, so its fade has to be resumed by hand.
    resume(documents[1]);
    tick(0.5f);
    EXPECT_NEAR(documents[1]->getOpacity(), 127.5, 1.0);
    // Builds actions for the second document once more, right before it goes. They are removed
    // first, since they would hold it, and the manager then ends in TearDown after both documents.
    start("fade");
    ge::Director::getInstance()->getActionManager()->removeAllActionsFromTarget(documents[1]);
    documents[1]->release();
}

} // namespace
