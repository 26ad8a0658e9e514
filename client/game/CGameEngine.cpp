// CGameEngine: room events to script callbacks, script requests to sends, clocks and windows.
// Main thread only.
// Sections: Script callbacks; Start, messages, end; Users, chairs, sends; Windows.
#include "client/game/CGameEngine.h"

#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "client/settings/CAppSettings.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CPlazaData.h"
#include "client/data/GiftTexts.h"
#include "client/data/tagRoomUser.h"
#include "client/game/CScriptMemory.h"
#include "client/game/IGameWindows.h"
#include "client/game/LuaCaller.h"
#include "client/net/IClientSocket.h"
#include "client/net/IRoomHelper.h"
#include "client/net/RoomMessages.h"
#include "2d/node/Scene.h"
#include "platform/Device.h"

#include <cstring>

namespace {
// The engine made last, not owned. The constructor sets it and the destructor clears it, so it is
// null before the first engine is made.
CGameEngine* g_currentGameEngine = nullptr;
constexpr uint8_t kGameEngineLookonStatus = 4;
constexpr uint8_t kGameEnginePlayStatus = 5;
constexpr const char* kGameEngineCloseKey = "closegame";

} // namespace

// The helper keeps a raw pointer back to this engine for its clock and timer callbacks, so it must
// not outlive it.
CGameEngine::CGameEngine() : m_helper(ge::RefPtr<CGameEngineHelper>::adopt(new CGameEngineHelper(this))) {
    g_currentGameEngine = this;
}

CGameEngine::~CGameEngine() {
    // A newer engine may have taken the slot already: with A made, then B, destroying A must leave
    // B as the current one.
    if (g_currentGameEngine == this) g_currentGameEngine = nullptr;
    // The helper's destructor unschedules its clock tick, timer update and delayed close, before
    // the rest of the engine goes.
    m_helper.reset();
}

CGameEngine* CGameEngine::GetCurrent() { return g_currentGameEngine; }

// [SECTION] Script callbacks

bool CGameEngine::OnInitGameEngine() { return LuaCaller::lua_OnInitGameEngine(); }
bool CGameEngine::OnResetGameEngine() { return LuaCaller::lua_OnResetGameEngine(); }
bool CGameEngine::OnEventGameClockKill(uint16_t chair) { return LuaCaller::lua_OnEventGameClockKill(chair); }
bool CGameEngine::OnEventGameClockInfo(uint16_t chair, int32_t seconds, int32_t clockID) {
    return LuaCaller::lua_OnEventGameClockInfo(chair, seconds, clockID);
}
bool CGameEngine::OnTimer(int32_t timerID) { return LuaCaller::lua_OnTimer(timerID); }
// Not passed to the script. False lets OnSocketMainFrame go on to its own switch.
bool CGameEngine::OnEventFrameMessage(uint16_t, const void*, uint16_t) { return false; }
bool CGameEngine::OnEventPresentMessage(uint16_t sub, const void* data, uint16_t size) {
    // A named local, so it lives until the Lua call has returned; an unnamed temporary would be
    // gone before the script reads the bytes.
    const CScopedScriptMemory view(data, size);
    return LuaCaller::lua_OnEventPresentMessage(sub, data, size);
}
bool CGameEngine::OnEventGameMessage(uint16_t sub, const void* data, uint16_t size) {
    const CScopedScriptMemory view(data, size);
    return LuaCaller::lua_OnEventGameMessage(sub, data, size);
}
bool CGameEngine::OnEventExtendMessage(uint16_t, const void*, uint16_t) { return false; }
bool CGameEngine::OnEventGameScene(uint8_t gameStatus, bool lookon, const void* data, uint16_t size) {
    // Set before the script runs, so IsSceneReceived() is already true inside the callback.
    // Nothing in this class sets it back.
    m_sceneReceived = true;
    const CScopedScriptMemory view(data, size);
    return LuaCaller::lua_OnEventGameScene(gameStatus, lookon, data, size);
}
bool CGameEngine::OnEventLookonChanged(bool flag, const void* data, uint16_t size) {
    const CScopedScriptMemory view(data, size);
    return LuaCaller::lua_OnEventLookonChanged(flag, data, size);
}

