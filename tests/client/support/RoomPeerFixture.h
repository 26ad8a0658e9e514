// A room connection against the game-server simulator of tools/sim: the own user and a demo
// game kind and server, a scene, a room screen and overlays that record, and the control
// requests to the simulator. Main thread; the simulator runs as a child process.
#pragma once

#include "support/PeerFixture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "2d/node/Scene.h"
#include "base/ScriptSupport.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/settings/CAppSettings.h"
#include "client/support/RoomSinkParts.h"
#include "client/support/RoomTestSupport.h"
#include "client/support/SocketTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "scripting/lua/LuaEngine.h"
#include "support/TestPaths.h"

namespace roomtest {

constexpr const char* kPeerDigest = "e10adc3949ba59abbe56e057f20f883e";
constexpr uint32_t kPeerOwnID = 1001;

class RoomPeerFixture : public ge::test::PeerFixture, protected RoomSinkParts {
protected:
    // With realGame the room runs the client's own game engine over the game scripts of res/;
    // otherwise a recording engine over minimal scripts in a temporary folder.
    void startGame(const std::string& script = std::string(), bool realGame = false) {
        peer = startPeer("lobby_server.py", {"--role", "game"}, script);
        ASSERT_NE(peer, nullptr);

        showScene();
        signInOwnUser(kPeerOwnID);
        snprintf(plaza->GetOwnUser().passwordDigest, sizeof(plaza->GetOwnUser().passwordDigest), "%s", kPeerDigest);

        tagGameKind kind{};
        kind.kindID = 1;
        kind.typeID = 1;
        kind.flags = 4;
        snprintf(kind.kindName, sizeof(kind.kindName), "%s", UTF82GBK("演示游戏"));
        snprintf(kind.scriptDir, sizeof(kind.scriptDir), "%s", "demo");
        ASSERT_TRUE(CServerListData::GetInstance()->InsertGameKind(&kind));
        tagGameServer server{};
        server.serverID = 1;
        server.kindID = 1;
        server.serverPort = peer->port();
        server.serverAddr = loopbackAddress();
        snprintf(server.serverName, sizeof(server.serverName), "%s", UTF82GBK("演示房间"));
        ASSERT_TRUE(CServerListData::GetInstance()->InsertGameServer(&server));
        plaza->SetCurrentServer(CServerListData::GetInstance()->SearchGameServer(1));

        if (realGame) {
            CAppSettings::GetInstance()->RegisterGameScriptApi();
            useLuaEngine()->addSearchPath((ge::test::sourceDir() + "/res").c_str());
        } else {
            useMinimalScripts("demo");
        }
        makeSink();
        if (!realGame) {
            sink->SetGameEngineFactory(
                [this]() -> IRoomGameEngine* { return new roomtest::FakeGameEngine(&engineLog); });
        }
    }

    void TearDown() override {
        releaseRoom();
        getest::clearPool();
        ge::Director::getInstance()->end();
        ge::Director::getInstance()->mainLoop();
        getest::clearPool();
        PeerFixture::TearDown();
    }

    bool until(const std::function<bool()>& pred, int timeoutMs = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            getest::runFrame();
        }
        return true;
    }

    rapidjson::Document request(const std::string& json) {
        rapidjson::Document doc;
        const std::string reply = peer->request(json, 20000);
        doc.Parse(reply.c_str());
        if (doc.HasParseError() || !doc.IsObject()) doc.SetObject();
        return doc;
    }

    void run(const std::string& stepsJson) {
        auto reply = request(R"({"op": "run", "wait": true, "steps": )" + stepsJson + "}");
        ASSERT_TRUE(reply.HasMember("ok") && reply["ok"].GetBool());
    }

    bool serverSawClose() {
        auto reply = request(R"({"op": "waitEvent", "event": "closed", "timeout": 15})");
        return reply.HasMember("ok") && reply["ok"].GetBool();
    }

    // Connects, logs on and waits for the room screen with the own user's information.
    void enterRoom() {
        sink->ConnectRoomServer();
        ASSERT_TRUE(until([this] {
            const roomtest::OverlayCall* w = overlays.last("wait");
            return w && w->text == "正在登录房间......";
        }));
        ASSERT_TRUE(until([this] {
            return screen && !screen->log.empty() && screen->log.back() == "userInfo:1001";
        }));
    }

    ge::test::PeerProcess* peer = nullptr;
};

} // namespace roomtest
