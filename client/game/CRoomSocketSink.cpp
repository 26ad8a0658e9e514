// CRoomSocketSink: logon, users, tables, system messages, game start and end, leaving.
// Main thread only.
// Sections: Deferred events; Life cycle; Connect and logon; The logon's time limits: the lobby's
// silence limit and the whole logon's ceiling; Dispatch; Users; Configuration, tables, system,
// online counts, matches; Closing with a message; Game; Leaving and sending.
#include "client/game/CRoomSocketSink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/Scheduler.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CGameListItem.h"
#include "client/data/CPlazaData.h"
#include "client/data/CServerListData.h"
#include "client/data/tagRoomUser.h"
#include "client/settings/CAppSettings.h"
#include "client/data/GiftTexts.h"
#include "client/game/CGameEngine.h"
#include "client/game/IGameEngine.h"
#include "client/game/LuaCaller.h"
#include "client/net/CRecvPacketHelper.h"
#include "client/net/IRoomScreen.h"
#include "client/net/RoomMessages.h"
#include "client/settings/CProtocolSettings.h"
#include "platform/Device.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

namespace {

// Points at the sink built last. The destructor clears it only while it still names the dying
// sink, so destroying an older sink after a newer one was built leaves the newer one reachable.
// Deferred events, message box answers and the script stop handler consult it before they touch a
// sink.
CRoomSocketSink* g_currentRoomSink = nullptr;

constexpr const char* kRoomTextConnecting = "正在连接房间......";
constexpr const char* kRoomTextLoggingOn = "正在登录房间......";
constexpr const char* kRoomTextLoading = "正在加载房间......";
// Takes the kind's name first and the room's name second, both already converted for display.
constexpr const char* kRoomTextLockedIn = "系统检测到您锁定在[%s]-[%s]，请先进入该房间解锁！";
constexpr const char* kRoomTextLockUnknown = "系统检测不到您锁定在哪个房间，请联系客服解决！";
constexpr const char* kRoomTextConnectionLost = "网络连接中断，请重新连接。";
// A refusal that carries no words of its own (the code alone).
constexpr const char* kRoomTextRefused = "进入房间失败，请稍后重试！";
constexpr const char* kRoomTextChatTo = "%s对%s说：";
constexpr const char* kRoomTextChat = "%s说：";
constexpr const char* kRoomTextInvite = "[%s]邀请你加入第[%d]游戏桌进行游戏，是否同意？";
constexpr const char* kRoomTextTableFull = "对不起，该桌已经没有空闲座位！";
constexpr const char* kRoomTextCreateFailed = "游戏启动错误：创建场景失败！";
constexpr const char* kRoomTextSwitchFailed = "游戏启动错误：切换场景失败！";

// A scheduled callback is found again by its key together with its target, which for these three
// is m_events. Scheduling and unscheduling must use the same pair, or the callback goes on
// running.
constexpr const char* kRoomLogonWatchKey = "roomlogonwatch";
constexpr const char* kRoomEndFailedGameKey = "endfailedgame";
constexpr const char* kRoomGameScenesWatchKey = "gamesceneswatch";

// Bits of a system message's flags, tested in OnSocketMainSystem. The leave mask is 0x5000, and
// one of its two bits is enough to leave.
constexpr uint16_t kRoomSysFlagChat = 0x0001;
constexpr uint16_t kRoomSysFlagBox = 0x0002;
constexpr uint16_t kRoomSysFlagEndGame = 0x0008;
constexpr uint16_t kRoomSysFlagLeave = 0x1000 | 0x4000;

// Server text for display; the converter's buffer is reused, so take a copy at once.
std::string roomText(const char* gb2312) { return std::string(GBK2UTF8(gb2312 ? gb2312 : "")); }
// Goes through c_str(), so text after an embedded zero byte is dropped.
std::string roomText(const std::string& gb2312) { return roomText(gb2312.c_str()); }

// The arguments go straight to snprintf, so their number and types must match the format: const
// char* for %s, never a std::string, and int for %d.
template <typename... Args>
std::string roomFormat(const char* format, Args... args) {
    // Holds 1023 bytes and the terminator; a longer result is cut. Text of unknown length is
    // therefore better appended afterwards, as OnSubUserChat does with the message itself.
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

// A fixed text field up to its first zero, never past its end.
template <size_t N>
std::string roomField(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The whole target is zeroed first and at most N - 1 bytes are copied, so the field stays
// terminated and keeps no rest of a longer old text. With an 8-byte target and a 10-character
// source, 7 characters are copied and the eighth byte stays zero. The two fields must not overlap.
template <size_t N>
void roomCopyField(char (&to)[N], const char* from, size_t fromSize) {
    std::memset(to, 0, N);
    std::memcpy(to, from, std::min(N - 1, strnlen(from, fromSize)));
}

// The device's vendor identifier, sent as the machine id (the message cuts it to 32 characters).
std::string roomMachineID() {
    const char* machine = ge::Device::getVendorIdentifier();
    // A std::string must not be built from a null pointer, so a device without an identifier gives
    // an empty machine id.
    return machine ? machine : "";
}

// Null when there is no director. The callers test for that and skip their scheduling, so a posted
// event is then dropped rather than run at once.
ge::Scheduler* roomScheduler() {
    ge::Director* director = ge::Director::getInstance();
    return director ? director->getScheduler() : nullptr;
}

} // namespace

// [SECTION] Deferred events

CRoomSockEventHelper::~CRoomSockEventHelper() {
    // Posted events are scheduled with this helper as their target, so they have to leave the
    // scheduler before the helper's memory goes.
    if (ge::Scheduler* scheduler = roomScheduler()) scheduler->unscheduleAllForTarget(this);
}

// The two events have separate keys, so one can be pending or be looked up without the other.
// Whatever is not kEventCloseGameView counts as the connect event, the same split the callback in
// PostEvent makes.
const char* CRoomSockEventHelper::GetEventKey(int event) {
    return event == kEventCloseGameView ? "closegameview" : "connectserver";
}

// Hands the event to the scheduler instead of acting on it, so the work runs after the caller has
// returned. That lets a game ask for its own closing without its engine being destroyed under the
// running call.
void CRoomSockEventHelper::PostEvent(int event) {
    ge::Scheduler* scheduler = roomScheduler();
    if (!scheduler) return;
    scheduler->schedule(
        [event](float) {
            // The connection that posted may be gone: the event goes to the current one, if any.
            CRoomSocketSink* sink = CRoomSocketSink::GetCurrent();
            if (!sink) return;
            if (event == kEventCloseGameView) {
                sink->DoCloseGameView();
            } else {
                sink->DoConnectServer();
            }
        },
        this, 0.0f, 0, 0.0f, false, GetEventKey(event));
}

// Asks with the same key and target that PostEvent schedules under. Without a scheduler nothing
// can be pending, so the answer is false.
bool CRoomSockEventHelper::IsPending(int event) {
    ge::Scheduler* scheduler = roomScheduler();
    return scheduler && scheduler->isScheduled(GetEventKey(event), this);
}

// [SECTION] Life cycle

CRoomSocketSink::CRoomSocketSink() {
    m_events = ge::RefPtr<CRoomSockEventHelper>::adopt(new CRoomSockEventHelper());
    m_door = ge::RefPtr<RoomDoor>::adopt(new RoomDoor(this));
    m_socket.SetSocketSink(this);
    // The default maker of game engines. StartGame calls it for a new game and hands the result to
    // m_gameEngine, which owns it from then on; a maker that returns null makes the start fail
    // with a message.
    m_gameEngineFactory = []() -> IRoomGameEngine* { return new CGameEngine(); };
    g_currentRoomSink = this;
}

CRoomSocketSink::~CRoomSocketSink() {
    // Done before the rest of the teardown, so that callbacks which look up the current sink no
    // longer find this one. A newer sink that has taken the place is left alone.
    if (g_currentRoomSink == this) g_currentRoomSink = nullptr;
    m_door->Close();
    EndLogonWatch();
    // This callback captures the sink itself and does not look up the current one, so it must not
    // outlast the sink.
    if (ge::Scheduler* scheduler = roomScheduler()) scheduler->unschedule(kRoomEndFailedGameKey, m_events.get());
    m_socket.CloseSocket();
    m_socket.SetSocketSink(nullptr);
    DestroyGameEngine();
    ForgetRoomScreen();
}

CRoomSocketSink* CRoomSocketSink::GetCurrent() { return g_currentRoomSink; }

void CRoomSocketSink::SetOwnerLayer(ge::Ref* layer) { m_ownerLayer = layer; }

IScreenOverlays* CRoomSocketSink::Overlays() const {
    // An overlay object set on this sink wins over the shared default; the waiting layers, boxes
    // and toasts in this code are reached through here.
    return m_overlays ? m_overlays : IScreenOverlays::GetDefault();
}

// Null when no owner was set, and also when the owner is not a node, because the cast is checked
// at run time.
ge::Node* CRoomSocketSink::OwnerNode() const { return dynamic_cast<ge::Node*>(m_ownerLayer.get()); }

// Null before the room screen is made and after ForgetRoomScreen. Callers use that as the test for
// whether there is a room to show something on.
ge::Node* CRoomSocketSink::RoomNode() const { return m_roomScreen ? m_roomScreen->GetNode() : nullptr; }

void CRoomSocketSink::ForgetRoomScreen() {
    if (!m_roomScreen) return;
    // The plain pointer is cleared before the node's reference is given up, so m_roomScreen never
    // names a screen that this release may have destroyed.
    m_roomScreen = nullptr;
    m_roomNode.reset();
}

void CRoomSocketSink::DestroyGameEngine() {
    // The scenes watch belongs to one game and must stop with it. An EndFailedGame that is already
    // queued is not removed here; it finds no running game and returns.
    if (ge::Scheduler* scheduler = roomScheduler()) scheduler->unschedule(kRoomGameScenesWatchKey, m_events.get());
    m_gameEngine.reset();
    // What the game's scripts scheduled or listened for ends with it.
    m_scriptScope.End();
}

// [SECTION] Connect and logon

void CRoomSocketSink::ConnectRoomServer() {
    CClientSocket* socket = &m_socket;
    Overlays()->ShowWaittingLayer(OwnerNode(), kRoomTextConnecting, [socket] { socket->CloseSocket(); }, true);
    // The overlay is up before the connection is tried. DoConnectServer runs on a later scheduler
    // update, and the outcome arrives in OnSocketConnect.
    m_events->PostEvent(CRoomSockEventHelper::kEventConnectServer);
}

void CRoomSocketSink::DoConnectServer() {
    if (!m_serverItem) {
        ge::logWarning("CRoomSocketSink: no room to connect to");
        // No socket event will follow when nothing is connected, so the overlay from
        // ConnectRoomServer has to be closed here.
        Overlays()->CloseWaittingLayer(OwnerNode());
        return;
    }
    // A mark left by an earlier refusal would make OnSocketClose swallow the loss of this new
    // connection without a word.
    m_closedByRefusal = false;
    m_socket.AsyncConnectByAddr(m_serverItem->GetServerAddr(), m_serverItem->GetServerPort());
}

void CRoomSocketSink::OnSocketConnect(uint16_t, uint32_t errorCode, const char* text) {
    if (errorCode != CClientSocket::kConnectOk) {
        Overlays()->CloseWaittingLayer(OwnerNode());
        // A failed connection without any text only loses its overlay; no empty box is shown.
        if (text && *text) Overlays()->ShowMessageBox(OwnerNode(), text, kMessageBoxOneButton, nullptr);
        return;
    }
    // The overlay's close gives the logon up and closes the connection.
    Overlays()->ShowWaittingLayer(OwnerNode(), kRoomTextLoggingOn, [this] { CancelLogon(); }, true);
    // The watch starts before the request goes out, so a connection that breaks during the send
    // already counts as lost during the logon.
    StartLogonWatch();
    SendLogonRoom();
}

// [SECTION] The logon's time limits: the lobby's silence limit and the whole logon's ceiling

void CRoomSocketSink::StartLogonWatch() {
    // This flag, apart from the timing, is what tells OnSocketClose that a close belongs to the
    // logon. It is set even without a scheduler, in which case the time limits are not advanced.
    m_logonPending = true;
    m_logonWatch.Start(m_socket);
    ge::Scheduler* scheduler = roomScheduler();
    if (!scheduler) return;
    // Every frame, in the scheduler's time; the key goes with the sink (its destructor ends it).
    scheduler->schedule([this](float elapsed) { OnLogonWatchTick(elapsed); }, m_events.get(), 0.0f,
                        ge::kRepeatForever, 0.0f, false, kRoomLogonWatchKey);
}

// Can be called when no watch is running, as LeaveRoom and the destructor may do. It also clears
// m_logonPending, so whoever needs to know whether the logon was under way must read that flag
// first.
void CRoomSocketSink::EndLogonWatch() {
    m_logonPending = false;
    m_logonWatch.Stop();
    if (ge::Scheduler* scheduler = roomScheduler()) scheduler->unschedule(kRoomLogonWatchKey, m_events.get());
}

void CRoomSocketSink::OnLogonWatchTick(float elapsed) {
    // Each tick hands the elapsed time to the watch, which answers with one of three outcomes:
    // still waiting, the whole logon too long, or the server silent too long. The last two differ
    // only in the log line.
    const CLogonWatch::Verdict verdict = m_logonWatch.Advance(m_socket, elapsed);
    if (verdict == CLogonWatch::Verdict::kWaiting) return;
    if (verdict == CLogonWatch::Verdict::kTooLong) {
        ge::logWarning("CRoomSocketSink: the room logon took more than %u s in all (PLAZA_MAX_LOGON_SECONDS); "
                       "messages heard: %u",
                       CLogonWatch::GetMaxLogonSeconds(), m_logonWatch.GetMessagesHeard());
    } else {
        ge::logWarning("CRoomSocketSink: the game server was silent for %g s during the room logon; messages heard: %u",
                       static_cast<double>(CProtocolSettings::GetInstance().GetLogonTimeout()),
                       m_logonWatch.GetMessagesHeard());
    }
    // Only the tick is removed here, not the whole watch through EndLogonWatch. m_logonPending has
    // to stay true, because OnSocketClose reads it to take the overlay down and show the
    // connection-lost box.
    if (ge::Scheduler* scheduler = roomScheduler()) scheduler->unschedule(kRoomLogonWatchKey, m_events.get());
    // The close notice that follows tells the player, as a dropped connection does.
    m_socket.CloseSocket();
}

void CRoomSocketSink::CancelLogon() {
    // The reverse of a timeout: the pending flag is cleared before the close. The notice that
    // follows then finds no logon and no room, and the player who gave up is not told that the
    // connection was lost.
    EndLogonWatch();
    m_socket.CloseSocket();
}

void CRoomSocketSink::SendLogonRoom() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    // Without plaza data nothing is sent and nothing is reported; the wait is left to the logon
    // watch.
    if (!plaza) return;
    const tagOwnUserData& own = plaza->GetOwnUser();
    const std::vector<uint8_t> payload =
        BuildLogonRoom(own.userID, roomField(own.passwordDigest), roomMachineID());
    m_socket.SendData(kMdmGrLogon, kSubGrLogonByUserID, payload.data(), static_cast<uint16_t>(payload.size()));
}

void CRoomSocketSink::OnLogonRoomSuccess() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    IRoomScreen* screen = m_roomScreenFactory ? m_roomScreenFactory() : nullptr;
    ge::Node* node = screen ? screen->GetNode() : nullptr;
    if (!node) {
        ge::logWarning("CRoomSocketSink: the room screen could not be made");
        // m_logonPending is still true here, so the close notice is handled as a connection lost
        // during the logon and the player gets a box on the owner node.
        m_socket.CloseSocket();
        return;
    }
    ForgetRoomScreen();
    // The sink takes its own reference to the node beside the plain screen pointer, so the screen
    // stays valid for as long as m_roomScreen is used, whatever happens to its scene.
    m_roomNode = node;
    m_roomScreen = screen;
    if (m_serverItem && m_serverItem->GetServerType() == kMatchServerType) {
        screen->LoadMatchDetail(m_serverItem->GetKindID(), m_serverItem->GetServerID(), "");
    }
    screen->SetClientSocket(&m_socket);
    screen->SetRoomHelper(this);
    ge::Scene* scene = ge::Scene::create();
    // Taken before the room's scene is pushed, so LeaveRoom can pop back to the screen under the
    // room. If the level is 1 here, the room stands at 2 and a game's scene at 3; closing the game
    // returns to 2, leaving the room returns to 1.
    m_roomSceneLevel = GetSceneStackLevel();
    if (scene) {
        scene->addChild(node);
        PushScene(scene);
    }
    m_inRoom = true;
    // This code sets status 2 for the room, 3 while a game runs and 1 after leaving.
    // OnEnterBackground acts on status 3 alone.
    if (plaza) plaza->SetPlazaStatus(2);
    // This layer sits on the room's node and has no close callback. It goes when the logon
    // finishes, is refused or loses its connection, and the logon watch is still running behind
    // it.
    Overlays()->ShowWaittingLayer(node, kRoomTextLoading, nullptr, false);
}

