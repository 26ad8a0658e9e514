// CGameEngine: the windows a game script opens, which are the lobby's own chat dialog and player
// card (declared with the game engine below, defined here beside the dialogs). Main thread only.
#include "client/game/CGameEngine.h"

#include "2d/node/Node.h"
#include "client/data/tagRoomUser.h"
#include "client/screens/room/CChatLayer.h"
#include "client/screens/room/CPropLayer.h"

void CGameEngine::ShowChatWnd(int32_t zOrder) {
    ge::Node* host = HostNode();
    CChatLayer* chat = host ? CChatLayer::create() : nullptr;
    if (!chat) return;
    chat->LoadHistory(m_messages);
    host->addChild(chat, zOrder);
    m_chatWnd = chat;
    m_chatOpen = true;
}

void CGameEngine::DetachChatWnd() {
    m_chatOpen = false;
    m_chatWnd.reset();
}

void CGameEngine::ShowInChatWnd(uint32_t kind, const std::string& text) {
    if (CChatLayer* chat = m_chatWnd.get()) chat->AddMessage(kind, text.c_str());
}

void CGameEngine::ShowPresentWnd(uint16_t chair, int32_t zOrder) {
    tagRoomUser* user = GetChairUser(chair);
    ge::Node* host = HostNode();
    if (!user || !host) return;
    if (CPropLayer* card = CPropLayer::create()) {
        card->SetUser(user->GetUserID());
        host->addChild(card, zOrder);
    }
}
