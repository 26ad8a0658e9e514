// Room connection against the game-server simulator of tools/sim: connect, the logon bytes,
// the room screen with tables and users, a refused logon, sitting down into a game, the
// socket closed in the background while playing, and the own user sent out of the room.
#include "support/PeerFixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <rapidjson/document.h>

#include "2d/node/Scene.h"
#include "base/ScriptSupport.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/support/RoomPeerFixture.h"
#include "client/support/SocketTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "platform/Device.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

#include <lua.hpp>

namespace {

constexpr const char* kDigest = roomtest::kPeerDigest;
// The simulator messages further down write the own user as the literal 1001, so this value has to
// stay equal to it.
constexpr uint32_t kOwnID = roomtest::kPeerOwnID;

// The 201/102 payload as the protocol lays it out, built here independently of the client.
std::string expectedLogonBytes(uint32_t userID, const std::string& digest, const std::string& machine) {
    std::string b;
    // Writes the low byte first whatever the machine's own byte order, so 0x3000D becomes 0D 00 03
    // 00.
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // A fixed-width text field: at most width - 1 characters, then zeros to the end, so there is
    // always a terminator. With width 33 a 36-character machine id keeps its first 32. The whole
    // message comes to 82 bytes, three numbers, 33, another number and 33.
    auto text = [&b](const std::string& t, size_t width) {
        std::string cut = t.substr(0, width - 1);
        b += cut;
        b += std::string(width - cut.size(), '\0');
    };
    u32(0x3000D);
    u32(0);
    u32(userID);
    text(digest, 33);
    u32(4);
    text(machine.substr(0, 32), 33);
    return b;
}

using CRoomSocketSinkPeerTest = roomtest::RoomPeerFixture;

// Follows one logon from both ends. The simulator reports the packet it received, which is
// compared byte for byte, and the plaza and the recorded screen show what the client made of the
// answers. The plaza status is 2 inside the room; other tests here see 3 in a game and 1 after
// leaving.
TEST_F(CRoomSocketSinkPeerTest, logsOnWithTheExactBytesAndEntersTheRoom) {
    startGame();
    sink->ConnectRoomServer();
    ASSERT_NE(overlays.last("wait"), nullptr);
    EXPECT_EQ(overlays.last("wait")->text, "正在连接房间......");
    EXPECT_EQ(overlays.last("wait")->style, 1);
    EXPECT_EQ(overlays.last("wait")->node, owner);
    ASSERT_TRUE(until([this] { return screen != nullptr; }));

    auto p = request(R"({"op": "wait", "cmd": "201/102", "timeout": 10})");
    ASSERT_TRUE(p.HasMember("packet"));
    const auto& packet = p["packet"];
    EXPECT_TRUE(packet["sizeOk"].GetBool());
    EXPECT_TRUE(packet["layoutOk"].GetBool());
    EXPECT_EQ(packet["problems"].Size(), 0u);
    const std::string machine = ge::Device::getVendorIdentifier();
    ASSERT_GT(machine.size(), 32u) << "the cut would not show";
    EXPECT_EQ(std::string(packet["payload"].GetString()), hexOf(expectedLogonBytes(kOwnID, kDigest, machine)));
    EXPECT_EQ(std::string(packet["fields"]["password"].GetString()), kDigest);

    // The table, user and online counts are filled by messages that arrive over several frames.
    // Waiting for the own user's entry in the screen's log keeps the checks below from running too
    // early.
    ASSERT_TRUE(until([this] { return !screen->log.empty() && screen->log.back() == "userInfo:1001"; }));
    EXPECT_TRUE(sink->IsInRoom());
    EXPECT_EQ(plaza->GetPlazaStatus(), 2);
    EXPECT_EQ(plaza->GetTableCount(), 10u);
    EXPECT_EQ(plaza->SearchTable(9)->GetChairCount(), 3);
    EXPECT_EQ(plaza->GetServerInfo().fixedValue, 7600);
    EXPECT_EQ(plaza->GetUserCount(), 1u);
    EXPECT_EQ(std::string(plaza->GetOwnUser().accounts), "player");
    EXPECT_EQ(CServerListData::GetInstance()->SearchGameKind(1)->GetOnlineCount(), 12u);
    // The waiting overlay was opened on the owner node, but by now the room screen has taken over,
    // so the call that takes it down has to name the screen.
    EXPECT_EQ(overlays.last("closeWait")->node, screen);
    EXPECT_FALSE(sink->IsInGame());
}

TEST_F(CRoomSocketSinkPeerTest, refusedConnectShowsTheErrorOnTheOwner) {
    startGame();
    RefusingPort refusing;
    CGameServerItem* server = plaza->GetCurrentServer();
    // Changed after startGame and before connecting, so the connect goes to the refusing port
    // instead of the simulator. The waiting overlay must come down exactly once, and the error
    // appears on the owner because no room screen was ever made.
    server->record.serverPort = refusing.port;
    sink->ConnectRoomServer();
    ASSERT_TRUE(until([this] { return overlays.last("box") != nullptr; }));
    EXPECT_EQ(overlays.last("box")->node, owner);
    EXPECT_FALSE(overlays.last("box")->text.empty());
    EXPECT_EQ(overlays.count("closeWait"), 1);
    EXPECT_EQ(screen, nullptr);
}

// The refusal carries a game kind and a server number, and the client uses them to look up the
// names. The player therefore sees which game and room hold the lock instead of the server's own
// text, "locked". The connection is closed and no room screen appears.
TEST_F(CRoomSocketSinkPeerTest, lockedInAnotherRoomNamesItAndCloses) {
    startGame(R"({"world": {"room": {"logon": "fail", "failCode": 5, "failText": "locked", "failKind": 1,
                  "failServer": 1}}})");
    sink->ConnectRoomServer();
    ASSERT_TRUE(until([this] { return overlays.last("box") != nullptr; }));
    EXPECT_EQ(overlays.last("box")->text, "系统检测到您锁定在[演示游戏]-[演示房间]，请先进入该房间解锁！");
    EXPECT_EQ(overlays.last("box")->node, owner);
    EXPECT_TRUE(serverSawClose());
    EXPECT_EQ(screen, nullptr);
    EXPECT_FALSE(sink->IsInRoom());
}