void CRoomSocketSink::OnLogonRoomFailure(const void* data, uint16_t size) {
    EndLogonWatch();
    Overlays()->CloseWaittingLayer(OwnerNode());
    // The close that follows is this refusal's own: it is no lost connection to tell as well.
    m_closedByRefusal = true;
    // m_closedByRefusal must be set before this call, because the close notice is what uses it up.
    m_socket.CloseSocket();
    tagLogonFailure failure;
    // A refusal that cannot be read has still ended the logon, removed the overlay and closed the
    // connection; only the message is left out.
    if (!ReadLogonFailure(data, size, failure)) return;
    std::string text;
    if (failure.errorCode == kLogonFailureLockedIn) {
        CServerListData* list = CServerListData::GetInstance();
        // The room is named only if the refusal carries it, the list knows it and its kind agrees
        // with the refusal. If the refusal says room 12 of kind 5 but the list has room 12 under
        // kind 7, the player gets the text for an unknown room.
        CGameServerItem* server = failure.hasLockedRoom && list ? list->SearchGameServer(failure.lockedServerID) : nullptr;
        CGameKindItem* kind = server && server->GetKindID() == failure.lockedKindID
                                  ? list->SearchGameKind(failure.lockedKindID)
                                  : nullptr;
        if (kind) {
            const std::string kindName = roomText(kind->GetKindName());
            const std::string serverName = roomText(server->GetServerName());
            text = roomFormat(kRoomTextLockedIn, kindName.c_str(), serverName.c_str());
        } else {
            text = kRoomTextLockUnknown;
        }
    } else {
        text = failure.text.empty() ? std::string(kRoomTextRefused) : roomText(failure.text);
    }
    // Refused once the room is up: the room goes with the refusal's words.
    if (m_inRoom && m_roomScreen) {
        if (ge::Node* room = RoomNode()) Overlays()->CloseWaittingLayer(room);
        OnCloseRoomWithMessage(text);
        return;
    }
    Overlays()->ShowMessageBox(OwnerNode(), text, kMessageBoxOneButton, nullptr);
}

