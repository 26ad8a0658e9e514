// CPropGiveLayer: the gift dialog's panels, its checks and the present message. Main thread only.
#include "client/screens/room/CPropGiveLayer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2d/labels/Label.h"
#include "base/CMD5Checksum.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/GiftTexts.h"
#include "client/data/tagRoomUser.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"

namespace {

// Shows a gift with its prices, takes a count and, where needed, a bank password, and sends the
// present through the room connection. SetGift has to come after create: it stores the gift and
// the recipient's id and builds both panels from them. When an edit box loses its input,
// editBoxEditingDidEnd stores the typed count or the password's digest, and those stored values,
// not the boxes, are what the checks read later. The give button runs the checks in a fixed order
// and calls SendGift only if they all pass. Room users are looked up again at each use, so no user
// pointer outlives a call.
constexpr const char* kGiveRecipientGone = "赠送对象已经离开房间";
constexpr const char* kGiveNoCount = "请输入赠送数量！";
constexpr const char* kGiveNotDigits = "赠送数量必须为纯数字！";
constexpr const char* kGiveNotPositive = "赠送数量必须大于1！";
constexpr const char* kGiveTooMany = "赠送数量不能超过65535！";
constexpr const char* kGiveNoGold = "银行金币不够支付！";
constexpr const char* kGiveNoPassword = "请输入银行密码！";
constexpr const char* kGiveWrongPassword = "银行密码错误，请重新输入！";
const ge::Color4B kGiveRed = kLobbyRed;
const ge::Color4B kGiveBrown = kLobbyDarkBrown;
const ge::Color4B kGiveTotalRed(231, 0, 0, 255);
const ge::Color3B kGiveBoxColor = lobbyColour3(kLobbyDarkBrown);

// The dialog keeps only the recipient's id, because the user may leave the room while it is open.
// Null means that the user is not found now, so each caller has to test for it.
tagRoomUser* giveUser(uint32_t userID) {
    CPlazaData* data = CPlazaData::GetInstance();
    return data ? data->SearchUserByUserID(userID) : nullptr;
}

tagRoomUser* giveMe() {
    CPlazaData* data = CPlazaData::GetInstance();
    return data ? data->GetMeUserItem() : nullptr;
}

std::string giveNumber(long long value) { return std::to_string(value); }

} // namespace

