// The game bridge: clocks, timers, view chairs, the message list, frame and gift messages, the
// game option, closing, each checked through the script callbacks it makes and what it sends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "audio/SimpleAudioEngine.h"
#include "base/ScriptSupport.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/GiftTexts.h"
#include "client/data/tagRoomUser.h"
#include "client/game/IGameWindows.h"
#include "client/game/CGameEngine.h"
#include "client/game/LuaCaller.h"
#include "client/net/IClientSocket.h"
#include "client/net/IRoomHelper.h"
#include "client/net/RoomMessages.h"
#include "engine/base/DirectorTestSupport.h"
#include "platform/Device.h"
#include "scripting/lua/LuaEngine.h"
#include "client/support/RoomTestSupport.h"

namespace {

using roomtest::Payload;

using RecordingClientSocket = roomtest::RecordingSocket;
using RecordingRoomHelper = roomtest::RecordingRoomHelper;

// The tests seat the player's own user under this ID. SetUp writes it into the plaza's own-user
// data, and seat(kEngineOwnID, ...) then adds the matching room user. A test that skips the second
// step runs without an own user in the room.
constexpr uint32_t kEngineOwnID = 7001;

// Fixture around one real CGameEngine whose surroundings are recorders. Tests feed it frames,
// clock ticks and calls, then compare what reached the Lua callbacks (calls()), the game socket
// (socket.sent), the room connection (helper) and the windows (overlays). The plaza is the
// process-wide instance, so users, tables and gifts are cleared both before and after each test.
class GameEngineTest : public getest::DirectorTestBase {
protected:
    // The order matters: the director and a running scene come first, then the script engine with
    // its recording globals, then the plaza's data, and the engine last, because it is handed
    // pointers to all of these.
    void SetUp() override {
        DirectorTestBase::SetUp();
        getest::director()->setOpenGLView(getest::FakeGLView::create(960, 640));
        ge::Director::getInstance()->runWithScene(ge::Scene::create());
        getest::runFrame();

        lua = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(lua);
        L = LuaCaller::GetState();
        ASSERT_NE(L, nullptr);
        // rec(name) returns a function that appends one comma-joined line per call, the callback's
        // name first and then its arguments. Counting with select('#', ...) keeps nil arguments in
        // the line, and the extra parentheses around select(i, ...) cut its result to one value.
        // lua_OnEventPresentMessage is not recorded: it returns the global presentHandled, which
        // is nil until a test sets it.
        run("calls = {}\n"
            "local function rec(name) return function(...)\n"
            "  local t = {name}\n"
            "  for i = 1, select('#', ...) do t[#t + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(t, ',')\n"
            "end end\n"
            "for _, n in ipairs({'lua_OnInitGameEngine', 'lua_OnEventGameClockInfo', 'lua_OnTimer',\n"
            "  'lua_OnEventLookonChanged', 'lua_EndGameScene', 'lua_OnEventGameMessage'}) do\n"
            "  _G[n] = rec(n) end\n"
            "function lua_OnEventChatMessage(k, a, b, text) calls[#calls + 1] = 'chat,' .. k .. ',' .. a .. ',' .. b .. ',' .. text end\n"
            "function lua_OnEventPresentMessage() return presentHandled end\n");

        plaza = CPlazaData::GetInstance();
        plaza->DeleteAllUsers();
        plaza->DeleteAllTables();
        plaza->GetGiftList().clear();
        plaza->GetOwnUser() = tagOwnUserData{};
        plaza->GetOwnUser().userID = kEngineOwnID;
        std::strcpy(plaza->GetOwnUser().passwordDigest, "0123456789abcdef0123456789abcdef");
        serverInfo = tagServerInfo{};
        serverInfo.chairCount = 3;
        // The plaza takes this table over through InsertTable, and DeleteAllTables frees it. The
        // fixture's pointer is only a shortcut for seating users and setting the playing flag, and
        // it goes stale once the plaza's tables are deleted.
        table = new tagRoomTable();
        table->SetTableID(0);
        table->SetChairCount(3);
        plaza->InsertTable(table);

        host = ge::Node::create();
        // A node from create() is freed at the end of the frame unless somebody retains it. Tests
        // run frames between opening and closing windows, so the fixture holds its own reference
        // until TearDown.
        host->retain();
        engine = std::make_unique<CGameEngine>();
        engine->SetClientSocket(&socket);
        engine->SetRoomHelper(&helper);
        engine->SetPlazaData(plaza);
        engine->SetTableItem(table);
        engine->SetServerInfo(&serverInfo);
        engine->SetOverlays(&overlays);
        engine->SetHostNode(host);
    }