void CRoomSocketSink::OnLogonRoomFinish() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return;
    // Out of order, before the room screen: the logon still waits for its room.
    if (m_roomScreen) EndLogonWatch();
    if (ge::Node* node = RoomNode()) Overlays()->CloseWaittingLayer(node);
    if (m_roomScreen) m_roomScreen->ShowUserInfo(plaza->GetOwnUser().userID);
    tagRoomUser* me = plaza->GetMeUserItem();
    // A player whose record already has a table when the logon ends goes straight back into the
    // game there. The own record can be missing, and then no game starts.
    if (me && me->GetTableID() != kInvalidTableID) StartGameAtRoomTable(me->GetTableID());
}

// The own seat the server names is a game only at a table this room has.
void CRoomSocketSink::StartGameAtRoomTable(uint16_t tableID) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza || !plaza->SearchTable(tableID)) {
        ge::logWarning("CRoomSocketSink: the own seat is at table %u, which this room does not have; no game starts",
                       static_cast<unsigned>(tableID));
        return;
    }
    StartGame(tableID);
}

// [SECTION] Dispatch

bool CRoomSocketSink::OnSocketRead(uint16_t, uint32_t command, const void* data, uint16_t size) {
    // The command packs both numbers: the low 16 bits are the main command, the high 16 bits the
    // sub-command. 0x00030001 gives main 1 and sub 3.
    const uint16_t mainCmd = static_cast<uint16_t>(command & 0xFFFF);
    const uint16_t subCmd = static_cast<uint16_t>(command >> 16);
    // A message that fails the check is dropped before a handler sees it. The return value is true
    // for it as well, as for unknown commands.
    if (!IsRoomMessageValid(mainCmd, subCmd, data, size)) return true;
    switch (mainCmd) {
    case kMdmGrLogon: OnSocketMainLogon(subCmd, data, size); break;
    case kMdmGrUser: OnSocketMainUser(subCmd, data, size); break;
    case kMdmGrConfig: OnSocketMainConfig(subCmd, data, size); break;
    case kMdmGrStatus: OnSocketMainStatus(subCmd, data, size); break;
    case kMdmCmSystem: OnSocketMainSystem(subCmd, data, size); break;
    case kMdmGrServerInfo: OnSocketMainServerInfo(subCmd, data, size); break;
    case kMdmGrMatch: OnSocketMainMatch(subCmd, data, size); break;
    // This group and the game, frame and present groups go to the game engine, and without an
    // engine that delivery is skipped.
    case kMdmGrExtend:
        if (m_gameEngine) m_gameEngine->OnSocketMainExtend(subCmd, data, size);
        break;
    case kMdmGfGame:
        if (m_gameEngine) m_gameEngine->OnEventGameMessage(subCmd, data, size);
        break;
    case kMdmGfFrame:
        if (m_gameEngine) m_gameEngine->OnSocketMainFrame(subCmd, data, size);
        break;
    case kMdmGfPresent:
        if (m_gameEngine) m_gameEngine->OnSocketMainPresent(subCmd, data, size);
        // The room takes its share after the engine has had the same message, and also when no
        // game is open.
        OnSocketMainPresent(subCmd, data, size);
        break;
    default: break;
    }
    return true;
}

// The room's share of 402: gift and prop lists, prop counts, loudspeaker, room-wide gift notices.
void CRoomSocketSink::OnSocketMainPresent(uint16_t sub, const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return;
    switch (sub) {
    case kSubGfGiftList: plaza->ReplaceGiftList(data, size); break;
    case kSubGfPropList: plaza->ReplacePropList(data, size); break;
    case kSubGfPropCounts: {
        // Read into a local array first, so a message that cannot be read leaves the counts in the
        // own record as they were.
        uint32_t counts[kUserPropCountSlots];
        tagRoomUser* me = plaza->GetMeUserItem();
        if (me && ReadPropCounts(data, size, counts)) std::memcpy(me->propCounts, counts, sizeof counts);
        break;
    }
    case kSubGfHorn: {
        tagHornMsg msg;
        if (!ReadHorn(data, size, msg)) break;
        const std::string name = roomText(msg.senderName);
        const std::string text = roomText(msg.text);
        char line[1024];
        std::snprintf(line, sizeof line, "%s 说：%s", name.c_str(), text.c_str());
        if (m_roomScreen) {
            m_roomScreen->ShowHornMessage(line);
            m_roomScreen->AddChatMessage(1, line);
        }
        // The sound plays even when there is no room screen to show the line on.
        CAppSettings::GetInstance()->PlayHornEffect();
        break;
    }
    case kSubGfPresent: {
        tagGiftNoticeMsg msg;
        std::string notice;
        // The tests run in order: the notice is built only from a message that was read and is of
        // kind 2, and a notice that cannot be built shows nothing.
        if (!ReadGiftNotice(data, size, msg) || msg.kind != 2 || !BuildGiftNotice(*plaza, msg, notice)) break;
        // While a game runs, its scene may cover the room's, so the toast goes on the running
        // scene. Otherwise it needs the room node, which can be null.
        ge::Node* host = m_inGame ? GetRunningScene() : RoomNode();
        if (host) Overlays()->ShowToast(host, notice, kToastOpacity, kToastTop);
        break;
    }
    default: break;
    }
}

