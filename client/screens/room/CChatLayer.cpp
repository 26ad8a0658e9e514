// CChatLayer: the chat dialog's tabs, its message rows and the sending of a message. Main thread.
#include "client/screens/room/CChatLayer.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/screens/room/CHornLayer.h"
#include "client/screens/room/CRoomLayer.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIScale9Sprite.h"

namespace {

constexpr const char* kChatTooFast = "您说话太快了，歇会再说吧...";
constexpr const char* kChatPlaceholder = "请输入聊天信息";
// The speaking pause is ended by OnLayerTask unscheduling itself, not by this count running out.
constexpr unsigned int kRepeatUntilStopped = 4294967294u;
constexpr int kChatExpressionsPerRow = 4;
const ge::Color4B kChatPhraseColor = kLobbyDeepBrown;
// The edit box takes a colour without alpha, hence the three-channel type.
const ge::Color3B kChatBoxColor = lobbyColour3(kLobbyBoxBrown);

// The alternating row background and its separator line.
void chatRowBackground(ge::Node* row, int index, const ge::Size& size) {
    AddDialogNineSlice(row, index % 2 == 0 ? "listitem1.png" : "listitem2.png", ge::Rect(0, 0, 8, 8), size,
                       ge::Vec2(0, 1), ge::Vec2(0, size.height));
    AddDialogNineSlice(row, "listitemline.png", ge::Rect(0, 0, 8, 1), ge::Size(size.width, 1), ge::Vec2(0, 0),
                       ge::Vec2(0, 0));
}

// The position is the middle of an area of the list's own size, so callers pass a parent of
// exactly that size.
ge::ui::ListView* chatList(ge::Node* parent, const ge::Size& size, float margin) {
    ge::ui::ListView* list = AddListView(parent, size);
    if (!list) return nullptr;
    list->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    list->setItemsMargin(margin);
    list->setPosition(ge::Vec2(size.width / 2, size.height / 2));
    return list;
}

} // namespace