    void TearDown() override {
        // The engine goes first, while the host node, the plaza's users and table, and the script
        // engine it was given still exist.
        engine.reset();
        host->release();
        plaza->DeleteAllUsers();
        plaza->DeleteAllTables();
        plaza->GetGiftList().clear();
        // The chat test installs a recorder that is a local variable of its body, so the pointer
        // to it must not stay behind for the next test.
        sound::SimpleAudioEngine::setInstance(nullptr);
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        DirectorTestBase::TearDown();
    }

    // Runs a Lua chunk and shows Lua's own error text when it fails. Clearing the stack to 0 drops
    // whatever the chunk left, so a caller must not keep values on the stack across this call.
    void run(const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    }
    // Returns the recorded lines and empties the list, so each call sees only what happened since
    // the one before. Tests use a bare calls() to throw away the lines from starting the game.
    // Each pass pops what it pushed, which keeps the calls table on top for the next lua_rawgeti,
    // and the first nil ends the loop.
    std::vector<std::string> calls() {
        std::vector<std::string> out;
        lua_getglobal(L, "calls");
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            out.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        run("calls = {}");
        return out;
    }
    // Puts a user in the room and, unless chair is 0xFFFF, on table 0. Both sides have to agree:
    // the user record carries table and chair, and the table carries the user's ID for that chair.
    // With 0xFFFF the user gets no table either and the table is left alone. The tests use status
    // 4 for looking on and 5 for playing, and gender selects the quick-chat voice.
    tagRoomUser* seat(uint32_t id, const char* name, uint16_t chair, uint8_t status = 2, uint8_t gender = 1) {
        auto* user = new tagRoomUser();
        // Zeroing the whole record first also provides the name's terminator, since strncpy below
        // copies at most one byte less than the field holds and adds no zero to a longer name.
        std::memset(static_cast<void*>(user), 0, sizeof *user);
        user->userID = id;
        std::strncpy(user->accounts, name, sizeof user->accounts - 1);
        user->tableID = chair == 0xFFFF ? 0xFFFF : 0;
        user->chairID = chair;
        user->userStatus = status;
        user->gender = gender;
        plaza->InsertUser(user);
        if (chair != 0xFFFF) table->SetChairUser(chair, id);
        return user;
    }
    // Hands a main-game message to the engine as if it had come from the socket. An empty payload
    // is passed as a null pointer with size 0.
    void frame(uint16_t sub, const Payload& p) {
        engine->OnSocketMainFrame(sub, p.size() ? p.data() : nullptr, static_cast<uint16_t>(p.size()));
    }

    ge::LuaEngine* lua = nullptr;
    lua_State* L = nullptr;
    CPlazaData* plaza = nullptr;
    // The engine keeps a pointer to this record, so a test that changes chairCount here changes
    // what the engine sees without calling SetServerInfo again.
    tagServerInfo serverInfo{};
    tagRoomTable* table = nullptr;
    ge::Node* host = nullptr;
    RecordingClientSocket socket;
    RecordingRoomHelper helper;
    roomtest::FakeOverlays overlays;
    // Declared after the socket, helper and overlays it points to. Members are destroyed in
    // reverse order, so the engine would go before them even without the reset in TearDown.
    std::unique_ptr<CGameEngine> engine;
};

// The clock count comes from chairCount, 3 here, and an idle clock is one with chair 0xFFFF and
// nothing remaining. The option message is 67 bytes: one leading byte, 33 for the machine id from
// offset 1, and 33 for the password digest from offset 34, each a 32-character text with its
// closing zero.
TEST_F(GameEngineTest, startMakesOneClockPerChairCallsInitAndSendsGameOption) {
    engine->StartGameEngine();
    ASSERT_EQ(engine->GetHelper()->GetClocks().size(), 3u);
    for (const auto& clock : engine->GetHelper()->GetClocks()) {
        EXPECT_EQ(clock.chair, 0xFFFF);
        EXPECT_EQ(clock.remaining, 0);
    }
    EXPECT_EQ(calls(), std::vector<std::string>({"lua_OnInitGameEngine"}));
    ASSERT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(socket.sent[0].mainCmd, 401);
    EXPECT_EQ(socket.sent[0].subCmd, 1);
    ASSERT_EQ(socket.sent[0].body.size(), 67u);
    // The machine id: the device's vendor identifier (a 36-character UUID) cut to 32 and a zero.
    const std::string vendor = ge::Device::getVendorIdentifier();
    // Unless the identifier is longer than 32 characters, the comparison below could not tell a
    // cut id from a whole one.
    ASSERT_GT(vendor.size(), 32u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&socket.sent[0].body[1]), 33), vendor.substr(0, 32) + '\0');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&socket.sent[0].body[34]), 32),
              "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(CGameEngine::GetCurrent(), engine.get());
}

