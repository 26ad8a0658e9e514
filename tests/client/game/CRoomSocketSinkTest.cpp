// Room connection fed message by message: logon results, users and tables as they change,
// chat, invitations, system messages, game start and end through a recording game engine,
// leaving, and the deferred events.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "base/ScriptSupport.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/game/CRoomSocketSink.h"
#include "client/net/RoomMessages.h"
#include "client/support/RoomSinkParts.h"
#include "client/support/RoomTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

#include <lua.hpp>

#include "client/support/RoomSinkTest.h"

namespace {

// The second sink takes over as the current one on construction. When it goes, the current pointer
// becomes null and does not fall back to the first sink, although that one is still alive.
TEST_F(RoomSinkTest, newestConnectionIsCurrentAndDestructionClearsIt) {
    EXPECT_EQ(CRoomSocketSink::GetCurrent(), sink.get());
    {
        CRoomSocketSink second;
        EXPECT_EQ(CRoomSocketSink::GetCurrent(), &second);
    }
    EXPECT_EQ(CRoomSocketSink::GetCurrent(), nullptr);
    // A deferred event posted by a connection that is gone goes nowhere.
    auto posted = std::make_unique<CRoomSocketSink>();
    // The overlay recorder has to be attached before the connect, because the closing count below
    // is the only trace a late deferred connect could leave.
    posted->SetOverlays(&overlays);
    posted->ConnectRoomServer();
    ASSERT_TRUE(posted->GetEventHelper()->IsPending(1));
    posted.reset();
    // Two frames are run because a live connection's event would fire in the second one. After a
    // single frame the zero count would prove nothing.
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(overlays.count("closeWait"), 0);
}

TEST_F(RoomSinkTest, connectShowsTheWaitingPopupAndConnectsOneFrameLater) {
    sink->SetServerItem(nullptr);   // no room: the deferred connect only closes the popup
    sink->ConnectRoomServer();
    const roomtest::OverlayCall* wait = overlays.last("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text, "正在连接房间......");
    EXPECT_EQ(wait->node, owner);
    EXPECT_EQ(wait->style, 1);   // close button visible
    // Still zero straight after the call: the connect is only posted, so the popup gets at least
    // one frame on screen before anything can close it.
    EXPECT_EQ(overlays.count("closeWait"), 0);
    EXPECT_TRUE(sink->GetEventHelper()->IsPending(CRoomSockEventHelper::kEventConnectServer));
    // The scheduler starts a timer in the frame that first sees it and fires it in the next.
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(overlays.count("closeWait"), 1);
    EXPECT_FALSE(sink->GetEventHelper()->IsPending(CRoomSockEventHelper::kEventConnectServer));
}

TEST_F(RoomSinkTest, anOwnerLayerThatIsGoneIsNoLongerShownOn) {
    // The owner leaves with its screen; the sink, which outlives it, must not reach it.
    owner->release();
    owner = nullptr;
    getest::runFrame();  // the frame's pool lets go of the last count
    // As in the test before, having no room item keeps the deferred connect from opening a real
    // connection. What matters here is the node handed to the popup.
    sink->SetServerItem(nullptr);
    sink->ConnectRoomServer();
    const roomtest::OverlayCall* wait = overlays.last("wait");
    ASSERT_NE(wait, nullptr);
    // The popup is still asked for, but with a null node instead of the old owner's address, so
    // the sink must notice the layer's end by itself.
    EXPECT_EQ(wait->node, nullptr);
}

TEST_F(RoomSinkTest, connectFailureShowsTheSocketTextOnTheOwner) {
    sink->OnSocketConnect(0, 61, "连接被拒绝");
    // The waiting popup is closed on failure as well; otherwise it would stay up behind the error
    // box.
    EXPECT_EQ(overlays.count("closeWait"), 1);
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "连接被拒绝");
    EXPECT_EQ(box->node, owner);
    EXPECT_EQ(box->style, 1);
    // An empty error text adds no box. The recorder is not cleared in between, so a count of 1
    // means only the first failure was shown.
    sink->OnSocketConnect(0, 61, "");
    EXPECT_EQ(overlays.count("box"), 1);
}

TEST_F(RoomSinkTest, logonSuccessPushesTheRoomAndFinishShowsTheOwnUser) {
    // The stack depth is taken before the logon, so that the check is on the one scene the room
    // adds and not on an absolute depth the fixture could change.
    const size_t depth = getest::director()->getSceneStackSize();
    feed(201, 110);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(sink->IsInRoom());
    // Across these tests the plaza status reads 2 while the room is up, 3 once a game runs and 1
    // after the room is left.
    EXPECT_EQ(plaza->GetPlazaStatus(), 2);
    EXPECT_EQ(getest::director()->getSceneStackSize(), depth + 1);
    // The cast turns the sink pointer into its IRoomHelper base, whose address can differ from
    // that of the whole object, so the comparison is made on the interface pointer.
    EXPECT_EQ(screen->helper, static_cast<IRoomHelper*>(sink.get()));
    EXPECT_EQ(screen->socket, &sink->GetSocket());
    const roomtest::OverlayCall* wait = overlays.last("wait");
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->text, "正在加载房间......");
    EXPECT_EQ(wait->node, screen);
    EXPECT_EQ(wait->style, 0);   // close button hidden

    // The order follows a logon: configuration first, so the tables exist, then the users, then
    // the finish message 201/112, which takes the loading popup off the room screen and shows the
    // own user.
    feed(203, 130, roomtest::roomConfig(4, 3, 12345));
    enter({kOwnID, "me"});
    feed(201, 112);
    EXPECT_EQ(overlays.last("closeWait")->node, screen);
    EXPECT_EQ(screen->log.back(), "userInfo:1001");
    EXPECT_EQ(enginesMade, 0);   // standing: no game