// A game server that breaks, garbles, reorders, stalls or only keeps the room logon alive: the
// logon's overlay goes and the player is told the connection was lost, every time.
TEST_F(CRoomSocketSinkPeerTest, aRoomLogonThatEndsOrStallsTakesItsOverlayDownAndSaysSo) {
    // Sixty empty 207/170 records, 0.1 seconds apart, are about six seconds of steady traffic that
    // never finishes the logon. Each fragment ends in a comma, so another step has to follow it.
    std::string records;
    for (int i = 0; i < 60; ++i) records += R"({"send": "207/170", "hex": ""}, {"sleep": 0.1}, )";
    const struct {
        const char* name;
        std::string steps;   // after the logon request
    } cases[] = {
        {"a header stating 0 bytes", R"({"send": "201/110", "sizeField": 0})"},
        {"a header stating 65535 bytes", R"({"send": "201/110", "sizeField": 65535})"},
        {"random bytes", R"({"raw": "5a17c3e9d4b2a6f00812"})"},
        {"closed mid-packet", R"({"send": "201/112", "hex": "00000000", "truncate": 5})"},
        {"logon finished before the logon", R"({"send": "201/112", "hex": ""}, {"sleep": 30})"},
        {"silence, keep-alives only", R"({"sleep": 30})"},
        {"one byte at a time", R"({"send": "201/111", "text": "slow", "chunk": 1, "chunkDelay": 1.5})"},
        {"records without end", records + R"({"sleep": 30})"},
    };
    // Builds one scripted connection per row, in row order. Each waits for the logon request first
    // and then plays the row's steps, so the rows and the connections the simulator accepts must
    // stay in step.
    std::string connections;
    for (const auto& c : cases) {
        connections += std::string(connections.empty() ? "" : ",") + R"({"auto": false, "steps": [{"expect": "201/102",
            "timeout": 30}, )" + c.steps + "]}";
    }
    startGame(R"({"keepAlive": {"interval": 0.2, "hex": "0a0b0c0d"}, "connections": [)" + connections + "]}");
    // Set before the first connect so that the stalled rows, whose scripts sleep for 30 seconds,
    // are given up by the client and not ended by the simulator. The object is not used again, but
    // it has to live as long as the loop.
    LogonLimits limits(1.0f, 3);
    int conn = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overlays.calls.clear();
        // The same sink connects again for each row, so a row also shows that the failure before
        // it left nothing behind that blocks a new logon.
        sink->ConnectRoomServer();
        ASSERT_TRUE(until([this] { return overlays.last("box") != nullptr; }, 30000));
        EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
        EXPECT_EQ(overlays.last("box")->node, owner);
        ASSERT_GE(overlays.calls.size(), 2u);
        // The order counts as well as the content: the waiting overlay is taken down first and the
        // message box comes directly after it. The size check above keeps this index from going
        // below zero.
        const roomtest::OverlayCall& before = overlays.calls[overlays.calls.size() - 2];
        EXPECT_EQ(before.kind, "closeWait");
        EXPECT_EQ(before.node, owner);
        EXPECT_FALSE(sink->IsLogonPending());
        EXPECT_EQ(sink->GetSocket().GetSocketStatus(), 0);
        // Connections are numbered from 0 in the order they were made, so conn has to go up once
        // per row. Asking for this row's number avoids taking an earlier row's close for it.
        auto closed = request(R"({"op": "waitEvent", "event": "closed", "timeout": 15, "conn": )" +
                              std::to_string(conn++) + "}");
        EXPECT_TRUE(closed.HasMember("event")) << "the connection is closed";
        EXPECT_EQ(screen, nullptr);
    }
}