// The recorded line is chair, seconds left, clock ID. Chair 0 starts at 5 and one tick reports 4.
// Setting chair 1 stops it, so the next ticks report only chair 1, at 1 and then 0. The third tick
// reports nothing, because a clock that reached zero has ended.
TEST_F(GameEngineTest, settingAClockStopsTheOtherAndTicksDownToZero) {
    engine->StartGameEngine();
    calls();
    CGameEngineHelper* clocks = engine->GetHelper();
    engine->SetGameTimer(0, 11, 5);
    clocks->OnGameTimer(1.0f);
    engine->SetGameTimer(1, 12, 2);
    clocks->OnGameTimer(1.0f);
    clocks->OnGameTimer(1.0f);
    clocks->OnGameTimer(1.0f);
    EXPECT_EQ(calls(), std::vector<std::string>({"lua_OnEventGameClockInfo,0,4,11", "lua_OnEventGameClockInfo,1,1,12",
                                                 "lua_OnEventGameClockInfo,1,0,12"}));
    // A clock is killed by its ID, 13, not by its chair. With that one gone and chair 7 outside
    // the three chairs, the tick below has nothing to count down.
    engine->SetGameTimer(2, 13, 9);
    engine->KillGameTimer(13);
    engine->SetGameTimer(7, 14, 9);   // beyond the table: ignored
    clocks->OnGameTimer(1.0f);
    EXPECT_TRUE(calls().empty());
}

// GetUserTimer takes a view chair, while SetGameTimer takes the real one, hence the conversion on
// each call. Ten seconds on chair 2 read as 9 there, and a chair without the clock reads 0. One
// second also reads as 0, so a zero does not tell a stopped clock from one in its last second.
TEST_F(GameEngineTest, userTimerIsRemainingMinusOneOfTheViewChair) {
    seat(kEngineOwnID, "me", 1);
    engine->StartGameEngine();
    engine->SetGameTimer(2, 5, 10);
    EXPECT_EQ(engine->GetUserTimer(engine->SwitchViewChairID(2)), 9);
    EXPECT_EQ(engine->GetUserTimer(engine->SwitchViewChairID(0)), 0);
    engine->SetGameTimer(0, 5, 1);
    EXPECT_EQ(engine->GetUserTimer(engine->SwitchViewChairID(0)), 0);
}

// An interval of 500 with updates of 0.1 seconds fires on the fifth update. Setting the same ID
// again before the eighth update starts the count afresh, so updates 8 to 12 make the next five
// and the timer fires at 12 instead of 10.
TEST_F(GameEngineTest, timerFiresEveryFifthFrameRestartsAndDiesNextFrame) {
    engine->StartGameEngine();
    calls();
    CGameEngineHelper* timers = engine->GetHelper();
    engine->SetTimer(3, 500);
    std::vector<int> fired;
    for (int f = 1; f <= 12; ++f) {
        if (f == 8) engine->SetTimer(3, 500);   // restart: next firing 5 frames later
        timers->update(0.1f);
        if (!calls().empty()) fired.push_back(f);
    }
    EXPECT_EQ(fired, std::vector<int>({5, 12}));
    engine->KillTimer(3);
    // KillTimer leaves the entry in the map, and the next update is what removes it without
    // firing. Code that looks at GetTimers right after a kill must expect to still find the ID.
    EXPECT_EQ(timers->GetTimers().count(3), 1u);
    timers->update(0.1f);
    EXPECT_EQ(timers->GetTimers().count(3), 0u);
    for (int f = 0; f < 10; ++f) timers->update(0.1f);
    EXPECT_TRUE(calls().empty());
}

