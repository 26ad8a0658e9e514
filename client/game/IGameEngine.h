// IGameEngine: the native half of a running game as the room connection and the script API
// see it; IRoomGameEngine adds what the room connection sets up and feeds. The game bridge
// implements both. Main thread only.
#pragma once

#include <cstdint>

class IClientSocket;
class IRoomHelper;
class CPlazaData;
struct tagRoomTable;
struct tagRoomUser;
struct tagServerInfo;

class IGameEngine {
public:
    virtual bool OnInitGameEngine() = 0;
    virtual bool OnResetGameEngine() = 0;
    virtual bool OnEventGameClockKill(uint16_t chair) = 0;
    virtual bool OnEventGameClockInfo(uint16_t chair, int32_t seconds, int32_t clockID) = 0;
    virtual bool OnTimer(int32_t timerID) = 0;
    virtual bool OnEventFrameMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual bool OnEventPresentMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual bool OnEventGameMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual bool OnEventExtendMessage(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual bool OnEventGameScene(uint8_t gameStatus, bool lookon, const void* data, uint16_t size) = 0;
    virtual bool OnEventLookonChanged(bool flag, const void* data, uint16_t size) = 0;
    virtual void OnEventChatMessage(tagRoomUser* sender, tagRoomUser* target, const char* text) = 0;
    virtual void OnEventMatchWaitting(bool hide) = 0;
    virtual void OnEventUserEnter(tagRoomUser* user, uint16_t chair, bool lookon) = 0;
    virtual void OnEventUserLeave(tagRoomUser* user, uint16_t chair, bool lookon) = 0;
    virtual void OnEventUserScore(tagRoomUser* user, uint16_t chair, bool lookon) = 0;
    virtual void OnEventUserStatus(tagRoomUser* user, uint16_t chair, bool lookon) = 0;
    virtual void OnEventUserMemberOrder(tagRoomUser* user, uint16_t chair, bool lookon) = 0;
    // text UTF-8.
    virtual void OnEventActiveOption(const char* text, uint16_t first, uint16_t second) = 0;
    virtual void SetClientSocket(IClientSocket* socket) = 0;
    virtual void EndGameScene(bool close) = 0;
    virtual void OnEventUserScoreSort(int32_t rank, int32_t userCount) = 0;

    virtual ~IGameEngine() = default;
};

class IRoomGameEngine : public IGameEngine {
public:
    virtual void SetRoomHelper(IRoomHelper* helper) = 0;
    virtual void SetPlazaData(CPlazaData* plaza) = 0;
    virtual void SetTableItem(tagRoomTable* table) = 0;
    virtual void SetServerInfo(tagServerInfo* info) = 0;
    virtual void PrepareGameEngine() = 0;
    // One clock per chair, OnInitGameEngine, then the game option to the server.
    virtual void StartGameEngine() = 0;
    virtual bool OnSocketMainFrame(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual bool OnSocketMainPresent(uint16_t sub, const void* data, uint16_t size) = 0;
    virtual bool OnSocketMainExtend(uint16_t sub, const void* data, uint16_t size) = 0;
    // EndGameScene(close) one frame later.
    virtual void DelayCloseGame(bool close) = 0;
};
