// The launch sequence on a real GL context: design resolution, settings, the search order with
// the update folder first, the script key, the base sprite sheet, the warm-up drawing and the
// options screen as the first scene; the GL attributes and the background and foreground hooks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/ScriptSupport.h"
#include "client/app/AppDelegate.h"
#include "client/screens/account/COptionsLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "engine/renderer/TestFramebuffer.h"
#include "engine/platform/host/HostFixture.h"
#include "network/HttpClient.h"
#include "platform/FileUtilsLinux.h"
#include "platform/GLView.h"
#include "platform/GLViewImpl.h"
#include "platform/Image.h"
#include "platform/host/Application.h"
#include "platform/host/Backend.h"
#include "platform/host/Environment.h"
#include "platform/host/GLContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/ScriptHandlerMgr.h"

namespace {

namespace fs = std::filesystem;

// Records the background-music calls of the launch hooks.
class RecordingAudio : public sound::SimpleAudioEngine {
public:
    void pauseBackgroundMusic() override { calls.push_back("pause"); }
    void resumeBackgroundMusic() override { calls.push_back("resume"); }
    std::vector<std::string> calls;
};

// A headless GL context current on the test thread, so the base sheet's texture really loads.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        ASSERT_TRUE(context) << "no headless GL context (Mesa EGL)";
        ASSERT_TRUE(host::GLContext::setCurrent(context.get()));
        ge::GLStateCache::invalidateStateCache();
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        savedWritable = files->getWritablePath();
        savedRoot = files->getDefaultResourceRootPath();
        savedPaths = files->getSearchPaths();
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        dir = ge::test::makeScratchFolder("launch");
        ASSERT_FALSE(dir.empty());
        fs::create_directories(dir + "package/platform/imgs");
        fs::create_directories(dir + "package/platform/sound");
        fs::create_directories(dir + "writable/update/src/platform/sound");
        // The package carries its build settings (the script key) as an installed one does.
        fs::copy_file(savedRoot + "plaza-build-settings.json", dir + "package/plaza-build-settings.json");
        files->setDefaultResourceRootPath(dir + "package/");
        files->setSearchPaths({});
        files->setWritablePath(dir + "writable/");
        // No web service: the options screen's request is refused at once.
        CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" +
                                                       std::to_string(ge::test::unusedLoopbackPort()) + "/");
        writeSheet("base", "launch_probe.png");
        writeSheet("comm", "fill1.png");
        sound::SimpleAudioEngine::setInstance(&audio);
        ge::Director::getInstance()->setOpenGLView(getest::FakeGLView::create(1136, 640));
    }
    void TearDown() override {
        ge::network::HttpClient::destroyInstance();
        ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("platform/imgs/base.plist");
        ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("platform/imgs/comm.plist");
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::GLProgramStateCache::destroyInstance();
        ge::GLProgramCache::destroyInstance();
        ge::Director::getInstance()->end();
        ge::Director::getInstance()->mainLoop();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        host::GLContext::setCurrent(nullptr);
        context.reset();
        host::Backend::setCurrent(nullptr);
        hosttest::resetHostAsANewProcessHasIt();
        sound::SimpleAudioEngine::setInstance(nullptr);
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        ge::ScriptHandlerMgr::destroyInstance();
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        // Ending the director purged the file utilities: restore on the new instance.
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        files->setSearchPaths(savedPaths);
        files->setDefaultResourceRootPath(savedRoot);
        files->setWritablePath(savedWritable);
        ge::test::removeTree(dir);
    }

    // A packaged 2 x 2 sheet of one frame.
    void writeSheet(const std::string& sheet, const std::string& frame) {
        const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        ge::Image image;
        ASSERT_TRUE(image.initWithRawData(pixels, sizeof pixels, 2, 2, 8));
        ASSERT_TRUE(image.saveToFile(dir + "package/platform/imgs/" + sheet + ".png", false));
        std::ofstream(dir + "package/platform/imgs/" + sheet + ".plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>)" + frame + R"(</key><dict><key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{2,2}}</string><key>sourceSize</key><string>{2,2}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>
)";
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string savedWritable, savedRoot, dir, savedBaseUrl;
    std::vector<std::string> savedPaths;
    RecordingAudio audio;
    std::shared_ptr<host::GLContext> context;
};

