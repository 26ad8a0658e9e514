// Fixture for the scene transitions: a real GL context behind a 16 x 16 point window, a running
// scene "A" filled with one colour, the director paused so that only the test moves time (the
// scheduler stepped with a fixed delta; a frame only switches scenes and draws).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "2d/node/LayerColor.h"
#include "2d/transitions/TransitionScene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace getest {

class TransitionTest : public gltest::GLTest {
protected:
    static constexpr float kStep = 1.0f / 16;  // exact in binary: times add up without rounding
    static constexpr float kWidth = 16;
    static constexpr float kHeight = 16;

    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        lifeTrace().clear();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        director()->setOpenGLView(FakeGLView::create(kWidth, kHeight));
        ASSERT_EQ(director()->getWinSize(), ge::Size(kWidth, kHeight));
        outgoing = colouredScene("A", ge::Color4B(255, 0, 0, 255));
        director()->runWithScene(outgoing);
        runFrame();  // skipped: zero delta
        runFrame();
        ASSERT_EQ(director()->getRunningScene(), outgoing);
        director()->pause();
        runFrame();  // a new animation interval skips one frame
        incoming = colouredScene("B", ge::Color4B(0, 0, 255, 255));
        // Both stay inspectable after the transition lets them go.
        outgoing->retain();
        incoming->retain();
        lifeTrace().clear();
    }
    void TearDown() override {
        director()->resume();
        if (outgoing) outgoing->release();
        if (incoming) incoming->release();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
        lifeTrace().clear();
    }

    // A recording scene covered by one colour layer.
    static RecordingScene* colouredScene(const std::string& label, const ge::Color4B& colour) {
        RecordingScene* scene = RecordingScene::createNamed(label);
        scene->addChild(ge::LayerColor::create(colour));
        return scene;
    }

    static void step(float dt) { ge::Director::getInstance()->getScheduler()->update(dt); }
    // Whole steps of kStep.
    static void advance(float seconds) {
        for (float t = 0; t < seconds; t += kStep) step(kStep);
    }
    // The director runs the transition; its actions have taken their first (zero) step, so the
    // effect is at time 0.
    void start(ge::TransitionScene* transition) {
        ASSERT_NE(transition, nullptr);
        director()->replaceScene(transition);
        runFrame();
        ASSERT_EQ(director()->getRunningScene(), transition);
        step(0);
    }
    // Runs the effect to its end, the hand-over tick and the switch.
    void runToEnd(float duration) {
        advance(duration);
        step(kStep);
        runFrame();
    }

    RecordingScene* outgoing = nullptr;
    RecordingScene* incoming = nullptr;
};

} // namespace getest