bool CRoomSocketSink::SendHorn(uint8_t place, const std::string& senderName, const std::string& text, uint32_t value) {
    const std::vector<uint8_t> body = BuildHorn(place, senderName, text, value);
    return SendSocket()->SendData(kMdmGfPresent, kSubGfHorn, body.data(), static_cast<uint16_t>(body.size()));
}

bool CRoomSocketSink::SendPresent(uint8_t place, uint32_t giverID, uint32_t receiverID, uint16_t count,
                                  uint16_t giftID, const std::string& bankPassword) {
    // The parameters arrive as count, then gift, while BuildPresent takes gift, then count. Both
    // are uint16_t, so the compiler would not notice them swapped.
    const std::vector<uint8_t> body = BuildPresent(place, giverID, receiverID, giftID, count, bankPassword);
    return SendSocket()->SendData(kMdmGfPresent, kSubGfPresent, body.data(), static_cast<uint16_t>(body.size()));
}

void CRoomSocketSink::OnSocketMainLogon(uint16_t sub, const void* data, uint16_t size) {
    switch (sub) {
    case kSubGrLogonSuccess:
        // One room a logon: a second success while the room is up would push an empty room over
        // it that nothing ever finishes.
        if (m_roomScreen) {
            ge::logWarning("CRoomSocketSink: the game server reports the logon a second time while the room is up; "
                           "it is ignored");
            break;
        }
        // The logon's overlay hangs on the owner node and is closed before the room covers it;
        // OnLogonRoomSuccess then puts its own loading layer on the room.
        Overlays()->CloseWaittingLayer(OwnerNode());
        OnLogonRoomSuccess();
        break;
    case kSubGrLogonFailure: OnLogonRoomFailure(data, size); break;
    case kSubGrLogonFinish: OnLogonRoomFinish(); break;
    default: break;
    }
}

void CRoomSocketSink::OnSocketMainUser(uint16_t sub, const void* data, uint16_t size) {
    switch (sub) {
    case kSubGrUserCome: OnSubUserEnter(data, size); break;
    case kSubGrUserStatus: OnSubUserStatus(data, size); break;
    case kSubGrUserScore: OnSubUserScore(data, size); break;
    case kSubGrRoomMessage: OnSubRoomMessage(data, size); break;
    case kSubGrUserValue: OnSubUserValue(data, size); break;
    case kSubGrUserMember: OnSubUserMember(data, size); break;
    case kSubGrUserChat: OnSubUserChat(data, size); break;
    case kSubGrUserWhisper: OnSubUserWisper(data, size); break;
    case kSubGrUserInvite: OnSubUserInvite(data, size); break;
    case kSubGrActiveOption: OnSubActiveOption(data, size); break;
    default: break;
    }
}

// [SECTION] Users

bool CRoomSocketSink::IsOwnTable(uint16_t tableID) const {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagRoomUser* me = plaza ? plaza->GetMeUserItem() : nullptr;
    // The test for kInvalidTableID matters: two users who are both standing have that same value,
    // and without the test they would pass as sharing a table.
    return me && tableID != kInvalidTableID && me->GetTableID() == tableID;
}

void CRoomSocketSink::RefreshUserList() {
    if (m_roomScreen) m_roomScreen->RefreshUserList();
}

void CRoomSocketSink::UpdateOnlineCount() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (plaza && plaza->GetCurrentServer()) {
        // Keeps the list entry of the current room in step with the users known here, so it has to
        // follow an insertion or a deletion.
        plaza->GetCurrentServer()->SetOnlineCount(static_cast<uint32_t>(plaza->GetUserCount()));
    }
}

void CRoomSocketSink::OnSubUserEnter(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return;
    tagRoomUser entered = tagRoomUser::Zeroed();
    // The message is first read into a local record, so one that cannot be read changes neither
    // the own data nor the user list.
    if (!entered.FillFromUserEnter(data, size)) return;

    tagOwnUserData& own = plaza->GetOwnUser();
    if (entered.userID == own.userID) {
        own.faceID = entered.faceID;
        own.gameID = entered.gameID;
        own.gender = entered.gender;
        own.memberOrder = entered.memberOrder;
        own.charm = entered.charm;
        own.experience = entered.experience;
        own.gold = entered.gold;
        // The fields do not share a name: the own record's thirdScore mirrors the room record's
        // secondScore, and OnSubUserScore copies it the same way.
        own.thirdScore = entered.secondScore;
        own.value188 = entered.value188;
        own.roomValue10 = entered.value196;
        own.bankPasswordFlag = entered.bankPasswordFlag;
        // The descriptors that came replace the own texts (each bounded like the record's).
        CRecvPacketHelper chain(static_cast<const uint8_t*>(data) + kUserEnterFixedSize,
                                static_cast<uint16_t>(size - kUserEnterFixedSize));
        // This walk only finds out which descriptors the message brought; the texts themselves
        // come from the record filled above. A text that was not sent therefore leaves the own one
        // alone instead of blanking it.
        for (;;) {
            uint16_t descSize = 0, descType = 0;
            // The walk ends only when GetData fails and both values are still zero, which is why
            // they are set back to zero in each round.
            if (!chain.GetData(descSize, descType) && descSize == 0 && descType == 0) break;
            if (descType == kDescAccounts) {
                roomCopyField(own.accounts, entered.accounts, sizeof(entered.accounts));
                // The account text fills the own nickname too, so both fields change together.
                roomCopyField(own.nickname, entered.accounts, sizeof(entered.accounts));
            } else if (descType == kDescText9) {
                roomCopyField(own.text9, entered.text9, sizeof(entered.text9));
            } else if (descType == kDescText301) {
                roomCopyField(own.text301, entered.text301, sizeof(entered.text301));
            }
        }
    }

    tagRoomUser* user = plaza->SearchUserByUserID(entered.userID);
    if (user) {
        // A known user is refilled in place and not replaced, so pointers to the record stay good.
        user->FillFromUserEnter(data, size);
    } else {
        user = new tagRoomUser(entered);
        if (!plaza->InsertUser(user)) {
            // InsertUser keeps the record only when it succeeds; after a refusal it still belongs
            // to this code and has to be freed here.
            delete user;
            return;
        }
    }
    UpdateOnlineCount();
    // The user may arrive already seated. Both the table and the chair must be valid before the
    // table is told.
    if (user->GetTableID() != kInvalidTableID && user->GetChairID() != kInvalidChairID) {
        if (tagRoomTable* table = plaza->SearchTable(user->GetTableID())) {
            table->SetChairUser(user->GetChairID(), user->userID);
        }
    }
    RefreshUserList();
    UpdateScoreRanking();
}

void CRoomSocketSink::OnSubUserStatus(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserStatusMsg msg{};
    if (!plaza || !ReadUserStatus(data, size, msg)) return;
    tagRoomUser* user = plaza->SearchUserByUserID(msg.userID);
    if (!user) return;
    switch (msg.status) {
    case kStatusGone: OnUserLeave(user); break;
    case kStatusStanding:
        // OnUserStandUp finds the old seat through the user's record, so it has to run before
        // OnUserStatusChange writes the new one over it.
        OnUserStandUp(user, msg.status);
        OnUserStatusChange(user, msg);
        break;
    case kStatusSeated:
        OnUserSitDown(user, msg);
        // The game start may have ended in a leave; only a user still in the room changes.
        if ((user = plaza->SearchUserByUserID(msg.userID)) != nullptr) OnUserStatusChange(user, msg);
        break;
    // Other states, playing for example, update the record and the game but leave the table's
    // chairs as they are.
    default: OnUserStatusChange(user, msg); break;
    }
}

