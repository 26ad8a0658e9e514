// CChatLayer: the chat dialog of a room and of a running game: ten quick phrases and the 55
// expressions on two tabs, the last messages, an edit box with the loudspeaker and send
// buttons. A message goes out as room chat in a room and as table chat in a game; after each
// one the player waits 3 seconds (the speaking pause). Rows come only from its owner (the room
// screen or the game engine), which passes every message it receives. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "client/data/CPlazaData.h"
#include "client/net/IRoomHelper.h"
#include "client/ui/CMaskLayer.h"

namespace ge {
namespace ui {
class Button;
class EditBox;
class Layout;
class ListView;
} // namespace ui
} // namespace ge

class CChatLayer : public CMaskLayer {
public:
    enum emBtnID : int { kBtnClose = 0, kBtnPhrases = 1, kBtnExpressions = 2, kBtnHorn = 3, kBtnSend = 4 };
    enum emLayoutID : int { kLayoutPhrase = 0, kLayoutExpression = 1 };
    static constexpr int kTaskSpeakingPause = 0;
    static constexpr const char* kSpeakingPauseKey = "chatticketcount";
    static constexpr float kSpeakingPause = 3.0f;
    static constexpr size_t kMaxRows = 15;
    // The message's text field holds 127 bytes and the terminating zero.
    static constexpr size_t kMaxTextBytes = 127;

    static CChatLayer* create();
    // The room connection its messages go through; without one nothing is sent.
    void SetRoomDoor(RoomDoor* door) { m_roomDoor = door; }

    void LoadHistory(const std::deque<tagChatMessage>& history);
    void AddMessage(uint32_t kind, const char* text);
    void SelectTab(int tab);

    bool init() override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // [SECTION] Inspection
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    ge::ui::ListView* GetMessageList() const { return m_messageList; }
    ge::ui::ListView* GetPhraseList() const { return m_phraseList; }
    ge::ui::EditBox* GetEditBox() const { return m_editBox; }
    const std::vector<ge::ui::Button*>& GetTabButtons() const { return m_tabButtons; }
    const std::vector<ge::ui::Layout*>& GetTabPanels() const { return m_tabPanels; }
    bool MaySpeak() const { return m_maySpeak; }

private:
    CChatLayer() = default;

    void AddChatRow(uint32_t kind, const char* text);
    ge::ui::Layout* BuildPhrasePanel(ge::Node* parent);
    void BuildExpressionPanel(ge::ui::Layout* panel);
    void BuildRecordPanel(ge::Node* parent);
    void BuildInputBar(ge::Node* parent);
    // fromEditBox: the send button (the box is cleared after sending); else a phrase.
    void SendText(const std::string& text, bool fromEditBox);

    ge::ui::ListView* m_messageList = nullptr;
    std::vector<ge::ui::Button*> m_tabButtons;
    std::vector<ge::ui::Layout*> m_tabPanels;
    ge::ui::EditBox* m_editBox = nullptr;
    ge::ui::ListView* m_phraseList = nullptr;
    float m_pauseTime = 0;
    bool m_maySpeak = true;
    ge::ui::Button* m_closeButton = nullptr;
    ge::RefPtr<RoomDoor> m_roomDoor;
};
