// The 3D animation action: slices, speed and direction, what it hands each bone, and the
// cross-fade tables of a sprite that starts a second animation.
#include <gtest/gtest.h>

#include <string>

#include "2d/actions/ActionManager.h"
#include "2d/node/Node.h"
#include "3d/Animate3D.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"

namespace animate3d_test {

using ge::Animate3D;
using ge::Bone3D;
using ge::Vec3;
using State = ge::Animate3D::State;

// A skeleton of two bones without meshes, and two 3 s animations: "walk" moves and scales the
// hip and turns the arm, "wave" only turns the arm.
const char* const kModel = R"({"version": "0.5", "meshes": [], "materials": [],
  "nodes": [{"id": "hip", "skeleton": true,
             "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
             "children": [{"id": "arm", "transform": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]}]}],
  "animations": [
    {"id": "walk", "length": 3, "bones": [
        {"boneId": "hip", "keyframes": [{"keytime": 0, "translation": [0, 0, 0], "scale": [1, 1, 1]},
                                        {"keytime": 1, "translation": [3, 6, 9], "scale": [4, 4, 4]}]},
        {"boneId": "arm", "keyframes": [{"keytime": 0, "rotation": [0, 0, 0, 1]},
                                        {"keytime": 1, "rotation": [0, 0, 1, 0]}]}]},
    {"id": "wave", "length": 3, "bones": [
        {"boneId": "arm", "keyframes": [{"keytime": 0, "rotation": [0, 0, 0, 1]},
                                        {"keytime": 1, "rotation": [1, 0, 0, 0]}]}]}]})";

class Animate3DTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        const std::string path = dir / "figure.c3t";
        ASSERT_TRUE(ge_test::writeFile(path, kModel));
        sprite = ge::Sprite3D::create(path);
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->getSkeleton(), nullptr);
        hip = sprite->getSkeleton()->getBoneByName("hip");
        arm = sprite->getSkeleton()->getBoneByName("arm");
        ASSERT_NE(hip, nullptr);
        ASSERT_NE(arm, nullptr);
        walk = ge::Animation3D::create(path, "walk");
        wave = ge::Animation3D::create(path, "wave");
        ASSERT_NE(walk, nullptr);
        ASSERT_NE(wave, nullptr);
    }

    // The state the action left on the bone this frame, or null.
    static const Bone3D::AnimationState* stateOf(const Bone3D* bone, const Animate3D* action) {
        for (const Bone3D::AnimationState& state : bone->getAnimationStates()) {
            if (state.tag == action) return &state;
        }
        return nullptr;
    }

    // Started by hand on the sprite, with its first tick done.
    Animate3D* started(Animate3D* action) {
        action->startWithTarget(sprite);
        action->step(0);
        return action;
    }

    ge_test::TempDir dir;
    ge::Sprite3D* sprite = nullptr;
    Bone3D* hip = nullptr;
    Bone3D* arm = nullptr;
    ge::Animation3D* walk = nullptr;
    ge::Animation3D* wave = nullptr;
};

TEST_F(Animate3DTest, slicesAndFramesCoverTheirPartOfTheAnimation) {
    const struct {
        const char* what;
        Animate3D* action;
        float start, fraction, duration;
    } cases[] = {
        {"whole", Animate3D::create(walk), 0, 1, 3},
        {"slice cut at the end", Animate3D::create(walk, 1, 5), 1.0f / 3, 2.0f / 3, 2},
        {"inner slice", Animate3D::create(walk, 0.75f, 1.5f), 0.25f, 0.5f, 1.5f},
        {"frames at the default rate", Animate3D::createWithFrames(walk, 0, 30), 0, 1.0f / 3, 1},
        {"frames at 60", Animate3D::createWithFrames(walk, 45, 135, 60), 0.25f, 0.5f, 1.5f},
        {"slice from past the end", Animate3D::create(walk, 4, 1), 4.0f / 3, 0, 0},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.action, nullptr) << c.what;
        EXPECT_FLOAT_EQ(c.action->getStart(), c.start) << c.what;
        EXPECT_FLOAT_EQ(c.action->getLengthFraction(), c.fraction) << c.what;
        EXPECT_NEAR(c.action->getDuration(), c.duration, 1e-6f) << c.what;
    }
    EXPECT_EQ(Animate3D::create(nullptr), nullptr);
    EXPECT_EQ(Animate3D::create(nullptr, 0, 1), nullptr);
    EXPECT_EQ(Animate3D::createWithFrames(walk, 0, 30, 0), nullptr) << "no frame time at rate 0";
    EXPECT_EQ(Animate3D::createWithFrames(walk, 0, 30, -30), nullptr);
    EXPECT_FLOAT_EQ(Animate3D::getTransitionTime(), 0.1f);
}

