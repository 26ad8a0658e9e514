// The room connection the room fixtures drive: a scene, the own user signed in on the plaza, the
// Lua engine over game scripts, and a sink wired to recording overlays, a recording room screen
// and an owner layer. A fixture mixes it in and calls its steps from SetUp and TearDown. Main thread.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/node/Scene.h"
#include "base/ScriptSupport.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "scripting/lua/LuaEngine.h"

namespace roomtest {

class RoomSinkParts {
protected:
    // A fresh scene on a 960x640 view, run for one frame.
    ge::Scene* showScene() {
        getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
        ge::Scene* scene = ge::Scene::create();
        RunWithScene(scene);
        getest::runFrame();
        return scene;
    }

    // No users or tables; a blank own user with the given ID, signed in.
    void signInOwnUser(uint32_t ownID) {
        plaza = CPlazaData::GetInstance();
        plaza->DeleteAllUsers();
        plaza->DeleteAllTables();
        plaza->GetOwnUser() = tagOwnUserData{};
        plaza->GetOwnUser().userID = ownID;
        plaza->SetPlazaStatus(1);
    }

    // The Lua engine as the script engine, searching a temporary folder holding the minimal game
    // scripts of the kind folder (removed by releaseRoom).
    void useMinimalScripts(const std::string& folder) {
        char pattern[] = "/tmp/plaza-room-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scriptDir = pattern;
        writeGameScripts(scriptDir, folder);
        useLuaEngine()->addSearchPath(scriptDir.c_str());
    }

    ge::LuaEngine* useLuaEngine() {
        ge::LuaEngine* lua = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(lua);
        return lua;
    }

    // The sink on the plaza's current server, recording into overlays and screen; games it opens
    // get the default engine until the fixture sets a factory.
    void makeSink() {
        owner = ge::Node::create();
        owner->retain();
        sink = std::make_unique<CRoomSocketSink>();
        sink->SetOverlays(&overlays);
        sink->SetOwnerLayer(owner);
        sink->SetServerItem(plaza->GetCurrentServer());
        sink->SetRoomScreenFactory([this]() -> IRoomScreen* {
            screen = FakeRoomScreen::create();
            return screen;
        });
    }

    // Undoes the steps taken, in reverse; the director's own clean-up stays with the fixture.
    void releaseRoom() {
        sink.reset();
        if (owner) owner->release();
        owner = nullptr;
        if (plaza) {
            plaza->DeleteAllUsers();
            plaza->DeleteAllTables();
            plaza->SetCurrentServer(nullptr);
            plaza->SetPlazaStatus(0);
        }
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        std::error_code ec;
        if (!scriptDir.empty()) std::filesystem::remove_all(scriptDir, ec);
    }

    CPlazaData* plaza = nullptr;
    ge::Node* owner = nullptr;
    std::string scriptDir;
    FakeOverlays overlays;
    FakeRoomScreen* screen = nullptr;
    std::vector<std::string> engineLog;
    std::unique_ptr<CRoomSocketSink> sink;
};

} // namespace roomtest
