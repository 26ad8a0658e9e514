// The web-service simulator of tools/sim as the client's base address for one test, and what it
// recorded: bodies, decoded form values, request counts. Stops and restores the address when it
// goes. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/settings/CProtocolSettings.h"
#include "support/PeerProcess.h"

namespace webtest {

class WebPeer {
public:
    ~WebPeer() { Stop(); }

    // False (with a test failure) when the simulator does not start.
    bool Start(const std::string& script = "{}") {
        Stop();
        savedBaseUrl = CProtocolSettings::GetInstance().GetWebBaseUrl();
        restore = true;
        peer = std::make_unique<ge::test::PeerProcess>();
        if (!peer->start("web_service.py", {}, script)) {
            ADD_FAILURE() << peer->error();
            return false;
        }
        return CProtocolSettings::GetInstance().SetWebBaseUrl(BaseUrl());
    }
    void Stop() {
        if (peer) peer->stop();
        peer.reset();
        if (restore) CProtocolSettings::GetInstance().SetWebBaseUrl(savedBaseUrl);
        restore = false;
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(peer->port()) + "/"; }

    int RequestCount(const std::string& path) {
        const rapidjson::Document doc = Requests(path);
        return doc.HasMember("requests") ? static_cast<int>(doc["requests"].Size()) : -1;
    }
    // The raw body of the index-th request of the path, "<none>" when it did not come.
    std::string Body(const std::string& path, int index = 0) {
        const rapidjson::Document doc = Requests(path);
        if (!doc.HasMember("requests") || static_cast<int>(doc["requests"].Size()) <= index) return "<none>";
        return doc["requests"][static_cast<rapidjson::SizeType>(index)]["body"].GetString();
    }
    // The decoded form value of the index-th request of the path.
    std::string FormValue(const std::string& path, int index, const std::string& name) {
        const rapidjson::Document doc = Requests(path);
        if (!doc.HasMember("requests") || static_cast<int>(doc["requests"].Size()) <= index) return "<none>";
        for (const auto& pair : doc["requests"][static_cast<rapidjson::SizeType>(index)]["form"].GetArray()) {
            if (pair[0].GetString() == name) return pair[1].GetString();
        }
        return "<absent>";
    }

private:
    rapidjson::Document Requests(const std::string& path) {
        return ge::test::parseJson(peer->request(R"({"op": "requests", "path": ")" + path + R"("})"));
    }

    std::unique_ptr<ge::test::PeerProcess> peer;
    std::string savedBaseUrl;
    bool restore = false;
};

} // namespace webtest