// Builds one display line, stores it as kind 2, then tells the script. The script gets the bare
// converted text, without names, and 0xFFFF as the chair of an absent sender or target. Names and
// text arrive in the GB encoding and are converted here, so callers must pass them unconverted.
// Example: A writing "hi" to B gives "A对B说：hi".
void CGameEngine::OnEventChatMessage(tagRoomUser* sender, tagRoomUser* target, const char* text) {
    // An unknown sender leaves the name empty; the message is still listed and passed on.
    std::string line = sender ? GBK2UTF8(sender->GetAccounts()) : std::string();
    if (target) {
        const std::string targetName = GBK2UTF8(target->GetAccounts());
        line = ge::formatString("%s对%s说：", line.c_str(), targetName.c_str());
    } else {
        line = ge::formatString("%s说：", line.c_str());
    }
    const std::string converted = GBK2UTF8(text ? text : "");
    line += converted;
    InsertString(2, line);
    LuaCaller::lua_OnEventChatMessage(2, sender ? sender->GetChairID() : kInvalidChairID,
                                      target ? target->GetChairID() : kInvalidChairID, converted.c_str());
}

// The flag means hide, so true takes the waiting layer away and false puts it up.
void CGameEngine::OnEventMatchWaitting(bool hide) {
    if (hide) {
        CloseMatchWaittingWnd();
    } else {
        ShowMatchWaittingWnd();
    }
}

void CGameEngine::OnEventUserEnter(tagRoomUser* user, uint16_t chair, bool lookon) {
    // Spans the whole 296-byte record, because the script reads fields by their offsets through
    // the raw pointer.
    const CScopedScriptMemory view(user, sizeof(tagRoomUser));
    LuaCaller::lua_OnEventUserEnter(user, chair, lookon);
}
void CGameEngine::OnEventUserLeave(tagRoomUser* user, uint16_t chair, bool lookon) {
    const CScopedScriptMemory view(user, sizeof(tagRoomUser));
    LuaCaller::lua_OnEventUserLeave(user, chair, lookon);
}
void CGameEngine::OnEventUserScore(tagRoomUser* user, uint16_t chair, bool lookon) {
    const CScopedScriptMemory view(user, sizeof(tagRoomUser));
    LuaCaller::lua_OnEventUserScore(user, chair, lookon);
}
void CGameEngine::OnEventUserStatus(tagRoomUser* user, uint16_t chair, bool lookon) {
    const CScopedScriptMemory view(user, sizeof(tagRoomUser));
    LuaCaller::lua_OnEventUserStatus(user, chair, lookon);
}
void CGameEngine::OnEventUserMemberOrder(tagRoomUser* user, uint16_t chair, bool lookon) {
    const CScopedScriptMemory view(user, sizeof(tagRoomUser));
    LuaCaller::lua_OnEventUserMemberOrder(user, chair, lookon);
}
void CGameEngine::OnEventActiveOption(const char* text, uint16_t first, uint16_t second) {
    LuaCaller::lua_OnEventActiveOption(text, first, second);
}
void CGameEngine::OnEventUserScoreSort(int32_t rank, int32_t userCount) {
    LuaCaller::lua_OnEventUserScoreSort(rank, userCount);
}

// [SECTION] Start, messages, end

void CGameEngine::StartGameEngine() {
    // Must come before the script's init: SetGameClock ignores chairs beyond the clock list, so a
    // clock set during init would be lost while the list is empty. Without server info there are
    // no chairs, and every clock request is dropped.
    m_helper->InitClocks(m_serverInfo ? m_serverInfo->chairCount : 0);
    OnInitGameEngine();
    const std::string digest = m_plaza ? m_plaza->GetOwnUser().GetPasswordDigest() : std::string();
    const char* machine = ge::Device::getVendorIdentifier();
    // The look-on permission goes out as it stands now. A null machine identifier is replaced by
    // empty text, and without plaza data the digest is empty too.
    const std::vector<uint8_t> option = BuildGameOption(m_allowLookon, machine ? machine : "", digest);
    if (m_socket) m_socket->SendData(kMdmGfFrame, 1, option.data(), static_cast<uint16_t>(option.size()));
}