// The logon overlay's close button gives the logon up: the connection closes, nothing more is
// said.
TEST_F(CRoomSocketSinkPeerTest, closingTheLogonOverlayClosesTheConnection) {
    startGame(R"({"connections": [{"auto": false, "steps": [{"expect": "201/102", "timeout": 30},
        {"sleep": 30}]}]})");
    sink->ConnectRoomServer();
    // The overlay's text changes from connecting to logging on once the connection stands. Waiting
    // for the second text means the close button is pressed during the logon, not during the
    // connect.
    ASSERT_TRUE(until([this] {
        const roomtest::OverlayCall* w = overlays.last("wait");
        return w && w->text == "正在登录房间......";
    }));
    const roomtest::OverlayCall* wait = overlays.last("wait");
    EXPECT_EQ(wait->style, 1) << "its close button shows";
    ASSERT_TRUE(wait->onClose);
    wait->onClose();
    EXPECT_FALSE(sink->IsLogonPending());
    EXPECT_TRUE(serverSawClose());
    // Gives a late message time to turn up before the count of boxes is checked. The player closed
    // the overlay, so the lost connection must not be announced as well.
    for (int i = 0; i < 20; ++i) getest::runFrame();
    EXPECT_EQ(overlays.count("box"), 0);
    EXPECT_EQ(sink->GetSocket().GetSocketStatus(), 0);
}

