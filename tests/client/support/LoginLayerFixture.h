// A login screen on a running scene with a private writable folder and recording overlays;
// the lobby address, Wi-Fi flag and update flag come back afterwards. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/Scene.h"
#include "base/Director.h"
#include "client/app/CAppSettings.h"
#include "client/app/CommonHelpers.h"
#include "client/net/CProtocolSettings.h"
#include "client/screens/CLoginLayer.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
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
        savedHost = CProtocolSettings::GetInstance().GetLobbyHost();
        savedPort = CProtocolSettings::GetInstance().GetLobbyPort();
        savedWifi = host::Environment::current().wifiReachable;
        CAppSettings::GetInstance()->SetAppUpdateRequired(false);

        getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
        scene = ge::Scene::create();
        RunWithScene(scene);
        getest::runFrame();
        getest::runFrame();
        layer = CLoginLayer::create();
        ASSERT_NE(layer, nullptr);
        layer->SetOverlays(&overlays);
        scene->addChild(layer);
    }
    void TearDown() override {
        DirectorTestBase::TearDown();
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
    uint16_t savedPort = 0;
    bool savedWifi = true;
    ge::Scene* scene = nullptr;
    CLoginLayer* layer = nullptr;
    roomtest::FakeOverlays overlays;
};

} // namespace logintest