// The rows agree with turning the table so that the own seat lands on view chair chairs / 2: 1 for
// two or three chairs, 2 for four. With four chairs and the own seat at 3, chair 0 becomes (0 + 2
// - 3) mod 4 = 3. The invalid chair 0xFFFF passes through unchanged.
TEST_F(GameEngineTest, switchViewChairFollowsTheChairCount) {
    struct Case {
        uint16_t chairs, own, chair, view;
    } cases[] = {{3, 1, 1, 1}, {3, 1, 2, 2}, {3, 1, 0, 0}, {4, 0, 0, 2}, {4, 3, 3, 2},
                 {4, 3, 0, 3}, {2, 1, 1, 1}, {3, 1, 0xFFFF, 0xFFFF}};
    for (const Case& c : cases) {
        // Every row seats the own user anew, so the one from the row before has to go first, or
        // there would be two records with the same ID.
        plaza->DeleteAllUsers();
        serverInfo.chairCount = c.chairs;
        seat(kEngineOwnID, "me", c.own);
        EXPECT_EQ(engine->SwitchViewChairID(c.chair), c.view) << c.chairs << " chairs, own " << c.own << ", chair " << c.chair;
    }
    plaza->DeleteAllUsers();
    EXPECT_EQ(engine->SwitchViewChairID(1), 0xFFFF);   // no own user
}

// Twenty lines against a limit of fifteen push out the five oldest, line0 to line4, so the list
// begins at line5. System lines carry kind 0.
TEST_F(GameEngineTest, messageListKeepsTheLastFifteen) {
    for (int i = 0; i < 20; ++i) engine->InsertSystemString(("line" + std::to_string(i)).c_str());
    ASSERT_EQ(engine->GetMessages().size(), 15u);
    EXPECT_EQ(engine->GetMessages().front().text, "line5");
    EXPECT_EQ(engine->GetMessages().back().text, "line19");
    EXPECT_EQ(engine->GetMessages().back().kind, 0u);
}

// A chat text that equals a quick-chat phrase also plays that phrase's sound. The name is looked
// up by the phrase's own index field, with 10 added for gender 2, so ann and bob saying the same
// phrase play different sounds.
TEST_F(GameEngineTest, tableChatAddsKindTwoLineAndPlaysQuickChatSound) {
    roomtest::RecordingAudio audio;
    sound::SimpleAudioEngine::setInstance(&audio);
    seat(kEngineOwnID, "me", 0);
    seat(2, "ann", 1, 2, 2);
    seat(3, "bob", 2, 2, 1);
    ASSERT_GE(plaza->GetQuickChatPhrases().size(), 3u);
    const tagQuickChatPhrase phrase = plaza->GetQuickChatPhrases()[2];
    // Chat text travels in GBK, while the phrase list, the message list and the script use UTF-8.
    // The message therefore has to be encoded here, and the checks below compare against the UTF-8
    // form.
    const std::string phraseGB = UTF82GBK(phrase.phrase.c_str());

    frame(200, roomtest::chatMessage(2, kEngineOwnID, phraseGB));
    frame(200, roomtest::chatMessage(3, 0, "hi"));
    frame(200, roomtest::chatMessage(3, 0, phraseGB));
    ASSERT_EQ(audio.effects.size(), 2u);
    EXPECT_EQ(audio.effects[0], plaza->GetChatSoundNames()[10 + phrase.index]);
    EXPECT_EQ(audio.effects[1], plaza->GetChatSoundNames()[phrase.index]);
    EXPECT_EQ(audio.effects[0].rfind("ChatSound_", 0), 0u);
    ASSERT_EQ(engine->GetMessages().size(), 3u);
    EXPECT_EQ(engine->GetMessages()[0].kind, 2u);
    EXPECT_EQ(engine->GetMessages()[0].text, "ann对me说：" + phrase.phrase);
    EXPECT_EQ(engine->GetMessages()[1].text, "bob说：hi");
    const auto got = calls();
    ASSERT_EQ(got.size(), 3u);
    // The numbers after the kind are the real chairs of sender and receiver: ann on 1 speaking to
    // the own user on 0. A message to user 0 is for everybody, so its receiver chair is 65535 and
    // its list line names no addressee.
    EXPECT_EQ(got[0], "chat,2,1,0," + phrase.phrase);
    EXPECT_EQ(got[1], "chat,2,2,65535,hi");

    // With effects switched off the same phrase from bob adds no third sound.
    engine->SetAllowEffect(false);
    frame(200, roomtest::chatMessage(3, 0, phraseGB));
    EXPECT_EQ(audio.effects.size(), 2u);
}

