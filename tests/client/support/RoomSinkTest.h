// The room connection under test: a sink on the plaza's current server of kind kKindID, the
// minimal game scripts of folder "demo71" and a recording game engine, fed message by message.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/support/RoomSinkParts.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

#include <lua.hpp>

namespace {

using roomtest::FakeGameEngine;
using roomtest::FakeOverlays;
using roomtest::FakeRoomScreen;
using roomtest::Payload;
using roomtest::UserFields;

constexpr uint32_t kOwnID = 1001;
constexpr uint16_t kKindID = 71;
constexpr uint16_t kServerID = 7101;

// Fields left unset stay zero through the braces, and snprintf cuts a long name to fit and always
// ends it. A failed ASSERT_TRUE returns from this helper only, so SetUp still runs on.
void insertKind(uint16_t kindID, const char* name, const char* folder) {
    tagGameKind kind{};
    kind.kindID = kindID;
    kind.typeID = 1;
    kind.flags = 4;
    snprintf(kind.kindName, sizeof(kind.kindName), "%s", name);
    snprintf(kind.scriptDir, sizeof(kind.scriptDir), "%s", folder);
    ASSERT_TRUE(CServerListData::GetInstance()->InsertGameKind(&kind));
}

// The server points to its kind by kindID alone, so SetUp inserts the kind first.
void insertServer(uint16_t serverID, uint16_t kindID, const char* name, uint16_t type = 0) {
    tagGameServer server{};
    server.serverID = serverID;
    server.kindID = kindID;
    server.serverType = type;
    snprintf(server.serverName, sizeof(server.serverName), "%s", name);
    ASSERT_TRUE(CServerListData::GetInstance()->InsertGameServer(&server));
}

class RoomSinkTest : public getest::DirectorTestBase, protected roomtest::RoomSinkParts {
protected:
    // The order matters: signInOwnUser sets plaza, which the later steps dereference, and the
    // current server must be found and set before makeSink, which reads it once and hands it to
    // the sink.
    void SetUp() override {
        DirectorTestBase::SetUp();
        showScene();
        signInOwnUser(kOwnID);
        insertKind(kKindID, "KindName", "demo71");
        insertServer(kServerID, kKindID, "ServerName");
        plaza->SetCurrentServer(CServerListData::GetInstance()->SearchGameServer(kServerID));
        useMinimalScripts("demo71");
        makeSink();
        // Set after makeSink, which creates the sink. Each engine writes to the fixture's own
        // engineLog, so its lines, "destroyed" among them, can still be read once the engine is
        // gone.
        sink->SetGameEngineFactory([this]() -> IRoomGameEngine* {
            ++enginesMade;
            return new FakeGameEngine(&engineLog);
        });
    }

    // The sink and owner node go first, while the director that the base class cleans up is still
    // there.
    void TearDown() override {
        releaseRoom();
        DirectorTestBase::TearDown();
    }

    void feed(uint16_t mainCmd, uint16_t subCmd, const Payload& p = Payload()) {
        // The main command sits in the low 16 bits and the sub command in the high 16: 202/110
        // becomes 110 * 65536 + 202 = 7209162. An empty payload goes in as a null pointer with
        // size 0.
        sink->OnSocketRead(0, mainCmd | uint32_t(subCmd) << 16, p.size() ? p.data() : nullptr,
                           static_cast<uint16_t>(p.size()));
    }
    void enter(const UserFields& u) { feed(202, 110, roomtest::userEnter(u)); }
    void status(uint32_t id, uint16_t table, uint16_t chair, uint8_t st) {
        feed(202, 111, roomtest::userStatus(id, table, chair, st));
    }
    // Logon accepted, 4 tables of 3 chairs, the own user and two others standing.
    void logOn(uint16_t ownTable = 0xFFFF, uint16_t ownChair = 0xFFFF) {
        feed(201, 110);
        feed(203, 130, roomtest::roomConfig(4, 3, 7600));
        // Status follows the table: 1 at no table (0xFFFF), otherwise 2, so logOn(0, 1) seats the
        // own user at table 0, chair 1.
        enter({kOwnID, "me", ownTable, ownChair, uint8_t(ownTable == 0xFFFF ? 1 : 2)});
        enter({2002, "bob"});
        enter({3003, "carol"});
        feed(201, 112);
    }
    lua_State* L() { return ge::LuaEngine::getInstance()->luaStack()->luaState(); }
    int luaGlobalInt(const char* name) {
        // An unset global is nil and reads as 0, so the scripts' counters need no set-up. The pop
        // leaves the stack as it was.
        lua_getglobal(L(), name);
        const int v = static_cast<int>(lua_tointeger(L(), -1));
        lua_pop(L(), 1);
        return v;
    }
    void luaRun(const char* code) {
        ASSERT_EQ(luaL_dostring(L(), code), 0);
        // Drops whatever the chunk returned by emptying the whole stack, so hold no values on it
        // across this call.
        lua_settop(L(), 0);
    }
    bool logged(const std::string& line) const {
        // Matches a whole line, not a part: "game:100" does not find "game:100:4".
        return std::find(engineLog.begin(), engineLog.end(), line) != engineLog.end();
    }

    int enginesMade = 0;
};

} // namespace
