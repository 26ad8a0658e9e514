// Test helpers around the director: a fake GL view, scenes that record their life cycle into
// one shared trace, and a fixture that leaves no director behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "2d/node/Scene.h"
#include "2d/transitions/TransitionScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/Application.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GLView.h"
#include "platform/GLViewImpl.h"
#include "platform/Image.h"
#include "platform/host/RunLoop.h"
#include "renderer/Texture2D.h"

namespace getest {

inline std::vector<std::string>& lifeTrace() {
    static std::vector<std::string> trace;
    return trace;
}

class FakeGLView : public ge::GLView {
public:
    static FakeGLView* create(float width = 960, float height = 640) {
        auto* view = new FakeGLView();
        view->setFrameSize(width, height);
        view->autorelease();
        return view;
    }
    void end() override {
        ended++;
        if (onEnd) onEnd();
        lifeTrace().push_back("GLView::end");
        release();
    }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override { swaps++; }
    void setIMEKeyboardState(bool) override {}
    void pollEvents() override { polls++; }

    int ended = 0;
    int swaps = 0;
    int polls = 0;
    std::function<void()> onEnd;
};

// Records "<name>:<operation>" for each life-cycle call.
template <class Base>
class Recording : public Base {
public:
    static Recording* createNamed(const std::string& label) {
        auto* node = new Recording();
        node->label = label;
        node->init();
        node->autorelease();
        return node;
    }
    void onEnter() override {
        lifeTrace().push_back(label + ":onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        lifeTrace().push_back(label + ":onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExit() override {
        lifeTrace().push_back(label + ":onExit");
        Base::onExit();
    }
    void onExitTransitionDidStart() override {
        lifeTrace().push_back(label + ":onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void cleanup() override {
        lifeTrace().push_back(label + ":cleanup");
        Base::cleanup();
    }
    std::string label;
};
using RecordingScene = Recording<ge::Scene>;
using RecordingTransition = Recording<ge::TransitionScene>;

class FakeApplication : public ge::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void setAnimationInterval(double interval) override {
        ge::Application::setAnimationInterval(interval);
        intervals.push_back(interval);
    }
    std::vector<double> intervals;
};

inline ge::DisplayLinkDirector* director() {
    return static_cast<ge::DisplayLinkDirector*>(ge::Director::getInstance());
}

// One main-loop iteration a refresh later on the host's clock (a non-zero delta): the virtual
// clock is moved on, the real one waited for.
inline void runFrame() {
    host::RunLoop& loop = host::RunLoop::main();
    if (loop.mode() == host::ClockMode::Virtual) {
        loop.advance(1.0 / loop.refreshRate());
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    director()->mainLoop();
}

inline void clearPool() {
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Purges whatever director a test left running and puts back the process-wide state that a
// director, its frame driver and its GL view fill (the driver's display link, texture formats,
// context attributes, surface formats) as a new process has it.
inline void purgeDirector() {
    clearPool();
    ge::Director::getInstance()->end();
    ge::Director::getInstance()->mainLoop();
    clearPool();
    GEDirectorCaller::destroy();
    ge::Texture2D::setDefaultAlphaPixelFormat(ge::Texture2D::PixelFormat::AUTO);
    ge::Image::setPVRImagesHavePremultipliedAlpha(false);
    ge::GLView::resetGLContextAttrs();
    ge::GLViewImpl::resetSurfaceFormats();
}

// Purges whatever director a test left running, and empties the traces.
class DirectorTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        lifeTrace().clear();
    }
    void TearDown() override {
        purgeDirector();
        lifeTrace().clear();
    }
};

} // namespace getest