CPropGiveLayer* CPropGiveLayer::create() {
    auto* layer = new CPropGiveLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// SetGift uses both panels without a test, so a missing one has to fail here, which makes create
// return null. The backgrounds fill the height, 233 + 183 = 416, with centres at 116.5 and 233 +
// 91.5 = 324.5.
bool CPropGiveLayer::init() {
    if (!CMaskLayer::init()) return false;
    ge::ui::Layout* box = AddDialogBox(this, ge::Size(560, 416));
    if (!box) return false;
    AddDialogNineSlice(box, "fill_top2.png", ge::Rect(20, 20, 2, 2), ge::Size(560, 183), ge::Vec2(0.5f, 0.5f),
                       ge::Vec2(280, 324.5f));
    AddDialogNineSlice(box, "fill_bottom2.png", ge::Rect(20, 15, 2, 2), ge::Size(560, 233), ge::Vec2(0.5f, 0.5f),
                       ge::Vec2(280, 116.5f));
    m_closeButton = AddBoundButton(this, box, "bt_close1_nor.png", "bt_close1_press.png", ge::Vec2(0.5f, 0.5f),
                                   ge::Vec2(560, 416), kBtnClose);
    m_upperPanel = AddDialogHolder(box, ge::Size(518, 133), ge::Vec2(0, 1), ge::Vec2(20, 390));
    m_lowerPanel = AddDialogHolder(box, ge::Size(501, 196), ge::Vec2(0.5f, 1), ge::Vec2(280, 218));
    return m_upperPanel && m_lowerPanel;
}

void CPropGiveLayer::SetGift(const tagGiftItem& gift, uint32_t recipientID) {
    m_gift = gift;
    m_recipientID = recipientID;
    m_upperPanel->removeAllChildren();
    m_lowerPanel->removeAllChildren();
    // The boxes were children of the lower panel and are gone. The password box in particular is
    // not always built again, so its pointer must not keep the old value.
    m_countBox = m_passwordBox = nullptr;
    BuildGiftPanel();
    BuildGivePanel();
}

// The price this giver pays for one piece: the list price when memberOrder is 0, otherwise the
// discounted one. The total on the label and the bank check both use it, so they agree. Without an
// own record it is 0, which is why the click handler checks for the record first.
int64_t CPropGiveLayer::GetUnitPrice() const {
    tagRoomUser* me = giveMe();
    if (!me) return 0;
    return me->memberOrder == 0 ? m_gift.GetPrice() : ApplyMemberDiscount(m_gift.GetPrice(), m_gift.GetDiscount());
}

void CPropGiveLayer::BuildGiftPanel() {
    const ge::Size size = m_upperPanel->getContentSize();
    ge::ui::Layout* inner =
        AddDialogHolder(m_upperPanel, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    m_pictureName = GetGiftPictureName(m_gift.giftID);
    AddDialogSprite(inner, m_pictureName, ge::Vec2(0, 1), ge::Vec2(0, 133));
    const ge::Vec2 topLeft(0, 1);
    // The member price is shown to everyone, member or not; what the giver really pays comes from
    // GetUnitPrice.
    m_memberPriceLabel = AddDialogLabel(
        inner, ge::Size(), 24, topLeft, ge::Vec2(94, 133), kGiveRed,
        "会员价：" + giveNumber(ApplyMemberDiscount(m_gift.GetPrice(), m_gift.GetDiscount())));
    AddDialogLabel(inner, ge::Size(), 18, topLeft, ge::Vec2(94, 104), kGiveBrown, "原价：" + giveNumber(m_gift.GetPrice()));
    char charm[128];
    std::snprintf(charm, sizeof charm, "获得者将%s%d点魅力", "增加", static_cast<int>(m_gift.charmChange));
    AddDialogLabel(inner, ge::Size(), 22, topLeft, ge::Vec2(94, 70), kGiveBrown, charm);
    AddDialogLabel(inner, ge::Size(424, 60), 18, topLeft, ge::Vec2(94, 35), kGiveBrown, "魅力越多，说明在游戏中越受欢迎；");
    AddDialogLabel(inner, ge::Size(424, 60), 18, topLeft, ge::Vec2(94, 10), kGiveBrown,
                   "当达到一定数量时，还可以登上魅力排行榜。");
}

// Builds the recipient's data, the totals and the inputs. A recipient who has already left gives
// an empty name and a charm of 0; an own record that is missing gives a bank balance of 0.
void CPropGiveLayer::BuildGivePanel() {
    const ge::Size size = m_lowerPanel->getContentSize();
    ge::ui::Layout* inner =
        AddDialogHolder(m_lowerPanel, size, ge::Vec2(0.5f, 0.5f), ge::Vec2(size.width / 2, size.height / 2));
    if (!inner) return;
    const ge::Vec2 topLeft(0, 1);
    AddDialogSprite(inner, "prop/table.png", topLeft, ge::Vec2(0, 196));
    tagRoomUser* recipient = giveUser(m_recipientID);
    tagRoomUser* me = giveMe();
    AddDialogLabel(inner, ge::Size(), 20, topLeft, ge::Vec2(119, 187), kGiveBrown,
                   recipient ? GBK2UTF8(recipient->GetAccounts()) : "");
    m_recipientCharmLabel = AddDialogLabel(inner, ge::Size(), 20, topLeft, ge::Vec2(119, 147), kGiveBrown,
                                           giveNumber(recipient ? static_cast<int>(recipient->charm) : 0));
    m_bankGoldLabel = AddDialogLabel(inner, ge::Size(), 20, topLeft, ge::Vec2(119, 111), kGiveBrown,
                                     giveNumber(me ? static_cast<long long>(me->secondScore) : 0));
    // Both totals start at the value for a single gift, which matches the "1" put into the count
    // box below.
    m_totalPriceLabel = AddDialogLabel(inner, ge::Size(260, 19), 20, topLeft, ge::Vec2(119, 71), kGiveTotalRed,
                                       giveNumber(GetUnitPrice()));
    m_totalCharmLabel = AddDialogLabel(inner, ge::Size(), 20, topLeft, ge::Vec2(119, 32), kGiveTotalRed,
                                       giveNumber(m_gift.charmChange));
    // The box exists only for a giver whose record has the bank password flag. CheckBankPassword
    // and SendGift test the same flag, so the three have to stay in step.
    if (me && me->bankPasswordFlag) {
        m_passwordBox = AddEditBox(inner, ge::Size(207, 56), "inputbox1_nor.png");
        if (m_passwordBox) {
            m_passwordBox->setFontSize(20);
            m_passwordBox->setFontColor(kGiveBoxColor);
            m_passwordBox->setPlaceHolder("输入银行密码");
            m_passwordBox->setInputFlag(ge::ui::EditBox::InputFlag::PASSWORD);
            m_passwordBox->setPosition(ge::Vec2(293, 196));
            m_passwordBox->setDelegate(this);
        }
    }
    m_countBox = AddEditBox(inner, ge::Size(207, 56), "inputbox1_nor.png");
    if (m_countBox) {
        m_countBox->setFontSize(20);
        m_countBox->setFontColor(kGiveBoxColor);
        m_countBox->setPlaceHolder("输入赠送数量");
        m_countBox->setInputMode(ge::ui::EditBox::InputMode::NUMERIC);
        m_countBox->setPosition(ge::Vec2(293, 131));
        m_countBox->setText("1");
        // Without the delegate the typed count would never reach m_countText, the text that
        // CheckCount judges.
        m_countBox->setDelegate(this);
    }
    AddBoundButton(this, inner, "prop/btn_present_nor.png", "prop/btn_present_press.png", topLeft, ge::Vec2(292, 60),
                   kBtnGive);
}

// Stores the raw count text for the later check and refreshes the totals at once: with a unit
// price of 500 and a charm change of 2, typing 12 shows 6000 and 24. For the password only the
// digest is kept, not the typed text.
void CPropGiveLayer::editBoxEditingDidEnd(ge::ui::EditBox* editBox) {
    const char* typed = editBox && editBox->getText() ? editBox->getText() : "";
    if (editBox == m_countBox) {
        m_countText = typed;
        if (!giveMe()) return;
        // This number is for display only. Text such as "12ab" counts as 12 here, while CheckCount
        // later judges the whole text.
        const long long n = std::atoi(typed);
        if (m_totalPriceLabel) m_totalPriceLabel->setString(giveNumber(GetUnitPrice() * n));
        if (m_totalCharmLabel) m_totalCharmLabel->setString(giveNumber(n * m_gift.charmChange));
    } else if (editBox == m_passwordBox) {
        m_passwordDigest = CMD5Checksum::DigestToHex(typed, static_cast<int32_t>(std::strlen(typed)));
    }
}

// Follows the charm and the bank balance while the dialog is open. When a user can no longer be
// found the label keeps its last value.
void CPropGiveLayer::update(float) {
    if (tagRoomUser* recipient = giveUser(m_recipientID)) {
        if (m_recipientCharmLabel) m_recipientCharmLabel->setString(giveNumber(static_cast<int>(recipient->charm)));
    }
    if (tagRoomUser* me = giveMe()) {
        if (m_bankGoldLabel) m_bankGoldLabel->setString(giveNumber(static_cast<long long>(me->secondScore)));
    }
}

void CPropGiveLayer::Toast(const std::string& text) {
    IScreenOverlays::GetDefault()->ShowToast(this, text, kToastOpacity, kToastCentre);
}

// The recipient and the giver are looked up before the input is checked, so somebody who has left
// is reported ahead of a bad count. Sending does not close the dialog, so another gift can follow.
void CPropGiveLayer::OnWidgetClickA(ge::Ref*, int id) {
    if (id == kBtnClose) {
        Close();
        return;
    }
    if (id != kBtnGive) return;
    if (!giveUser(m_recipientID)) {
        Toast(kGiveRecipientGone);
        return;
    }
    // Without the own room record there is no price to check: nothing is given.
    if (!giveMe()) {
        ge::logWarning("CPropGiveLayer: the giver is not in the room");
        return;
    }
    int64_t count = 0;
    if (CheckInput(count)) SendGift(count);
}

bool CPropGiveLayer::CheckInput(int64_t& count) {
    // The order matters: CheckCount fills count, which CheckBankGold then multiplies. The first
    // failure stops the chain, so the player sees one toast at a time.
    return CheckCount(count) && CheckBankGold(count) && CheckBankPassword();
}

bool CPropGiveLayer::CheckCount(int64_t& count) {
    if (m_countText.empty()) {
        Toast(kGiveNoCount);
        return false;
    }
    if (!IsNumeric(m_countText)) {
        Toast(kGiveNotDigits);
        return false;
    }
    // Leading zeros aside, more digits than the largest count has is too many.
    const size_t first = m_countText.find_first_not_of('0');
    // "0012" becomes "12", and a text of zeros only becomes "0", which the test below then refuses
    // as not positive.
    const std::string digits = first == std::string::npos ? "0" : m_countText.substr(first);
    // Seven digits or more are not converted at all, since a long enough text would overflow the
    // conversion. They become one more than the limit, so "1000000" gets the same toast as any
    // count that is too large.
    count = digits.size() > 6 ? kMaxCount + 1 : std::atoll(digits.c_str());
    if (count <= 0) {
        Toast(kGiveNotPositive);
        return false;
    }
    if (count > kMaxCount) {
        Toast(kGiveTooMany);
        return false;
    }
    return true;
}

bool CPropGiveLayer::CheckBankGold(int64_t count) {
    tagRoomUser* me = giveMe();
    // Gifts are paid from the bank: the record's second score, the balance the bank dialog shows.
    if (me && me->secondScore < GetUnitPrice() * count) {
        Toast(kGiveNoGold);
        return false;
    }
    return true;
}

// A giver without the password flag passes with no question. A missing own record passes too, but
// SendGift stops on that by itself.
bool CPropGiveLayer::CheckBankPassword() {
    tagRoomUser* me = giveMe();
    if (!me || !me->bankPasswordFlag) return true;
    if (m_passwordDigest.empty()) {
        Toast(kGiveNoPassword);
        return false;
    }
    CPlazaData* data = CPlazaData::GetInstance();
    const char* stored = data ? data->GetOwnUser().bankPasswordDigest : "";
    // The stored digest is a fixed array, so strnlen bounds the read by the array's size in case
    // the digest fills it with no terminating zero.
    if (!data || m_passwordDigest != std::string(stored, strnlen(stored, sizeof data->GetOwnUser().bankPasswordDigest))) {
        Toast(kGiveWrongPassword);
        return false;
    }
    return true;
}

// Expects a count that CheckCount has accepted, because the message carries it in 16 bits: 65536
// would wrap to 0. Without room data, a connection or an own record it returns and sends nothing.
void CPropGiveLayer::SendGift(int64_t count) {
    CPlazaData* data = CPlazaData::GetInstance();
    IRoomHelper* sink = RoomBehind(m_roomDoor.get());
    tagRoomUser* me = giveMe();
    if (!data || !sink || !me) return;
    // Plaza status 2 is sent as kind 2, and every other status as kind 1.
    const uint8_t kind = data->GetPlazaStatus() == 2 ? 2 : 1;
    // The digest typed here goes out; the server checks it.
    const std::string digest = me->bankPasswordFlag ? m_passwordDigest : std::string();
    sink->SendPresent(kind, data->GetOwnUser().userID, m_recipientID, static_cast<uint16_t>(count),
                      static_cast<uint16_t>(m_gift.giftID), digest);
}

void CPropGiveLayer::OnLayerTouchEnded(ge::Touch*, ge::Event*) { Close(); }