// Returns true once a message is dealt with. Subs 3, 100 and 400 with the wrong size are dropped
// but still count as dealt with; only an unknown sub gives false.
bool CGameEngine::OnSocketMainFrame(uint16_t sub, const void* data, uint16_t size) {
    if (OnEventFrameMessage(sub, data, size)) return true;
    switch (sub) {
    case 3:
        // Matters only to a user who is looking on; for others the stored permission stays
        // unchanged.
        if (size != 5 || !IsLookonMode()) return true;
        // Only the last of the five bytes is used, and only the value 1 permits.
        m_allowLookon = static_cast<const uint8_t*>(data)[4] == 1;
        OnEventLookonChanged(true, nullptr, 0);
        // These literals are UTF-8 already, so they go straight to InsertString;
        // InsertSystemString would convert them a second time.
        InsertString(0, m_allowLookon ? "您被允许观看玩家游戏" : "您被禁止观看玩家游戏");
        return true;
    case 100:
        if (size != 2) return true;
        // Kept for sub 101, which hands it to the scene callback. The status therefore has to
        // arrive before the scene for the script to see the right one.
        m_gameStatus = static_cast<const uint8_t*>(data)[0];
        m_allowLookon = static_cast<const uint8_t*>(data)[1] != 0;
        return true;
    case 101:
        OnEventGameScene(m_gameStatus, IsLookonMode(), data, size);
        return true;
    case 200: OnFrameChat(data, size); return true;
    case 300: OnFrameSystemMessage(data, size); return true;
    case 400:
        if (size == 1) OnEventMatchWaitting(static_cast<const uint8_t*>(data)[0] != 0);
        return true;
    default: return false;
    }
}

// Resolves both ids to user records, plays the voice of a quick phrase if the text is one, then
// passes the message on. Target id 0 means the message is addressed to nobody in particular.
void CGameEngine::OnFrameChat(const void* data, uint16_t size) {
    tagUserChatMsg msg;
    if (!m_plaza || !ReadUserChat(data, size, msg)) return;
    tagRoomUser* sender = m_plaza->SearchUserByUserID(msg.senderID);
    tagRoomUser* target = msg.targetID ? m_plaza->SearchUserByUserID(msg.targetID) : nullptr;
    if (m_allowEffect) {
        const std::string text = GBK2UTF8(msg.text.c_str());
        for (const tagQuickChatPhrase& phrase : m_plaza->GetQuickChatPhrases()) {
            // The whole text must equal the phrase, compared in UTF-8; the first match ends the
            // search.
            if (phrase.phrase != text) continue;
            // The second voice starts ten entries further on: phrase index 3 plays sound 3, or
            // sound 13 when the sender's gender is 2. An unknown sender gets the first voice, and
            // an index past the list plays nothing.
            const size_t index = static_cast<size_t>((sender && sender->gender == 2 ? 10 : 0) + phrase.index);
            const std::vector<std::string>& sounds = m_plaza->GetChatSoundNames();
            if (index < sounds.size()) {
                sound::SimpleAudioEngine::getInstance()->playEffect(sounds[index].c_str(), false, 1.0f, 0.0f, 1.0f);
            }
            break;
        }
    }
    // Passes the unconverted text, since OnEventChatMessage does the conversion itself.
    OnEventChatMessage(sender, target, msg.text.c_str());
}

// The flags combine: 0x0001 adds a line to the message list, 0x0002 shows a box, and 0x1000 shows
// a box whose button also closes the game. So 0x1001 gives both the line and the closing box.
void CGameEngine::OnFrameSystemMessage(const void* data, uint16_t size) {
    tagSystemMessage msg;
    if (size <= 4 || !ReadSystemMessage(data, size, msg)) return;
    const std::string text = GBK2UTF8(msg.text.c_str());
    if (msg.flags & 0x0001) InsertString(0, text);
    const bool closes = (msg.flags & 0x1000) != 0;
    if ((msg.flags & 0x0002) || closes) {
        Overlays()->ShowMessageBox(HostNode(), text, kMessageBoxOneButton, [this, closes](int tag) {
            // The box may be answered after this engine is gone. GetCurrent() is static and the
            // other values are captured by copy, so the comparison comes before any member is
            // touched. An engine replaced by a newer one ignores the answer.
            if (closes && tag == 0 && GetCurrent() == this) DelayCloseGame(true);
        });
    }
}

// The script has first say; the built-in gift toast is tried only when it returns false. That
// toast needs sub 501, plaza data, a readable message of kind 1 and a notice that could be built,
// otherwise the message is reported as not handled.
bool CGameEngine::OnSocketMainPresent(uint16_t sub, const void* data, uint16_t size) {
    if (OnEventPresentMessage(sub, data, size)) return true;
    if (sub != 501 || !m_plaza) return false;
    tagGiftNoticeMsg msg;
    if (!ReadGiftNotice(data, size, msg) || msg.kind != 1) return false;
    std::string notice;
    if (!BuildGiftNotice(*m_plaza, msg, notice)) return false;
    Overlays()->ShowToast(HostNode(), notice, kToastOpacity, kToastTop);
    return true;
}

bool CGameEngine::OnSocketMainExtend(uint16_t sub, const void* data, uint16_t size) {
    OnEventExtendMessage(sub, data, size);
    // The callback's result is ignored; the return value tells whether the message is valid, not
    // whether someone used it.
    return IsRoomMessageValid(kMdmGrExtend, sub, data, size);
}

