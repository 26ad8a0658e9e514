// GameWindows: the windows a game script opens are the lobby's own chat dialog and player card.
// Main thread only.
#pragma once

#include "client/game/IGameWindows.h"

class GameWindows : public IGameWindows {
public:
    ge::Node* OpenChat(ge::Node* host, int32_t zOrder, const std::deque<tagChatMessage>& history,
                       RoomDoor* room) override;
    void AddChatMessage(ge::Node* chat, uint32_t kind, const std::string& text) override;
    void OpenPlayerCard(ge::Node* host, uint32_t userId, int32_t zOrder, RoomDoor* room) override;
};
