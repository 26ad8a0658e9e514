// Fixture for the lobby overlays: a real Mesa context (labels and images make textures), a
// running scene on a 960 x 640 view with the same visible size in the settings store, a folder
// of small images the overlays ask for and the lobby font under its resource name, and touches
// and scheduler ticks made by hand.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventTouch.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "client/settings/CAppSettings.h"
#include "client/support/HeadlessGL.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "renderer/TextureCache.h"

namespace overlaytest {

// The CJK face the build copies as the lobby font.
inline const char* cjkFontPath() { return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"; }

class OverlayFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ASSERT_TRUE(gl.Start());
        files = ge::FileUtils::getInstance();
        savedSearchPaths = files->getSearchPaths();
        files->addSearchPath(dir.path(), true);
        ASSERT_EQ(::symlink(cjkFontPath(), (dir / "lanting_hei_gbk.ttf").c_str()), 0);
        // Images of their own sizes, so that each is told apart.
        writePng("fill1.png", 60, 60);
        writePng("wait_action1.png", 40, 40);
        writePng("bt_close1_nor.png", 50, 52);
        writePng("bt_close1_press.png", 50, 52);
        writePng("showinfo/bg.png", 100, 100);

        director()->setOpenGLView(getest::FakeGLView::create(960, 640));
        CAppSettings::GetInstance()->SetScreenMetrics(960, 640, 960, 640, 0, 0);
        scene = ge::Scene::create();
        director()->runWithScene(scene);
        getest::runFrame();
        getest::runFrame();
        ASSERT_EQ(director()->getRunningScene(), scene);
        scheduler = director()->getScheduler();
    }
    void TearDown() override {
        for (ge::Touch* t : touches) t->release();
        touches.clear();
        if (gl.IsRunning()) {
            files->setSearchPaths(savedSearchPaths);
            files->purgeCachedEntries();
        }
        gl.Stop();
        HostFixture::TearDown();
    }

    static ge::DisplayLinkDirector* director() { return getest::director(); }

    void writePng(const std::string& name, int w, int h) {
        const std::string path = dir / name;
        const size_t slash = path.rfind('/');
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        const getest::Bytes png = getest::makeRgbaPng(w, h, getest::Bytes(static_cast<size_t>(w) * h * 4, 200));
        ASSERT_TRUE(ge_test::writeFile(path, std::string(png.begin(), png.end())));
    }
    // One scheduler tick of dt seconds.
    void tick(float dt = 1.0f / 60) { scheduler->update(dt); }
    // A finger down and up at a GL point.
    void tap(float x, float y) {
        touchPhase(ge::EventTouch::EventCode::kBegan, x, y);
        touchPhase(ge::EventTouch::EventCode::kEnded, x, y);
    }
    void touchPhase(ge::EventTouch::EventCode code, float x, float y) {
        if (touches.empty()) touches.push_back(new ge::Touch());
        const ge::Vec2 view = director()->convertToUI(ge::Vec2(x, y));
        touches[0]->setTouchInfo(0, view.x, view.y);
        ge::EventTouch event;
        event.setEventCode(code);
        event.setTouches({touches[0]});
        director()->getEventDispatcher()->dispatchEvent(&event);
    }

    clienttest::HeadlessGL gl;
    ge_test::TempDir dir;
    ge::FileUtils* files = nullptr;
    std::vector<std::string> savedSearchPaths;
    ge::Scene* scene = nullptr;
    ge::Scheduler* scheduler = nullptr;
    std::vector<ge::Touch*> touches;
};

} // namespace overlaytest
