// IRoomHelper: what the room screen, its dialogs and the game engine ask of the room
// connection; RoomDoor: the handle to it that a dialog keeps. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

class RoomDoor;

class IRoomHelper {
public:
    virtual void LeaveRoom() = 0;
    // Closes the game view one frame later.
    virtual void CloseGameView() = 0;

    // [SECTION] Sends (texts GB2312)
    virtual void StartGame(uint16_t tableID) = 0;
    virtual bool SendUserSitDown(uint16_t tableID, uint16_t chairID, const std::string& password) = 0;
    virtual bool SendStandUp() = 0;
    virtual bool SendUserChat(uint32_t targetUserID, const std::string& text) = 0;
    virtual bool SendGameChat(uint32_t targetUserID, const std::string& text) = 0;
    // place 1 in a game, 2 in the room.
    virtual bool SendHorn(uint8_t place, const std::string& senderName, const std::string& text, uint32_t value) = 0;
    // place 2 in the room, 1 otherwise; bankPassword is the gift dialog's 33-byte field.
    virtual bool SendPresent(uint8_t place, uint32_t giverID, uint32_t receiverID, uint16_t count, uint16_t giftID,
                             const std::string& bankPassword) = 0;

    // The running game (if any) forgets its chat dialog, which closed.
    virtual void DetachGameChat() = 0;
    // The handle the room's dialogs keep; it stays valid after the connection is gone.
    virtual RoomDoor* GetDoor() = 0;

protected:
    virtual ~IRoomHelper() = default;
};

// A dialog may outlive the connection it was opened for (it stays on a node that is freed
// later): the connection closes its door when it goes, and a closed door leads nowhere.
class RoomDoor : public ge::Ref {
public:
    explicit RoomDoor(IRoomHelper* room) : m_room(room) {}
    // Null once the connection is gone.
    IRoomHelper* Get() const { return m_room; }
    void Close() { m_room = nullptr; }

private:
    IRoomHelper* m_room;
};

// The connection behind a dialog's door: null without a door or once the connection is gone.
inline IRoomHelper* RoomBehind(const RoomDoor* door) { return door ? door->Get() : nullptr; }