TEST_F(CRoomSocketSinkPeerTest, sittingDownStartsTheGameAndTheBackgroundClosesWhilePlaying) {
    startGame();
    enterRoom();
    // The request carries 0xFFFF for table and chair, leaving the place to the server. The test
    // therefore reads the seat from the own user afterwards and checks that the table's chair
    // names the same user.
    ASSERT_TRUE(sink->SendUserSitDown(0xFFFF, 0xFFFF, ""));
    auto sit = request(R"({"op": "wait", "cmd": "202/101", "timeout": 10})");
    ASSERT_TRUE(sit.HasMember("packet"));
    EXPECT_EQ(sit["packet"]["fields"]["tableId"].GetInt(), 0xFFFF);
    ASSERT_TRUE(until([this] { return sink->IsInGame(); }));
    EXPECT_EQ(plaza->GetPlazaStatus(), 3);
    EXPECT_NE(std::find(engineLog.begin(), engineLog.end(), "start"), engineLog.end());
    tagRoomUser* me = plaza->GetMeUserItem();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(plaza->SearchTable(me->GetTableID())->GetChairUserID(me->GetChairID()), kOwnID);

    // Playing, then to the background: the room socket closes.
    run(R"([{"msg": "userStatus", "args": {"user_id": 1001, "table_id": )" + std::to_string(me->GetTableID()) +
        R"(, "chair_id": )" + std::to_string(me->GetChairID()) + R"(, "status": 5}}])");
    // Going to the background closes the socket only while the user is playing, so the status 5
    // sent by the simulator has to arrive before OnEnterBackground is called.
    ASSERT_TRUE(until([me] { return me->GetUserStatus() == 5; }));
    sink->OnEnterBackground();
    EXPECT_TRUE(serverSawClose());
    // The close ends the game and asks to leave.
    ASSERT_TRUE(until([this] { return overlays.last("box") != nullptr; }));
    EXPECT_EQ(overlays.last("box")->text, "网络连接中断，请重新连接。");
    EXPECT_NE(std::find(engineLog.begin(), engineLog.end(), "delayClose:false"), engineLog.end());
}

// The counterpart to the playing case. A chat line sent after going to the background can reach
// the simulator only if the connection is still open, which proves more than a status flag on the
// client.
TEST_F(CRoomSocketSinkPeerTest, standingInTheRoomTheBackgroundKeepsTheSocket) {
    startGame();
    enterRoom();
    sink->OnEnterBackground();
    sink->SendUserChat(0, "still here");
    auto chat = request(R"({"op": "wait", "cmd": "202/120", "timeout": 10})");
    ASSERT_TRUE(chat.HasMember("packet"));
    EXPECT_EQ(std::string(chat["packet"]["fields"]["text"].GetString()), "still here");
    EXPECT_EQ(chat["packet"]["fields"]["sender"].GetUint(), kOwnID);
}

TEST_F(CRoomSocketSinkPeerTest, sentOutOfTheRoomClosesAndLeavingClearsIt) {
    startGame(R"({"world": {"room": {"users": [{"user_id": 7, "accounts": "other"}]}}})");
    enterRoom();
    ASSERT_EQ(plaza->GetUserCount(), 2u);
    // Status 0 without a table or chair means the own user is no longer in the room. The client
    // then closes the connection itself and passes the reason to the room screen.
    run(R"([{"msg": "userStatus", "args": {"user_id": 1001, "table_id": 65535, "chair_id": 65535, "status": 0}}])");
    ASSERT_TRUE(until([this] { return !screen->leaveMessages.empty(); }));
    EXPECT_TRUE(serverSawClose());
    EXPECT_EQ(screen->leaveMessages[0], "网络连接中断，请重新连接。");
    // The lost connection alone does not empty the plaza. The tables and users go when the screen
    // leaves the room through its helper, which also puts the plaza status back to 1.
    screen->helper->LeaveRoom();
    EXPECT_EQ(plaza->GetPlazaStatus(), 1);
    EXPECT_EQ(plaza->GetUserCount(), 0u);
    EXPECT_EQ(plaza->GetTableCount(), 0u);
    EXPECT_EQ(plaza->GetCurrentServer()->GetOnlineCount(), 1u);
    EXPECT_FALSE(sink->IsInRoom());
}