void CRoomSocketSink::OnUserLeave(tagRoomUser* user) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (user->userID == plaza->GetOwnUser().userID) {
        // For the own user this only closes the connection. The users, the tables and the screen
        // stay until LeaveRoom clears them.
        m_socket.CloseSocket();
        return;
    }
    // The record is still needed to free its chair, so this precedes the deletion. The status
    // passed has no effect here, since OnUserStandUp looks at it for the own user alone, who has
    // already been dealt with above. After DeleteUser the pointer must not be used.
    OnUserStandUp(user, 0);
    plaza->DeleteUser(user->userID);
    UpdateOnlineCount();
    RefreshUserList();
    UpdateScoreRanking();
}

void CRoomSocketSink::OnUserStandUp(tagRoomUser* user, uint8_t newStatus) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    const bool own = user->userID == plaza->GetOwnUser().userID;
    if (tagRoomTable* table = plaza->SearchTable(user->GetTableID())) {
        // The game hears of the leave while the record and the table still hold the old seat, so
        // it gets the chair that is being given up. The last argument tells it whether the user
        // was only looking on.
        if (m_gameEngine && IsOwnTable(user->GetTableID())) {
            m_gameEngine->OnEventUserLeave(user, user->GetChairID(), user->GetUserStatus() == kStatusLookon);
        }
        table->ClearChairUser(user->GetChairID());
    }
    // The engine is reset only when the own user is left without a seat. A change of seat arrives
    // here with the seated status and keeps the running game.
    if ((newStatus == kStatusGone || newStatus == kStatusStanding) && own && m_gameEngine) m_gameEngine->OnResetGameEngine();
}

void CRoomSocketSink::OnUserSitDown(tagRoomUser* user, const tagUserStatusMsg& msg) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    // The old chair is freed before the new one is filled, so a user who moves from chair 1 to
    // chair 3 is not left in both.
    OnUserStandUp(user, msg.status);
    if (tagRoomTable* table = plaza->SearchTable(msg.tableID)) {
        table->SetChairUser(msg.chairID, user->userID);
        // The own record still has its old seat at this point. When the own user moves to another
        // table this test fails, and the game learns of the seat through the start below.
        if (m_gameEngine && IsOwnTable(msg.tableID)) {
            m_gameEngine->OnEventUserEnter(user, msg.chairID, msg.status == kStatusLookon);
        }
    }
    const bool own = user->userID == plaza->GetOwnUser().userID;
    // Only a real change of seat starts a game. If the own user sits at table 4, chair 1, a
    // repeated message with that seat does nothing, while one with chair 2 goes on to the start.
    if (own && msg.tableID != kInvalidTableID &&
        (msg.tableID != user->GetTableID() || msg.chairID != user->GetChairID())) {
        // The game asks for its own chair as it builds its screen (cxx_GetMeChairID in
        // lua_InitGameScene): the own record has its seat before the game starts.
        user->SetUserStatus(msg.tableID, msg.chairID, msg.status);
        StartGameAtRoomTable(msg.tableID);
    }
}

void CRoomSocketSink::OnUserStatusChange(tagRoomUser* user, const tagUserStatusMsg& msg) {
    // Written before IsOwnTable is asked, so that when the own user is the one who changes, the
    // comparison already uses the new table.
    user->SetUserStatus(msg.tableID, msg.chairID, msg.status);
    RefreshUserList();
    if (m_gameEngine && IsOwnTable(msg.tableID)) {
        m_gameEngine->OnEventUserStatus(user, msg.chairID, msg.status == kStatusLookon);
    }
}

void CRoomSocketSink::OnSubUserScore(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserScoreMsg msg{};
    if (!plaza || !ReadUserScore(data, size, msg)) return;
    tagRoomUser* user = plaza->SearchUserByUserID(msg.userID);
    if (!user) return;
    user->SetUserScore(msg.scoreBlock);
    user->charm = msg.charm;
    // The own data is a separate copy of these values and has to be brought up to date along with
    // the room's record.
    if (user->userID == plaza->GetOwnUser().userID) {
        tagOwnUserData& own = plaza->GetOwnUser();
        own.charm = user->charm;
        own.experience = user->experience;
        own.gold = user->gold;
        own.thirdScore = user->secondScore;
    }
    if (m_gameEngine && IsOwnTable(user->GetTableID())) {
        m_gameEngine->OnEventUserScore(user, user->GetChairID(), user->GetUserStatus() == kStatusLookon);
    }
    RefreshUserList();
    UpdateScoreRanking();
}

void CRoomSocketSink::OnSubRoomMessage(const void* data, uint16_t size) {
    std::string text;
    if (!ReadRoomMessage(data, size, text)) return;
    // The game gets this call even when the text is empty; only the box needs words and a room to
    // stand on.
    if (m_gameEngine) m_gameEngine->DelayCloseGame(false);
    if (!text.empty() && RoomNode()) Overlays()->ShowMessageBox(RoomNode(), roomText(text), kMessageBoxOneButton, nullptr);
}

void CRoomSocketSink::OnSubUserValue(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserValueMsg msg{};
    if (!plaza || !ReadUserValue(data, size, msg)) return;
    if (tagRoomUser* user = plaza->SearchUserByUserID(msg.userID)) user->value180 = msg.value;
}

void CRoomSocketSink::OnSubUserMember(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserMemberMsg msg{};
    if (!plaza || !ReadUserMember(data, size, msg)) return;
    tagRoomUser* user = plaza->SearchUserByUserID(msg.userID);
    if (!user) return;
    user->memberOrder = msg.memberOrder;
    if (user->userID == plaza->GetOwnUser().userID) plaza->GetOwnUser().memberOrder = msg.memberOrder;
    if (m_gameEngine && IsOwnTable(user->GetTableID()) && user->GetChairID() != kInvalidChairID) {
        m_gameEngine->OnEventUserMemberOrder(user, user->GetChairID(), user->GetUserStatus() == kStatusLookon);
    }
}

void CRoomSocketSink::OnSubUserChat(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserChatMsg msg;
    if (!plaza || !ReadUserChat(data, size, msg)) return;
    tagRoomUser* sender = plaza->SearchUserByUserID(msg.senderID);
    // A line from an unknown sender is dropped, while an unknown target only turns it into a line
    // addressed to everyone.
    if (!sender) return;
    tagRoomUser* target = plaza->SearchUserByUserID(msg.targetID);
    const std::string senderName = roomText(roomField(sender->accounts));
    std::string line;
    if (target) {
        const std::string targetName = roomText(roomField(target->accounts));
        line = roomFormat(kRoomTextChatTo, senderName.c_str(), targetName.c_str());
    } else {
        line = roomFormat(kRoomTextChat, senderName.c_str());
    }
    // Appended rather than passed through roomFormat, whose 1024-byte buffer would cut a long
    // message.
    line += roomText(msg.text);
    // The number keeps the chat's sources apart: 0 for system messages, 1 for the loudspeaker, 2
    // for room chat and 3 for whispers.
    if (m_roomScreen) m_roomScreen->AddChatMessage(2, line);
}

void CRoomSocketSink::OnSubUserWisper(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserChatMsg msg;
    if (!plaza || !ReadUserChat(data, size, msg)) return;
    std::string line;
    // The server's message also covers whispers the player sent, so the line names the other side:
    // the target for an own whisper, the sender for a received one. If that user is unknown, no
    // line is added.
    if (msg.senderID == plaza->GetOwnUser().userID) {
        tagRoomUser* target = plaza->SearchUserByUserID(msg.targetID);
        if (!target) return;
        line = "你对" + roomText(roomField(target->accounts)) + "说：";
    } else {
        tagRoomUser* sender = plaza->SearchUserByUserID(msg.senderID);
        if (!sender) return;
        line = roomText(roomField(sender->accounts)) + "对你说：";
    }
    line += roomText(msg.text);
    if (m_roomScreen) m_roomScreen->AddChatMessage(3, line);
}