    // A second logon success while the room is up pushes no second, empty room.
    const auto* room = screen;
    // The overlay calls are counted and not cleared, so an additional loading popup would show up
    // as a higher number. No further finish message would come to close such a popup.
    const int waits = overlays.count("wait");
    const std::string logged = getest::captureStderr([&] { feed(201, 110); });
    EXPECT_EQ(getest::director()->getSceneStackSize(), depth + 1);
    EXPECT_EQ(screen, room);
    EXPECT_EQ(overlays.count("wait"), waits) << "no loading overlay without an end";
    EXPECT_NE(logged.find("reports the logon a second time while the room is up; it is ignored"), std::string::npos)
        << logged;
}

TEST_F(RoomSinkTest, configurationMakesTablesAndTableStatusSetsFlags) {
    // The arguments are tables, chairs per table and a room value: 5 tables give the indexes 0 to
    // 4, so table 4 below is the last one that exists.
    feed(203, 130, roomtest::roomConfig(5, 4, 99));
    ASSERT_EQ(plaza->GetTableCount(), 5u);
    EXPECT_EQ(plaza->GetServerInfo().fixedValue, 7600);
    EXPECT_EQ(plaza->GetServerInfo().roomValue, 99u);
    EXPECT_EQ(plaza->SearchTable(4)->GetChairCount(), 4);
    // With no users seated, the search for a free chair returns the lowest index, 0.
    EXPECT_EQ(plaza->SearchTable(4)->GetFreeChair(), 0);

    Payload list;
    // The list is a 16-bit count followed by 18 bytes per table: a locked byte, a playing byte and
    // 16 more. Three tables make 2 + 3 * 18 = 56 bytes, and the records apply to tables 0, 1 and 2
    // in order.
    list.u16(3);
    list.u8(1).u8(0).zeros(16);
    list.u8(0).u8(1).zeros(16);
    list.u8(1).u8(1).zeros(16);
    feed(204, 140, list);
    EXPECT_TRUE(plaza->SearchTable(0)->IsLocked());
    EXPECT_FALSE(plaza->SearchTable(0)->IsPlaying());
    EXPECT_TRUE(plaza->SearchTable(1)->IsPlaying());
    EXPECT_TRUE(plaza->SearchTable(2)->IsLocked() && plaza->SearchTable(2)->IsPlaying());

    // The single-table form starts with the table index instead of a count, then carries the same
    // two flag bytes.
    feed(204, 141, Payload().u16(3).u8(1).u8(1));
    EXPECT_TRUE(plaza->SearchTable(3)->IsLocked());
    feed(204, 141, Payload().u16(9).u8(1).u8(1));   // beyond the count: ignored
    // A table-status list of the wrong size is ignored.
    Payload bad;
    // The count says 3 but only two records follow, 38 bytes instead of 56. Had the zeros been
    // applied, table 0 would have lost its lock, which is why the lock is checked again
    // afterwards.
    bad.u16(3).zeros(18 * 2);
    feed(204, 140, bad);
    EXPECT_TRUE(plaza->SearchTable(0)->IsLocked());
}