// The flag bits act independently: 0x0001 adds a list line, 0x0002 shows a box, and 0x1000 shows a
// box whose answer also closes the game. 0x1003 does all of it, and with no bits set the text
// appears nowhere.
TEST_F(GameEngineTest, systemMessageFlagsPickListBoxOrClosingBox) {
    struct Case {
        uint16_t flags;
        bool listed;
        bool box;
        bool closes;
    } cases[] = {{0x0001, true, false, false}, {0x0002, false, true, false}, {0x1000, false, true, true},
                 {0x1003, true, true, true}, {0x0000, false, false, false}};
    for (const Case& c : cases) {
        overlays.calls.clear();
        const size_t before = engine->GetMessages().size();
        frame(300, roomtest::systemMessage(c.flags, "notice"));
        EXPECT_EQ(engine->GetMessages().size() - before, c.listed ? 1u : 0u) << c.flags;
        const roomtest::OverlayCall* box = overlays.last("box");
        ASSERT_EQ(box != nullptr, c.box) << c.flags;
        if (!box) continue;
        EXPECT_EQ(box->style, 1);
        EXPECT_EQ(box->text, "notice");
        const int closesBefore = helper.closes;
        // Answers the box the way its button would. The close is put off to a later frame, so
        // frames have to run before helper.closes is compared. The count is taken as a difference
        // because it keeps growing from row to row.
        box->result(0);
        getest::runFrame();
        getest::runFrame();
        EXPECT_EQ(helper.closes - closesBefore, c.closes ? 1 : 0) << c.flags;
    }
    overlays.calls.clear();
    const size_t before = engine->GetMessages().size();
    frame(300, Payload().u16(3).u16(0));   // 4 bytes: too short
    EXPECT_EQ(engine->GetMessages().size(), before);
    EXPECT_TRUE(overlays.calls.empty());
}

// The message is a user ID and a byte that allows or forbids watching. It takes effect while the
// own user's status is 4. After the change to 5 the same message must add no line, so the list
// stays at two.
TEST_F(GameEngineTest, lookonPermissionOnlyWhileLookingOn) {
    seat(kEngineOwnID, "me", 0, 4);
    frame(3, Payload().u32(kEngineOwnID).u8(1));
    frame(3, Payload().u32(kEngineOwnID).u8(0));
    ASSERT_EQ(engine->GetMessages().size(), 2u);
    EXPECT_EQ(engine->GetMessages()[0].text, "您被允许观看玩家游戏");
    EXPECT_EQ(engine->GetMessages()[1].text, "您被禁止观看玩家游戏");
    const auto lookon = calls();
    ASSERT_EQ(lookon.size(), 2u);
    for (const std::string& call : lookon) {
        // Only the two ends of the callback's line are compared: the leading true and the final 0,
        // which are the same for permission given and taken away.
        EXPECT_EQ(call.rfind("lua_OnEventLookonChanged,true,", 0), 0u) << call;
        EXPECT_EQ(call.substr(call.size() - 2), ",0") << call;
    }
    plaza->GetMeUserItem()->userStatus = 5;
    frame(3, Payload().u32(kEngineOwnID).u8(1));
    EXPECT_EQ(engine->GetMessages().size(), 2u);
}

