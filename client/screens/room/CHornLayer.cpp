// CHornLayer: the loudspeaker dialog's panels, prices and the message it sends. Main thread only.
#include "client/screens/room/CHornLayer.h"

#include <cstdio>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/tagRoomUser.h"
#include "client/net/RoomMessages.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UITextField.h"

namespace {

// Builds the loudspeaker dialog in two stages and turns the typed text into a room message. The
// frame and three empty holder panels are made once in init; SetUser then looks up the offer and
// fills the panels, and may be called again to rebuild them. Button clicks reach OnWidgetClickA,
// while touches on an expression or on the text area reach OnWidgetClickB, which edits the text
// field or opens the keyboard. Send converts the text to GB2312 and hands it to the connection
// found behind the room door. Meanwhile update keeps the count label in step with the own user's
// record.
constexpr const char* kHornTitle = "小喇叭";
constexpr const char* kHornPlaceholder = "小喇叭消息不得超过120个字符，消息将在游戏房间及游戏中显示";
constexpr const char* kHornCountFormat = "剩余喇叭：%d";
const ge::Color4B kHornBrown = kLobbyDarkBrown;
const ge::Color4B kHornRed = kLobbyRed;
constexpr int kHornExpressionsPerRow = 5;
constexpr float kExpressionCell = 100;

// Reads the count afresh from the own user's record, so the label built in BuildSendPanel and the
// one refreshed in update have the same wording. Without room data or an own record the count is
// 0.
std::string hornCountText() {
    CPlazaData* data = CPlazaData::GetInstance();
    tagRoomUser* me = data ? data->GetMeUserItem() : nullptr;
    char text[64];
    std::snprintf(text, sizeof text, kHornCountFormat, me ? static_cast<int>(me->propCounts[CHornLayer::kHornPropID]) : 0);
    return text;
}

} // namespace

