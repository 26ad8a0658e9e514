// A whole game round against the game-server simulator: the room's own game engine runs the
// demo game of res/src (loaded after src/common/game.lua): logon, seat, game option, scene,
// the deal, the clock running out into a call, chat both ways, the result and the close back to
// the room, a second round left by the back key, and the room connection kept until leaving.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "client/game/CGameEngine.h"
#include "client/support/RoomPeerFixture.h"
#include "platform/Device.h"
#include "scripting/lua/LuaStack.h"

namespace {

// Little-endian hex of a value of n bytes, written here independently of the client.
std::string le(uint64_t v, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < n; ++i, v >>= 8) {
        out += digits[(v >> 4) & 15];
        out += digits[v & 15];
    }
    return out;
}

std::string textHex(const std::string& text, size_t width) {
    std::string out;
    for (size_t i = 0; i < width; ++i) out += le(i < text.size() ? static_cast<unsigned char>(text[i]) : 0, 1);
    return out;
}

class GameRoundPeerTest : public roomtest::RoomPeerFixture {
protected:
    // The value of a Lua expression as text ("nil" when it is nil).
    std::string lua(const std::string& expr) {
        return roomtest::luaText(ge::LuaEngine::getInstance()->luaStack()->luaState(), expr);
    }
    // The first packet of cmd the simulator recorded, running frames meanwhile so the client
    // reads its replies and its scripts act on them.
    rapidjson::Document waitFor(const std::string& cmd, int count = 1) {
        rapidjson::Document found;
        until([&] {
            found = request(R"({"op": "wait", "cmd": ")" + cmd + R"(", "count": )" + std::to_string(count) +
                            R"(, "timeout": 0.05})");
            return found.HasMember("packet");
        }, 30000);
        return found;
    }
};

