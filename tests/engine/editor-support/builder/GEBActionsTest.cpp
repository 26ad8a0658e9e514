// The builder timeline actions: unwrapped rotations, the instant ease and the sound effect.
#include <gtest/gtest.h>

#include "2d/actions/ActionTransform.h"
#include "builder/GEBActions.h"
#include "engine/editor-support/builder/BuilderTestSupport.h"

using namespace builder;

namespace {

class GEBActions : public gebtest::BuilderTest {};

// The short way from 350 to 10 is 20 degrees through 360. This action interpolates the plain
// numbers instead, so halfway it stands at (350 + 10) / 2 = 180.
TEST_F(GEBActions, rotateToTurnsTheLongWayWithoutWrapping) {
    ge::Node* node = child();
    node->setRotation(350);
    auto* rotate = GEBRotateTo::create(1.0f, 10.0f);
    // Driven by hand, without the action manager: update takes the fraction of the duration from 0
    // to 1, not seconds.
    rotate->startWithTarget(node);
    rotate->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 180.0f);
    rotate->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 10.0f);

    // 0 to 720 turns twice round, through 360 halfway.
    node->setRotation(0);
    auto* twice = GEBRotateTo::create(2.0f, 720.0f);
    twice->startWithTarget(node);
    twice->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 360.0f);
}

TEST_F(GEBActions, eachRotationDrivesOnlyItsOwnAngle) {
    ge::Node* node = child();
    node->setRotationSkewX(10);
    node->setRotationSkewY(30);
    auto* rotateX = GEBRotateXTo::create(1.0f, 50.0f);
    rotateX->startWithTarget(node);
    // X goes from 10 to 50 and is at 30 halfway. Y was set to 30 beforehand, so its equal value
    // below means it was left alone.
    rotateX->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30.0f);

    auto* rotateY = GEBRotateYTo::create(1.0f, -30.0f);
    rotateY->startWithTarget(node);
    rotateY->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), -30.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30.0f);
}

TEST_F(GEBActions, rotationsHaveNoReverseAndCloneFromTheirOwnStart) {
    EXPECT_EQ(GEBRotateTo::create(1, 10)->reverse(), nullptr);
    EXPECT_EQ(GEBRotateXTo::create(1, 10)->reverse(), nullptr);
    EXPECT_EQ(GEBRotateYTo::create(1, 10)->reverse(), nullptr);

    ge::Node* node = child();
    node->setRotation(100);
    auto* rotate = GEBRotateTo::create(2.0f, 0.0f);
    rotate->startWithTarget(node);
    rotate->update(0.5f);  // at 50
    auto* copy = dynamic_cast<GEBRotateTo*>(rotate->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    // The clone takes its start from the node's angle now, 50, and reaches 25 halfway to 0. Had it
    // copied the original's start of 100, it would be at 50.
    copy->startWithTarget(node);
    copy->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 25.0f);
}

TEST_F(GEBActions, instantEaseStandsAtTheEndFromItsFirstStepUntilTheInnerDurationEnds) {
    ge::Node* node = child();
    // Actions added to a node that is not running are paused, so the root has to enter before the
    // ticks can move them.
    root->onEnter();
    auto* ease = GEBEaseInstant::create(ge::MoveTo::create(2.0f, ge::Vec2(100, 50)));
    ASSERT_NE(ease, nullptr);
    EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f);
    node->runAction(ease);
    tick(0.0f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_FLOAT_EQ(node->getPosition().y, 50.0f);
    // The value is final from the first step, but the action still takes its whole 2 s: 1.5 s
    // leave it unfinished, and the next 0.5 s finish it. An action placed after it in a sequence
    // would wait as long.
    tick(1.5f);
    EXPECT_FALSE(ease->isDone());
    tick(0.5f);
    EXPECT_TRUE(ease->isDone());

    EXPECT_EQ(GEBEaseInstant::create(nullptr), nullptr);
}

TEST_F(GEBActions, instantEaseClonesShareTheInnerActionAndReverseFollowsIt) {
    ge::ActionInterval* move = ge::MoveBy::create(1.0f, ge::Vec2(10, 0));
    auto* ease = GEBEaseInstant::create(move);
    auto* copy = ease->clone();
    EXPECT_EQ(copy->getInnerAction(), move);
    EXPECT_EQ(move->getReferenceCount(), 3u);  // pool, ease, clone

    ge::Node* a = child();
    ge::Node* b = child();
    ease->startWithTarget(a);
    copy->startWithTarget(b);  // one inner action, now driving b
    // The order of the two starts decides the target. The copy started last, so the shared move
    // now belongs to b, and the ease turns 0.5 into the end of the move: b gets all 10 and a stays
    // at 0.
    ease->update(0.5f);
    EXPECT_FLOAT_EQ(a->getPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(b->getPosition().x, 10.0f);

    auto* backwards = ease->reverse();
    ASSERT_NE(backwards, nullptr);
    EXPECT_NE(dynamic_cast<ge::MoveBy*>(backwards->getInnerAction()), nullptr);
    // The reverse wraps the reverse of the inner action. A GEBRotateTo has none, so the result is
    // null and callers must check it.
    EXPECT_EQ(GEBEaseInstant::create(GEBRotateTo::create(1, 10))->reverse(), nullptr);
}

TEST_F(GEBActions, soundEffectPlaysOnceAtPlainPitchPanAndGain) {
    gebtest::RecordingAudio audio;
    sound::SimpleAudioEngine::setInstance(&audio);
    root->onEnter();
    auto* effect = GEBSoundEffect::create("boom.wav");
    root->runAction(effect);
    tick(0.1f);
    // A second step after the sound has played must not play it again.
    tick(0.1f);
    ASSERT_EQ(audio.effects.size(), 1u);
    EXPECT_EQ(audio.effects[0].file, "boom.wav");
    EXPECT_FALSE(audio.effects[0].loop);
    EXPECT_EQ(audio.effects[0].pitch, 1.0f);
    EXPECT_EQ(audio.effects[0].pan, 0.0f);
    EXPECT_EQ(audio.effects[0].gain, 1.0f);

    // One play from the ticks, one from the clone and one from the reverse make 3. Index 2 is the
    // reverse, which plays the same file forwards.
    effect->clone()->update(1.0f);
    effect->reverse()->update(1.0f);
    ASSERT_EQ(audio.effects.size(), 3u);
    EXPECT_EQ(audio.effects[2].file, "boom.wav");
}

} // namespace