TEST_F(RoomSinkTest, logonFailureTexts) {
    insertKind(72, "KindB", "kindb");
    insertServer(7201, 72, "RoomB");
    struct Case {
        uint32_t code;
        uint16_t kindID;
        uint16_t serverID;
        bool withIds;
        const char* expected;
    };
    // Code 5 means the user is locked in another room. Its text names that room only if the server
    // is known and belongs to the kind sent with it: 7201 was inserted under 72, so 72/7201 is
    // named and 71/7201 is not. Other codes, such as 3, show the text the server sent.
    const Case cases[] = {
        {5, 72, 7201, true, "系统检测到您锁定在[KindB]-[RoomB]，请先进入该房间解锁！"},
        {5, 71, 7201, true, "系统检测不到您锁定在哪个房间，请联系客服解决！"},   // server of another kind
        {5, 72, 9999, true, "系统检测不到您锁定在哪个房间，请联系客服解决！"},   // unknown server
        {5, 0, 0, false, "系统检测不到您锁定在哪个房间，请联系客服解决！"},      // ids cut off
        {3, 0, 0, true, "Room is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        overlays.calls.clear();
        Payload p;
        // The code and the 128-byte text field come first and the two ids last, so leaving the ids
        // off gives a shorter message that must still be answered, without reading past its end.
        p.u32(c.code).field("Room is full", 128);
        if (c.withIds) p.u16(c.kindID).u16(c.serverID);
        feed(201, 111, p);
        EXPECT_EQ(overlays.count("closeWait"), 1);
        const roomtest::OverlayCall* box = overlays.last("box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text, c.expected);
        EXPECT_EQ(box->node, owner);
        EXPECT_EQ(box->style, 1);
    }
    // No text (exactly 8 bytes): still a refusal, told in the client's words.
    overlays.calls.clear();
    feed(201, 111, Payload().u32(1).u32(0));
    ASSERT_EQ(overlays.count("box"), 1);
    EXPECT_EQ(overlays.last("box")->text, "进入房间失败，请稍后重试！");
    EXPECT_EQ(overlays.count("closeWait"), 1);
    // The close that follows a refused logon shows nothing more.
    sink->OnSocketClose(0, 1);
    // The recorder was cleared before the refusal, so this 1 is the refusal's own box and the
    // close has added none.
    EXPECT_EQ(overlays.count("box"), 1);
}

// Refused once the room is up: the room says the refusal and leaves; the close that follows is
// the refusal's, not a second "connection lost".
TEST_F(RoomSinkTest, aRefusalInsideTheRoomIsToldOnceByTheRoom) {
    logOn();
    // The calls made during the logon are dropped, so that the box count below covers only the
    // refusal and the close.
    overlays.calls.clear();
    Payload p;
    p.u32(3).field("Room is full", 128);
    feed(201, 111, p);
    // The close follows at once, as it would when a server refuses and hangs up. The room's
    // message list must still hold one entry, with the refusal's text and not the connection-lost
    // text.
    sink->OnSocketClose(0, 4);
    EXPECT_EQ(overlays.count("box"), 0) << "the room tells it, not a box on the owner";
    EXPECT_EQ(screen->leaveMessages, std::vector<std::string>{"Room is full"}) << "once, with the refusal's words";
}

TEST_F(RoomSinkTest, usersEnterSitAndLeaveKeepingTablesAndCounts) {
    logOn();
    // The logon helper brings in three users: the own one, 2002 (bob) and 3003 (carol). The count
    // of the current server follows the plaza's user count in both directions.
    EXPECT_EQ(plaza->GetUserCount(), 3u);
    EXPECT_EQ(plaza->GetCurrentServer()->GetOnlineCount(), 3u);
    EXPECT_EQ(std::string(plaza->GetOwnUser().accounts), "me");
    EXPECT_EQ(std::string(plaza->GetOwnUser().nickname), "me");

    const int refreshes = screen->refreshes;
    // The arguments are user, table, chair and status. The statuses used here are 0 gone, 1
    // standing, 2 seated, 4 looking on and 5 playing; 0xFFFF stands for no table or no chair.
    status(2002, 1, 2, 2);
    EXPECT_EQ(plaza->SearchTable(1)->GetChairUserID(2), 2002u);
    EXPECT_EQ(plaza->SearchUserByUserID(2002)->GetTableID(), 1);
    EXPECT_GT(screen->refreshes, refreshes);
    status(2002, 2, 0, 2);   // moves: the old chair is freed
    EXPECT_EQ(plaza->SearchTable(1)->GetChairUserID(2), 0u);
    EXPECT_EQ(plaza->SearchTable(2)->GetChairUserID(0), 2002u);
    status(2002, 2, 0, 5);   // playing: status only
    EXPECT_EQ(plaza->SearchUserByUserID(2002)->GetUserStatus(), 5);
    // The seat is the same as before, so the change to playing must neither free the chair nor
    // lose its user.
    EXPECT_EQ(plaza->SearchTable(2)->GetChairUserID(0), 2002u);
    // Standing up frees the chair but keeps the user in the room. Only status 0, next, removes the
    // user and lowers both counts.
    status(2002, 0xFFFF, 0xFFFF, 1);
    EXPECT_EQ(plaza->SearchTable(2)->GetChairUserID(0), 0u);
    status(2002, 0xFFFF, 0xFFFF, 0);
    EXPECT_EQ(plaza->SearchUserByUserID(2002), nullptr);
    EXPECT_EQ(plaza->GetUserCount(), 2u);
    EXPECT_EQ(plaza->GetCurrentServer()->GetOnlineCount(), 2u);

    // Unknown users and wrong sizes are ignored.
    status(7777, 1, 1, 2);
    EXPECT_EQ(plaza->SearchTable(1)->GetChairUserID(1), 0u);
    // Six bytes are too few for a status message. The user is known here, so it is the size check
    // alone that keeps the table at 0xFFFF.
    feed(202, 111, Payload().u32(3003).u16(1));
    EXPECT_EQ(plaza->SearchUserByUserID(3003)->GetTableID(), 0xFFFF);
    // Other users sitting down and playing never start a game; only the own user's seat does.
    EXPECT_EQ(enginesMade, 0);
}

TEST_F(RoomSinkTest, ownSitDownStartsTheGameOnceAndTheEngineHearsTheTable) {
    logOn();
    // Bob sits down first, so the table already has a player when the own user's arrival starts
    // the game.
    status(2002, 3, 0, 2);
    status(kOwnID, 3, 1, 2);
    ASSERT_EQ(enginesMade, 1);
    EXPECT_TRUE(sink->IsInGame());
    EXPECT_EQ(plaza->GetPlazaStatus(), 3);
    EXPECT_EQ(luaGlobalInt("commonLoads"), 1);
    EXPECT_EQ(luaGlobalInt("mainLoads"), 1);
    EXPECT_EQ(luaGlobalInt("infos"), 1);
    // The engine is given the socket, helper, plaza, table and server data before it is prepared,
    // and is started last. A step moved behind prepare or start would leave the engine working
    // without that piece.
    const std::vector<std::string> setUp = {"socket", "helper", "plaza", "table", "serverInfo", "prepare", "start"};
    ASSERT_GE(engineLog.size(), setUp.size());
    EXPECT_EQ(std::vector<std::string>(engineLog.begin(), engineLog.begin() + setUp.size()), setUp);
    // After the setup the engine is told about the own user's seat as well; the trailing 1 is the
    // chair.
    EXPECT_TRUE(logged("status:1001:1"));

    // The same message again does not start again.
    engineLog.clear();
    status(kOwnID, 3, 1, 2);
    EXPECT_EQ(enginesMade, 1);
    EXPECT_EQ(luaGlobalInt("mainLoads"), 1);
    EXPECT_FALSE(logged("start"));

    // Others at the own table reach the engine; others elsewhere do not.
    engineLog.clear();
    // Carol first looks on (4) and then takes the same chair as a player (2). The engine hears
    // this as a looker-on leaving and a player entering, so it never holds her in both roles.
    status(3003, 3, 2, 4);
    status(3003, 3, 2, 2);
    // The second of the three 64-bit values is the gold, hence 20 below. The match test relies on
    // the first one for its ranking.
    feed(202, 112, Payload().u32(5).u32(3003).i64(10).i64(20).i64(30).zeros(20));
    const std::vector<std::string> others = {"status:3003:2:lookon", "leave:3003:2:lookon", "enter:3003:2",
                                             "status:3003:2", "score:3003:2"};
    EXPECT_EQ(engineLog, others);
    EXPECT_EQ(plaza->SearchUserByUserID(3003)->gold, 20);
    engineLog.clear();
    // Bob moves from chair 0 of the own table to chair 0 of table 0. The engine hears him leave,
    // but not enter, since the new table is not the one it plays.
    status(2002, 0, 0, 2);
    EXPECT_TRUE(logged("leave:2002:0"));   // left the own table
    EXPECT_FALSE(logged("enter:2002:0"));

    // Standing up resets the engine; game messages reach it while it exists.
    engineLog.clear();
    // Four main ids are passed on to the engine, each by a different call: 400 as a game message,
    // 401 as a frame message, 210 as an extension and 402 as a present. The log line game:7:2
    // holds the sub id and the byte count.
    feed(400, 7, Payload().u8(1).u8(2));
    feed(401, 100, Payload().u8(1).u8(0));
    feed(210, 101, Payload().u16(0));
    feed(402, 552, Payload().zeros(60));
    status(kOwnID, 0xFFFF, 0xFFFF, 1);
    const std::vector<std::string> expected = {"game:7:2", "frame:100", "extend:101", "present:552",
                                               "leave:1001:1", "reset"};
    EXPECT_EQ(std::vector<std::string>(engineLog.begin(), engineLog.begin() + 6), expected);
}

TEST_F(RoomSinkTest, ownUserAlreadySeatedAtLogonStartsTheGame) {
    // The own user arrives already seated at table 2, chair 0, as after a reconnect. No later
    // sit-down message comes, so the logon itself has to start the game.
    logOn(2, 0);
    EXPECT_EQ(enginesMade, 1);
    EXPECT_TRUE(sink->IsInGame());
    EXPECT_EQ(plaza->SearchTable(2)->GetChairUserID(0), kOwnID);
}

// A reconnect naming a table the room does not have (0xFFFE of 4) starts no game for it.
TEST_F(RoomSinkTest, anOwnSeatAtATableTheRoomDoesNotHaveStartsNoGame) {
    // 0xFFFE is one below the no-table mark 0xFFFF, so it cannot pass as standing. It looks like a
    // real seat and must be stopped by the lookup of the table.
    const std::string logged = getest::captureStderr([&] { logOn(0xFFFE, 0); });
    EXPECT_EQ(enginesMade, 0);
    EXPECT_FALSE(sink->IsInGame());
    EXPECT_NE(logged.find("the own seat is at table 65534, which this room does not have; no game starts"),
              std::string::npos)
        << logged;
}

TEST_F(RoomSinkTest, scriptStartFailuresStandUpAndToast) {
    struct Case {
        const char* setup;
        const char* toast;
    };
    // The first two setups make the script's creation step fail, once by its result and once by an
    // error. The third clears initMode again and lets only the start step fail, which gives the
    // other text.
    const Case cases[] = {
        {"initMode = 'bool'; startResult = true", "游戏启动错误：创建场景失败！"},
        {"initMode = 'error'; startResult = true", "游戏启动错误：创建场景失败！"},
        {"initMode = nil; startResult = false", "游戏启动错误：切换场景失败！"},
    };
    logOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        luaRun(c.setup);
        overlays.calls.clear();
        testing::internal::CaptureStderr();
        // The start is called directly, so the three cases can run in one room. That works only
        // because each failure removes the engine and puts the plaza status back to 2.
        sink->StartGame(1);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(sink->IsInGame());
        EXPECT_EQ(sink->GetGameEngine(), nullptr);
        // The engine is destroyed and not just forgotten: its last log entry comes from its end.
        EXPECT_EQ(engineLog.back(), "destroyed");
        const roomtest::OverlayCall* toast = overlays.last("toast");
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->text, c.toast);
        EXPECT_EQ(toast->node, screen);
        EXPECT_EQ(toast->style, 200);
        EXPECT_EQ(toast->position, 1);
        EXPECT_EQ(plaza->GetPlazaStatus(), 2);
    }
}