// Ends the script's scene first, then stops the sounds, then leaves the table if close is true,
// and last closes the game view. With close false nothing is sent from here to the server.
void CGameEngine::EndGameScene(bool close) {
    LuaCaller::lua_EndGameScene();
    CAppSettings::GetInstance()->StopAllSounds();
    if (close) {
        tagRoomUser* me = GetMeUser();
        // Sent only while the own status is playing, and before the stand-up request that follows.
        if (me && me->GetUserStatus() == kGameEnginePlayStatus && m_socket) m_socket->SendCmd(kMdmGrUser, 104);
        if (Table()) {
            if (m_roomHelper) {
                // The room helper is preferred; the bare command is the fallback when only a
                // socket is set.
                m_roomHelper->SendStandUp();
            } else if (m_socket) {
                m_socket->SendCmd(kMdmGrUser, 103);
            }
        }
    }
    if (m_roomHelper) m_roomHelper->CloseGameView();
}

// Leaves the closing to the scheduler instead of doing it inside the caller, which may be a script
// call or a box's button handler. Without a scheduler nothing happens.
void CGameEngine::DelayCloseGame(bool close) {
    ge::Director* director = ge::Director::getInstance();
    if (!director || !director->getScheduler()) return;
    // Runs once, with no interval, repeat or delay. The helper is the target, which ties the
    // callback to the helper's lifetime.
    director->getScheduler()->schedule([this, close](float) { EndGameScene(close); }, m_helper, 0.0f, 0, 0.0f,
                                       false, kGameEngineCloseKey);
}

// Asks for confirmation only while the table is playing; with no table or an idle one it closes
// straight away and text is not shown.
void CGameEngine::CloseGame(const std::string& text) {
    const tagRoomTable* table = Table();
    if (!table || !table->IsPlaying()) {
        DelayCloseGame(true);
        return;
    }
    Overlays()->ShowMessageBox(HostNode(), text, kMessageBoxTwoButtons, [this](int tag) {
        if (tag == 0 && GetCurrent() == this) DelayCloseGame(true);
    });
}

// [SECTION] Users, chairs, sends

void CGameEngine::SetTableItem(tagRoomTable* table) { m_tableID = table ? table->GetTableID() : kInvalidTableID; }

// Null without plaza data or a table id. Use the result at once and do not store it.
tagRoomTable* CGameEngine::Table() const {
    return m_plaza && m_tableID != kInvalidTableID ? m_plaza->SearchTable(m_tableID) : nullptr;
}

// An own user id of 0 counts as having no user, so callers must handle null.
tagRoomUser* CGameEngine::GetMeUser() const {
    if (!m_plaza || m_plaza->GetOwnUser().userID == 0) return nullptr;
    return m_plaza->GetMeUserItem();
}

bool CGameEngine::IsLookonMode() const {
    tagRoomUser* me = GetMeUser();
    return me && me->GetUserStatus() == kGameEngineLookonStatus;
}

uint16_t CGameEngine::GetMeChairID() const {
    tagRoomUser* me = GetMeUser();
    return me ? me->GetChairID() : kInvalidChairID;
}

// Null for a chair out of range or free. A table found by Table() implies m_plaza is set, so it is
// not checked again.
tagRoomUser* CGameEngine::GetChairUser(uint16_t chair) const {
    const tagRoomTable* table = Table();
    if (!table || chair >= table->GetChairCount()) return nullptr;
    const uint32_t userID = table->GetChairUserID(chair);
    return userID ? m_plaza->SearchUserByUserID(userID) : nullptr;
}

uint16_t CGameEngine::GetServerType() const { return m_serverInfo ? m_serverInfo->serverType : 0; }

uint16_t CGameEngine::SwitchViewChairID(uint16_t chair) const {
    if (chair == kInvalidChairID) return kInvalidChairID;
    tagRoomUser* me = GetMeUser();
    // Without an own seat there is no view to turn to.
    if (!me || me->GetChairID() == kInvalidChairID) return kInvalidChairID;
    const int n = m_serverInfo ? m_serverInfo->chairCount : 0;
    // Turns the seats so that the own chair lands on n / 2. With 4 chairs and own chair 1, chair 1
    // gives 1 + 6 - 1 = 6, view 2, and chair 0 gives 5, view 1. The extra full turn in n * 3 / 2
    // keeps the sum from going negative for chairs below n.
    int view = chair + n * 3 / 2 - me->GetChairID();
    // Skipped without server info, as a modulo by zero is undefined.
    if (n != 0) view %= n;
    return static_cast<uint16_t>(view);
}

