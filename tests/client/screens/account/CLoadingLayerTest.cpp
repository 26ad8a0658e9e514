// Loading screen: one lobby sheet per scheduler tick at most, in its fixed order, each once its
// picture is decoded; the progress bar after each, and the login scene pushed in the tick that
// loads the sixth sheet, never a seventh load.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/node/Scene.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "client/screens/account/CLoadingLayer.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/OverlayTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "network/HttpClient.h"
#include "renderer/TextureCache.h"
#include "ui/UILoadingBar.h"

namespace {

const char* const kSheetNames[] = {"comm", "login", "plaza", "room", "head", "express"};

class CLoadingLayerTest : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        if (HasFatalFailure()) return;
        // The login screen this one hands over to asks for its notice; nothing answers.
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" +
                                                       std::to_string(ge::test::unusedLoopbackPort()) + "/");
        writePng("sheet.png", 64, 64);
        ge::Texture2D* sheet = director()->getTextureCache()->addImage(dir / "sheet.png");
        ASSERT_NE(sheet, nullptr);
        auto* frames = ge::SpriteFrameCache::getInstance();
        frames->addSpriteFrame(ge::SpriteFrame::createWithTexture(sheet, ge::Rect(0, 0, 64, 40)), "bg1.png");
        frames->addSpriteFrame(ge::SpriteFrame::createWithTexture(sheet, ge::Rect(0, 40, 50, 6)), "fill.png");
        // Each sheet holds one frame named after it.
        ASSERT_EQ(::mkdir((dir / "platform").c_str(), 0700), 0);
        for (const char* name : kSheetNames) {
            writePng(std::string("platform/imgs/") + name + ".png", 16, 16);
            const std::string plist =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
                "<key>" + std::string(name) + "_frame.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string>"
                "<key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key>"
                "<string>{8,8}</string></dict></dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                "</dict></dict></plist>\n";
            ASSERT_TRUE(ge_test::writeFile(dir / (std::string("platform/imgs/") + name + ".plist"), plist));
        }
    }
    void TearDown() override {
        ge::network::HttpClient::destroyInstance();
        ge::test::pumpMainThreadFor(0.3);
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        OverlayFixture::TearDown();
    }
    // Ticks until the screen has loaded count sheets (their pictures come from the loader
    // thread), never more than one sheet a tick.
    bool tickUntilLoaded(CLoadingLayer* loading, int count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (loading->GetLoadedCount() < count && std::chrono::steady_clock::now() < deadline) {
            const int before = loading->GetLoadedCount();
            tick();
            EXPECT_LE(loading->GetLoadedCount(), before + 1) << "two sheets in one tick";
            if (loading->GetLoadedCount() == before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return loading->GetLoadedCount() == count;
    }
    static bool hasFrame(const std::string& name) {
        return ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
    }
    std::string savedBaseUrl;
};

TEST_F(CLoadingLayerTest, loadsOneSheetPerTickThenPushesTheLoginScene) {
    CLoadingLayer* loading = CLoadingLayer::create();
    ASSERT_NE(loading, nullptr);
    scene->addChild(loading);
    ge::ui::LoadingBar* bar = loading->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100) << "the bar's own initial value until the first sheet";
    EXPECT_EQ(bar->getContentSize(), ge::Size(50, 6)) << "the bar shows the fill frame";
    EXPECT_EQ(bar->getPosition(), ge::Vec2(480, 320 - 238));
    ASSERT_EQ(loading->GetSheets().size(), 6u);
    EXPECT_EQ(loading->GetSheets()[0].first, "platform/imgs/comm.plist");
    EXPECT_EQ(loading->GetSheets()[5].second, "platform/imgs/express.png");

    // A new timer only starts in the first update that sees it.
    tick();
    EXPECT_EQ(loading->GetLoadedCount(), 0);
    const float expected[] = {16.67f, 33.33f, 50, 66.67f, 83.33f, 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(hasFrame(std::string(kSheetNames[i]) + "_frame.png")) << "sheet " << i << " loaded early";
        ASSERT_TRUE(tickUntilLoaded(loading, i + 1)) << "sheet " << i;
        EXPECT_TRUE(hasFrame(std::string(kSheetNames[i]) + "_frame.png")) << "sheet " << i;
        EXPECT_NEAR(bar->getPercent(), expected[i], 0.01f) << "after tick " << i + 1;
        EXPECT_EQ(director()->getRunningScene(), scene);
    }
    // The push shows at the next frame; the loading scene stays under it.
    getest::runFrame();
    ge::Scene* login = director()->getRunningScene();
    ASSERT_NE(login, scene);
    int loginLayers = 0;
    for (ge::Node* child : login->getChildren()) loginLayers += dynamic_cast<CLoginLayer*>(child) != nullptr;
    EXPECT_EQ(loginLayers, 1);
    EXPECT_EQ(loading->getParent(), scene);

    // The task was unscheduled: more ticks load nothing and push nothing.
    tick();
    tick();
    getest::runFrame();
    EXPECT_EQ(loading->GetLoadedCount(), 6);
    EXPECT_EQ(director()->getRunningScene(), login);
}

TEST_F(CLoadingLayerTest, missingSheetsStillFinishTheRoad) {
    for (const char* name : kSheetNames) {
        ::unlink((dir / (std::string("platform/imgs/") + name + ".plist")).c_str());
    }
    files->purgeCachedEntries();
    CLoadingLayer* loading = CLoadingLayer::create();
    ASSERT_NE(loading, nullptr);
    scene->addChild(loading);
    ASSERT_TRUE(tickUntilLoaded(loading, 6));
    getest::runFrame();
    EXPECT_NE(director()->getRunningScene(), scene);
}

TEST_F(CLoadingLayerTest, sheetThatGivesNoFramesLogsOneWarningNamingIt) {
    // One sheet whose picture is not a PNG, one whose property list is not a property list.
    ASSERT_TRUE(ge_test::writeFile(dir / "platform/imgs/login.png", "not a picture"));
    ASSERT_TRUE(ge_test::writeFile(dir / "platform/imgs/room.plist", "<plist><dict><key>frames"));
    CLoadingLayer* loading = CLoadingLayer::create();
    ASSERT_NE(loading, nullptr);
    scene->addChild(loading);
    testing::internal::CaptureStderr();
    const bool loaded = tickUntilLoaded(loading, 6);
    tick();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(loaded);

    std::vector<std::string> warnings;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // The sheets' own warnings (the images the screens ask for are missing here too).
        if (line.find("warning: sprite sheet") != std::string::npos) warnings.push_back(line);
    }
    ASSERT_EQ(warnings.size(), 2u) << log;
    EXPECT_NE(warnings[0].find("platform/imgs/login.plist"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("texture platform/imgs/login.png"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("platform/imgs/room.plist"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find("property list"), std::string::npos) << warnings[1];
    // The good sheets still gave their frames.
    EXPECT_TRUE(hasFrame("comm_frame.png"));
    EXPECT_TRUE(hasFrame("express_frame.png"));
}

} // namespace