// Message 100 must be exactly two bytes, the game status and the look-on permission. The one-byte
// version with status 4 is dropped whole, so the status stays 3. Message 400 opens the
// seat-waiting overlay on 0 and takes it down on 1.
TEST_F(GameEngineTest, gameStatusAndMatchWaiting) {
    frame(100, Payload().u8(3).u8(1));
    EXPECT_EQ(engine->GetGameStatus(), 3);
    EXPECT_TRUE(engine->IsLookonAllowed());
    frame(100, Payload().u8(4));   // wrong size
    EXPECT_EQ(engine->GetGameStatus(), 3);
    frame(400, Payload().u8(0));
    frame(400, Payload().u8(1));
    ASSERT_EQ(overlays.calls.size(), 2u);
    EXPECT_EQ(overlays.calls[0].kind, "wait");
    EXPECT_EQ(overlays.calls[0].text, "正在为您分配座位，请稍后...");
    EXPECT_EQ(overlays.calls[0].style, 1);
    EXPECT_EQ(overlays.calls[1].kind, "closeWait");
}

// The engine must notice that its host node is gone rather than use the old pointer. This node is
// not retained by the test or the engine, so it is alive for the first overlay and freed by the
// frame in between. The closing call then has to go to the running scene.
TEST_F(GameEngineTest, windowsGoToTheRunningSceneOnceTheHostNodeIsFreed) {
    ge::Node* passing = ge::Node::create();
    engine->SetHostNode(passing);
    engine->ShowMatchWaittingWnd();
    ASSERT_EQ(overlays.calls.size(), 1u);
    EXPECT_EQ(overlays.calls[0].node, passing);
    getest::runFrame();   // the frame's pool frees the node nobody kept
    engine->CloseMatchWaittingWnd();
    ASSERT_EQ(overlays.calls.size(), 2u);
    EXPECT_EQ(overlays.calls[1].node, ge::Director::getInstance()->getRunningScene());
}

// The chat dialog and the player card are the installed windows' to make; the engine keeps the
// chat it was given while open and passes it the game's messages.
TEST_F(GameEngineTest, theInstalledWindowsMakeTheChatAndTheCardAndWithoutThemNothingOpens) {
    // Writes every call down as one line. The endings about the host, the room and the chat node
    // are added only when the right pointer came in, so a wrong argument shows up as a different
    // line in the comparison below.
    struct RecordingWindows : IGameWindows {
        std::vector<std::string> calls;
        ge::RefPtr<ge::Node> chat{ge::Node::create()};
        RoomDoor* roomDoor = nullptr;
        ge::Node* OpenChat(ge::Node* on, int32_t zOrder, const std::deque<tagChatMessage>& history,
                           RoomDoor* room) override {
            calls.push_back("chat z" + std::to_string(zOrder) + " history " + std::to_string(history.size()) +
                            (on ? " on the host" : "") + (room && room == roomDoor ? " through the room" : ""));
            return chat.get();
        }
        void AddChatMessage(ge::Node* to, uint32_t kind, const std::string& text) override {
            calls.push_back("message " + std::to_string(kind) + " " + text + (to == chat.get() ? " to it" : ""));
        }
        void OpenPlayerCard(ge::Node* on, uint32_t userId, int32_t zOrder, RoomDoor* room) override {
            calls.push_back("card " + std::to_string(userId) + " z" + std::to_string(zOrder) +
                            (on ? " on the host" : "") + (room && room == roomDoor ? " through the room" : ""));
        }
    } windows;
    windows.roomDoor = helper.GetDoor();
    seat(kEngineOwnID, "me", 0);
    seat(7002, "other", 1);
    // The installed windows are shared by all engines, not held per instance. The previous ones
    // are kept and put back at the end, because the recorder here is a local variable and must not
    // stay installed after the test returns.
    IGameWindows* const installed = CGameEngine::SetWindows(&windows);
    // This line is in the list before the chat opens, so it reaches the window as its history of
    // one. The line inserted while it is open is passed on singly, and the one after DetachChatWnd
    // goes to the list alone.
    engine->InsertString(0, "before");
    engine->ShowChatWnd(10);
    EXPECT_TRUE(engine->IsChatWndOpen());
    EXPECT_EQ(engine->GetChatWnd(), windows.chat.get());
    engine->InsertString(2, "during");
    engine->DetachChatWnd();
    engine->InsertString(2, "after");
    engine->ShowPresentWnd(1, 11);
    engine->ShowPresentWnd(2, 11);  // an empty chair: no card
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"chat z10 history 1 on the host through the room",
                                                        "message 2 during to it",
                                                        "card 7002 z11 on the host through the room"}));

    // With no windows installed both calls must do nothing: no chat counts as open, and the
    // recorder stays at its three lines.
    CGameEngine::SetWindows(nullptr);
    engine->ShowChatWnd(10);
    engine->ShowPresentWnd(1, 11);
    EXPECT_FALSE(engine->IsChatWndOpen());
    EXPECT_EQ(windows.calls.size(), 3u);
    CGameEngine::SetWindows(installed);
}

