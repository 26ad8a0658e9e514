// Test doubles around the room connection: a room screen, the screen overlays and a game
// engine that record what they are asked, a payload writer for server messages, and a
// folder of minimal game scripts.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "audio/SimpleAudioEngine.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/tagRoomUser.h"
#include "client/game/IGameEngine.h"
#include "client/net/IClientSocket.h"
#include "client/net/IRoomHelper.h"
#include "client/net/IRoomScreen.h"

namespace roomtest {

// The value of a Lua expression as tostring gives it; "error: ..." when it does not run.
inline std::string luaText(lua_State* L, const std::string& expr) {
    // The text is pasted inside a call, so it must be an expression, not a statement: "1+1" gives
    // "2" and an unset global gives "nil".
    const std::string code = "return tostring(" + expr + ")";
    // Non-zero covers both a text that does not compile and one that fails while running; either
    // way the message is on top of the stack.
    if (luaL_dostring(L, code.c_str()) != 0) {
        // Copied into a string before the stack is cleared, because Lua's pointer is only good
        // while the value is on the stack.
        std::string error = std::string("error: ") + lua_tostring(L, -1);
        lua_settop(L, 0);
        return error;
    }
    std::string out = lua_tostring(L, -1);
    // Empties the whole stack, including anything the caller had left there.
    lua_settop(L, 0);
    return out;
}

// Little-endian payload writer.
struct Payload {
    std::vector<uint8_t> bytes;
    // Keeps the low 8 bits only. Like the other writers it returns the payload itself, so that
    // calls chain in wire order.
    Payload& u8(uint32_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Low byte first, and bits above 16 are dropped: 7600 (0x1DB0) is written as B0 1D.
    Payload& u16(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    // Low half first: 501001 (0x0007A509) is written as 09 A5 07 00.
    Payload& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Goes through uint64_t so that the shift works on the plain bit pattern of a negative value;
    // -1 becomes eight FF bytes.
    Payload& i64(int64_t v) { return u32(static_cast<uint32_t>(uint64_t(v))).u32(static_cast<uint32_t>(uint64_t(v) >> 32)); }
    // Adds neither a length nor a closing zero; callers write those themselves where the message
    // has them.
    Payload& raw(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Payload& zeros(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    // A text of exactly width bytes, zero-padded.
    Payload& field(const std::string& s, size_t width) {
        // Cutting first keeps the subtraction below from wrapping under zero. With width 4, "ab"
        // becomes "ab" and two zeros, while "abcdef" becomes "abcd" with no closing zero.
        std::string t = s.substr(0, width);
        raw(t);
        return zeros(width - t.size());
    }
    Payload& descriptor(uint16_t type, const std::string& data) {
        // The size comes before the type and counts the data only, not this 4-byte head. Type 3
        // with "bob" and its zero gives 04 00 03 00 62 6F 62 00.
        u16(static_cast<uint16_t>(data.size())).u16(type);
        return raw(data);
    }
    size_t size() const { return bytes.size(); }
    const uint8_t* data() const { return bytes.data(); }
};

// The defaults describe a user at no table: both places 0xFFFF and status 1, so {2002, "bob"} is
// enough for a bystander.
struct UserFields {
    uint32_t userID = 0;
    std::string accounts;   // GB2312 (ASCII in tests)
    uint16_t tableID = 0xFFFF;
    uint16_t chairID = 0xFFFF;
    uint8_t status = 1;
    int64_t score = 0;
    int64_t gold = 0;
    uint8_t gender = 1;
    uint32_t charm = 0;
};

// 202/110: the 169-byte fixed part, then descriptor 3 (accounts).
inline Payload userEnter(const UserFields& u) {
    Payload p;
    // The second ID is derived from the first, so user 2002 carries 502002. This row fills bytes 0
    // to 25, with charm at 18.
    p.u16(1).u32(u.userID).u32(u.userID + 500000).u32(0).u32(0).u32(u.charm).u32(0);
    // Gender lands at byte 26, the table at 29, the chair at 31 and the status at 33; the score
    // follows at 34 and the gold at 42.
    p.u8(u.gender).u8(0).u8(0).u16(u.tableID).u16(u.chairID).u8(u.status);
    p.i64(u.score).i64(u.gold).i64(0);
    // The fields above take 58 bytes, so 111 zeros follow. The subtraction is unsigned: fields
    // added above must come out of this padding and never pass 169.
    p.zeros(169 - p.size());
    // An empty name sends no descriptor at all, leaving 169 bytes. "bob" adds a 4-byte head and 4
    // bytes of text with its zero, 177 in all.
    if (!u.accounts.empty()) p.descriptor(3, u.accounts + std::string(1, '\0'));
    return p;
}

// Nine bytes: the user at 0, the table at 4, the chair at 6 and the status at 8.
inline Payload userStatus(uint32_t userID, uint16_t table, uint16_t chair, uint8_t status) {
    return Payload().u32(userID).u16(table).u16(chair).u8(status);
}

inline Payload chatMessage(uint32_t sender, uint32_t target, const std::string& text) {
    Payload p;
    // The length counts the closing zero, so "hi" is sent as 3. The head is 14 bytes, which makes
    // that message 17 bytes long.
    p.u16(static_cast<uint16_t>(text.size() + 1)).u32(0).u32(sender).u32(target).raw(text).u8(0);
    return p;
}

inline Payload systemMessage(uint16_t flags, const std::string& text) {
    // The length again includes the closing zero: "hi" gives length 3 and 7 bytes in total.
    return Payload().u16(flags).u16(static_cast<uint16_t>(text.size() + 1)).raw(text).u8(0);
}

inline Payload roomConfig(uint16_t tables, uint16_t chairs, uint32_t value) {
    Payload p;
    p.u16(0).u16(tables).u16(chairs).u32(value);
    // Ten bytes are written above, so 21 zeros bring the message to its 31 bytes.
    return p.zeros(31 - p.size());
}

// An in-process room socket that records every packet sent through it.
struct SentPacket {
    uint16_t mainCmd;
    uint16_t subCmd;
    std::vector<uint8_t> body;
};
// Opens no connection. Sends report success, the status is a constant 1, and ticks and packet
// counts stay 0 however much is sent, so look in sent for what happened.
class RecordingSocket : public IClientSocket {
public:
    void CloseSocket() override {}
    int ConnectByAddr(uint32_t, uint16_t) override { return 0; }
    int ConnectByName(const char*, uint16_t) override { return 0; }
    // Goes through SendData, so a bare command is recorded too, with an empty body.
    bool SendCmd(uint16_t m, uint16_t s) override { return SendData(m, s, nullptr, 0); }
    bool SendData(uint16_t m, uint16_t s, const void* d, uint16_t n) override {
        const auto* p = static_cast<const uint8_t*>(d);
        // Copies the bytes, so the record stays good after the sender's buffer is gone. A null
        // pointer gives an empty body whatever size came with it.
        sent.push_back({m, s, p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>()});
        return true;
    }
    uint16_t GetSocketID() override { return 0; }
    void SetSocketID(uint16_t) override {}
    bool SetSocketSink(ISocketSink*) override { return true; }
    uint8_t GetSocketStatus() override { return 1; }
    uint32_t GetLastSendTick() override { return 0; }
    uint32_t GetLastRecvTick() override { return 0; }
    uint32_t GetSendPacketCount() override { return 0; }
    uint32_t GetRecvPacketCount() override { return 0; }
    // Looks at the two command numbers only; to check a body, or how often a packet went out, walk
    // sent.
    bool has(uint16_t m, uint16_t s) const {
        for (const auto& p : sent) {
            if (p.mainCmd == m && p.subCmd == s) return true;
        }
        return false;
    }
    std::vector<SentPacket> sent;
};

// Counts the leaves and closes and names each send in sends; the sends go
// on to sendsTo (a real room connection over a recording socket) when one is set.
class RecordingRoomHelper : public IRoomHelper {
public:
    // The door is made with this helper as its target, and adopt takes over the reference that new
    // gave instead of adding a second one.
    RecordingRoomHelper() : door(ge::RefPtr<RoomDoor>::adopt(new RoomDoor(this))) {}
    // Another holder of a reference can keep the door beyond this object, so it is closed here and
    // not merely let go.
    ~RecordingRoomHelper() override { door->Close(); }
    // Leaving and closing are counted and go no further, even when sendsTo is set.
    void LeaveRoom() override { ++leaves; }
    void CloseGameView() override { ++closes; }
    void StartGame(uint16_t tableID) override {
        // Noted before it is passed on, so the entry is there whether or not a connection is set.
        // The arguments are not kept; see them in the packet the connection sends.
        sends.push_back("start");
        if (sendsTo) sendsTo->StartGame(tableID);
    }
    bool SendUserSitDown(uint16_t tableID, uint16_t chairID, const std::string& password) override {
        sends.push_back("sit down");
        // With no connection set, this and the other sends that return a bool answer false, which
        // the caller sees as a send that failed.
        return sendsTo && sendsTo->SendUserSitDown(tableID, chairID, password);
    }
    bool SendStandUp() override {
        sends.push_back("stand up");
        return sendsTo && sendsTo->SendStandUp();
    }
    bool SendUserChat(uint32_t target, const std::string& text) override {
        sends.push_back("chat");
        return sendsTo && sendsTo->SendUserChat(target, text);
    }
    bool SendGameChat(uint32_t target, const std::string& text) override {
        sends.push_back("game chat");
        return sendsTo && sendsTo->SendGameChat(target, text);
    }
    bool SendHorn(uint8_t place, const std::string& sender, const std::string& text, uint32_t value) override {
        sends.push_back("horn");
        return sendsTo && sendsTo->SendHorn(place, sender, text, value);
    }
    bool SendPresent(uint8_t place, uint32_t giver, uint32_t receiver, uint16_t count, uint16_t giftID,
                     const std::string& bankPassword) override {
        sends.push_back("present");
        return sendsTo && sendsTo->SendPresent(place, giver, receiver, count, giftID, bankPassword);
    }
    void DetachGameChat() override {
        // Passed on without an entry in sends.
        if (sendsTo) sendsTo->DetachGameChat();
    }
    RoomDoor* GetDoor() override { return door.get(); }

    // Borrowed, not owned: clear it before the connection is destroyed, as the room screen fixture
    // does in its TearDown.
    IRoomHelper* sendsTo = nullptr;
    std::vector<std::string> sends;
    int leaves = 0;
    int closes = 0;

private:
    ge::RefPtr<RoomDoor> door;
};

struct OverlayCall {
    std::string kind;   // "box", "wait", "closeWait", "toast"
    // A plain pointer that does not keep the node alive: compare it, but do not follow it once the
    // node may be gone.
    ge::Node* node;
    std::string text;
    int style;          // button style, close visible (wait), opacity (toast)
    // Only a toast fills this in; the other kinds leave it 0.
    int position;
    // Set for "box" only, as onClose is for "wait" only.
    MessageBoxResult result;
    std::function<void()> onClose;
};

class FakeOverlays : public IScreenOverlays {
public:
    void ShowMessageBox(ge::Node* node, const std::string& text, int style, const MessageBoxResult& result) override {
        // The answer callback is stored and not run, so a box stays unanswered until the test
        // calls result itself.
        calls.push_back({"box", node, text, style, 0, result, nullptr});
    }
    void ShowWaittingLayer(ge::Node* node, const std::string& text, const std::function<void()>& onClose,
                           bool closeVisible) override {
        // Nothing closes by itself: the test plays the user's close by calling onClose. Style
        // holds 1 when the close button was to be visible, otherwise 0.
        calls.push_back({"wait", node, text, closeVisible ? 1 : 0, 0, nullptr, onClose});
    }
    void CloseWaittingLayer(ge::Node* node) override { calls.push_back({"closeWait", node, "", 0, 0, nullptr, nullptr}); }
    void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position) override {
        calls.push_back({"toast", node, text, opacity, position, nullptr, nullptr});
    }
    const OverlayCall* last(const std::string& kind) const {
        // Searches from the newest call back and gives null when there is none of that kind. The
        // pointer leads into calls, and a further overlay call may move the elements, so copy a
        // callback out before running it.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->kind == kind) return &*it;
        }
        return nullptr;
    }
    int count(const std::string& kind) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& c : calls) n += c.kind == kind;
        return n;
    }
    std::vector<OverlayCall> calls;
};

class FakeRoomScreen : public ge::Node, public IRoomScreen {
public:
    static FakeRoomScreen* create() {
        auto* screen = new FakeRoomScreen();
        screen->init();
        // The pool holds the only reference until someone adds the screen to a parent or retains
        // it; with neither, it is gone when the pool is next drained.
        screen->autorelease();
        return screen;
    }
    ge::Node* GetNode() override { return this; }
    void LoadMatchDetail(uint16_t kindID, uint16_t serverID, const std::string& text) override {
        // Kind 71 on server 7101 with text "x" is logged as "match:71/7101:x".
        log.push_back("match:" + std::to_string(kindID) + "/" + std::to_string(serverID) + ":" + text);
    }
    void SetRoomHelper(IRoomHelper* h) override {
        helper = h;
        // The two setters log that they were called, even with null, so a test can check their
        // order; the pointer itself is in helper.
        log.push_back("helper");
    }
    void SetClientSocket(IClientSocket* s) override {
        socket = s;
        // The line for a socket reads "sink", so that is the word to search for.
        log.push_back("sink");
    }
    // Chat lines, refreshes and leave messages are kept apart from log, so their order against its
    // entries cannot be read back.
    void AddChatMessage(int kind, const std::string& text) override { chat.push_back({kind, text}); }
    void RefreshUserList() override { ++refreshes; }
    void ShowHornMessage(const std::string& text) override { log.push_back("horn:" + text); }
    // Only notes the text; the screen stays where it is.
    void ShowMessageAndLeave(const std::string& text) override { leaveMessages.push_back(text); }
    void ShowUserInfo(uint32_t userID) override { log.push_back("userInfo:" + std::to_string(userID)); }