TEST_F(RoomSinkTest, aStartTheScriptFailedTakesAwayItsHalfBuiltLayerAndTimers) {
    logOn();
    // A pushed scene becomes the running one only when a frame is run. Without this, the children
    // would be counted on the scene below the room.
    getest::runFrame();  // the room's scene is the running one
    ge::Scene* scene = ge::Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    const ssize_t children = scene->getChildrenCount();
    luaRun("initMode = 'halfBuilt'; startResult = true");
    testing::internal::CaptureStderr();
    sink->StartGame(1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("half built"), std::string::npos) << err;
    EXPECT_FALSE(sink->IsInGame());
    EXPECT_EQ(overlays.last("toast")->text, "游戏启动错误：创建场景失败！");
    // The toast goes on the room screen, not the scene: the scene holds what it held before.
    EXPECT_EQ(scene->getChildrenCount(), children);
    // A timer left behind would need two frames to fire, so three are enough to show that the
    // failed script's update and tick callbacks are really gone.
    for (int i = 0; i < 3; ++i) getest::runFrame();
    EXPECT_EQ(luaGlobalInt("halfUpdates"), 0);
    EXPECT_EQ(luaGlobalInt("halfTicks"), 0);
}

TEST_F(RoomSinkTest, unsafeOrMissingScriptFolderNeverStartsAGame) {
    logOn();
    // A kind refused by the game list (unsafe folder) is not there to lend its folder.
    tagGameKind kind{};
    kind.kindID = 73;
    kind.flags = 4;
    snprintf(kind.scriptDir, sizeof(kind.scriptDir), "%s", "../evil");
    EXPECT_FALSE(CServerListData::GetInstance()->InsertGameKind(&kind));
    insertServer(7301, 73, "Bad");
    // The server is kept although its kind was refused, so a room can exist whose kind the game
    // list does not know.
    CGameServerItem* bad = CServerListData::GetInstance()->SearchGameServer(7301);
    ASSERT_NE(bad, nullptr);
    // The bad folder is written straight into the server's own copy of the kind record, past the
    // check made on insertion. The start must therefore check the folder again.
    snprintf(bad->GetKindItem().record.scriptDir, sizeof(bad->GetKindItem().record.scriptDir), "%s", "../evil");
    plaza->SetCurrentServer(bad);
    sink->StartGame(0);
    EXPECT_FALSE(sink->IsInGame());
    // Not even the common script has been loaded, so the refusal comes before any script runs.
    EXPECT_EQ(luaGlobalInt("commonLoads"), 0);
    EXPECT_EQ(overlays.last("toast")->text, "游戏启动错误：创建场景失败！");
}