// The helper does not know the own seat, so it is handed the mapping from real chair to view
// chair.
int32_t CGameEngine::GetUserTimer(uint16_t viewChair) {
    return m_helper->GetUserClock(viewChair, [this](uint16_t chair) { return SwitchViewChairID(chair); });
}

// Null text is treated as empty and still adds a line.
void CGameEngine::InsertSystemString(const char* text) { InsertString(0, GBK2UTF8(text ? text : "")); }

void CGameEngine::InsertString(int32_t kind, const std::string& text) {
    while (m_messages.size() >= kMaxMessages) m_messages.pop_front();
    // Stored whether or not the window is open, so that ShowChatWnd can hand over the earlier
    // lines.
    m_messages.push_back({static_cast<uint32_t>(kind), text});
    if (IsChatWndOpen()) ShowInChatWnd(static_cast<uint32_t>(kind), text);
}

bool CGameEngine::SendUserReady(const void* data, uint16_t size) {
    return m_socket && m_socket->SendData(kMdmGfFrame, 2, data, size);
}

// Asks to sit down without naming a table or chair: both ids are 0xFFFF.
bool CGameEngine::SendSwitchTable() {
    return m_roomHelper && m_roomHelper->SendUserSitDown(kInvalidTableID, kInvalidChairID, "");
}

// Addressed to the user id found at the chair, so it fails for a free chair as well as without a
// room helper.
bool CGameEngine::SendGameChatData(uint16_t chair, const std::string& text) {
    tagRoomUser* user = GetChairUser(chair);
    return user && m_roomHelper && m_roomHelper->SendGameChat(user->GetUserID(), text);
}

bool CGameEngine::SendEmptyData(uint16_t sub) { return m_socket && m_socket->SendCmd(kMdmGfGame, sub); }

bool CGameEngine::SendData(uint16_t sub, const void* data, uint16_t size) {
    return m_socket && m_socket->SendData(kMdmGfGame, sub, data, size);
}

// [SECTION] Windows

IScreenOverlays* CGameEngine::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }

void CGameEngine::SetHostNode(ge::Node* node) { m_hostNode = node; }

// Looked up on each use, because the set node may have been freed meanwhile. Can be null when no
// scene runs.
ge::Node* CGameEngine::HostNode() const {
    if (ge::Node* host = m_hostNode.get()) return host;
    ge::Director* director = ge::Director::getInstance();
    return director ? director->getRunningScene() : nullptr;
}

namespace {
// Shared by all engines; whoever installs it must keep it alive until it is replaced.
IGameWindows* g_gameWindows = nullptr;
}

IGameWindows* CGameEngine::SetWindows(IGameWindows* windows) {
    IGameWindows* previous = g_gameWindows;
    g_gameWindows = windows;
    return previous;
}

RoomDoor* CGameEngine::RoomConnectionDoor() const { return m_roomHelper ? m_roomHelper->GetDoor() : nullptr; }

void CGameEngine::ShowChatWnd(int32_t zOrder) {
    if (!g_gameWindows) return;
    ge::Node* chat = g_gameWindows->OpenChat(HostNode(), zOrder, m_messages, RoomConnectionDoor());
    // On failure the state of an earlier window is left as it was.
    if (!chat) return;
    m_chatWnd = chat;
    m_chatOpen = true;
}

// Only forgets the window, without removing its node. Later lines still go into the message list.
void CGameEngine::DetachChatWnd() {
    m_chatOpen = false;
    m_chatWnd.reset();
}

void CGameEngine::ShowInChatWnd(uint32_t kind, const std::string& text) {
    ge::Node* chat = m_chatWnd.get();
    if (chat && g_gameWindows) g_gameWindows->AddChatMessage(chat, kind, text);
}

void CGameEngine::ShowPresentWnd(uint16_t chair, int32_t zOrder) {
    tagRoomUser* user = GetChairUser(chair);
    ge::Node* host = HostNode();
    // A free chair has no card to show, so all three are needed before anything opens.
    if (!user || !host || !g_gameWindows) return;
    g_gameWindows->OpenPlayerCard(host, user->GetUserID(), zOrder, RoomConnectionDoor());
}

void CGameEngine::ShowMatchWaittingWnd() { Overlays()->ShowWaittingLayer(HostNode(), kMatchWaitText, nullptr, true); }

void CGameEngine::CloseMatchWaittingWnd() { Overlays()->CloseWaittingLayer(HostNode()); }