    // This and the socket are borrowed, and this class never clears them.
    IRoomHelper* helper = nullptr;
    IClientSocket* socket = nullptr;
    std::vector<std::string> log;
    std::vector<std::pair<int, std::string>> chat;
    std::vector<std::string> leaveMessages;
    int refreshes = 0;
};

// Records the effects played; install with sound::SimpleAudioEngine::setInstance and put the
// default back before it goes.
class RecordingAudio : public sound::SimpleAudioEngine {
public:
    unsigned int playEffect(const char* path, bool, float, float, float) override {
        effects.push_back(path);
        // Every effect gets the same ID 1, so effects cannot be told apart by it. Nothing is
        // played; only the path is kept, not the loop flag or the levels.
        return 1;
    }
    std::vector<std::string> effects;
};

// Records every call as one line into a log that outlives the engine.
class FakeGameEngine : public IRoomGameEngine {
public:
    // The log is borrowed and must outlive the engine, since even the destructor writes to it.
    explicit FakeGameEngine(std::vector<std::string>* log) : out(log) {}
    ~FakeGameEngine() override { out->push_back("destroyed"); }

    // Answers false like every bool call here, because rec does; a test that needs a successful
    // init needs another engine.
    bool OnInitGameEngine() override { return rec("init"); }
    bool OnResetGameEngine() override { return rec("reset"); }
    bool OnEventGameClockKill(uint16_t) override { return rec("clockKill"); }
    bool OnEventGameClockInfo(uint16_t, int32_t, int32_t) override { return rec("clockInfo"); }
    bool OnTimer(int32_t) override { return rec("timer"); }
    bool OnEventFrameMessage(uint16_t, const void*, uint16_t) override { return rec("frameMsg"); }
    bool OnEventPresentMessage(uint16_t, const void*, uint16_t) override { return rec("presentMsg"); }
    bool OnEventGameMessage(uint16_t sub, const void*, uint16_t size) override {
        // Keeps the sub command and the size but not the bytes: sub command 100 with 4 bytes
        // becomes "game:100:4".
        return rec("game:" + std::to_string(sub) + ":" + std::to_string(size));
    }
    bool OnEventExtendMessage(uint16_t, const void*, uint16_t) override { return rec("extendMsg"); }
    bool OnEventGameScene(uint8_t, bool, const void*, uint16_t) override { return rec("scene"); }
    bool OnEventLookonChanged(bool, const void*, uint16_t) override { return rec("lookon"); }
    void OnEventChatMessage(tagRoomUser*, tagRoomUser*, const char*) override { rec("chat"); }
    void OnEventMatchWaitting(bool) override { rec("matchWait"); }
    void OnEventUserEnter(tagRoomUser* u, uint16_t chair, bool look) override { user("enter", u, chair, look); }
    void OnEventUserLeave(tagRoomUser* u, uint16_t chair, bool look) override { user("leave", u, chair, look); }
    void OnEventUserScore(tagRoomUser* u, uint16_t chair, bool look) override { user("score", u, chair, look); }
    void OnEventUserStatus(tagRoomUser* u, uint16_t chair, bool look) override { user("status", u, chair, look); }
    void OnEventUserMemberOrder(tagRoomUser* u, uint16_t chair, bool look) override { user("member", u, chair, look); }
    void OnEventActiveOption(const char* text, uint16_t a, uint16_t b) override {
        // The text is joined as a C string, so it must not be null.
        rec(std::string("option:") + text + ":" + std::to_string(a) + ":" + std::to_string(b));
    }
    void SetClientSocket(IClientSocket*) override { rec("socket"); }
    void EndGameScene(bool) override { rec("end"); }
    void OnEventUserScoreSort(int32_t rank, int32_t count) override {
        rec("sort:" + std::to_string(rank) + "/" + std::to_string(count));
    }
    void SetRoomHelper(IRoomHelper*) override { rec("helper"); }
    void SetPlazaData(CPlazaData*) override { rec("plaza"); }
    // Tells a table from none but not which table it was.
    void SetTableItem(tagRoomTable* t) override { rec(t ? "table" : "noTable"); }
    void SetServerInfo(tagServerInfo*) override { rec("serverInfo"); }
    void PrepareGameEngine() override { rec("prepare"); }
    void StartGameEngine() override { rec("start"); }
    bool OnSocketMainFrame(uint16_t sub, const void*, uint16_t) override { return rec("frame:" + std::to_string(sub)); }
    bool OnSocketMainPresent(uint16_t sub, const void*, uint16_t) override {
        return rec("present:" + std::to_string(sub));
    }
    bool OnSocketMainExtend(uint16_t sub, const void*, uint16_t) override { return rec("extend:" + std::to_string(sub)); }
    void DelayCloseGame(bool close) override { rec(close ? "delayClose:true" : "delayClose:false"); }

private:
    bool rec(const std::string& line) {
        out->push_back(line);
        // The fixed false lets each bool override record and answer in one expression; the void
        // ones ignore it.
        return false;
    }
    void user(const char* what, tagRoomUser* u, uint16_t chair, bool look) {
        // A null user is written as ID 0. User 2002 entering on chair 1 gives "enter:2002:1", and
        // "enter:2002:1:lookon" when look is set.
        out->push_back(std::string(what) + ":" + std::to_string(u ? u->userID : 0) + ":" + std::to_string(chair) +
                       (look ? ":lookon" : ""));
    }
    std::vector<std::string>* out;
};

// Minimal game scripts under dir/src: the common script counts its loads; the game's main
// answers the scene functions as the globals initMode / startResult say ('halfBuilt': a layer
// with an update and a script timer, then an error), and pushes as many scenes in
// lua_StartGameScene as startPushes says.
inline void writeGameScripts(const std::string& dir, const std::string& folder) {
    namespace fs = std::filesystem;
    // Creates missing parents too and accepts folders that already exist, so several games can
    // share one dir.
    fs::create_directories(dir + "/src/common");
    fs::create_directories(dir + "/src/game/" + folder);
    // The unnamed stream closes at the end of the statement, so the file is fully written before
    // any script is loaded. Loading it twice gives commonLoads 2.
    std::ofstream(dir + "/src/common/game.lua") << "commonLoads = (commonLoads or 0) + 1\n";
    // The globals are read at call time, so a test sets them before the function runs. With none
    // set, init returns a userdata from newproxy and start pushes no scene and returns true, since
    // nil is not false. In 'halfBuilt' the layer and timer are registered before the error, so
    // halfUpdates and halfTicks show whether what a failed init left behind still runs. With
    // startPushes at 2, start pushes two scenes before it returns, even if startResult is false.
    std::ofstream(dir + "/src/game/" + folder + "/main.lua")
        << "mainLoads = (mainLoads or 0) + 1\n"
           "function lua_InitGameScene()\n"
           "  inits = (inits or 0) + 1\n"
           "  if initMode == 'bool' then return true end\n"
           "  if initMode == 'error' then error('no scene') end\n"
           "  if initMode == 'halfBuilt' then\n"
           "    local director = ge.Director:getInstance()\n"
           "    halfLayer = ge.Layer:create()\n"
           "    director:getRunningScene():addChild(halfLayer)\n"
           "    halfLayer:scheduleUpdateWithPriorityLua(function() halfUpdates = (halfUpdates or 0) + 1 end, 0)\n"
           "    director:getScheduler():scheduleScriptFunc(function() halfTicks = (halfTicks or 0) + 1 end, 0, false)\n"
           "    error('half built')\n"
           "  end\n"
           "  return newproxy()\n"
           "end\n"
           "function lua_StartGameScene()\n"
           "  for i = 1, (startPushes or 0) do ge.Director:getInstance():pushScene(ge.Scene:create()) end\n"
           "  return startResult ~= false\n"
           "end\n"
           "function lua_ShowGameInfo() infos = (infos or 0) + 1 end\n";
}

} // namespace roomtest

