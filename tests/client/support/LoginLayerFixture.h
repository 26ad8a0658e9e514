// A login screen on a running scene with a private writable folder and recording overlays;
// the lobby address, Wi-Fi flag and update flag come back afterwards. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "network/HttpClient.h"
#include "platform/FileUtilsLinux.h"
#include "platform/host/Environment.h"

namespace logintest {

using roomtest::Payload;

inline uint32_t lobbyCommand(uint16_t mainCmd, uint16_t subCmd) { return mainCmd | uint32_t(subCmd) << 16; }

class LoginLayerFixture : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        savedWritable = files->getWritablePath();
        scratch = ge::test::makeScratchFolder("login");
        files->setWritablePath(scratch);
        // As the application reads them at start-up, from this test's folder.
        CAppSettings::GetInstance()->LoadConfig();
        savedHost = CProtocolSettings::GetInstance().GetLobbyHost();
        savedPort = CProtocolSettings::GetInstance().GetLobbyPort();
        savedWifi = host::Environment::current().wifiReachable;
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        // Nothing answers the notice request unless a test starts the web service.
        CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" +
                                                       std::to_string(ge::test::unusedLoopbackPort()) + "/");
        CAppSettings::GetInstance()->SetAppUpdateRequired(false);

        getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
        scene = ge::Scene::create();
        RunWithScene(scene);
        getest::runFrame();
        getest::runFrame();
        makeLayer();
    }
    // A new login screen in place of the current one, showing the settings as they are now. Its
    // notice request is waited for, so no transfer is left running when the test ends.
    void makeLayer(bool waitForNotice = true) {
        if (layer) layer->removeFromParent();
        overlays.calls.clear();
        layer = CLoginLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->SetOverlays(&overlays);
        scene->addChild(layer);
        if (waitForNotice) waitForNoticeReply();
    }
    // True once a plaza screen other than before is up: where a finished logon goes.
    static bool plazaMadeSince(const CPlazaLayer* before) {
        const CPlazaLayer* now = CPlazaLayer::GetCurrent();
        return now && now != before;
    }
    void waitForNoticeReply() {
        ASSERT_TRUE(ge::test::pumpMainThreadUntil([this] { return !layer->GetNoticeText().empty(); }, 20));
    }
    void TearDown() override {
        ge::network::HttpClient::destroyInstance();
        // The HTTP worker is detached: let it take its stop request and finish while the process
        // is still whole, instead of racing the library clean-up at exit.
        ge::test::pumpMainThreadFor(0.3);
        DirectorTestBase::TearDown();
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        CProtocolSettings::GetInstance().SetLobbyAddress(savedHost, savedPort);
        host::Environment::current().wifiReachable = savedWifi;
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        files->setWritablePath(savedWritable);
        ge::test::removeTree(scratch);
    }

    bool read(uint16_t mainCmd, uint16_t subCmd, const Payload& p) {
        return layer->OnSocketRead(0, lobbyCommand(mainCmd, subCmd), p.data(), static_cast<uint16_t>(p.size()));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) getest::runFrame();
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string savedWritable;
    std::string scratch;
    std::string savedHost;
    std::string savedBaseUrl;
    uint16_t savedPort = 0;
    bool savedWifi = true;
    ge::Scene* scene = nullptr;
    CLoginLayer* layer = nullptr;
    roomtest::FakeOverlays overlays;
};

} // namespace logintest
