// CGameEngine: the native half of a running game. Turns room events into the game script's
// lua_On calls and carries out what the script's cxx_ calls ask. The most recently made engine
// is the current one the script API acts on. Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "client/data/CPlazaData.h"
#include "client/game/CGameEngineHelper.h"
#include "client/game/IGameEngine.h"

#include <cstdint>
#include <deque>
#include <string>

class IGameWindows;
class RoomDoor;
class IScreenOverlays;
namespace ge {
class Node;
}

class CGameEngine : public IRoomGameEngine {
public:
    static constexpr size_t kMaxMessages = 15;
    static constexpr const char* kCloseGameText = "您正在游戏中，强退会扣除您的逃跑积分，是否选择强退？";
    static constexpr const char* kMatchWaitText = "正在为您分配座位，请稍后...";

    CGameEngine();
    ~CGameEngine() override;
    CGameEngine(const CGameEngine&) = delete;
    CGameEngine& operator=(const CGameEngine&) = delete;

    static CGameEngine* GetCurrent();

    // [SECTION] IGameEngine
    bool OnInitGameEngine() override;
    bool OnResetGameEngine() override;
    bool OnEventGameClockKill(uint16_t chair) override;
    bool OnEventGameClockInfo(uint16_t chair, int32_t seconds, int32_t clockID) override;
    bool OnTimer(int32_t timerID) override;
    bool OnEventFrameMessage(uint16_t sub, const void* data, uint16_t size) override;
    bool OnEventPresentMessage(uint16_t sub, const void* data, uint16_t size) override;
    bool OnEventGameMessage(uint16_t sub, const void* data, uint16_t size) override;
    bool OnEventExtendMessage(uint16_t sub, const void* data, uint16_t size) override;
    bool OnEventGameScene(uint8_t gameStatus, bool lookon, const void* data, uint16_t size) override;
    bool OnEventLookonChanged(bool flag, const void* data, uint16_t size) override;
    void OnEventChatMessage(tagRoomUser* sender, tagRoomUser* target, const char* text) override;
    void OnEventMatchWaitting(bool hide) override;
    void OnEventUserEnter(tagRoomUser* user, uint16_t chair, bool lookon) override;
    void OnEventUserLeave(tagRoomUser* user, uint16_t chair, bool lookon) override;
    void OnEventUserScore(tagRoomUser* user, uint16_t chair, bool lookon) override;
    void OnEventUserStatus(tagRoomUser* user, uint16_t chair, bool lookon) override;
    void OnEventUserMemberOrder(tagRoomUser* user, uint16_t chair, bool lookon) override;
    void OnEventActiveOption(const char* text, uint16_t first, uint16_t second) override;
    void SetClientSocket(IClientSocket* socket) override { m_socket = socket; }
    void EndGameScene(bool close) override;
    void OnEventUserScoreSort(int32_t rank, int32_t userCount) override;

    // [SECTION] IRoomGameEngine
    void SetRoomHelper(IRoomHelper* helper) override { m_roomHelper = helper; }
    void SetPlazaData(CPlazaData* plaza) override { m_plaza = plaza; }
    void SetTableItem(tagRoomTable* table) override;
    void SetServerInfo(tagServerInfo* info) override { m_serverInfo = info; }
    void PrepareGameEngine() override {}
    void StartGameEngine() override;
    bool OnSocketMainFrame(uint16_t sub, const void* data, uint16_t size) override;
    bool OnSocketMainPresent(uint16_t sub, const void* data, uint16_t size) override;
    bool OnSocketMainExtend(uint16_t sub, const void* data, uint16_t size) override;
    void DelayCloseGame(bool close) override;

