// Fixture of the account screens: the plaza fixture (real GL, the lobby sheets, a private
// writable folder) with the login sheet loaded as well, and the web service of tools/sim as the
// web base address. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "client/settings/CProtocolSettings.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "support/PeerProcess.h"

namespace accounttest {

inline std::string hexOf(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

class AccountScreenFixture : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        const std::string resources = ge::test::binaryDir() + "/client/Resources/";
        ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resources + "platform/imgs/login.plist",
                                                                     resources + "platform/imgs/login.png");
        // The loose pictures are looked up below the image folder, as the client's search paths do.
        files->addSearchPath(resources + "platform/imgs/", false);
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        savedHost = CProtocolSettings::GetInstance().GetLobbyHost();
        savedPort = CProtocolSettings::GetInstance().GetLobbyPort();
    }
    void TearDown() override {
        if (web) web->stop();
        if (lobby) lobby->stop();
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        CProtocolSettings::GetInstance().SetLobbyAddress(savedHost, savedPort);
        PlazaFixture::TearDown();
    }
    void startWebService(const std::string& script = "{}") {
        web = std::make_unique<ge::test::PeerProcess>();
        ASSERT_TRUE(web->start("web_service.py", {}, script)) << web->error();
        ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl("http://127.0.0.1:" + std::to_string(web->port()) + "/"));
    }
    void startLobby(const std::string& script = "{}") {
        lobby = std::make_unique<ge::test::PeerProcess>();
        ASSERT_TRUE(lobby->start("lobby_server.py", {"--role", "lobby"}, script)) << lobby->error();
        ASSERT_TRUE(CProtocolSettings::GetInstance().SetLobbyAddress("127.0.0.1", lobby->port()));
    }
    // The count-th request of the path the web service saw ({} after the time-out).
    rapidjson::Document waitRequest(const std::string& path, int count = 1) {
        rapidjson::Document doc = ge::test::parseJson(web->request(
            R"({"op": "wait", "path": ")" + path + R"(", "count": )" + std::to_string(count) + R"(, "timeout": 20})"));
        if (!doc.HasMember("request")) doc.SetObject();
        return doc;
    }
    int requestCount(const std::string& path) {
        rapidjson::Document doc =
            ge::test::parseJson(web->request(R"({"op": "requests", "path": ")" + path + R"("})"));
        return doc.HasMember("requests") ? static_cast<int>(doc["requests"].Size()) : -1;
    }
    void route(const std::string& path, const std::string& answer) {
        ASSERT_NE(web->request(R"({"op": "route", "path": ")" + path + R"(", "answer": )" + answer + "}"), "");
    }
    // Until no web request of the node is in flight.
    bool waitForReplies(ge::Node* node) {
        return ge::test::pumpMainThreadUntil([node] { return node->getChildByTag(kHttpClientLayerTag) == nullptr; }, 20);
    }
    static std::string toastOn(ge::Node* node) {
        auto* toast = dynamic_cast<CToastLayer*>(node ? node->getChildByTag(kToastLayerTag) : nullptr);
        return toast ? toast->GetText() : std::string();
    }

    std::unique_ptr<ge::test::PeerProcess> web;
    std::unique_ptr<ge::test::PeerProcess> lobby;
    std::string savedBaseUrl;
    std::string savedHost;
    uint16_t savedPort = 0;
};

} // namespace accounttest