TEST_F(RoomSinkTest, matchRoomLoadsItsDetailsAndRanksTheOwnUser) {
    insertServer(7102, kKindID, "Match", 4);
    CGameServerItem* match = CServerListData::GetInstance()->SearchGameServer(7102);
    // Both the plaza and the sink must be pointed at the match room, replacing the ordinary one
    // set up by the fixture, before the logon message arrives.
    plaza->SetCurrentServer(match);
    sink->SetServerItem(match);
    feed(201, 110);
    ASSERT_NE(screen, nullptr);
    // The match details are the first thing the screen is asked for, ahead of any user.
    EXPECT_EQ(screen->log.front(), "match:71/7102:");
    feed(203, 130, roomtest::roomConfig(4, 3, 7600));
    // The last value is the score used for ranking. With 50 against bob's 90 and carol's 10, the
    // own user is second of three.
    enter({kOwnID, "me", 0xFFFF, 0xFFFF, 1, 50});
    enter({2002, "bob", 0xFFFF, 0xFFFF, 1, 90});
    enter({3003, "carol", 0xFFFF, 0xFFFF, 1, 10});
    feed(201, 112);
    overlays.calls.clear();
    status(kOwnID, 0, 0, 2);
    ASSERT_TRUE(sink->IsInGame());
    EXPECT_TRUE(logged("sort:2/3"));   // 90, 50, 10
    const roomtest::OverlayCall* closed = overlays.last("closeWait");
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->node, GetRunningScene());
    engineLog.clear();
    // Carol's score goes from 10 to 100, so the order becomes 100, 90, 50. The own rank drops to 3
    // of 3 although nothing about the own user has changed.
    feed(202, 112, Payload().u32(0).u32(3003).i64(100).i64(0).i64(0).zeros(20));
    EXPECT_TRUE(logged("sort:3/3"));
}

TEST_F(RoomSinkTest, closeGameViewRunsOneFrameLaterAndPopsTheGameScene) {
    logOn();
    status(kOwnID, 1, 0, 2);
    ASSERT_TRUE(sink->IsInGame());
    // The pushed scene is counted in the depth taken next, so the close has to end at one scene
    // less.
    PushScene(ge::Scene::create());   // what the game's script pushes
    const size_t depth = getest::director()->getSceneStackSize();
    sink->CloseGameView();
    // The game is still there right after the call. The close is put off, so that a game can ask
    // for it from its own code without being destroyed while that code runs.
    EXPECT_TRUE(sink->IsInGame());
    EXPECT_TRUE(sink->GetEventHelper()->IsPending(CRoomSockEventHelper::kEventCloseGameView));
    getest::runFrame();
    getest::runFrame();
    EXPECT_FALSE(sink->IsInGame());
    EXPECT_EQ(sink->GetGameEngine(), nullptr);
    EXPECT_EQ(plaza->GetPlazaStatus(), 2);
    EXPECT_EQ(getest::director()->getSceneStackSize(), depth - 1);
    sink->DoCloseGameView();   // nothing left to close
    EXPECT_EQ(getest::director()->getSceneStackSize(), depth - 1);
}

TEST_F(RoomSinkTest, closingTheGameViewReturnsToTheLevelTheGameStartedAt) {
    // However many scenes the game pushed when it started, the room's scene runs again after the
    // close, and a second round starts and closes the same way.
    for (int pushes : {0, 1, 2}) {
        SCOPED_TRACE(pushes);
        // Every push count gets a new room and a new sink, so nothing left from the previous count
        // can hide a wrong stack level. The new sink also needs its engine factory set again
        // before the logon.
        releaseRoom();
        signInOwnUser(kOwnID);
        plaza->SetCurrentServer(CServerListData::GetInstance()->SearchGameServer(kServerID));
        useMinimalScripts("demo71");
        makeSink();
        sink->SetGameEngineFactory([this]() -> IRoomGameEngine* { return new FakeGameEngine(&engineLog); });
        logOn();
        // The fake script reads this global when a game starts and pushes that many scenes.
        luaRun(("startPushes = " + std::to_string(pushes)).c_str());
        getest::runFrame();
        ge::Scene* roomScene = GetRunningScene();
        ASSERT_EQ(roomScene, screen->getParent());
        // The level is read after a frame with the room running. For 2 pushes the game must sit at
        // this level plus 2, and the close must take off both scenes, not a fixed one.
        const size_t roomLevel = getest::director()->getSceneStackSize();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            status(kOwnID, 1, 0, 2);
            ASSERT_TRUE(sink->IsInGame());
            getest::runFrame();
            EXPECT_EQ(getest::director()->getSceneStackSize(), roomLevel + pushes);
            // With no push, the game runs on the room's own scene, and closing it must pop nothing
            // or the room itself would go.
            EXPECT_EQ(GetRunningScene() == roomScene, pushes == 0);
            sink->CloseGameView();
            getest::runFrame();
            getest::runFrame();
            EXPECT_FALSE(sink->IsInGame());
            EXPECT_TRUE(sink->IsInRoom());
            EXPECT_EQ(getest::director()->getSceneStackSize(), roomLevel);
            EXPECT_EQ(GetRunningScene(), roomScene);
            // Closing the view does not stand the user up on the server's side, so the own user is
            // stood up here. The next round then begins with a real change of seat.
            status(kOwnID, 0xFFFF, 0xFFFF, 1);
        }
        luaRun("startPushes = 0");
    }
}

TEST_F(RoomSinkTest, leavingTheRoomDuringAGameEndsItAndPopsOnlyTheRoom) {
    getest::runFrame();
    // This scene lies below the room and must survive: it is what the user gets back after
    // leaving.
    ge::Scene* under = GetRunningScene();
    ASSERT_NE(under, nullptr);
    const size_t underLevel = getest::director()->getSceneStackSize();
    logOn();
    luaRun("startPushes = 1");
    status(kOwnID, 1, 0, 2);
    ASSERT_TRUE(sink->IsInGame());
    getest::runFrame();
    // Two scenes now lie above it, one for the room and one pushed by the game. Leaving has to
    // remove both and stop there.
    ASSERT_EQ(getest::director()->getSceneStackSize(), underLevel + 2);
    engineLog.clear();
    screen->helper->LeaveRoom();
    // The engine is told to end before it is destroyed, and this happens within the leave call,
    // without waiting for a frame.
    EXPECT_EQ(engineLog, (std::vector<std::string>{"end", "destroyed"}));
    EXPECT_FALSE(sink->IsInGame());
    EXPECT_FALSE(sink->IsInRoom());
    EXPECT_EQ(sink->GetGameEngine(), nullptr);
    for (int i = 0; i < 3; ++i) getest::runFrame();   // a close posted by the game finds nothing
    EXPECT_EQ(getest::director()->getSceneStackSize(), underLevel);
    EXPECT_EQ(GetRunningScene(), under);
    EXPECT_EQ(plaza->GetPlazaStatus(), 1);
    luaRun("startPushes = 0");
}