// A layer whose init fails has not been autoreleased yet and is deleted here. A successful one
// needs a parent or a retain before the pool drains.
CChatLayer* CChatLayer::create() {
    auto* layer = new CChatLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Builds everything, both tabs included, before SelectTab sets the first visible state. Only the
// frame and its two halves are essential; the phrase, expression and message lists may be missing
// without failing the dialog.
bool CChatLayer::init() {
    if (!CMaskLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    m_closeButton = AddBoundButton(this, this, "bt_close1_nor.png", "bt_close1_press.png", ge::Vec2(1, 1),
                                   ge::Vec2(settings->GetPosX(w, 0), settings->GetPosY(h, 0)), kBtnClose);
    ge::ui::Layout* panel = AddDialogHolder(this, ge::Size(880, 492), ge::Vec2(0.5f, 0.5f),
                                            ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 41, 0)));
    if (!panel) return false;
    // Two halves of 430 in a panel of 880 leave a gap of 20 between them. Hung from the top at
    // 492, they end at 112, clear of the 68 high input bar at the bottom.
    const ge::Size half(430, 380);
    ge::ui::Layout* left = AddDialogHolder(panel, half, ge::Vec2(0, 1), ge::Vec2(0, 492));
    ge::ui::Layout* right = AddDialogHolder(panel, half, ge::Vec2(1, 1), ge::Vec2(880, 492));
    if (!left || !right) return false;
    for (ge::Node* side : {static_cast<ge::Node*>(left), static_cast<ge::Node*>(right)}) {
        AddDialogNineSlice(side, "listbg.png", ge::Rect(18, 20, 2, 2), half, ge::Vec2(0.5f, 0.5f),
                           ge::Vec2(half.width / 2, half.height / 2));
    }
    // m_tabPanels and m_tabButtons are parallel: index 0 is the phrases, index 1 the expressions.
    // Null results are pushed too, since skipping one would shift the later entries and pair a
    // button with the wrong panel.
    m_tabPanels.push_back(BuildPhrasePanel(left));
    ge::ui::Layout* expressions = AddDialogHolder(left, ge::Size(417, 368), ge::Vec2(0, 1), ge::Vec2(6, 374));
    if (expressions) {
        expressions->setVisible(false);
        BuildExpressionPanel(expressions);
    }
    m_tabPanels.push_back(expressions);
    // At y = 394 the tab buttons are centred 14 above the top of their 380 high half.
    m_tabButtons.push_back(AddBoundButton(this, left, "btn_saying_nor.png", "btn_saying_press.png",
                                          ge::Vec2(0.5f, 0.5f), ge::Vec2(65, 394), kBtnPhrases));
    m_tabButtons.push_back(AddBoundButton(this, left, "btn_express_nor.png", "btn_express_press.png",
                                          ge::Vec2(0.5f, 0.5f), ge::Vec2(179, 394), kBtnExpressions));
    AddDialogSprite(right, "recordlabel.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(65, 394));
    BuildRecordPanel(right);
    BuildInputBar(panel);
    // Must come after both vectors are filled, as it only touches the entries present.
    SelectTab(0);
    return true;
}

// Returns null only when the holder itself fails. Without a list or plaza data the empty panel is
// still returned, so the tab can be switched to.
ge::ui::Layout* CChatLayer::BuildPhrasePanel(ge::Node* parent) {
    const ge::Size size(417, 368);
    ge::ui::Layout* panel = AddDialogHolder(parent, size, ge::Vec2(0, 1), ge::Vec2(6, 374));
    if (!panel) return nullptr;
    m_phraseList = chatList(panel, size, 0);
    CPlazaData* data = CPlazaData::GetInstance();
    if (!m_phraseList || !data) return panel;
    const std::vector<tagQuickChatPhrase>& phrases = data->GetQuickChatPhrases();
    const ge::Size rowSize(417, 50);
    for (size_t i = 0; i < phrases.size(); ++i) {
        ge::ui::Layout* row = CreateLayout(rowSize);
        if (!row) continue;
        // The tag is the phrase's index in the plaza data, which OnWidgetClickB uses to find the
        // text again. It comes from i and not from the row's place in the list, so a skipped row
        // does not shift the others.
        row->setTag(static_cast<int>(i));
        // Rows use the B handler because their ids overlap the buttons': kLayoutPhrase and
        // kBtnClose are both 0.
        row->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
            OnWidgetTouchB(sender, type, kLayoutPhrase);
        });
        // Added before the label so that the text is drawn on top of it.
        chatRowBackground(row, static_cast<int>(i), rowSize);
        // The phrases are the client's own UTF-8 texts.
        AddDialogLabel(row, ge::Size(), 22, ge::Vec2(0, 1), ge::Vec2(10, 37), kChatPhraseColor, phrases[i].phrase);
        m_phraseList->pushBackCustomItem(row);
    }
    return panel;
}

// Lays the expressions out in rows of four. With 55 of them the rows start at 0, 4 and so on up to
// 52, which makes 14 rows, the last holding three.
void CChatLayer::BuildExpressionPanel(ge::ui::Layout* panel) {
    const ge::Size size = panel->getContentSize();
    ge::ui::ListView* list = chatList(panel, size, 0);
    if (!list) return;
    const ge::Size rowSize(418, 122);
    for (int first = 0, r = 0; first < CHornLayer::kExpressionCount; first += kChatExpressionsPerRow, ++r) {
        ge::ui::Layout* row = CreateLayout(rowSize);
        if (!row) continue;
        // Taps belong to the cells, each of which stands for one expression; the row only carries
        // them.
        row->setTouchEnabled(false);
        chatRowBackground(row, r, rowSize);
        // The second condition ends the last row early when the count is not a multiple of four.
        for (int j = 0; j < kChatExpressionsPerRow && first + j < CHornLayer::kExpressionCount; ++j) {
            const int index = first + j;
            // Cells start at x = 10, 110, 210 and 310, so the fourth ends at 410 within the 418
            // wide row; y = 61 is half the row's height.
            ge::ui::Layout* cell = AddDialogCell(this, row, ge::Size(100, 100), ge::Vec2(0, 0.5f),
                                                 ge::Vec2(100.0f * j + 10, 61), kLayoutExpression, index);
            if (!cell) continue;
            // A missing picture leaves the cell in place, blank but still working.
            if (ge::Sprite* picture = CreateExpressionSprite100(index)) {
                picture->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
                picture->setPosition(ge::Vec2(50, 50));
                cell->addChild(picture);
            }
        }
        list->pushBackCustomItem(row);
    }
}