// Closing asks first when the own user has status 5 and the table is playing. Nothing is closed
// until the box is answered. The answer 0 then sends 202/104 on the game socket, stands the user
// up through the room connection, tells the script, and closes the game a frame later.
TEST_F(GameEngineTest, closeGameAsksWhilePlayingOtherwiseClosesNextFrame) {
    seat(kEngineOwnID, "me", 0, 5);
    table->SetPlaying(1);
    engine->CloseGame(CGameEngine::kCloseGameText);
    const roomtest::OverlayCall* box = overlays.last("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->style, 16);
    EXPECT_EQ(box->text, "您正在游戏中，强退会扣除您的逃跑积分，是否选择强退？");
    EXPECT_EQ(helper.closes, 0);
    box->result(0);
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(helper.closes, 1);
    EXPECT_TRUE(socket.has(202, 104));
    EXPECT_EQ(helper.sends, std::vector<std::string>{"stand up"}) << "through the room connection";
    EXPECT_EQ(calls(), std::vector<std::string>({"lua_EndGameScene"}));

    // The second round has neither the playing table nor the playing status, so no question
    // appears and 202/104 is not sent. The stand-up still goes out, and helper.closes reaches 2
    // because it was not reset with the other recorders.
    table->SetPlaying(0);
    socket.sent.clear();
    helper.sends.clear();
    overlays.calls.clear();
    plaza->GetMeUserItem()->userStatus = 2;
    engine->CloseGame(CGameEngine::kCloseGameText);
    EXPECT_EQ(overlays.last("box"), nullptr);
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(helper.closes, 2);
    EXPECT_FALSE(socket.has(202, 104));
    EXPECT_EQ(helper.sends, std::vector<std::string>{"stand up"});

    // Without a room connection the stand-up goes through the game's own socket.
    engine->SetRoomHelper(nullptr);
    socket.sent.clear();
    engine->CloseGame(CGameEngine::kCloseGameText);
    getest::runFrame();
    getest::runFrame();
    EXPECT_TRUE(socket.has(202, 103));
}

// The engine was given a table pointer in SetUp but has to find the table by its ID in the plaza
// each time. While the table is missing, a chair has no user and closing skips the question,
// although the user's own status is still 5. A new table with ID 0 is picked up without another
// SetTableItem.
TEST_F(GameEngineTest, tableIsLookedUpByIdSoARebuiltRoomIsSeen) {
    seat(kEngineOwnID, "me", 0, 5);
    table->SetPlaying(1);
    ASSERT_NE(engine->GetChairUser(0), nullptr);

    // Leaving or reconfiguring the room frees its tables; the engine must not read the old one.
    plaza->DeleteAllTables();
    // The delete above freed the fixture's table, so the pointer is cleared. From here on seat()
    // must not be given a chair.
    table = nullptr;
    EXPECT_EQ(engine->GetChairUser(0), nullptr);
    engine->CloseGame(CGameEngine::kCloseGameText);
    EXPECT_EQ(overlays.last("box"), nullptr);
    getest::runFrame();
    getest::runFrame();
    EXPECT_EQ(helper.closes, 1);
    EXPECT_FALSE(socket.has(202, 103));

    auto* rebuilt = new tagRoomTable();
    rebuilt->SetTableID(0);
    rebuilt->SetChairCount(3);
    rebuilt->SetChairUser(0, kEngineOwnID);
    rebuilt->SetPlaying(1);
    plaza->InsertTable(rebuilt);
    ASSERT_NE(engine->GetChairUser(0), nullptr);
    EXPECT_EQ(engine->GetChairUser(0)->userID, kEngineOwnID);
    engine->CloseGame(CGameEngine::kCloseGameText);
    EXPECT_NE(overlays.last("box"), nullptr);
}

// The charm line is the gift's change times the count, with its sign choosing the wording: 10
// times 3 is an increase of 30, and -4 times 2 a decrease of 8. Gift 2 is not in the gift list, so
// its text ends after the name with no number.
TEST_F(GameEngineTest, giftNoticeTexts) {
    seat(11, "ann", 0);
    seat(12, "bob", 1);
    tagGiftItem gift{};
    gift.giftID = 8;
    gift.charmChange = -4;
    plaza->GetGiftList().push_back(gift);
    gift.giftID = 0;
    gift.charmChange = 10;
    plaza->GetGiftList().push_back(gift);
    // Charms at the ends of 32 bits: the product is shown whole.
    gift.giftID = 9;
    // The limits need 64-bit arithmetic. Negating INT32_MIN gives 2147483648, one more than 32
    // signed bits hold, and 2147483647 times 65535 is 140735340806145.
    gift.charmChange = INT32_MIN;
    plaza->GetGiftList().push_back(gift);
    gift.giftID = 1;
    gift.charmChange = INT32_MAX;
    plaza->GetGiftList().push_back(gift);
    struct Case {
        uint32_t giver, receiver;
        uint16_t gift, count;
        bool shown;
        std::string text;
    } cases[] = {
        {11, 12, 0, 3, true, "ann 深情地赠送 bob 掌声1次，共3次 ，恭喜 [ bob ] 魅力值增加 30 点！"},
        {11, 12, 8, 2, true, "ann 狠狠地砸了 bob 臭蛋1个，共2个 ，抱歉 [ bob ] 魅力值减少 8 点！"},
        {12, 11, 2, 1, true, "bob 深情地赠送 ann 鲜花1朵，共1朵 ，恭喜 [ ann ]"},
        {11, 12, 9, 1, true, "ann 狠狠地砸了 bob 砖头1块，共1块 ，抱歉 [ bob ] 魅力值减少 2147483648 点！"},
        {11, 12, 1, 65535, true,
         "ann 深情地赠送 bob 香吻1个，共65535个 ，恭喜 [ bob ] 魅力值增加 140735340806145 点！"},
        {99, 12, 0, 1, false, ""},
        {11, 99, 0, 1, false, ""},
        {11, 12, 11, 1, false, ""},
    };
    for (const Case& c : cases) {
        tagGiftNoticeMsg msg{1, c.giver, c.receiver, c.gift, c.count};
        // An unknown giver, an unknown receiver or a gift without a text makes BuildGiftNotice
        // return false. In that case it must leave the caller's string as it was, which this
        // filler makes visible.
        std::string text = "untouched";
        EXPECT_EQ(BuildGiftNotice(*plaza, msg, text), c.shown) << c.gift;
        EXPECT_EQ(text, c.shown ? c.text : "untouched");
    }
    // Inside the game, a kind-1 notice becomes a toast unless the script handled it.
    Payload p = Payload().u8(1).u32(11).u32(12).u16(0).u16(3);
    // The 13 bytes are kind, giver, receiver, gift and count. They describe the same gift as the
    // first row, so the toast must carry that row's text.
    engine->OnSocketMainPresent(501, p.data(), static_cast<uint16_t>(p.size()));
    const roomtest::OverlayCall* toast = overlays.last("toast");
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text, cases[0].text);
    EXPECT_EQ(toast->style, 200);
    EXPECT_EQ(toast->position, 0);
    overlays.calls.clear();
    run("presentHandled = true");
    engine->OnSocketMainPresent(501, p.data(), static_cast<uint16_t>(p.size()));
    // Kind 2 must not make a toast even though the script leaves it unhandled. The single check at
    // the end covers this message and the handled one before it, since the overlays were last
    // cleared ahead of both.
    Payload kind2 = Payload().u8(2).u32(11).u32(12).u16(0).u16(3);
    run("presentHandled = false");
    engine->OnSocketMainPresent(501, kind2.data(), static_cast<uint16_t>(kind2.size()));
    EXPECT_EQ(overlays.calls.size(), 0u);
}

} // namespace