TEST_F(CRoomSocketSinkPeerTest, sceneThatCannotBeMadeStandsTheUserUpWithAToast) {
    startGame();
    enterRoom();
    lua_State* L = ge::LuaEngine::getInstance()->luaStack()->luaState();
    // Switches the fixture's script to a mode in which making the game scene fails. It has to be
    // set before sitting down, because the seat is what starts the game.
    ASSERT_EQ(luaL_dostring(L, "initMode = 'bool'"), 0);
    ASSERT_TRUE(sink->SendUserSitDown(0xFFFF, 0xFFFF, ""));
    ASSERT_TRUE(until([this] { return overlays.last("toast") != nullptr; }));
    EXPECT_EQ(overlays.last("toast")->text, "游戏启动错误：创建场景失败！");
    EXPECT_EQ(overlays.last("toast")->node, screen);
    // The server has already given the user a seat when the scene fails, so the client must send
    // 202/103 to give it back. No engine may remain, and the plaza returns to status 2 once the
    // simulator's answer has set the user to status 1.
    auto stand = request(R"({"op": "wait", "cmd": "202/103", "timeout": 10})");
    ASSERT_TRUE(stand.HasMember("packet"));
    EXPECT_TRUE(stand["packet"]["sizeOk"].GetBool());
    EXPECT_FALSE(sink->IsInGame());
    EXPECT_EQ(sink->GetGameEngine(), nullptr);
    // The simulator stands the user up again.
    ASSERT_TRUE(until([this] {
        tagRoomUser* me = plaza->GetMeUserItem();
        return me && me->GetUserStatus() == 1;
    }));
    EXPECT_EQ(plaza->GetPlazaStatus(), 2);
}

// Both messages make the whole round trip: the simulator checks the size and fields of what was
// sent, then sends it back to the room, where the client shows a loudspeaker line in the chat and
// a gift as a toast.
TEST_F(CRoomSocketSinkPeerTest, loudspeakerAndGiftGoOutWhole_andTheRoomHearsThemBack) {
    startGame(R"({"world": {"room": {"users": [{"user_id": 7, "accounts": "other"}]}}})");
    enterRoom();
    ASSERT_TRUE(sink->SendHorn(2, "player", "hello room", 0));
    auto horn = request(R"({"op": "wait", "cmd": "402/554", "timeout": 10})");
    ASSERT_TRUE(horn.HasMember("packet"));
    EXPECT_TRUE(horn["packet"]["sizeOk"].GetBool());
    EXPECT_EQ(horn["packet"]["fields"]["place"].GetInt(), 2);
    EXPECT_EQ(std::string(horn["packet"]["fields"]["name"].GetString()), "player");
    EXPECT_EQ(std::string(horn["packet"]["fields"]["text"].GetString()), "hello room");
    // The server hands the line to everybody in the room, us included.
    ASSERT_TRUE(until([this] { return !screen->chat.empty(); }));
    EXPECT_EQ(screen->chat.back(), std::make_pair(1, std::string("player 说：hello room")));

    // The count comes before the gift in this call: 3 is how many and 2 is the gift, as the fields
    // below confirm. Swapping them would still compile.
    ASSERT_TRUE(sink->SendPresent(2, kOwnID, 7, 3, 2, "bankpw"));
    auto gift = request(R"({"op": "wait", "cmd": "402/501", "timeout": 10})");
    ASSERT_TRUE(gift.HasMember("packet"));
    const auto& fields = gift["packet"]["fields"];
    EXPECT_TRUE(gift["packet"]["sizeOk"].GetBool());
    EXPECT_EQ(fields["place"].GetInt(), 2);
    EXPECT_EQ(fields["giver"].GetUint(), kOwnID);
    EXPECT_EQ(fields["receiver"].GetUint(), 7u);
    EXPECT_EQ(fields["giftId"].GetInt(), 2);
    EXPECT_EQ(fields["count"].GetInt(), 3);
    ASSERT_TRUE(until([this] { return overlays.last("toast") != nullptr; }));
    EXPECT_EQ(overlays.last("toast")->text, "player 深情地赠送 other 鲜花1朵，共3朵 ，恭喜 [ other ]");
    // Nobody is in a game here, so the toast belongs on the room screen.
    EXPECT_EQ(overlays.last("toast")->node, screen);
}

} // namespace