TEST_F(RoomSinkTest, connectionLostInRoomOffersToLeaveAndLeavingClearsTheRoom) {
    logOn();
    // Status 0 would remove any other user. The own record stays because the room still needs it
    // until the leave below.
    status(kOwnID, 0xFFFF, 0xFFFF, 0);
    EXPECT_NE(plaza->SearchUserByUserID(kOwnID), nullptr);   // kept until the room is left
    // In the room without a game, the loss goes to the room screen as a message offering to leave.
    // It does not leave by itself, so the helper's LeaveRoom is called next.
    sink->OnSocketClose(0, 1);
    ASSERT_EQ(screen->leaveMessages.size(), 1u);
    EXPECT_EQ(screen->leaveMessages[0], "网络连接中断，请重新连接。");

    const size_t depth = getest::director()->getSceneStackSize();
    screen->helper->LeaveRoom();
    EXPECT_FALSE(sink->IsInRoom());
    EXPECT_EQ(plaza->GetPlazaStatus(), 1);
    EXPECT_EQ(plaza->GetUserCount(), 0u);
    // Leaving empties the plaza's users and tables, while the server's online count loses only the
    // own user: the others are still in that room.
    EXPECT_EQ(plaza->GetTableCount(), 0u);
    EXPECT_EQ(plaza->GetCurrentServer()->GetOnlineCount(), 2u);   // three users minus one
    EXPECT_EQ(sink->GetRoomScreen(), nullptr);
    EXPECT_EQ(getest::director()->getSceneStackSize(), depth - 1);
    sink->LeaveRoom();   // a second leave pops nothing
    EXPECT_EQ(getest::director()->getSceneStackSize(), depth - 1);
}

TEST_F(RoomSinkTest, connectionLostInGameEndsTheGameAndConfirmLeaves) {
    logOn();
    status(kOwnID, 1, 0, 2);
    ASSERT_TRUE(sink->IsInGame());
    sink->OnSocketClose(0, 4);
    // The engine is asked to close with a delay flag of false, and the box is put on the room
    // screen, which outlives the game's view.
    EXPECT_TRUE(logged("delayClose:false"));
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "网络连接中断，请重新连接。");
    EXPECT_EQ(box->node, screen);
    box->result(1);   // the other button: nothing
    EXPECT_TRUE(sink->IsInRoom());
    // Button 0 is the confirm button and runs the whole leave, bringing the plaza status to 1.
    box->result(0);
    EXPECT_FALSE(sink->IsInRoom());
    EXPECT_EQ(plaza->GetPlazaStatus(), 1);
}

TEST_F(RoomSinkTest, systemMessageFlags) {
    struct Case {
        uint16_t flags;
        bool chat;
        bool plainBox;
        bool leaves;
    };
    // Bit 0x0001 asks for a chat line and 0x0002 for a box, so 3 gives both. 0x1000 and 0x4000
    // make the room leave with the text instead: 0x1002 still has the box bit, yet no plain box
    // may appear beside the leave message.
    const Case cases[] = {
        {0x0003, true, true, false}, {0x0001, true, false, false}, {0x0002, false, true, false},
        {0x1002, false, false, true}, {0x4000, false, false, true}, {0x0000, false, false, false},
    };
    logOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        overlays.calls.clear();
        screen->chat.clear();
        // The recording screen only notes the leave message and does not leave, so the room is
        // still up for the cases that follow.
        screen->leaveMessages.clear();
        feed(206, 160, roomtest::systemMessage(c.flags, "Notice"));
        EXPECT_EQ(!screen->chat.empty(), c.chat);
        if (c.chat) {
            // Chat lines carry a kind: 0 for system text here, and in later tests 1 for the
            // loudspeaker, 2 for room chat and 3 for whispers.
            EXPECT_EQ(screen->chat[0].first, 0);
            EXPECT_EQ(screen->chat[0].second, "Notice");
        }
        EXPECT_EQ(overlays.count("box"), c.plainBox ? 1 : 0);
        EXPECT_EQ(screen->leaveMessages.size(), c.leaves ? 1u : 0u);
    }
    // 0x0008 while playing ends the game with a box that leaves.
    status(kOwnID, 1, 0, 2);
    overlays.calls.clear();
    feed(206, 160, roomtest::systemMessage(0x0008, "End"));
    EXPECT_TRUE(logged("delayClose:false"));
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "End");
}

TEST_F(RoomSinkTest, systemMessageBeforeTheRoomGoesToTheRunningScene) {
    // In the room this flag would give only a chat line. With no screen to write on, the text must
    // become a box, and the waiting popup on the owner has to close.
    feed(206, 160, roomtest::systemMessage(0x0001, "Too early"));
    EXPECT_EQ(overlays.last("closeWait")->node, owner);
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->node, GetRunningScene());
    EXPECT_EQ(overlays.last("box")->text, "Too early");
}