// The new layer belongs to nobody until init succeeds, so a failed one is deleted here and the
// caller gets null. A good one is autoreleased: the caller has to add it to a parent or retain it
// before the pool is drained.
CHornLayer* CHornLayer::create() {
    auto* layer = new CHornLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Makes only the frame and the holders; their contents wait for SetUser. The two backgrounds stack
// to the full height, 413 + 73 = 486, which puts their centres at 206.5 and 413 + 36.5 = 449.5. A
// missing holder fails the whole layer.
bool CHornLayer::init() {
    if (!CMaskLayer::init()) return false;
    ge::ui::Layout* box = AddDialogBox(this, ge::Size(814, 486));
    if (!box) return false;
    AddDialogNineSlice(box, "fill_top2.png", ge::Rect(20, 20, 2, 2), ge::Size(814, 73), ge::Vec2(0.5f, 0.5f),
                       ge::Vec2(407, 449.5f));
    AddDialogNineSlice(box, "fill_bottom2.png", ge::Rect(20, 15, 2, 2), ge::Size(814, 413), ge::Vec2(0.5f, 0.5f),
                       ge::Vec2(407, 206.5f));
    AddDialogLabel(box, ge::Size(), 28, ge::Vec2(0.5f, 1), ge::Vec2(407, 459), kHornBrown, kHornTitle);
    m_closeButton = AddBoundButton(this, box, "bt_close1_nor.png", "bt_close1_press.png", ge::Vec2(0.5f, 0.5f),
                                   ge::Vec2(814, 486), kBtnClose);
    // The holders hang from their top left corners. The left one spans x 15 to 527 and the right
    // one 535 to 799, which leaves a gap of 8 between them and a margin of 15 on the right.
    m_expressionPanel = AddDialogHolder(box, ge::Size(512, 311), ge::Vec2(0, 1), ge::Vec2(15, 405));
    m_inputPanel = AddDialogHolder(box, ge::Size(264, 311), ge::Vec2(0, 1), ge::Vec2(535, 405));
    m_sendPanel = AddDialogHolder(box, ge::Size(784, 64), ge::Vec2(0, 1), ge::Vec2(15, 82));
    return m_expressionPanel && m_inputPanel && m_sendPanel;
}

void CHornLayer::SetUser(tagRoomUser*) {
    CPlazaData* data = CPlazaData::GetInstance();
    // Cleared before the search, so that GetHornProp gives null, not the offer of an earlier call,
    // when the list no longer has one.
    m_hasHornProp = false;
    if (data) {
        for (const tagPropItem& prop : data->GetPropList()) {
            if (prop.propID == kHornPropID) {
                // A copy: the room may replace its prop list while the dialog is open.
                m_hornProp = prop;
                m_hasHornProp = true;
                break;
            }
        }
    }
    if (m_expressionPanel) {
        m_expressionPanel->removeAllChildren();
        BuildExpressionPanel(m_expressionPanel);
    }
    if (m_inputPanel) {
        m_inputPanel->removeAllChildren();
        // The old field went with the panel's children. The pointer is cleared before the build
        // because BuildInputPanel can return early, and the other methods take null to mean that
        // there is no field.
        m_textField = nullptr;
        BuildInputPanel(m_inputPanel);
    }
    if (m_sendPanel) {
        m_sendPanel->removeAllChildren();
        m_countLabel = m_priceLabel = nullptr;
        m_sendButton = nullptr;
        BuildSendPanel(m_sendPanel);
    }
}

// Lays the expressions out as list rows of five. 55 expressions make 11 rows of height 100, so the
// list of height 300 shows three rows at a time and scrolls through the rest.
void CHornLayer::BuildExpressionPanel(ge::ui::Layout* panel) {
    const ge::Size size = panel->getContentSize();
    ge::ui::Layout* inner =
        AddDialogHolder(panel, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    AddDialogNineSlice(inner, "horn/expressbg.png", ge::Rect(20, 18, 2, 2), size, ge::Vec2(0.5f, 0.5f),
                       ge::Vec2(size.width / 2, size.height / 2));
    ge::ui::ListView* list = AddListView(inner, ge::Size(500, 300));
    if (!list) return;
    list->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    list->setItemsMargin(0);
    list->setPosition(ge::Vec2(size.width / 2, size.height / 2));
    for (int first = 0; first < kExpressionCount; first += kHornExpressionsPerRow) {
        ge::ui::Layout* row = CreateLayout(ge::Size(500, kExpressionCell));
        if (!row) continue;
        row->setTouchEnabled(false);
        // The second condition ends a last row that is not full; with 55 expressions and five to a
        // row each row is full.
        for (int j = 0; j < kHornExpressionsPerRow && first + j < kExpressionCount; ++j) {
            const int index = first + j;
            // The index goes in with the cell, and OnWidgetClickB reads it back as the cell's tag
            // to find the expression's code. Centres are 100 apart: column 2 sits at x = 250.
            ge::ui::Layout* cell = AddDialogCell(this, row, ge::Size(kExpressionCell, kExpressionCell),
                                                 ge::Vec2(0.5f, 0.5f), ge::Vec2(100.0f * j + 50, 50),
                                                 kLayoutExpression, index);
            if (!cell) continue;
            if (ge::Sprite* picture = CreateExpressionSprite100(index)) {
                picture->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
                picture->setPosition(ge::Vec2(kExpressionCell / 2, kExpressionCell / 2));
                cell->addChild(picture);
            }
        }
        list->pushBackCustomItem(row);
    }
}

void CHornLayer::BuildInputPanel(ge::ui::Layout* panel) {
    const ge::Size size = panel->getContentSize();
    const ge::Vec2 centre(size.width / 2, size.height / 2);
    // The whole panel is a touchable cell, so a touch beside the text also opens the keyboard
    // through OnWidgetClickB.
    ge::ui::Layout* inner = AddDialogCell(this, panel, size, ge::Vec2(0.5f, 0.5f), centre, kLayoutInput, 0);
    if (!inner) return;
    AddDialogNineSlice(inner, "horn/inputbox.png", ge::Rect(20, 18, 2, 2), size, ge::Vec2(0.5f, 0.5f), centre);
    m_textField = AddTextField(inner, ge::Size(240, 271), kHornPlaceholder, true, 22);
    if (!m_textField) return;
    m_textField->setMaxLengthEnabled(true);
    // This limit counts characters, whereas Send cuts by bytes. A Chinese character takes two
    // bytes in GB2312, so at most 60 of them fit the 120-byte message field.
    m_textField->setMaxLength(kTextChars);
    m_textField->setPosition(centre);
    m_textField->setTextColor(kHornBrown);
}

// An offer's price covers all its items, so it is divided down to one loudspeaker, with fractions
// dropped: 1000 gold for 3 items shows 333. The member price is then taken from that rounded
// figure, not from the price of the whole offer.
std::string CHornLayer::FormatPrices(const tagPropItem* offer) {
    long long price = 0, memberPrice = 0;
    if (offer) {
        const int32_t items = offer->GetItemCount();
        // An item count of 0 is treated as 1 to avoid dividing by zero.
        price = offer->GetPrice() / (items == 0 ? 1 : items);
        memberPrice = ApplyMemberDiscount(price, offer->GetDiscount());
    }
    char text[128];
    std::snprintf(text, sizeof text, "小喇叭%lld金币/条，会员%lld金币/条", price, memberPrice);
    return text;
}

void CHornLayer::BuildSendPanel(ge::ui::Layout* panel) {
    const ge::Size size = panel->getContentSize();
    ge::ui::Layout* inner =
        AddDialogHolder(panel, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    m_countLabel = AddDialogLabel(inner, ge::Size(), 22, ge::Vec2(0, 1), ge::Vec2(9, 59), kHornBrown, hornCountText());
    m_priceLabel = AddDialogLabel(inner, ge::Size(), 22, ge::Vec2(0, 1), ge::Vec2(9, 32), kHornRed,
                                  FormatPrices(GetHornProp()));
    m_sendButton = AddBoundButton(this, inner, "horn/btn_send_nor.png", "horn/btn_send_press.png", ge::Vec2(1, 1),
                                  ge::Vec2(784, 64), kBtnSend);
}

void CHornLayer::update(float) {
    CPlazaData* data = CPlazaData::GetInstance();
    // While the own record is missing the label keeps its last count, since hornCountText would
    // report 0.
    if (m_countLabel && data && data->GetMeUserItem()) m_countLabel->setString(hornCountText());
}

void CHornLayer::OnWidgetClickA(ge::Ref*, int id) {
    if (id == kBtnClose) {
        Close();
    } else if (id == kBtnSend) {
        Send();
    }
}

void CHornLayer::OnWidgetClickB(ge::Ref* sender, int id) {
    if (!m_textField) return;
    if (id == kLayoutExpression) {
        auto* cell = dynamic_cast<ge::Node*>(sender);
        if (!cell) return;
        // The length limit is the keyboard's: codes may take the text past it.
        m_textField->setString(m_textField->getString() + ExpressionCode(cell->getTag()));
    } else if (id == kLayoutInput) {
        m_textField->attachToIME();
    }
}

// An empty field ends the call before anything is converted or sent.
void CHornLayer::Send() {
    if (!m_textField) return;
    const std::string text = m_textField->getString();
    if (text.empty()) return;
    // The 120-byte field takes whole GB2312 characters only.
    const std::string gb2312 = CutGB2312Text(TypedTextToGB2312(text), kHornTextSize);
    CPlazaData* data = CPlazaData::GetInstance();
    // The connection is looked up at the moment of sending, so the dialog holds on to the door and
    // not to the connection behind it.
    IRoomHelper* sink = RoomBehind(m_roomDoor.get());
    const int status = data ? data->GetPlazaStatus() : 0;
    tagRoomUser* me = data ? data->GetMeUserItem() : nullptr;
    // A message goes out only in plaza status 2 or 3. The first argument is 1 for status 3 and 2
    // for status 2, so the two numberings must not be mixed up. A missing own record gives an
    // empty account name and does not stop the message.
    if (sink && (status == 2 || status == 3)) {
        sink->SendHorn(status == 3 ? 1 : 2, me ? me->GetAccounts() : "", gb2312, 0);
    }
    m_textField->setString("");
}
