// Fixture for widgets over the device view: a GL view at content scale 2 (by default 320 x 480
// points, 640 x 960 pixels) in a shown key window, handed to the director with a running
// scene, on the virtual clock. Runs on a real Mesa context.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "2d/node/Scene.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/Window.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Renderer.h"

namespace getest {

class DeviceViewTestBase : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
        // A test without a context of its own (a widget made without GL, say) may have left the
        // caches holding programs built in no context: useless in the view's.
        ge::GLProgramStateCache::destroyInstance();
        ge::GLProgramCache::destroyInstance();
    }
    void TearDown() override {
        // A frame judged unchanged that draws differently leaves a changed node stale on
        // screen: a command's describe leaves out something it draws.
        if (eagl && director()->getRenderer()) {
            EXPECT_EQ(director()->getRenderer()->getStaleFrameCount(), expectedStaleFrames)
                << "a frame judged unchanged drew differently";
        }
        scene = nullptr;
        DirectorTestBase::TearDown();
        window.reset();
        eagl.reset();
        GEDirectorCaller::destroy();
        ge::SpriteFrameCache::getInstance()->removeSpriteFrames();
        hosttest::resetHostAsANewProcessHasIt();
    }

    // The view, its design area shrunk by designScale so that the GL view scale is designScale,
    // and a new running scene with two frames drawn.
    void makeView(float designScale = 1.0f) {
        makeViewWithDesign(host::Rect(0, 0, 320, 480), 640 / designScale, 960 / designScale,
                           ge::ResolutionPolicy::EXACT_FIT, designScale != 1.0f);
        if (eagl) {
            ASSERT_NEAR(glview->getScaleX(), designScale, 1e-4);
        }
    }

    // A view of that frame in points at content scale 2, with the design resolution set when
    // setDesign is true, and a new running scene with two frames drawn.
    void makeViewWithDesign(const host::Rect& points, float designWidth, float designHeight,
                            ge::ResolutionPolicy policy, bool setDesign = true) {
        ge::GLViewImpl::chooseSurfaceFormats();
        eagl = GEEAGLView::viewWithFrame(points, ge::GLViewImpl::getPixelFormat(),
                                         ge::GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
        ASSERT_NE(eagl, nullptr);
        eagl->setContentScaleFactor(2.0);
        window = host::Window::create(points);
        window->addSubview(eagl);
        window->makeKeyAndVisible();
        eagl->layoutIfNeeded();
        glview = ge::GLViewImpl::createWithEAGLView(eagl);
        director()->setOpenGLView(glview);
        // Each frame judged unchanged is drawn unseen as well and held to the last drawn one.
        director()->getRenderer()->setCheckingUnchangedFrames(true);
        if (setDesign) glview->setDesignResolutionSize(designWidth, designHeight, static_cast<int>(policy));
        scene = ge::Scene::create();
        director()->runWithScene(scene);
        runFrame();
        runFrame();
        ASSERT_EQ(director()->getRunningScene(), scene);
    }

    std::shared_ptr<GEEAGLView> eagl;
    std::shared_ptr<host::Window> window;
    ge::GLViewImpl* glview = nullptr;
    ge::Scene* scene = nullptr;
    uint64_t expectedStaleFrames = 0;  // a test of the check itself makes some
};

} // namespace getest
