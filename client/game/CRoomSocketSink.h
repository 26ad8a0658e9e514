// CRoomSocketSink: the client's connection to one game server. It connects to the room the
// player picked, logs on, keeps the room's users and tables in the plaza data, shows the room
// screen, starts and ends the game and routes chat, invitations and system messages. The most
// recently constructed one is the current room connection. Main thread only: socket events
// come through the socket's per-frame queue, deferred events through the scheduler.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "client/game/GameScriptScope.h"
#include "client/net/CClientSocket.h"
#include "client/net/CLogonWatch.h"
#include "client/net/IRoomHelper.h"
#include "client/net/ISocketSink.h"

namespace ge {
class Node;
}
class CGameServerItem;
class CRoomSocketSink;
class IRoomGameEngine;
class IRoomScreen;
class IScreenOverlays;
struct tagRoomUser;
struct tagUserStatusMsg;

// Posts the room connection's deferred events; each runs one frame later on the current room
// connection, if there still is one.
class CRoomSockEventHelper : public ge::Ref {
public:
    enum : int { kEventCloseGameView = 0, kEventConnectServer = 1 };

    CRoomSockEventHelper() = default;
    ~CRoomSockEventHelper() override;
    void PostEvent(int event);
    bool IsPending(int event);
    static const char* GetEventKey(int event);
};

class CRoomSocketSink : public ISocketSink, public IRoomHelper {
public:
    using RoomScreenFactory = std::function<IRoomScreen*()>;
    using GameEngineFactory = std::function<IRoomGameEngine*()>;
    using MatchRegisterFactory =
        std::function<void(ge::Node* owner, CRoomSocketSink* sink, uint16_t kindID, uint16_t serverID,
                           const std::string& text)>;

    // A user's status (202/111): gone from the room, standing, seated, looking on, playing.
    static constexpr uint8_t kStatusGone = 0;
    static constexpr uint8_t kStatusStanding = 1;
    static constexpr uint8_t kStatusSeated = 2;
    static constexpr uint8_t kStatusLookon = 4;
    static constexpr uint8_t kStatusPlaying = 5;
    // The logon failure (201/111) of a player whose game still holds them in another room.
    static constexpr uint32_t kLogonFailureLockedIn = 5;

    CRoomSocketSink();
    // Closes the room socket; no longer the current room connection.
    ~CRoomSocketSink() override;
    CRoomSocketSink(const CRoomSocketSink&) = delete;
    CRoomSocketSink& operator=(const CRoomSocketSink&) = delete;

    static CRoomSocketSink* GetCurrent();

    // [SECTION] Called by the screens
    void SetOwnerLayer(ge::Ref* layer);
    void SetServerItem(CGameServerItem* item) { m_serverItem = item; }
    CGameServerItem* GetServerItem() const { return m_serverItem; }
    void ConnectRoomServer();
    void OnEnterBackground();

    // [SECTION] IRoomHelper
    void LeaveRoom() override;
    void CloseGameView() override;
    void StartGame(uint16_t tableID) override;
    bool SendUserSitDown(uint16_t tableID, uint16_t chairID, const std::string& password) override;
    bool SendStandUp() override;
    // text cut to 127 bytes.
    bool SendUserChat(uint32_t targetUserID, const std::string& text) override;
    bool SendGameChat(uint32_t targetUserID, const std::string& text) override;
    // 402/554.
    bool SendHorn(uint8_t place, const std::string& senderName, const std::string& text, uint32_t value) override;
    // 402/501.
    bool SendPresent(uint8_t place, uint32_t giverID, uint32_t receiverID, uint16_t count, uint16_t giftID,
                     const std::string& bankPassword) override;
    void DetachGameChat() override;
    RoomDoor* GetDoor() override { return m_door.get(); }

    // [SECTION] ISocketSink
    void OnSocketConnect(uint16_t socketId, uint32_t errorCode, const char* text) override;
    void OnSocketClose(uint16_t socketId, uint8_t reason) override;
    bool OnSocketRead(uint16_t socketId, uint32_t command, const void* data, uint16_t size) override;

    // [SECTION] Deferred events
    void DoConnectServer();
    void DoCloseGameView();

    // [SECTION] Screens and the game engine this connection makes; tests put doubles here.
    // Without a room screen factory the logon cannot show the room; without a game engine
    // factory a game cannot start.
    void SetRoomScreenFactory(RoomScreenFactory factory) { m_roomScreenFactory = std::move(factory); }
    void SetGameEngineFactory(GameEngineFactory factory) { m_gameEngineFactory = std::move(factory); }
    void SetMatchRegisterFactory(MatchRegisterFactory factory) { m_matchRegisterFactory = std::move(factory); }
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }
    // The seat, stand-up, chat, loudspeaker and present messages go through this socket in place
    // of the connection's own (tests record them there); null gives the own one back.
    void SetSendSocket(IClientSocket* socket) { m_sendSocket = socket; }
    // Game scripts are looked up below this folder ("src/" when empty).
    static constexpr const char* kCommonGameScript = "src/common/game.lua";

    bool IsInRoom() const { return m_inRoom; }
    // Connected and logging on: from the connect until the logon is finished, refused or lost.
    bool IsLogonPending() const { return m_logonPending; }
    bool IsInGame() const { return m_inGame; }
    // Game starts given up since this sink was made (no engine, no script folder, a script that
    // failed or made no scene).
    int GetAbandonedGameStarts() const { return m_abandonedGameStarts; }
    // Games ended because a call into their scripts was stopped by its time or memory budget.
    int GetFailedGames() const { return m_failedGames; }
    // What the player was told when the last of them ended.
    const std::string& GetLastFailedGameText() const { return m_lastFailedGameText; }
    static constexpr const char* kTextScriptTooLong = "游戏脚本运行超时，已退出游戏！";
    static constexpr const char* kTextScriptOutOfMemory = "游戏脚本内存不足，已退出游戏！";
    IRoomScreen* GetRoomScreen() const { return m_roomScreen; }
    IRoomGameEngine* GetGameEngine() const { return m_gameEngine.get(); }
    CClientSocket& GetSocket() { return m_socket; }
    CRoomSockEventHelper* GetEventHelper() const { return m_events; }