void CRoomSocketSink::OnSubUserInvite(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagUserInviteMsg msg{};
    if (!plaza || !ReadUserInvite(data, size, msg)) return;
    tagRoomTable* table = plaza->SearchTable(msg.tableID);
    // Only a table of this room can be joined: an invitation to any other asks nothing.
    if (!table) {
        ge::logWarning("CRoomSocketSink: an invitation to table %u, which this room does not have, is ignored",
                       static_cast<unsigned>(msg.tableID));
        return;
    }
    if (table->IsPlaying()) return;
    tagRoomUser* inviter = plaza->SearchUserByUserID(msg.inviterID);
    // An inviter who has stood up in the meantime no longer has a table to invite to.
    if (!inviter || inviter->GetTableID() == kInvalidTableID) return;
    const std::string name = roomText(roomField(inviter->accounts));
    // Tables are numbered from 0 and shown from 1, so table 0 reads as table 1. The cast gives the
    // format's %d the int it expects.
    const std::string text = roomFormat(kRoomTextInvite, name.c_str(), int(msg.tableID) + 1);
    ge::Node* host = m_inGame ? GetRunningScene() : RoomNode();
    if (!host) return;
    const uint16_t tableID = msg.tableID;
    CRoomSocketSink* self = this;
    Overlays()->ShowMessageBox(host, text, kMessageBoxTwoButtons, [self, tableID](int buttonTag) {
        // Button 0 is the consent. The box can be answered long after it was shown, so the sink's
        // address is first compared with the current one and not used if they differ.
        if (buttonTag != 0 || CRoomSocketSink::GetCurrent() != self) return;
        CPlazaData* data = CPlazaData::GetInstance();
        tagRoomTable* invited = data ? data->SearchTable(tableID) : nullptr;
        // The chair is looked for at the moment of the answer, not of the invitation, because the
        // table may have filled while the box was open.
        const uint16_t chair = invited ? invited->GetFreeChair() : kInvalidChairID;
        if (chair == kInvalidChairID) {
            if (ge::Node* room = self->RoomNode()) {
                self->Overlays()->ShowToast(room, kRoomTextTableFull, kToastOpacity, kToastCentre);
            }
            return;
        }
        // This only asks for the seat. The chair changes hands when the server's status message
        // comes back through OnUserSitDown.
        self->SendUserSitDown(tableID, chair, "");
    });
}

void CRoomSocketSink::OnSubActiveOption(const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagActiveOptionMsg msg;
    if (!plaza || !ReadActiveOption(data, size, msg)) return;
    if (msg.userID != plaza->GetOwnUser().userID || !m_gameEngine) return;
    const std::string text = roomText(msg.text);
    m_gameEngine->OnEventActiveOption(text.c_str(), msg.value1, msg.value2);
}

// [SECTION] Configuration, tables, system, online counts, matches

void CRoomSocketSink::OnSocketMainConfig(uint16_t sub, const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    tagRoomConfigMsg msg{};
    if (sub != kSubGrRoomConfig || !plaza || !ReadRoomConfig(data, size, msg)) return;
    plaza->ApplyRoomConfiguration(msg.tableCount, msg.chairCount, msg.roomValue);
}

void CRoomSocketSink::OnSocketMainStatus(uint16_t sub, const void* data, uint16_t size) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return;
    if (sub == kSubGrTableList) {
        std::vector<tagTableStatusMsg> list;
        if (!ReadTableStatusList(data, size, list)) return;
        for (const tagTableStatusMsg& status : list) {
            // Tables this room does not have are skipped, and the rest of the list is still
            // applied.
            if (tagRoomTable* table = plaza->SearchTable(status.tableID)) {
                table->SetLocked(status.locked);
                table->SetPlaying(status.playing);
            }
        }
    } else if (sub == kSubGrTableStatus) {
        tagTableStatusMsg status{};
        if (!ReadTableStatus(data, size, status)) return;
        if (status.tableID >= plaza->GetServerInfo().tableCount) return;
        if (tagRoomTable* table = plaza->SearchTable(status.tableID)) {
            table->SetLocked(status.locked);
            table->SetPlaying(status.playing);
        }
    }
}

void CRoomSocketSink::OnSocketMainSystem(uint16_t sub, const void* data, uint16_t size) {
    tagSystemMessage msg;
    if (sub != kSubCmSystemMessage || !ReadSystemMessage(data, size, msg)) return;
    const std::string text = roomText(msg.text);
    // Before there is a room screen the flags are not looked at: the logon's overlay gives way and
    // the text is shown on the running scene.
    if (!m_roomScreen) {
        Overlays()->CloseWaittingLayer(OwnerNode());
        Overlays()->ShowMessageBox(GetRunningScene(), text, kMessageBoxOneButton, nullptr);
        return;
    }
    if (msg.flags & kRoomSysFlagChat) m_roomScreen->AddChatMessage(0, text);
    // The chat bit is independent, but of the remaining actions just one is taken: leaving before
    // ending the game, and that before a plain box. Flags 0x100B (0x1000, 0x0008, 0x0002 and
    // 0x0001) add a chat line and leave the room, with no separate box.
    if (msg.flags & kRoomSysFlagLeave) {
        OnCloseRoomWithMessage(text);
    } else if (msg.flags & kRoomSysFlagEndGame) {
        OnCloseGameWithMessage(text);
    } else if ((msg.flags & kRoomSysFlagBox) && RoomNode()) {
        Overlays()->ShowMessageBox(RoomNode(), text, kMessageBoxOneButton, nullptr);
    }
}

void CRoomSocketSink::OnSocketMainServerInfo(uint16_t sub, const void* data, uint16_t size) {
    std::vector<tagKindOnlineMsg> counts;
    CServerListData* list = CServerListData::GetInstance();
    if (sub != kSubGrOnlineCounts || !list || !ReadOnlineCounts(data, size, counts)) return;
    for (const tagKindOnlineMsg& count : counts) {
        if (CGameKindItem* kind = list->SearchGameKind(count.kindID)) kind->SetOnlineCount(count.onlineCount);
    }
}

void CRoomSocketSink::OnSocketMainMatch(uint16_t sub, const void* data, uint16_t size) {
    if (sub != kSubGrMatchSignUp) return;
    std::string text;
    if (!ReadMatchSignUp(data, size, text)) return;
    // Ends the watch before the close, so that giving up this connection for the sign-up dialog is
    // not reported as a connection lost during the logon.
    EndLogonWatch();
    Overlays()->CloseWaittingLayer(OwnerNode());
    m_socket.CloseSocket();
    if (!m_matchRegisterFactory) {
        ge::logWarning("CRoomSocketSink: no match sign-up dialog to show");
        return;
    }
    // Without a room entry both numbers passed to the dialog are 0.
    const uint16_t kindID = m_serverItem ? m_serverItem->GetKindID() : 0;
    const uint16_t serverID = m_serverItem ? m_serverItem->GetServerID() : 0;
    m_matchRegisterFactory(OwnerNode(), this, kindID, serverID, roomText(text));
}

// [SECTION] Closing with a message

void CRoomSocketSink::OnCloseGameWithMessage(const std::string& text) {
    if (m_gameEngine) m_gameEngine->DelayCloseGame(false);
    ge::Node* room = RoomNode();
    if (!room) return;
    CRoomSocketSink* self = this;
    Overlays()->ShowMessageBox(room, text, kMessageBoxOneButton, [self](int buttonTag) {
        // The room is left only once the player answers the box. The sink is compared with the
        // current one before it is used, since it may have been replaced while the box was open.
        if (buttonTag == 0 && CRoomSocketSink::GetCurrent() == self) self->LeaveRoom();
    });
}