TEST_F(RoomSinkTest, chatAndWhisperLines) {
    logOn();
    struct Case {
        uint16_t sub;
        uint32_t sender, target;
        int kind;   // -1: nothing shown
        const char* line;
    };
    // A target of 0 addresses the whole room and shortens the line. An unknown sender drops the
    // message, and a whisper also needs a known target. In whispers the own user is shown as "you"
    // on whichever side it stands.
    const Case cases[] = {
        {120, 2002, 3003, 2, "bob对carol说：hi"},
        {120, 2002, 0, 2, "bob说：hi"},
        {120, 9999, 3003, -1, ""},
        {121, kOwnID, 2002, 3, "你对bob说：hi"},
        {121, 3003, kOwnID, 3, "carol对你说：hi"},
        {121, kOwnID, 9999, -1, ""},
        {121, 9999, kOwnID, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        screen->chat.clear();
        feed(202, c.sub, roomtest::chatMessage(c.sender, c.target, "hi"));
        if (c.kind < 0) {
            EXPECT_TRUE(screen->chat.empty());
        } else {
            ASSERT_EQ(screen->chat.size(), 1u);
            EXPECT_EQ(screen->chat[0].first, c.kind);
            EXPECT_EQ(screen->chat[0].second, c.line);
        }
    }
    // The size must be exactly 14 + n.
    screen->chat.clear();
    Payload longer = roomtest::chatMessage(2002, 0, "hi");
    // One byte beyond the length the message declares is enough to have it dropped, although
    // sender and text are valid.
    longer.u8(0);
    feed(202, 120, longer);
    EXPECT_TRUE(screen->chat.empty());
}

TEST_F(RoomSinkTest, invitationAsksAndConfirmingTakesAFreeChair) {
    logOn();
    status(2002, 1, 0, 2);
    overlays.calls.clear();
    // The message names table index 1, and the question shows it as number 2: tables are counted
    // from 0 inside and from 1 for the user.
    feed(202, 130, Payload().u16(1).u32(2002));
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "[bob]邀请你加入第[2]游戏桌进行游戏，是否同意？");
    EXPECT_EQ(box->style, 16);
    EXPECT_EQ(box->node, screen);
    // The callback is copied out, so it stays usable whatever the recorder does with its calls
    // when confirming adds a toast.
    MessageBoxResult confirm = box->result;

    // Confirming on a full table shows the toast.
    plaza->SearchTable(1)->SetChairUser(1, 5);
    plaza->SearchTable(1)->SetChairUser(2, 6);
    confirm(0);
    ASSERT_NE(overlays.last("toast"), nullptr);
    EXPECT_EQ(overlays.last("toast")->text, "对不起，该桌已经没有空闲座位！");
    EXPECT_EQ(overlays.last("toast")->style, 200);
    EXPECT_EQ(overlays.last("toast")->position, 1);

    // Playing tables, unknown or standing inviters: no question.
    overlays.calls.clear();
    plaza->SearchTable(2)->SetPlaying(1);
    feed(202, 130, Payload().u16(2).u32(2002));
    feed(202, 130, Payload().u16(1).u32(9999));
    // Carol is known but stands, so there is no table of hers to invite to.
    feed(202, 130, Payload().u16(1).u32(3003));
    // A table this room does not have (4 tables): no question either, said in the log.
    const std::string logged = getest::captureStderr([&] { feed(202, 130, Payload().u16(9).u32(2002)); });
    EXPECT_EQ(overlays.count("box"), 0);
    EXPECT_NE(logged.find("an invitation to table 9, which this room does not have, is ignored"), std::string::npos)
        << logged;
}

TEST_F(RoomSinkTest, onlineCountsUpdateEveryKnownKind) {
    insertKind(81, "A", "a81");
    insertKind(82, "B", "b82");
    insertKind(83, "C", "c83");
    Payload p;
    // The records are 6 bytes each, a 16-bit kind and a 32-bit count. Kind 999 is not in the list:
    // it must be passed over, without creating an entry.
    p.u16(81).u32(10).u16(82).u32(20).u16(83).u32(30).u16(999).u32(40);
    feed(207, 170, p);
    CServerListData* list = CServerListData::GetInstance();
    EXPECT_EQ(list->SearchGameKind(81)->GetOnlineCount(), 10u);
    EXPECT_EQ(list->SearchGameKind(82)->GetOnlineCount(), 20u);
    EXPECT_EQ(list->SearchGameKind(83)->GetOnlineCount(), 30u);
    EXPECT_EQ(list->SearchGameKind(999), nullptr);
}

TEST_F(RoomSinkTest, roomMessageEndsTheGameAndShowsItsText) {
    logOn();
    status(kOwnID, 1, 0, 2);
    overlays.calls.clear();
    feed(202, 113, Payload().raw("Kicked").u8(0));
    EXPECT_TRUE(logged("delayClose:false"));
    ASSERT_NE(overlays.last("box"), nullptr);
    EXPECT_EQ(overlays.last("box")->text, "Kicked");
    EXPECT_EQ(overlays.last("box")->node, screen);
    overlays.calls.clear();
    // A lone terminating zero is an empty text, and no empty box may be shown for it.
    feed(202, 113, Payload().u8(0));
    EXPECT_EQ(overlays.count("box"), 0);
}

TEST_F(RoomSinkTest, valueMemberAndActiveOption) {
    logOn();
    feed(202, 114, Payload().u32(2002).u32(4242));
    EXPECT_EQ(plaza->SearchUserByUserID(2002)->value180, 4242u);
    feed(202, 115, Payload().u32(kOwnID).u8(3));
    EXPECT_EQ(plaza->SearchUserByUserID(kOwnID)->memberOrder, 3);
    // The member order is kept in the user list and in the own user's data, and the message has to
    // update both.
    EXPECT_EQ(plaza->GetOwnUser().memberOrder, 3);
    // The option and member messages only have an engine to reach once the own user sits, so the
    // first half of the test runs without a game and the second half with one.
    status(kOwnID, 1, 0, 2);
    engineLog.clear();
    Payload option;
    option.u32(kOwnID).u16(0).field("opt", 16).u16(7).u16(9);
    feed(202, 132, option);
    EXPECT_TRUE(logged("option:opt:7:9"));
    feed(202, 115, Payload().u32(kOwnID).u8(4));
    EXPECT_TRUE(logged("member:1001:0"));
}