TEST_F(Animate3DTest, speedCarriesTheDirectionAndWeightItsMagnitude) {
    Animate3D* action = Animate3D::create(walk);
    EXPECT_EQ(action->getSpeed(), 1);
    action->setSpeed(-2);
    EXPECT_EQ(action->getSpeed(), -2);
    action->setWeight(-0.5f);
    EXPECT_EQ(action->getWeight(), 0.5f);

    Animate3D* copy = action->clone();
    EXPECT_EQ(copy->getSpeed(), -2);
    EXPECT_EQ(copy->getWeight(), 0.5f);
    EXPECT_EQ(copy->getAnimation(), walk);
    EXPECT_EQ(action->reverse()->getSpeed(), 2);

    // Twice as fast backwards: 0.375 s of frames is 0.75 s of the animation, which is 3 s long.
    started(action);
    action->step(0.375f);
    const Bone3D::AnimationState* state = stateOf(hip, action);
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->translation.x, 3 * 0.75f);
    EXPECT_FALSE(action->isDone());
    action->step(1.125f);
    EXPECT_TRUE(action->isDone());
}

TEST_F(Animate3DTest, eachBoneGetsTheChannelsItHasCurvesFor) {
    Animate3D* action = started(Animate3D::create(walk, 0.75f, 1.5f));
    action->step(0.75f);  // halfway through the slice from a quarter to three quarters
    const Bone3D::AnimationState* moved = stateOf(hip, action);
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(moved->translation.y, 3);
    EXPECT_FLOAT_EQ(moved->scale.x, 2.5f);
    EXPECT_EQ(moved->weight, 1);

    const Bone3D::AnimationState* turned = stateOf(arm, action);
    ASSERT_NE(turned, nullptr);
    EXPECT_NEAR(turned->rotation.z, std::sqrt(0.5f), 1e-5f) << "spherical, not component-wise";
    EXPECT_NEAR(turned->rotation.w, std::sqrt(0.5f), 1e-5f);
    EXPECT_EQ(turned->translation, Vec3(0, 0, 0)) << "the arm has rotation keys only";
    EXPECT_EQ(turned->scale, Vec3(1, 1, 1));

    // The reverse starts where the slice ends (alone: beside a running action it would fade in).
    action->stop();
    hip->rebuildLocalMatrix();
    Animate3D* back = started(Animate3D::create(walk, 0.75f, 1.5f)->reverse());
    const Bone3D::AnimationState* end = stateOf(hip, back);
    ASSERT_NE(end, nullptr);
    EXPECT_FLOAT_EQ(end->translation.x, 3 * 0.75f);
}

