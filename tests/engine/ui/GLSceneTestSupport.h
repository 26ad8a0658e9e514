// Fixture for widget and control tests that need real textures: a GL context, a running scene
// that takes touches at GL points, images and sprite frames written by the test, the
// scheduler stepped on a fixed display-refresh clock, and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/TextureCache.h"

namespace getest {

class GLSceneTest : public gltest::GLTest {
protected:
    static constexpr float kRefresh = 1.0f / 60.0f;

    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        director()->setOpenGLView(FakeGLView::create());
        scene = ge::Scene::create();
        director()->runWithScene(scene);
        runFrame();
        runFrame();
        ASSERT_EQ(director()->getRunningScene(), scene);
    }
    void TearDown() override {
        for (ge::Touch* t : madeTouches) t->release();
        madeTouches.clear();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    // A w x h PNG of one colour in the test's folder; answers its path.
    std::string writePng(const std::string& name, int w, int h, unsigned char grey = 200) {
        const Bytes png = makeRgbaPng(w, h, Bytes(static_cast<size_t>(w) * h * 4, grey));
        EXPECT_TRUE(ge_test::writeFile(dir / name, std::string(png.begin(), png.end())));
        return dir / name;
    }
    // A sprite frame over a whole new w x h image, registered under name.
    ge::SpriteFrame* addFrame(const std::string& name, int w, int h) {
        ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(writePng(name, w, h));
        EXPECT_NE(texture, nullptr) << name;
        if (!texture) return nullptr;
        ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(
            texture, ge::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        return frame;
    }
    ge::Sprite* sprite(const std::string& name, int w, int h) { return ge::Sprite::create(writePng(name, w, h)); }

    // Moves the one test finger to a GL point and dispatches the phase.
    void finger(ge::EventTouch::EventCode code, float glX, float glY) {
        if (!touch) {
            touch = new ge::Touch();
            madeTouches.push_back(touch);
        }
        const ge::Vec2 view = director()->convertToUI(ge::Vec2(glX, glY));
        touch->setTouchInfo(0, view.x, view.y);
        ge::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touch});
        director()->getEventDispatcher()->dispatchEvent(&event);
    }
    void press(float x, float y) { finger(ge::EventTouch::EventCode::kBegan, x, y); }
    void move(float x, float y) { finger(ge::EventTouch::EventCode::kMoved, x, y); }
    void lift(float x, float y) { finger(ge::EventTouch::EventCode::kEnded, x, y); }
    void cancel(float x, float y) { finger(ge::EventTouch::EventCode::kCancelled, x, y); }

    // One main-loop pass: visits (fitting widgets' renderers) and draws.
    static void runFrame() { getest::runFrame(); }

    // Steps the scheduler (timers and actions) by whole display refreshes.
    void tick(int refreshes) {
        for (int i = 0; i < refreshes; ++i) {
            director()->getScheduler()->update(kRefresh);
            clock += kRefresh;
        }
    }


    ge_test::TempDir dir;
    ge::Scene* scene = nullptr;
    ge::Touch* touch = nullptr;
    std::vector<ge::Touch*> madeTouches;
    float clock = 0.0f;
};

} // namespace getest
