// CPropLayer: the player card's panels and its gift bar. Main thread only.
#include "client/screens/room/CPropLayer.h"

#include <cstdio>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/GiftTexts.h"
#include "client/data/UserDetailTexts.h"
#include "client/data/tagRoomUser.h"
#include "client/screens/room/CPropGiveLayer.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

// Builds the card in two stages. init makes the box, two empty panels and a gift bar from a
// private copy of the gift list; SetUser then fills the panels for one player and may run again
// for another. The layer keeps the user id rather than a record pointer, so each use looks the
// player up anew and copes with one who has left. update refreshes score and charm through label
// pointers that SetUser renews, and a tapped gift cell leads through its tag to a CPropGiveLayer
// holding the same room door.
constexpr const char* kCardRecipientGone = "赠送对象已经离开房间";
const ge::Color4B kCardTextColor = kLobbyPeach;

tagRoomUser* cardUser(uint32_t userID) {
    CPlazaData* data = CPlazaData::GetInstance();
    return data ? data->SearchUserByUserID(userID) : nullptr;
}

} // namespace

CPropLayer* CPropLayer::create() {
    // Only a layer whose init succeeded reaches the autorelease pool; a failed one is deleted here
    // and the caller gets null.
    auto* layer = new CPropLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CPropLayer::init() {
    if (!CMaskLayer::init()) return false;
    ge::ui::Layout* box = AddDialogBox(this, ge::Size(463, 346));
    if (!box) return false;
    AddDialogSprite(box, "prop/propbg.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(231.5f, 173));
    m_headPanel = AddDialogHolder(box, ge::Size(123, 157), ge::Vec2(0, 1), ge::Vec2(23, 322));
    m_infoPanel = AddDialogHolder(box, ge::Size(235, 176), ge::Vec2(0, 1), ge::Vec2(206, 320));
    ge::ui::Layout* area = AddDialogHolder(box, ge::Size(424, 90), ge::Vec2(0, 1), ge::Vec2(19, 111));
    // SetUser uses both panels without a null test, so init has to fail when either is absent.
    if (!m_headPanel || !m_infoPanel || !area) return false;
    CopyGiftList();
    BuildGiftBar(area);
    return true;
}

void CPropLayer::CopyGiftList() {
    CPlazaData* data = CPlazaData::GetInstance();
    // The copy keeps the cell tags valid as indices even if the shared list changes while the card
    // is open.
    m_gifts = data ? data->GetGiftList() : std::vector<tagGiftItem>();
}

void CPropLayer::BuildGiftBar(ge::ui::Layout* area) {
    const ge::Size size = area->getContentSize();
    ge::ui::Layout* inner = AddDialogHolder(area, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    m_giftBar = AddListView(inner, ge::Size(424, 90));
    if (!m_giftBar) return;
    // Five cells of 80 with four gaps of 6 fill the bar's width exactly: 400 + 24 = 424.
    m_giftBar->setItemsMargin(6);
    m_giftBar->setPosition(ge::Vec2(size.width / 2, size.height / 2));
    for (size_t i = 0; i < m_gifts.size(); ++i) {
        ge::ui::Layout* cell = CreateLayout(ge::Size(80, 90));
        if (!cell) continue;
        // The tag is the gift's index in m_gifts, which OnWidgetClickB reads back. A gift with a
        // nonzero display flag still gets its cell, just without a picture.
        cell->setTag(static_cast<int>(i));
        cell->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchB(sender, type, kLayoutGift); });
        if (m_gifts[i].GetDisplayFlag() == 0) {
            AddDialogSprite(cell, GetGiftPictureName(m_gifts[i].giftID), ge::Vec2(0.5f, 0.5f), ge::Vec2(40, 45));
        }
        m_giftBar->pushBackCustomItem(cell);
    }
}

void CPropLayer::SetUser(uint32_t userID) {
    m_userID = userID;
    m_headPanel->removeAllChildren();
    m_infoPanel->removeAllChildren();
    m_infoLabels.clear();
    // The old labels went with the panels' children, so these pointers must be cleared before
    // update can write through them. They stay null for an unknown user.
    m_scoreLabel = m_charmLabel = nullptr;
    m_faceIndex = -1;
    // An id the room does not know leaves the card blank.
    if (tagRoomUser* user = cardUser(userID)) {
        BuildHeadPanel(*user);
        BuildInfoPanel(*user);
    }
}

void CPropLayer::BuildHeadPanel(const tagRoomUser& user) {
    const ge::Size size = m_headPanel->getContentSize();
    ge::ui::Layout* inner =
        AddDialogHolder(m_headPanel, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    ge::ui::Layout* frame = AddDialogHolder(inner, ge::Size(123, 123), ge::Vec2(0.5f, 1), ge::Vec2(61.5f, 157));
    if (frame) {
        m_faceIndex = FaceSheetIndex(user.GetFaceID());
        if (ge::Sprite* face = CreateFaceSprite123(m_faceIndex)) {
            face->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            face->setPosition(ge::Vec2(61.5f, 61.5f));
            frame->addChild(face);
        }
        AddDialogSprite(frame, "prop/headbg.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(61.5f, 61.5f));
    }
    char id[32];
    // The longest text is 3 characters of prefix, 11 of a negative int and the terminator, 15
    // bytes in all.
    std::snprintf(id, sizeof id, "ID:%d", static_cast<int>(user.gameID));
    AddDialogLabel(inner, ge::Size(104, 16), 18, ge::Vec2(0, 1), ge::Vec2(8, 24), kCardTextColor, id);
}

void CPropLayer::BuildInfoPanel(const tagRoomUser& user) {
    const ge::Size size = m_infoPanel->getContentSize();
    ge::ui::Layout* inner =
        AddDialogHolder(m_infoPanel, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    if (ge::Sprite* diamond = CreateMemberIcon32(m_infoPanel, user.memberOrder)) {
        diamond->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        // The negative x puts the diamond left of the panel: the panel starts at x 206 in the box,
        // so its centre falls at 184.
        diamond->setPosition(ge::Vec2(-22, 162));
    }
    // The order is fixed by the indices 1 and 3 below and by what GetInfoLabels promises; ys must
    // keep the same order.
    const std::string lines[] = {
        GBK2UTF8(user.GetAccounts()), FormatUserScore(user),  FormatUserTitle(user, "称谓：%s"),
        FormatUserCharm(user),        FormatUserRecord(user), FormatUserWinRate(user),
    };
    const float ys[] = {176, 138, 109, 80, 52, 23};
    for (size_t i = 0; i < 6; ++i) {
        // Pushed even when null, so the vector has six entries and the fixed indices stay in
        // range.
        m_infoLabels.push_back(
            AddDialogLabel(inner, ge::Size(), 22, ge::Vec2(0, 1), ge::Vec2(0, ys[i]), kCardTextColor, lines[i]));
    }
    m_scoreLabel = m_infoLabels[1];
    m_charmLabel = m_infoLabels[3];
}

void CPropLayer::update(float) {
    tagRoomUser* user = cardUser(m_userID);
    // After the player leaves, the card keeps the last values shown.
    if (!user) return;
    if (m_scoreLabel) m_scoreLabel->setString(FormatUserScore(*user));
    if (m_charmLabel) m_charmLabel->setString(FormatUserCharm(*user));
}

void CPropLayer::OnWidgetClickB(ge::Ref* sender, int id) {
    auto* cell = dynamic_cast<ge::Node*>(sender);
    if (id != kLayoutGift || !cell) return;
    const auto index = static_cast<size_t>(cell->getTag());
    // A negative tag turns into a huge size_t and is rejected here too.
    if (index >= m_gifts.size()) return;
    // The player may have left since the card was opened, so the recipient is checked again at the
    // tap.
    if (!cardUser(m_userID)) {
        IScreenOverlays::GetDefault()->ShowToast(this, kCardRecipientGone, kToastOpacity, kToastCentre);
        return;
    }
    if (CPropGiveLayer* give = CPropGiveLayer::create()) {
        give->SetGift(m_gifts[index], m_userID);
        give->SetRoomDoor(m_roomDoor.get());
        addChild(give);
    }
}

void CPropLayer::OnLayerTouchEnded(ge::Touch*, ge::Event*) { Close(); }
