// IGameWindows: the windows a game script opens, which are the lobby's own chat dialog and
// player card, made by the room's screens above the game. The application installs them
// (CGameEngine::SetWindows). Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

class RoomDoor;
struct tagChatMessage;
namespace ge {
class Node;
}

class IGameWindows {
public:
    // The chat dialog showing the history, added to host at the z order, its messages sent
    // through the room connection's door; null when none could be made. Its close button tells
    // the running game's engine (CGameEngine::DetachChatWnd).
    virtual ge::Node* OpenChat(ge::Node* host, int32_t zOrder, const std::deque<tagChatMessage>& history,
                               RoomDoor* room) = 0;
    // One more message in a dialog OpenChat made.
    virtual void AddChatMessage(ge::Node* chat, uint32_t kind, const std::string& text) = 0;
    // The player card of the user, added to host at the z order; its gifts go through the door.
    virtual void OpenPlayerCard(ge::Node* host, uint32_t userId, int32_t zOrder, RoomDoor* room) = 0;

protected:
    ~IGameWindows() = default;
};