TEST_F(GameRoundPeerTest, playsARoundFromSeatToClose) {
    const std::string deal = le(1, 2) + le(50, 4) + le(5000000000ull, 8) + le(0x2C, 1) + textHex("round one", 32);
    startGame(R"({"world": {"room": {
        "users": [{"user_id": 7, "accounts": "other", "gender": 2, "score": 777, "win": 5,
                   "table_id": 0, "chair_id": 0, "status": 2}],
        "gameStatus": 1,
        "scene": ")" + le(100, 2) + le(3, 1) + R"(",
        "afterScene": [
            {"msg": "userStatus", "args": {"user_id": 1001, "table_id": 0, "chair_id": 1, "status": 5}},
            {"msg": "userStatus", "args": {"user_id": 7, "table_id": 0, "chair_id": 0, "status": 5}},
            {"send": "400/100", "hex": ")" + deal + R"("}]}}})",
              true);
    enterRoom();
    ge::Node* roomScene = screen->getParent();
    ASSERT_TRUE(until([roomScene] { return GetRunningScene() == roomScene; }));
    const size_t roomLevel = GetSceneStackLevel();
    ASSERT_TRUE(sink->SendUserSitDown(0xFFFF, 0xFFFF, ""));
    ASSERT_TRUE(until([this] { return sink->IsInGame(); }));
    ASSERT_NE(dynamic_cast<CGameEngine*>(sink->GetGameEngine()), nullptr);
    // The game runs in its own scene over the room's.
    ASSERT_TRUE(until([roomScene] { return GetRunningScene() != roomScene; }));
    EXPECT_EQ(GetSceneStackLevel(), roomLevel + 1);

    // The game option: 67 bytes with the machine id and the digest.
    auto option = waitFor("401/1");
    ASSERT_TRUE(option.HasMember("packet"));
    EXPECT_TRUE(option["packet"]["sizeOk"].GetBool());
    EXPECT_EQ(option["packet"]["size"].GetInt(), 67);
    EXPECT_EQ(std::string(option["packet"]["fields"]["machineId"].GetString()),
              std::string(ge::Device::getVendorIdentifier()).substr(0, 32));
    EXPECT_EQ(std::string(option["packet"]["fields"]["password"].GetString()), roomtest::kPeerDigest);

    // The scene reaches the script, which answers ready with the round it read.
    auto ready = waitFor("401/2");
    ASSERT_TRUE(ready.HasMember("packet"));
    EXPECT_EQ(std::string(ready["packet"]["payload"].GetString()), le(3, 1));
    EXPECT_EQ(lua("DemoGame.scene.cellScore"), "100");
    EXPECT_EQ(lua("DemoGame.scene.status"), "1");
    EXPECT_EQ(lua("DemoGame.scene.lookon"), "false");

    // The deal: the clock runs out and the script calls with every field it computed.
    auto call = waitFor("400/1");
    ASSERT_TRUE(call.HasMember("packet"));
    EXPECT_EQ(std::string(call["packet"]["payload"].GetString()),
              le(0x11, 1) + le(1, 2) + le(100, 4) + le(5000000100ull, 8) + textHex("call", 16));
    EXPECT_EQ(lua("DemoGame.deal.pool"), "5000000000");
    EXPECT_EQ(lua("DemoGame.deal.card.suit"), "2");
    EXPECT_EQ(lua("DemoGame.deal.card.rank"), "12");
    EXPECT_EQ(lua("DemoGame.deal.title"), "round one");
    EXPECT_EQ(lua("DemoGame.clocks[#DemoGame.clocks]"), "0");
    EXPECT_EQ(lua("cxx_GetGameStatus()"), "100");

    // Players as the script sees them through the user functions.
    EXPECT_EQ(lua("DemoGame.players[0].name"), "other");
    EXPECT_EQ(lua("DemoGame.players[0].gender"), "2");
    EXPECT_EQ(lua("DemoGame.players[0].score"), "777");
    EXPECT_EQ(lua("DemoGame.players[0].wins"), "5");
    EXPECT_EQ(lua("DemoGame.players[0].view"), "0");
    EXPECT_EQ(lua("DemoGame.players[1].name"), "player");
    EXPECT_EQ(lua("DemoGame.players[2]"), "nil");

    // Chat out to the other player, and the table hears it back.
    auto chat = waitFor("401/200");
    ASSERT_TRUE(chat.HasMember("packet"));
    EXPECT_EQ(std::string(chat["packet"]["fields"]["text"].GetString()), "good luck");
    ASSERT_TRUE(until([this] { return lua("#DemoGame.chat") == "1"; }));
    EXPECT_EQ(lua("DemoGame.chat[1].kind"), "2");
    EXPECT_EQ(lua("DemoGame.chat[1].from"), "1");
    EXPECT_EQ(lua("DemoGame.chat[1].to"), "0");
    EXPECT_EQ(lua("DemoGame.chat[1].text"), "good luck");
    ASSERT_TRUE(until([this] { return lua("DemoGame.frames > 2") == "true"; }));

    // The result: the script closes the game, which leaves the table while playing.
    run(R"([{"send": "400/101", "hex": ")" + le(static_cast<uint64_t>(-100), 8) + le(0, 1) + R"("}])");
    ASSERT_TRUE(waitFor("202/104").HasMember("packet"));
    ASSERT_TRUE(waitFor("202/103").HasMember("packet"));
    ASSERT_TRUE(until([this] { return !sink->IsInGame(); }));
    EXPECT_EQ(lua("DemoGame.result.scoreChange"), "-100");
    EXPECT_EQ(lua("DemoGame.events[#DemoGame.events]"), "ended");
    EXPECT_EQ(lua("DemoGame.device ~= nil"), "true");

    // Back in the room, connected, and the room's scene runs again.
    ASSERT_TRUE(until([roomScene] { return GetRunningScene() == roomScene; }));
    EXPECT_EQ(GetSceneStackLevel(), roomLevel);
    EXPECT_TRUE(sink->IsInRoom());
    EXPECT_EQ(plaza->GetPlazaStatus(), 2);
    EXPECT_EQ(sink->GetSocket().GetSocketStatus(), CClientSocket::kStatusConnected);

    // A second round; the back key during it leaves the game for the room.
    ASSERT_TRUE(sink->SendUserSitDown(0xFFFF, 0xFFFF, ""));
    ASSERT_TRUE(until([this] { return sink->IsInGame(); }));
    ASSERT_TRUE(waitFor("400/1", 2).HasMember("packet"));
    ASSERT_TRUE(until([roomScene] { return GetRunningScene() != roomScene; }));
    ge::EventKeyboard back(ge::EventKeyboard::KEY_BACK, false);
    ge::Director::getInstance()->getEventDispatcher()->dispatchEvent(&back);
    ASSERT_TRUE(waitFor("202/103", 2).HasMember("packet"));
    ASSERT_TRUE(until([this, roomScene] { return !sink->IsInGame() && GetRunningScene() == roomScene; }));
    EXPECT_EQ(lua("DemoGame.events[#DemoGame.events]"), "ended");
    EXPECT_EQ(GetSceneStackLevel(), roomLevel);
    EXPECT_TRUE(sink->IsInRoom());
    EXPECT_EQ(sink->GetSocket().GetSocketStatus(), CClientSocket::kStatusConnected);

    // Leaving the room is what closes its connection.
    screen->helper->LeaveRoom();
    EXPECT_TRUE(serverSawClose());
    EXPECT_EQ(GetSceneStackLevel(), roomLevel - 1);
}

} // namespace