    // [SECTION] Behind the script API
    void SetGameStatus(uint8_t status) { m_gameStatus = status; }
    uint8_t GetGameStatus() const { return m_gameStatus; }
    bool IsLookonMode() const;
    bool IsAllowEffect() const { return m_allowEffect; }
    void SetAllowEffect(bool allow) { m_allowEffect = allow; }
    bool IsAllowSound() const { return m_allowSound; }
    void SetAllowSound(bool allow) { m_allowSound = allow; }
    bool IsMuteStatus() const { return false; }
    bool IsFullGameView() const { return false; }
    bool IsNotifyUserInOut() const { return false; }
    bool IsDebarDetesChat() const { return false; }
    bool IsAllowLookon() const { return false; }
    bool IsAllowFriendLookon() const { return false; }
    bool IsAllowAvertCheatMode() const { return false; }
    bool IsUserExists(uint16_t chair) const { return GetChairUser(chair) != nullptr; }
    // GB2312 text, added as kind 0.
    void InsertSystemString(const char* text);
    void InsertShtickString(const char* text) { InsertSystemString(text); }
    void InsertGeneralString(const char* text) { InsertSystemString(text); }
    // kind and UTF-8 text; the list keeps the last 15, and an open chat window shows it too.
    void InsertString(int32_t kind, const std::string& text);
    uint16_t GetMeChairID() const;
    tagRoomUser* GetChairUser(uint16_t chair) const;
    // text UTF-8.
    void CloseGame(const std::string& text);
    void ActiveGameFrame() {}
    uint16_t GetServerType() const;
    bool SendUserReady(const void* data, uint16_t size);
    bool SendSwitchTable();
    // text GB2312.
    bool SendGameChatData(uint16_t chair, const std::string& text);
    bool SendEmptyData(uint16_t sub);
    bool SendData(uint16_t sub, const void* data, uint16_t size);
    void SetGameTimer(uint16_t chair, int32_t clockID, int32_t seconds) { m_helper->SetGameClock(chair, clockID, seconds); }
    void KillGameTimer(int32_t clockID) { m_helper->KillGameClock(clockID); }
    int32_t GetUserTimer(uint16_t viewChair);
    void SetTimer(int32_t timerID, int32_t period) { m_helper->SetTimer(timerID, period); }
    void KillTimer(int32_t timerID) { m_helper->KillTimer(timerID); }
    uint16_t SwitchViewChairID(uint16_t chair) const;
    // The lobby's chat dialog with the game's messages, and the player card of the user at the
    // chair, on the host node at the z order, made by the installed windows (none: nothing).
    void ShowChatWnd(int32_t zOrder);
    void ShowPresentWnd(uint16_t chair, int32_t zOrder);
    void ShowMatchWaittingWnd();
    void CloseMatchWaittingWnd();
    void DetachChatWnd();

    // [SECTION] Inspection and test seams
    const std::deque<tagChatMessage>& GetMessages() const { return m_messages; }
    // Open until its close button, or until the dialog is freed with the node it was on.
    bool IsChatWndOpen() const { return m_chatOpen && m_chatWnd.get(); }
    bool IsSceneReceived() const { return m_sceneReceived; }
    bool IsLookonAllowed() const { return m_allowLookon; }
    CGameEngineHelper* GetHelper() const { return m_helper.get(); }
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }
    // Where boxes, toasts and windows go; the running scene unless set or once the node is freed.
    void SetHostNode(ge::Node* node);
    ge::Node* GetChatWnd() const { return m_chatWnd.get(); }
    // The windows of every engine (not owned; null: none). Gives the ones it replaces.
    static IGameWindows* SetWindows(IGameWindows* windows);

private:
    IScreenOverlays* Overlays() const;
    ge::Node* HostNode() const;
    // The door the game's dialogs send through; null without a room connection.
    RoomDoor* RoomConnectionDoor() const;
    void ShowInChatWnd(uint32_t kind, const std::string& text);
    tagRoomUser* GetMeUser() const;
    tagRoomTable* Table() const;
    void OnFrameChat(const void* data, uint16_t size);
    void OnFrameSystemMessage(const void* data, uint16_t size);

    // The room's tables are replaced when the room is reconfigured or left, so the table is
    // looked up by id when used.
    uint16_t m_tableID = kInvalidTableID;
    CPlazaData* m_plaza = nullptr;
    IClientSocket* m_socket = nullptr;
    tagServerInfo* m_serverInfo = nullptr;
    IRoomHelper* m_roomHelper = nullptr;
    bool m_chatOpen = false;
    std::deque<tagChatMessage> m_messages;
    ge::RefPtr<CGameEngineHelper> m_helper;
    bool m_sceneReceived = false;
    uint8_t m_gameStatus = 0;
    bool m_allowLookon = false;
    bool m_allowEffect = true;
    bool m_allowSound = true;
    IScreenOverlays* m_overlays = nullptr;
    // Set by tests; it may leave before the game does, so only observed.
    ge::WeakRef<ge::Node> m_hostNode;
    // On the host node while open; it may leave with that node, so only observed.
    ge::WeakRef<ge::Node> m_chatWnd;
};