void CRoomSocketSink::OnCloseRoomWithMessage(const std::string& text) {
    // A running game comes first, then the room. With neither, the text is dropped, which is what
    // keeps the close after CancelLogon or a match sign-up silent.
    if (m_inGame) {
        OnCloseGameWithMessage(text);
    } else if (m_inRoom && m_roomScreen) {
        m_roomScreen->ShowMessageAndLeave(text);
    }
}

void CRoomSocketSink::OnSocketClose(uint16_t, uint8_t) {
    if (m_closedByRefusal) {
        // The mark covers a single close, so the next one is reported again.
        m_closedByRefusal = false;
        return;
    }
    // A connection that ends during its logon takes the logon's overlay down with it: before the
    // room screen nobody else would, and the player would wait for ever.
    const bool duringLogon = m_logonPending;
    EndLogonWatch();
    if (duringLogon && !m_inRoom) {
        Overlays()->CloseWaittingLayer(OwnerNode());
        Overlays()->ShowMessageBox(OwnerNode(), kRoomTextConnectionLost, kMessageBoxOneButton, nullptr);
        return;
    }
    if (duringLogon) {
        // The connection broke while the room was still loading, so its loading layer goes first;
        // the message below would otherwise compete with it.
        if (ge::Node* room = RoomNode()) Overlays()->CloseWaittingLayer(room);
    }
    OnCloseRoomWithMessage(kRoomTextConnectionLost);
}

// [SECTION] Game

namespace {

// What a game start found on the running scene before the script built its screen, so that a
// start the script failed takes away what it had added (its timers and listeners end with the
// game's script scope).
struct GameStartSnapshot {
    ge::RefPtr<ge::Scene> scene;
    std::vector<ge::Node*> children;  // not held: compared by address only

    static GameStartSnapshot Take() {
        GameStartSnapshot snapshot;
        ge::Director* director = ge::Director::getInstance();
        snapshot.scene = director ? director->getRunningScene() : nullptr;
        if (snapshot.scene) {
            for (ge::Node* child : snapshot.scene->getChildren()) snapshot.children.push_back(child);
        }
        return snapshot;
    }

    void RemoveWhatTheScriptAdded() const {
        if (!scene) return;
        // The new nodes are gathered before one is removed, because removal changes the child list
        // being walked. The list holds a reference to each, so a node that goes as a result of
        // another's removal can still be called.
        std::vector<ge::RefPtr<ge::Node>> added;
        for (ge::Node* child : scene->getChildren()) {
            if (std::find(children.begin(), children.end(), child) == children.end()) added.emplace_back(child);
        }
        // With cleanup: their actions, updates and timers go with them.
        for (const auto& node : added) node->removeFromParentAndCleanup(true);
    }
};

} // namespace

void CRoomSocketSink::WatchScriptBudget() {
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    if (!engine || !engine->luaStack()) return;
    // Through the current connection, so a handler left behind reaches no connection that is gone.
    engine->luaStack()->getBudget().setStopHandler([](ge::LuaBudget::Stop why, const std::string&) {
        CRoomSocketSink* sink = CRoomSocketSink::GetCurrent();
        // A stop by signal is not passed on. Of the others, memory leads to the out-of-memory text
        // and the rest to the text for a script that ran too long.
        if (sink && why != ge::LuaBudget::Stop::Signal) sink->OnScriptStopped(why == ge::LuaBudget::Stop::Memory);
    });
}

void CRoomSocketSink::OnScriptStopped(bool outOfMemory) {
    // m_inGame is set only near the end of StartGame, so a stop during a first start does nothing
    // here.
    if (!m_inGame || !m_gameEngine) return;
    ge::Scheduler* scheduler = roomScheduler();
    if (!scheduler) return;
    // What the game made goes on costing until it ends (a physics world of its bodies steps in
    // this very frame): its scene stands still from now.
    if (GetSceneStackLevel() > m_gameSceneLevel) {
        ge::Director* director = ge::Director::getInstance();
        if (ge::Scene* scene = director ? director->getRunningScene() : nullptr) scene->pause();
    }
    // Not now: the stopped call may have come from inside the game engine itself.
    const char* text = outOfMemory ? kTextScriptOutOfMemory : kTextScriptTooLong;
    scheduler->schedule([this, text](float) { EndFailedGame(text); }, m_events.get(), 0.0f, 0, 0.0f, false,
                        kRoomEndFailedGameKey);
}

void CRoomSocketSink::EndFailedGame(const char* text) {
    // Tested again because the game may have been closed between the stop and this scheduled call.
    if (!m_inGame || !m_gameEngine) return;
    ++m_failedGames;
    m_lastFailedGameText = text;
    ge::logWarning("CRoomSocketSink: the game was ended: %s", text);
    // The game's scripts are not called again: its end callback might run away as well.
    EndGameStandingUp();
    if (ge::Node* room = RoomNode()) Overlays()->ShowToast(room, text, kToastOpacity, kToastCentre);
}

void CRoomSocketSink::EndGameStandingUp() {
    CAppSettings::GetInstance()->StopAllSounds();
    // Closing the view sends nothing to the server by itself, so without this request the seat
    // would not be given back. The view is closed directly rather than posted, since both callers
    // already run from the scheduler.
    SendStandUp();
    DoCloseGameView();
}

void CRoomSocketSink::AbandonGameStart(const char* text) {
    ++m_abandonedGameStarts;
    SendStandUp();
    DestroyGameEngine();
    // DoCloseGameView pops scenes only for a game that counts as running, which a failed start
    // does not. So the scenes the script may have pushed are popped here.
    PopToSceneStackLevel(m_gameSceneLevel);
    if (ge::Node* room = RoomNode()) Overlays()->ShowToast(room, text, kToastOpacity, kToastCentre);
}

void CRoomSocketSink::StartGame(uint16_t tableID) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return;
    tagRoomTable* table = plaza->SearchTable(tableID);
    // Recorded once per game. If a change of seat during the game recorded it again, the game's
    // own scene would count as the base and stay on the stack after closing.
    if (!m_inGame) m_gameSceneLevel = GetSceneStackLevel();
    // A running game keeps its engine when the player changes seat and only receives the new table
    // below; a first start gets a fresh one.
    if (!m_inGame || !m_gameEngine) {
        m_gameEngine.reset(m_gameEngineFactory ? m_gameEngineFactory() : nullptr);
        if (!m_gameEngine) {
            ge::logWarning("CRoomSocketSink: no game engine to start the game with");
            AbandonGameStart(kRoomTextCreateFailed);
            return;
        }
    }
    m_gameEngine->SetClientSocket(&m_socket);
    m_gameEngine->SetRoomHelper(this);
    m_gameEngine->SetPlazaData(plaza);
    m_gameEngine->SetTableItem(table);
    m_gameEngine->SetServerInfo(&plaza->GetServerInfo());
    // Comes after the setters, so the engine has its connection, table and room data before it is
    // prepared and before a script can ask for them.
    m_gameEngine->PrepareGameEngine();

    if (!m_inGame) {
        // Only a folder name the game list accepted ([A-Za-z0-9_-]+) becomes a module path.
        std::string folder;
        // The plaza's current room is preferred and the entry this sink connected with is the
        // fallback.
        CGameServerItem* server = plaza->GetCurrentServer() ? plaza->GetCurrentServer() : m_serverItem;
        if (server) {
            CServerListData* list = CServerListData::GetInstance();
            CGameKindItem* kind = list ? list->SearchGameKind(server->GetKindID()) : nullptr;
            // The kind from the server list decides the folder; if the list does not have it, the
            // copy kept with the room entry is used.
            folder = kind ? kind->GetScriptDir() : server->GetKindItem().GetScriptDir();
        }
        ge::LuaEngine* lua = ge::LuaEngine::getInstance();
        if (folder.empty() || !lua) {
            ge::logWarning("CRoomSocketSink: the game has no script folder");
            AbandonGameStart(kRoomTextCreateFailed);
            return;
        }
        WatchScriptBudget();
        // Opened before a script is loaded, so that what loading it schedules or listens for also
        // falls within the scope. DestroyGameEngine closes it again.
        m_scriptScope.Begin();
        const GameStartSnapshot before = GameStartSnapshot::Take();
        lua->reloadModule(kCommonGameScript);
        const std::string mainScript = "src/game/" + folder + "/main.lua";
        // Zero means the module loaded. A folder named "abc" is loaded from src/game/abc/main.lua.
        if (lua->reloadModule(mainScript.c_str()) != 0) {
            // Its error is written; what an earlier load defined must not play in its place.
            ge::logWarning("CRoomSocketSink: %s did not load; the game does not start", mainScript.c_str());
            before.RemoveWhatTheScriptAdded();
            AbandonGameStart(kRoomTextCreateFailed);
            return;
        }
        if (!LuaCaller::lua_InitGameScene()) {
            before.RemoveWhatTheScriptAdded();
            AbandonGameStart(kRoomTextCreateFailed);
            return;
        }
        if (!LuaCaller::lua_StartGameScene()) {
            AbandonGameStart(kRoomTextSwitchFailed);
            return;
        }
    }
    if (m_serverItem && m_serverItem->GetServerType() == kMatchServerType) {
        Overlays()->CloseWaittingLayer(GetRunningScene());
    }
    m_gameEngine->StartGameEngine();
    UpdateScoreRanking();
    LuaCaller::lua_ShowGameInfo();
    // Remembers whether this was a first start before the flag is set, so a later change of seat
    // does not schedule the scenes watch again.
    const bool starting = !m_inGame;
    m_inGame = true;
    plaza->SetPlazaStatus(3);
    if (starting) WatchGameScenes();
}