private:
    void StartGameAtRoomTable(uint16_t tableID);
    IScreenOverlays* Overlays() const;
    IClientSocket* SendSocket() { return m_sendSocket ? m_sendSocket : &m_socket; }
    ge::Node* OwnerNode() const;
    ge::Node* RoomNode() const;
    void SendLogonRoom();
    void StartLogonWatch();
    void EndLogonWatch();
    void OnLogonWatchTick(float elapsed);
    void CancelLogon();
    void OnLogonRoomSuccess();
    void OnLogonRoomFailure(const void* data, uint16_t size);
    void OnLogonRoomFinish();
    void ForgetRoomScreen();
    void DestroyGameEngine();
    void EndGameNow();

    void OnSocketMainLogon(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainUser(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainConfig(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainStatus(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainSystem(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainServerInfo(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainMatch(uint16_t sub, const void* data, uint16_t size);
    void OnSocketMainPresent(uint16_t sub, const void* data, uint16_t size);

    void OnSubUserEnter(const void* data, uint16_t size);
    void OnSubUserStatus(const void* data, uint16_t size);
    void OnUserLeave(tagRoomUser* user);
    void OnUserStandUp(tagRoomUser* user, uint8_t newStatus);
    void OnUserSitDown(tagRoomUser* user, const tagUserStatusMsg& msg);
    void OnUserStatusChange(tagRoomUser* user, const tagUserStatusMsg& msg);
    void OnSubUserScore(const void* data, uint16_t size);
    void OnSubRoomMessage(const void* data, uint16_t size);
    void OnSubUserValue(const void* data, uint16_t size);
    void OnSubUserMember(const void* data, uint16_t size);
    void OnSubUserChat(const void* data, uint16_t size);
    void OnSubUserWisper(const void* data, uint16_t size);
    void OnSubUserInvite(const void* data, uint16_t size);
    void OnSubActiveOption(const void* data, uint16_t size);

    void OnCloseGameWithMessage(const std::string& text);
    void OnCloseRoomWithMessage(const std::string& text);
    void AbandonGameStart(const char* text);
    // A call into the running game's scripts was stopped: the game ends a frame later, the
    // player back in the room and told why.
    void WatchScriptBudget();
    void OnScriptStopped(bool outOfMemory);
    void EndFailedGame(const char* text);
    // While the game runs, every frame: a game whose scenes left the stack is ended.
    void WatchGameScenes();
    // A game ended by the client, not by its scripts: sounds stop, the player stands up, the
    // view closes; its end callback is not called.
    void EndGameStandingUp();
    void UpdateScoreRanking();
    void UpdateOnlineCount();
    void RefreshUserList();
    bool IsOwnTable(uint16_t tableID) const;

    ge::WeakRef<ge::Ref> m_ownerLayer;
    IRoomScreen* m_roomScreen = nullptr;
    ge::RefPtr<ge::Node> m_roomNode;  // the room screen's node, kept alive while it is this sink's
    std::unique_ptr<IRoomGameEngine> m_gameEngine;
    GameScriptScope m_scriptScope;  // what the running game's scripts made
    CClientSocket m_socket;
    ge::RefPtr<CRoomSockEventHelper> m_events;
    ge::RefPtr<RoomDoor> m_door;   // closed when this connection goes
    bool m_inRoom = false;
    bool m_inGame = false;
    bool m_logonPending = false;
    bool m_closedByRefusal = false;  // the connection closes because the logon was refused
    CLogonWatch m_logonWatch;
    int m_abandonedGameStarts = 0;
    int m_failedGames = 0;
    std::string m_lastFailedGameText;
    // Scene-stack levels under the room's scene and under whatever the game pushed: leaving
    // pops back to exactly these, so a game that pushed nothing leaves the room in place.
    size_t m_roomSceneLevel = 0;
    size_t m_gameSceneLevel = 0;
    CGameServerItem* m_serverItem = nullptr;

    RoomScreenFactory m_roomScreenFactory;
    GameEngineFactory m_gameEngineFactory;
    MatchRegisterFactory m_matchRegisterFactory;
    IScreenOverlays* m_overlays = nullptr;
    IClientSocket* m_sendSocket = nullptr;   // not owned
};
