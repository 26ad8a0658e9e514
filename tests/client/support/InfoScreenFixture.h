// Fixture of the information screens against the web-service simulator of tools/sim: the plaza
// fixture (real GL, the build's sheets, a private writable folder, recording audio), the loose
// resources of the tree (char maps), a signed-in user, the simulator as the base address, and
// helpers that wait for a screen's reply, read what the simulator recorded and list the texts
// shown. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "client/settings/CProtocolSettings.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/CHttpClientLayer.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/CWebViewLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "platform/host/Environment.h"
#include "support/PeerProcess.h"

namespace infotest {

// A text of times copies, for replies longer than a fixed buffer.
inline std::string repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

constexpr const char* kUserPassword = "e10adc3949ba59abbe56e057f20f883e";

// The failures every list screen meets the same way: a toast, and the screen as it was.
struct ReplyFailure {
    const char* name;
    const char* answer;      // the simulator's route
    const char* toastStart;  // what the toast begins with
};
inline const std::vector<ReplyFailure>& replyFailures() {
    static const std::vector<ReplyFailure> cases = {
        {"status 500", R"({"status": 500, "text": "oops"})", "网络错误,错误码(500),错误原因("},
        {"dropped", R"({"drop": true})", "网络错误,错误码("},
        {"invalid JSON", R"({"text": "{\"errorcode\": 0, "})", "数据解析错误，请稍后重试！"},
        {"declared key missing", R"({"omit": ["errordesc"]})", "数据解析错误，请稍后重试！"},
        {"errorcode not 0", R"({"error": "服务维护中", "errorcode": 7})", "服务维护中"},
    };
    return cases;
}

class InfoScreenFixture : public plazatest::PlazaFixture {
protected:
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        files->addSearchPath(ge::test::binaryDir() + "/client/Resources/platform/imgs/", false);
        files->purgeCachedEntries();
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        host::Environment::current().wifiReachable = true;
        tagOwnUserData& user = data->GetOwnUser();
        user.userID = 1001;
        user.gameID = 5005;
        user.faceID = 3;
        user.gold = 123456;
        user.charm = 77;
        plazatest::copyField(user.passwordDigest, sizeof user.passwordDigest, kUserPassword);
        plazatest::copyField(user.nickname, sizeof user.nickname, plazatest::gb("我自己"));
    }
    void TearDown() override {
        if (web) web->stop();
        CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        host::Environment::current().wifiReachable = true;
        PlazaFixture::TearDown();
    }

    void startWeb(const std::string& script = "{}") {
        web = std::make_unique<ge::test::PeerProcess>();
        ASSERT_TRUE(web->start("web_service.py", {}, script)) << web->error();
        ASSERT_TRUE(CProtocolSettings::GetInstance().SetWebBaseUrl(baseUrl()));
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(web->port()) + "/"; }
    // The simulator's answer to a path from now on.
    void route(const std::string& path, const std::string& answer) {
        std::string line = answer;
        for (char& c : line) c = c == '\n' ? ' ' : c;   // one control request a line
        const rapidjson::Document ok = ge::test::parseJson(
            web->request(R"({"op": "route", "path": ")" + path + R"(", "answer": )" + line + "}"));
        ASSERT_TRUE(ok.HasMember("ok") && ok["ok"].GetBool()) << path;
    }
    // How many requests of the path the simulator has seen.
    int requestCount(const std::string& path) {
        const rapidjson::Document doc =
            ge::test::parseJson(web->request(R"({"op": "requests", "path": ")" + path + "\"}"));
        return doc.HasMember("requests") ? static_cast<int>(doc["requests"].Size()) : -1;
    }
    // The raw form body of the count-th request of the path ("<none>" when it did not come).
    std::string requestBody(const std::string& path, int count = 1) {
        const rapidjson::Document doc = ge::test::parseJson(web->request(
            R"({"op": "wait", "timeout": 10, "count": )" + std::to_string(count) + R"(, "path": ")" + path + "\"}"));
        if (!doc.HasMember("ok") || !doc["ok"].GetBool()) return "<none>";
        return doc["request"]["body"].GetString();
    }

    // A request overlay of the screen that still waits for its reply.
    static CHttpClientLayer* pendingRequest(ge::Node* screen) {
        for (ge::Node* child : screen->getChildren()) {
            auto* layer = dynamic_cast<CHttpClientLayer*>(child);
            if (layer && layer->IsWaitingForReply()) return layer;
        }
        return nullptr;
    }
    static bool hasRequestOverlay(ge::Node* screen) {
        for (ge::Node* child : screen->getChildren()) {
            if (dynamic_cast<CHttpClientLayer*>(child)) return true;
        }
        return false;
    }
    // Frames until the screen has posted a request, handled its reply and lost the overlay
    // (which takes taps until it is gone); false when any of it did not happen in time.
    // The limits are generous: the suite runs beside other heavy work. On a slow frame the
    // reply can come back within the frame that posted it, so an overlay that no longer waits
    // but has not gone yet counts as posted too.
    bool replyHandled(ge::Node* screen) {
        if (!ge::test::pumpMainThreadUntil([&] { return hasRequestOverlay(screen); }, 30)) {
            ADD_FAILURE() << "the screen posted no request";
            return false;
        }
        if (!ge::test::pumpMainThreadUntil([&] { return !hasRequestOverlay(screen); }, 60)) {
            ADD_FAILURE() << "the reply was not handled, or its overlay stayed";
            return false;
        }
        return true;
    }

    // Each reply failure in turn: trigger() makes the screen post (and returns it), the reply
    // is toasted, and unchanged(screen) says the screen was left as it was.
    template <class Trigger, class Unchanged>
    void checkReplyFailures(const std::string& path, Trigger trigger, Unchanged unchanged) {
        for (const ReplyFailure& failure : replyFailures()) {
            route(path, failure.answer);
            ge::Node* screen = trigger();
            ASSERT_NE(screen, nullptr) << failure.name;
            ASSERT_TRUE(replyHandled(screen)) << failure.name;
            EXPECT_EQ(toastText(screen).rfind(failure.toastStart, 0), 0u) << failure.name << ": " << toastText(screen);
            EXPECT_TRUE(unchanged(screen)) << failure.name;
        }
    }

    static std::string toastText(ge::Node* screen) {
        auto* toast = dynamic_cast<CToastLayer*>(screen->getChildByTag(kToastLayerTag));
        return toast ? toast->GetText() : std::string("<none>");
    }
    static CPopupLayer* messageBox(ge::Node* node) { return dynamic_cast<CPopupLayer*>(node->getChildByTag(kMessageBoxTag)); }
    // The page overlay on the running scene, when one is open.
    CWebViewLayer* webPage() const { return dynamic_cast<CWebViewLayer*>(scene->getChildByTag(kWebViewLayerTag)); }
    static std::vector<std::string> labelsUnder(ge::Node* root) {
        std::vector<std::string> texts;
        forEach(root, [&](ge::Node* node) {
            if (auto* label = dynamic_cast<ge::Label*>(node)) texts.push_back(label->getString());
        });
        return texts;
    }
    static bool shows(ge::Node* root, const std::string& text) {
        for (const std::string& t : labelsUnder(root)) {
            if (t == text) return true;
        }
        return false;
    }
    template <class T>
    static T* firstChild(ge::Node* node) {
        for (ge::Node* child : node->getChildren()) {
            if (auto* t = dynamic_cast<T*>(child)) return t;
        }
        return nullptr;
    }

    std::unique_ptr<ge::test::PeerProcess> web;
    std::string savedBaseUrl;
};

} // namespace infotest