void CRoomSocketSink::WatchGameScenes() {
    ge::Scheduler* scheduler = roomScheduler();
    // A game shown in the room's own scene has no scenes to lose.
    if (!scheduler || GetSceneStackLevel() <= m_gameSceneLevel) return;
    // Looks at the stack level on every scheduler update until DestroyGameEngine removes the key.
    scheduler->schedule(
        [this](float) {
            if (!m_inGame || GetSceneStackLevel() > m_gameSceneLevel) return;
            // The game popped its own scenes (not cxx_CloseGame): it would go on unseen, fed by
            // the room's start button. It ends as a failed game does, without a word of failure.
            ge::logWarning("CRoomSocketSink: the game's scenes left the scene stack while it ran; the game is ended");
            EndGameStandingUp();
        },
        m_events.get(), 0.0f, ge::kRepeatForever, 0.0f, false, kRoomGameScenesWatchKey);
}

void CRoomSocketSink::UpdateScoreRanking() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza || !m_gameEngine || !m_serverItem || m_serverItem->GetServerType() != kMatchServerType) return;
    std::vector<tagScoreRankItem> ranking;
    plaza->GetScoreRanking(ranking, plaza->GetUserCount());
    // Ranks count from 1, so the own user at index 2 is third; 0 tells the game that the own user
    // is not in the ranking.
    int32_t rank = 0;
    for (size_t i = 0; i < ranking.size(); ++i) {
        if (ranking[i].userID == plaza->GetOwnUser().userID) {
            rank = static_cast<int32_t>(i + 1);
            break;
        }
    }
    m_gameEngine->OnEventUserScoreSort(rank, static_cast<int32_t>(plaza->GetUserCount()));
}

// Posted rather than done at once, because closing destroys the engine and the request can come
// from the engine or its scripts.
void CRoomSocketSink::CloseGameView() { m_events->PostEvent(CRoomSockEventHelper::kEventCloseGameView); }

void CRoomSocketSink::DetachGameChat() {
    // The factory may supply another kind of engine; the cast then gives null and nothing is
    // detached.
    if (auto* engine = dynamic_cast<CGameEngine*>(m_gameEngine.get())) engine->DetachChatWnd();
}

void CRoomSocketSink::DoCloseGameView() {
    // Twice, or with no game open, there is no game scene to pop.
    if (!m_inGame && !m_gameEngine) return;
    // Kept aside because the flag is cleared before the scenes are popped. With an engine but no
    // running game, the engine goes and the scene stack is left alone.
    const bool hadGame = m_inGame;
    m_inGame = false;
    if (CPlazaData* plaza = CPlazaData::GetInstance()) plaza->SetPlazaStatus(2);
    DestroyGameEngine();
    // Only what the game pushed goes; the room's scene stays under it.
    if (hadGame) PopToSceneStackLevel(m_gameSceneLevel);
    SetDesignResolution();
}

void CRoomSocketSink::EndGameNow() {
    if (!m_inGame && !m_gameEngine) return;
    // The game's scripts let go of their scene before it is popped with the room.
    if (m_gameEngine) m_gameEngine->EndGameScene(false);
    // No scene is popped here and the status is not set back to the room's: LeaveRoom pops down to
    // the level under the room, which takes the game's scenes along, and sets its own status.
    m_inGame = false;
    DestroyGameEngine();
    SetDesignResolution();
}

// [SECTION] Leaving and sending

void CRoomSocketSink::LeaveRoom() {
    // Ended before the close, so that leaving during a logon is not reported as a lost connection.
    EndLogonWatch();
    m_socket.CloseSocket();
    // A game still open goes with the room, not a frame later on top of the screen under it.
    EndGameNow();
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return;
    if (CGameServerItem* server = plaza->GetCurrentServer()) {
        const size_t users = plaza->GetUserCount();
        // The leaving player is taken off the count, 12 users becoming 11. An empty list stays at
        // 0, since subtracting from an unsigned 0 would wrap to a huge number. This must come
        // before DeleteAllUsers empties the list.
        server->SetOnlineCount(users > 0 ? static_cast<uint32_t>(users - 1) : 0);
    }
    plaza->DeleteAllUsers();
    plaza->DeleteAllTables();
    ForgetRoomScreen();
    // Read before the flag is cleared; on a second call it is false and the scene stack is not
    // touched.
    const bool wasInRoom = m_inRoom;
    m_inRoom = false;
    plaza->SetPlazaStatus(1);
    // A second leave must not pop the screen under the room.
    if (wasInRoom) PopToSceneStackLevel(m_roomSceneLevel);
}

// Sends a request only; the local seat is changed by the status message the server answers with.
bool CRoomSocketSink::SendUserSitDown(uint16_t tableID, uint16_t chairID, const std::string& password) {
    const std::vector<uint8_t> payload = BuildUserSitDown(tableID, chairID, password);
    return SendSocket()->SendData(kMdmGrUser, kSubGrSitDownRequest, payload.data(), static_cast<uint16_t>(payload.size()));
}

bool CRoomSocketSink::SendStandUp() { return SendSocket()->SendData(kMdmGrUser, kSubGrStandUpRequest, nullptr, 0); }

bool CRoomSocketSink::SendUserChat(uint32_t targetUserID, const std::string& text) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return false;
    const std::vector<uint8_t> payload = BuildUserChat(plaza->GetOwnUser().userID, targetUserID, text);
    return SendSocket()->SendData(kMdmGrUser, kSubGrUserChat, payload.data(), static_cast<uint16_t>(payload.size()));
}

bool CRoomSocketSink::SendGameChat(uint32_t targetUserID, const std::string& text) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza) return false;
    const std::vector<uint8_t> payload = BuildUserChat(plaza->GetOwnUser().userID, targetUserID, text);
    // The same body as SendUserChat, but sent under the game frame's command instead of the room's
    // user command.
    return SendSocket()->SendData(kMdmGfFrame, kSubGfGameChat, payload.data(), static_cast<uint16_t>(payload.size()));
}

void CRoomSocketSink::OnEnterBackground() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    if (!plaza || plaza->GetPlazaStatus() != 3) return;
    tagRoomUser* me = plaza->GetMeUserItem();
    // Only a player in the middle of a game loses the connection on going to the background; one
    // who is merely seated or looking on keeps it.
    if (me && me->GetUserStatus() == kStatusPlaying) m_socket.CloseSocket();
}