TEST_F(Animate3DTest, aSecondAnimationCrossFadesWithTheRunningOneOverAJiffyOfActionTime) {
    Animate3D* first = started(Animate3D::create(walk));
    first->retain();
    EXPECT_EQ(Animate3D::findRunning(sprite), first);
    EXPECT_EQ(first->getState(), State::Running);

    Animate3D* second = started(Animate3D::create(wave));
    second->retain();
    EXPECT_EQ(first->getState(), State::FadeOut);
    EXPECT_EQ(second->getState(), State::FadeIn);
    EXPECT_EQ(Animate3D::findFadingOut(sprite), first);
    EXPECT_EQ(Animate3D::findFadingIn(sprite), second);
    EXPECT_EQ(Animate3D::findRunning(sprite), first) << "until the new one has faded in";
    EXPECT_EQ(second->getWeight(), 0);

    // Frames of 25 ms; each action's first update after the switch only records the time.
    const auto frame = [&] {
        arm->rebuildLocalMatrix();
        first->step(0.025f);
        second->step(0.025f);
    };
    frame();
    EXPECT_EQ(first->getWeight(), 1);
    EXPECT_EQ(second->getWeight(), 0);
    for (int i = 1; i <= 3; ++i) {
        frame();
        EXPECT_NEAR(first->getWeight(), 1 - i * 0.25f, 1e-4f) << i;
        EXPECT_NEAR(second->getWeight(), i * 0.25f, 1e-4f) << i;
        const Bone3D::AnimationState* old = stateOf(arm, first);
        ASSERT_NE(old, nullptr) << i;
        EXPECT_NEAR(old->weight, 1 - i * 0.25f, 1e-4f) << i;
        EXPECT_EQ(Animate3D::findRunning(sprite), first) << i;
    }
    // The fourth step ends the fade; a rounding short of it takes one more.
    frame();
    if (second->getState() != State::Running || first->getWeight() > 0) frame();
    EXPECT_EQ(second->getWeight(), 1);
    EXPECT_EQ(first->getWeight(), 0);
    EXPECT_EQ(second->getState(), State::Running);
    EXPECT_EQ(Animate3D::findRunning(sprite), second);
    EXPECT_EQ(Animate3D::findFadingIn(sprite), nullptr);
    EXPECT_EQ(Animate3D::findFadingOut(sprite), nullptr);

    // At weight 0 the old action still runs but gives the bones nothing.
    arm->rebuildLocalMatrix();
    first->step(0.025f);
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(stateOf(arm, first), nullptr);

    // Restarting the running action leaves the tables alone.
    second->startWithTarget(sprite);
    EXPECT_EQ(Animate3D::findRunning(sprite), second);
    EXPECT_EQ(Animate3D::findFadingIn(sprite), nullptr);
    EXPECT_EQ(Animate3D::findFadingOut(sprite), nullptr);

    // The faded-out action ending during the next cross-fade takes nothing of it.
    Animate3D* third = started(Animate3D::create(walk));
    EXPECT_EQ(Animate3D::findFadingOut(sprite), second);
    first->stop();
    EXPECT_EQ(Animate3D::findFadingOut(sprite), second);
    EXPECT_EQ(Animate3D::findFadingIn(sprite), third);
    EXPECT_EQ(Animate3D::findRunning(sprite), second);
    first->release();
    third->stop();
    second->stop();
    EXPECT_EQ(Animate3D::findRunning(sprite), nullptr);
    second->release();
}

TEST_F(Animate3DTest, anActionThatStopsOrDiesLeavesNoEntryBehind) {
    Animate3D* first = started(Animate3D::create(walk));
    Animate3D* second = started(Animate3D::create(wave));
    first->stop();  // while fading out, and still the sprite's running action
    EXPECT_EQ(Animate3D::findFadingOut(sprite), nullptr);
    EXPECT_EQ(Animate3D::findRunning(sprite), nullptr);

    Animate3D* third = started(Animate3D::create(walk));
    EXPECT_EQ(third->getState(), State::Running) << "nothing left to fade out";
    EXPECT_EQ(Animate3D::findRunning(sprite), third);
    EXPECT_EQ(Animate3D::findFadingOut(sprite), nullptr);
    EXPECT_EQ(Animate3D::findFadingIn(sprite), second);

    // An action released while started, as the action manager does when a node is cleaned up.
    third->retain();
    getest::clearPool();
    third->release();
    EXPECT_EQ(Animate3D::findRunning(sprite), nullptr);
    EXPECT_EQ(Animate3D::findFadingIn(sprite), nullptr);
}

TEST_F(Animate3DTest, theActionManagerRunsItToTheEndAndTheTablesEmpty) {
    ge::Node* plain = ge::Node::create();
    Animate3D* onPlain = Animate3D::create(walk);
    onPlain->startWithTarget(plain);
    EXPECT_EQ(onPlain->getState(), State::Running);
    onPlain->step(0);
    onPlain->step(1);
    EXPECT_FALSE(onPlain->isDone()) << "a node that is no 3D sprite drives nothing but still runs";

    ge::ActionManager* manager = ge::Director::getInstance()->getActionManager();
    sprite->retain();
    manager->addAction(Animate3D::create(walk, 0, 1), sprite, false);
    manager->update(0);
    Animate3D* running = Animate3D::findRunning(sprite);
    ASSERT_NE(running, nullptr);
    manager->update(0.5f);
    ASSERT_NE(stateOf(hip, running), nullptr);
    EXPECT_FLOAT_EQ(stateOf(hip, running)->translation.z, 9 * 0.5f / 3);
    manager->update(0.6f);
    EXPECT_EQ(Animate3D::findRunning(sprite), nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(sprite), 0);
    sprite->release();
}

} // namespace animate3d_test