// Creates the list empty; its rows arrive later through LoadHistory and AddMessage.
void CChatLayer::BuildRecordPanel(ge::Node* parent) {
    const ge::Size size(417, 368);
    ge::ui::Layout* panel = AddDialogHolder(parent, size, ge::Vec2(0, 1), ge::Vec2(6, 374));
    if (panel) m_messageList = chatList(panel, size, 15);
}

void CChatLayer::BuildInputBar(ge::Node* parent) {
    ge::ui::Layout* bar = AddDialogHolder(parent, ge::Size(880, 68), ge::Vec2(0, 0), ge::Vec2(0, 0));
    if (!bar) return;
    m_editBox = AddEditBox(bar, ge::Size(575, 64), "inputbox1_nor.png");
    if (m_editBox) {
        m_editBox->setAnchorPoint(ge::Vec2(0, 1));
        m_editBox->setPosition(ge::Vec2(0, 68));
        m_editBox->setFontColor(kChatBoxColor);
        m_editBox->setFontSize(24);
        m_editBox->setPlaceHolder(kChatPlaceholder);
        // Limits the typed text only. The limit in bytes is applied by SendText after conversion
        // to GB2312.
        m_editBox->setMaxLength(128);
    }
    AddBoundButton(this, bar, "chat/btn_horn_nor.png", "chat/btn_horn_press.png", ge::Vec2(1, 1), ge::Vec2(728, 68),
                   kBtnHorn);
    AddBoundButton(this, bar, "chat/btn_send_nor.png", "chat/btn_send_press.png", ge::Vec2(1, 1), ge::Vec2(880, 68),
                   kBtnSend);
}

// Exactly the matching index is highlighted and shown; a tab outside the range would leave every
// panel hidden. Null entries are passed over.
void CChatLayer::SelectTab(int tab) {
    for (size_t i = 0; i < m_tabButtons.size(); ++i) {
        if (m_tabButtons[i]) {
            m_tabButtons[i]->setBrightStyle(static_cast<int>(i) == tab ? ge::ui::Widget::BrightStyle::HIGHLIGHT
                                                                       : ge::ui::Widget::BrightStyle::NORMAL);
        }
    }
    for (size_t i = 0; i < m_tabPanels.size(); ++i) {
        if (m_tabPanels[i]) m_tabPanels[i]->setVisible(static_cast<int>(i) == tab);
    }
}

// [SECTION] Messages

void CChatLayer::LoadHistory(const std::deque<tagChatMessage>& history) {
    // Adds front to back below the rows already there and clears nothing, so calling it twice
    // would add the history twice.
    for (const tagChatMessage& message : history) AddChatRow(message.kind, message.text.c_str());
}

// A null text is shown as an empty message.
void CChatLayer::AddMessage(uint32_t kind, const char* text) { AddChatRow(kind, text ? text : ""); }

void CChatLayer::AddChatRow(uint32_t kind, const char* text) {
    AddMessageRow(m_messageList, kMaxRows, kind, text, {ge::Size(360, 44), 22, true});
}

// [SECTION] Taps and sending

void CChatLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case kBtnClose: {
        CPlazaData* data = CPlazaData::GetInstance();
        const int status = data ? data->GetPlazaStatus() : 0;
        // In a game the running game forgets it; in the room, the room screen it is on.
        if (status == 3) {
            // The owner is told before Close, because it passes incoming messages to this dialog
            // for as long as it holds it.
            if (IRoomHelper* sink = RoomBehind(m_roomDoor.get())) sink->DetachGameChat();
        } else if (status == 2) {
            // The parent is needed here, so this has to happen while the layer is still attached.
            if (auto* room = dynamic_cast<CRoomLayer*>(getParent())) room->DetachChatWnd();
        }
        Close();
        break;
    }
    case kBtnPhrases: SelectTab(0); break;
    case kBtnExpressions: SelectTab(1); break;
    case kBtnHorn:
        // The horn dialog gets its user and connection before it is shown. As a child of this
        // layer it goes away together with the chat dialog.
        if (CHornLayer* horn = CHornLayer::create()) {
            CPlazaData* data = CPlazaData::GetInstance();
            horn->SetUser(data ? data->GetMeUserItem() : nullptr);
            horn->SetRoomDoor(m_roomDoor.get());
            addChild(horn);
        }
        break;
    case kBtnSend: SendText(m_editBox && m_editBox->getText() ? m_editBox->getText() : "", true); break;
    default: break;
    }
}

// The two kinds of cell act differently: an expression is only appended to the typed text and
// waits for the send button, while a phrase goes out at once and leaves the edit box untouched.
void CChatLayer::OnWidgetClickB(ge::Ref* sender, int id) {
    auto* node = dynamic_cast<ge::Node*>(sender);
    if (!node) return;
    if (id == kLayoutExpression) {
        if (!m_editBox) return;
        const std::string text = std::string(m_editBox->getText() ? m_editBox->getText() : "") +
                                 ExpressionCode(node->getTag());
        m_editBox->setText(text.c_str());
    } else if (id == kLayoutPhrase) {
        CPlazaData* data = CPlazaData::GetInstance();
        // A negative tag turns into a very large size_t, so the single upper bound test below
        // rejects it as well.
        const auto index = static_cast<size_t>(node->getTag());
        if (data && index < data->GetQuickChatPhrases().size()) SendText(data->GetQuickChatPhrases()[index].phrase, false);
    }
}

// The pause is tested first, so a tap during it shows the toast even with an empty box, and the
// typed text stays for a later try.
void CChatLayer::SendText(const std::string& text, bool fromEditBox) {
    if (!m_maySpeak) {
        IScreenOverlays::GetDefault()->ShowToast(this, kChatTooFast, kToastOpacity, kToastCentre);
        return;
    }
    if (text.empty()) return;
    // Converted first, then cut between whole characters: the field holds 127 bytes and the zero.
    const std::string gb2312 = CutGB2312Text(TypedTextToGB2312(text), kMaxTextBytes);
    CPlazaData* data = CPlazaData::GetInstance();
    IRoomHelper* sink = RoomBehind(m_roomDoor.get());
    const int status = data ? data->GetPlazaStatus() : 0;
    // The plaza status picks the channel: 3 sends table chat through the game, 2 sends room chat.
    if (sink && status == 3) {
        sink->SendGameChat(0, gb2312);
    } else if (sink && status == 2) {
        sink->SendUserChat(0, gb2312);
    }
    if (fromEditBox && m_editBox) m_editBox->setText("");
    // Starts the timer behind the pause. OnLayerTask sets m_maySpeak to false on its first call
    // and back to true when the time is up.
    ScheduleLayerTask(kTaskSpeakingPause, kSpeakingPauseKey, kRepeatUntilStopped, 0, 0);
}

void CChatLayer::OnLayerTask(int taskId, float elapsed) {
    if (taskId != kTaskSpeakingPause) return;
    // Sums the elapsed time instead of counting calls, so the pause lasts about three seconds at
    // any frame rate: some 180 calls at 60 per second.
    m_pauseTime += elapsed;
    if (m_pauseTime < kSpeakingPause) {
        m_maySpeak = false;
        return;
    }
    m_maySpeak = true;
    // Without this reset the next pause would start at three seconds or more and end on its first
    // call.
    m_pauseTime = 0;
    // The task has to stop here: another call would find m_pauseTime near zero and block speaking
    // again with no message sent.
    UnscheduleLayerTask(kSpeakingPauseKey);
}