TEST_F(AppDelegateTest, launchSequenceSetsUpTheClientAndRunsTheOptionsScreen) {
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    ge::GLView* view = ge::Director::getInstance()->getOpenGLView();
    EXPECT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(view->getDesignResolutionSize().height, 640);
    EXPECT_EQ(view->getResolutionPolicy(), 0);
    EXPECT_TRUE(host::Application::shared().isIdleTimerDisabled());

    CAppSettings* settings = CAppSettings::GetInstance();
    const std::string update = dir + "writable/update";
    EXPECT_EQ(settings->GetUpdatePath(), update);
    EXPECT_EQ(settings->GetUpdateDir(), "update");
    EXPECT_FALSE(settings->IsDebugMode());
    EXPECT_GT(settings->GetRatioX(), 0);

    // The update folders first, deepest listed first, then the packaged ones in their order.
    const std::vector<std::string>& paths = files->getSearchPaths();
    const std::vector<std::string>& folders = AppDelegate::GetUpdateSearchFolders();
    ASSERT_GE(paths.size(), folders.size() + AppDelegate::GetPackagedSearchPaths().size());
    for (size_t i = 0; i < folders.size(); ++i) {
        EXPECT_EQ(paths[i], update + folders[folders.size() - 1 - i] + "/") << i;
    }
    EXPECT_EQ(paths[0], update + "/src/platform/sound/");
    size_t position = folders.size();
    for (const std::string& packaged : AppDelegate::GetPackagedSearchPaths()) {
        std::string expected = dir + "package/" + packaged;
        if (expected.back() != '/') expected += '/';
        while (position < paths.size() && paths[position] != expected) ++position;
        EXPECT_LT(position, paths.size()) << packaged << " missing or out of order";
    }

    // A file both downloaded and packaged resolves to the download.
    std::ofstream(dir + "package/platform/sound/click.txt") << "packaged";
    std::ofstream(update + "/src/platform/sound/click.txt") << "downloaded";
    EXPECT_EQ(files->getStringFromFile("click.txt"), "downloaded");
    fs::remove(update + "/src/platform/sound/click.txt");
    files->purgeCachedEntries();
    EXPECT_EQ(files->getStringFromFile("click.txt"), "packaged");

    // The script host has its key, and the base sheet and the overlays' sheet are in the frame
    // cache: the options screen's toast or waiting panel draws its box before the loading screen.
    ge::LuaEngine* engine = ge::LuaEngine::existingInstance();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->luaStack()->isDecryptionEnabled());
    EXPECT_NE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("launch_probe.png"), nullptr);
    EXPECT_NE(ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("fill1.png"), nullptr);

    // The screens' kinds of draws (pictures blended, opaque and tinted with sides of both kinds,
    // text, digits, lines, clipped panels, a picture as a stencil) are left to the director to
    // draw before the first frame, so that none of them is a first in a frame.
    ge::Director* director = ge::Director::getInstance();
    ASSERT_NE(director->getWarmUpNode(), nullptr);
    {
        gltest::Framebuffer picture(16, 16);
        ASSERT_TRUE(picture.complete());
        director->getRenderer()->resetDrawCounters();
        director->drawWarmUp();
        // Each picture is a texture of its own and each clipping a few draws: one kind left out
        // draws fewer.
        EXPECT_GE(director->getRenderer()->getDrawCallCount(), 17);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(director->getWarmUpNode(), nullptr);
    }

    getest::runFrame();
    getest::runFrame();
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    int layers = 0;
    for (ge::Node* child : scene->getChildren()) layers += dynamic_cast<COptionsLayer*>(child) ? 1 : 0;
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(app.scenesStarted(), 1u);
}

TEST_F(AppDelegateTest, theStoredSwitchesHoldFromTheLaunchOnBeforeAnyScreen) {
    // A player's earlier run turned every switch off; this run starts with the live values on.
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->LoadConfig();
    for (const auto& record : CAppSettings::GetSwitchRecords()) {
        settings->SetSwitch(record.which, true);
        settings->SetSwitchConfig(record.which, false);
    }
    ASSERT_TRUE(settings->IsMusicOn());

    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    for (const auto& record : CAppSettings::GetSwitchRecords())
        EXPECT_FALSE(settings->IsSwitchOn(record.which)) << record.key << " read at the launch";
    for (const auto& record : CAppSettings::GetSwitchRecords()) settings->SetSwitch(record.which, record.byDefault);
}

TEST_F(AppDelegateTest, glAttributesSelectTheDepthStencilFormat) {
    AppDelegate app;
    app.initGLContextAttrs();
    const ge::GLContextAttrs attrs = ge::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.greenBits, 8);
    EXPECT_EQ(attrs.blueBits, 8);
    EXPECT_EQ(attrs.alphaBits, 8);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    ge::GLViewImpl::chooseSurfaceFormats();
    EXPECT_EQ(ge::GLViewImpl::getDepthFormat(), 0x88F0u);
}

TEST_F(AppDelegateTest, backgroundStopsTheLoopAndMusicAndForegroundRestartsThem) {
    AppDelegate app;
    auto* director = static_cast<ge::DisplayLinkDirector*>(ge::Director::getInstance());
    director->startAnimation();
    app.applicationDidEnterBackground();
    EXPECT_TRUE(director->isAnimationStopped());
    app.applicationWillEnterForeground();
    EXPECT_FALSE(director->isAnimationStopped());
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"pause", "resume"}));
}

} // namespace
