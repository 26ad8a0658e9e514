// GameWindows: the chat dialog and the player card made and added for a game. Main thread only.
#include "client/screens/room/GameWindows.h"

#include "2d/node/Node.h"
#include "client/data/CPlazaData.h"
#include "client/screens/room/CChatLayer.h"
#include "client/screens/room/CPropLayer.h"

// Puts the lobby's chat dialog and player card on a host node at a given z order, setting up each
// one before addChild, so it enters the scene with its room door and content in place.
ge::Node* GameWindows::OpenChat(ge::Node* host, int32_t zOrder, const std::deque<tagChatMessage>& history,
                                RoomDoor* room) {
    CChatLayer* chat = host ? CChatLayer::create() : nullptr;
    if (!chat) return nullptr;
    chat->SetRoomDoor(room);
    chat->LoadHistory(history);
    host->addChild(chat, zOrder);
    return chat;
}

void GameWindows::AddChatMessage(ge::Node* chat, uint32_t kind, const std::string& text) {
    // The dynamic_cast turns a null node, or a node of another class, into a call that does
    // nothing.
    if (auto* dialog = dynamic_cast<CChatLayer*>(chat)) dialog->AddMessage(kind, text.c_str());
}

void GameWindows::OpenPlayerCard(ge::Node* host, uint32_t userId, int32_t zOrder, RoomDoor* room) {
    if (!host) return;
    if (CPropLayer* card = CPropLayer::create()) {
        card->SetUser(userId);
        card->SetRoomDoor(room);
        host->addChild(card, zOrder);
    }
}