TEST_F(RoomSinkTest, matchSignUpClosesTheRoomAndOpensTheDialog) {
    std::string seen;
    // The factory stands in for the dialog and writes down its arguments. The message carries no
    // room ids, so 71/7101 must come from the connection's own room.
    sink->SetMatchRegisterFactory(
        [&seen](ge::Node* node, CRoomSocketSink*, uint16_t kind, uint16_t server, const std::string& text) {
            seen = std::to_string(node != nullptr) + ":" + std::to_string(kind) + "/" + std::to_string(server) +
                   ":" + text;
        });
    Payload p;
    p.u16(0).raw("Sign up").u8(0);
    // The message is filled up to 75 bytes: 2 for the number, 7 for the text and 1 for its end
    // leave 65 zeros. The text must stop at its first zero and not take in the filling.
    p.zeros(75 - p.size());
    feed(208, 101, p);
    EXPECT_EQ(seen, "1:71/7101:Sign up");
    EXPECT_EQ(overlays.last("closeWait")->node, owner);
}

TEST_F(RoomSinkTest, presentMessagesKeepListsAndCountsAndShowHornLinesAndRoomGifts) {
    roomtest::RecordingAudio audio;
    sound::SimpleAudioEngine::setInstance(&audio);
    logOn();
    ASSERT_NE(screen, nullptr);

    // Lists are replaced only by whole records.
    auto gift = [](Payload& p, uint32_t id, int32_t charm) { p.u32(id).zeros(12).u32(static_cast<uint32_t>(charm)).zeros(2); };
    Payload gifts;
    // A gift record is 4 + 12 + 4 + 2 = 22 bytes. The first one, id 0 with 10 points of charm, is
    // used again by the gift notice at the end of the test.
    gift(gifts, 0, 10);
    gift(gifts, 8, -4);
    feed(402, 500, gifts);
    ASSERT_EQ(plaza->GetGiftList().size(), 2u);
    // Packed members are read by value: gtest would bind a reference to them.
    EXPECT_EQ(int32_t{plaza->GetGiftList()[1].charmChange}, -4);
    // 23 bytes are one record and one byte over. The whole message is dropped and the list of two
    // stays; taking the whole record would have cut it to one.
    feed(402, 500, Payload().zeros(23));
    EXPECT_EQ(plaza->GetGiftList().size(), 2u);
    feed(402, 553, Payload().u32(4).zeros(122).u32(5).zeros(122));
    ASSERT_EQ(plaza->GetPropList().size(), 2u);
    EXPECT_EQ(uint32_t{plaza->GetPropList()[0].propID}, 4u);
    // A prop record is 4 + 122 = 126 bytes, so this message of 125 is one byte short and leaves
    // the list alone.
    feed(402, 553, Payload().u32(4).zeros(121));
    EXPECT_EQ(plaza->GetPropList().size(), 2u);

    // Prop counts land in the own record at 60 bytes only.
    Payload counts;
    // Fifteen 32-bit counts make the 60 bytes. The values 3, 6, up to 45 differ, so the first and
    // last slot show that the order is kept.
    for (uint32_t i = 1; i <= 15; ++i) counts.u32(i * 3);
    feed(402, 552, counts);
    tagRoomUser* me = plaza->GetMeUserItem();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->propCounts[0], 3u);
    EXPECT_EQ(me->propCounts[14], 45u);
    // One byte short: had the zeros been copied, the last count would have fallen from 45.
    feed(402, 552, Payload().zeros(59));
    EXPECT_EQ(me->propCounts[14], 45u);

    // The loudspeaker: 157 bytes exactly.
    auto horn = [](size_t size) {
        Payload p;
        p.u8(2).field("bob", 32).u32(0).field("hello all", 120);
        // The fields add up to 1 + 32 + 4 + 120 = 157 bytes. Resizing then cuts or adds one byte
        // at the end, so the wrong sizes differ in nothing but length.
        p.bytes.resize(size, 0);
        return p;
    };
    for (size_t wrong : {size_t(156), size_t(158)}) feed(402, 554, horn(wrong));
    EXPECT_TRUE(screen->chat.empty());
    EXPECT_TRUE(audio.effects.empty());
    feed(402, 554, horn(157));
    ASSERT_FALSE(screen->log.empty());
    EXPECT_EQ(screen->log.back(), "horn:bob 说：hello all");
    ASSERT_EQ(screen->chat.size(), 1u);
    EXPECT_EQ(screen->chat[0], std::make_pair(1, std::string("bob 说：hello all")));
    ASSERT_EQ(audio.effects.size(), 1u);
    EXPECT_EQ(audio.effects[0], "effect_horn.mp3");

    // Room-wide gift notices (kind 2) toast on the room; kind 1 waits for a running game.
    overlays.calls.clear();
    // A valid notice is 1 + 4 + 4 + 2 + 2 = 13 bytes. These three fail for different reasons: kind
    // 1 without a game, one byte too many, and a receiver who is not in the room.
    feed(402, 501, Payload().u8(1).u32(2002).u32(3003).u16(0).u16(3));
    feed(402, 501, Payload().u8(2).u32(2002).u32(3003).u16(0).u16(3).zeros(1));
    feed(402, 501, Payload().u8(2).u32(2002).u32(9999).u16(0).u16(3));
    EXPECT_EQ(overlays.count("toast"), 0);
    feed(402, 501, Payload().u8(2).u32(2002).u32(3003).u16(0).u16(3));
    const roomtest::OverlayCall* toast = overlays.last("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->node, screen);
    // The charm is worked out from the gift list received above: gift 0 gives 10 points, and 3 of
    // them make 30. Without that list the notice could not be priced.
    EXPECT_EQ(toast->text, "bob 深情地赠送 carol 掌声1次，共3次 ，恭喜 [ carol ] 魅力值增加 30 点！");
    EXPECT_EQ(toast->style, 200);
    EXPECT_EQ(toast->position, 0);
    // The lists are emptied by hand, so gifts and props do not remain in the plaza data after this
    // test.
    plaza->GetGiftList().clear();
    plaza->GetPropList().clear();
}

} // namespace
