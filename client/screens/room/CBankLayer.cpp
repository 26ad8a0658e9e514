// CBankLayer: the bank dialog's checks, its deposit and withdraw packets and balances. Main thread.
#include "client/screens/room/CBankLayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "2d/labels/Label.h"
#include "base/CMD5Checksum.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/data/tagRoomUser.h"
#include "client/net/IClientSocket.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Our own UTF-8 texts.
constexpr const char* kBankTitle = "银行";
// The %lld in this format and the next is matched by the long long casts in UpdateBalances; change
// both together.
constexpr const char* kScoreFormat = "当前金币：%lld";
constexpr const char* kBankFormat = "银行金币：%lld";
constexpr const char* kAmountCaption = "输入金额：";
constexpr const char* kPasswordCaption = "银行密码：";
constexpr const char* kAmountPlaceholder = "请输入存取金额";
constexpr const char* kPasswordPlaceholder = "请输入银行密码";
constexpr const char* kNoAmountText = "请输入存取金额！";
constexpr const char* kBadAmountText = "存取金额输入有误，必须为纯数字！";
constexpr const char* kNoPasswordText = "请输入银行密码！";
constexpr const char* kWrongPasswordText = "银行密码错误，请重新输入！";
constexpr const char* kDepositShortText = "存入失败，金币不足，请重新输入！";
constexpr const char* kWithdrawShortText = "取出失败，银行金币不足，请重新输入！";

const ge::Color4B kBankTextColour = kLobbyDarkBrown;
constexpr int kPasswordMaxLength = 32;

// Anchors by the top left corner, so the position given is where the text starts, whatever its
// length. A null result means no label was made; callers that keep it must test it before use.
ge::Label* bankLabel(ge::Node* parent, const ge::Vec2& at, const std::string& text) {
    ge::Label* label = AddLabel(parent, ge::Size::ZERO, true, 28);
    if (!label) return nullptr;
    label->setAnchorPoint(ge::Vec2(0, 1));
    label->setPosition(at);
    label->setTextColor(kBankTextColour);
    label->setString(text);
    return label;
}

// Places by the centre, unlike bankLabel, so callers give the middle of the area to cover.
ge::ui::Scale9Sprite* bankScale9(ge::Node* parent, const char* name, const ge::Rect& insets, const ge::Size& size,
                                 const ge::Vec2& at) {
    ge::ui::Scale9Sprite* picture = AddScale9Sprite(parent, insets, name);
    if (!picture) return nullptr;
    picture->setContentSize(size);
    picture->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    picture->setPosition(at);
    return picture;
}

} // namespace

// Until autorelease is called nothing else owns the layer, so a failed init deletes it directly. A
// returned layer must be added to a parent or retained before the autorelease pool is next
// drained.
CBankLayer* CBankLayer::create() {
    auto* layer = new CBankLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Builds only the frame of the dialog; balances, edit boxes and action buttons wait for SetUser. A
// missing panel fails the whole dialog, while a missing close button or content area is tolerated.
bool CBankLayer::init() {
    if (!CMaskLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    m_panel = AddLayout(this, ge::Size(720, 416));
    if (!m_panel) return false;
    m_panel->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    // The two backgrounds meet without a gap: this one is 73 high and centred at 379.5, so it
    // covers 343 to 416, and the lower one is 343 high and centred at 171.5, covering 0 to 343.
    bankScale9(m_panel, "fill_top2.png", ge::Rect(20, 20, 2, 2), ge::Size(720, 73), ge::Vec2(360, 379.5f));
    // Re-anchored from bankLabel's top left to top centre, so that x = 360 centres the title on
    // the 720 wide panel.
    if (ge::Label* title = bankLabel(m_panel, ge::Vec2(360, 389), kBankTitle)) title->setAnchorPoint(ge::Vec2(0.5f, 1));
    bankScale9(m_panel, "fill_bottom2.png", ge::Rect(20, 15, 2, 2), ge::Size(720, 343), ge::Vec2(360, 171.5f));
    if (ge::ui::Button* close = AddButton(m_panel, "bt_close1_nor.png", true, "bt_close1_press.png", "", 1)) {
        m_closeButton = close;
        close->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        // The panel's top right corner; with the centre anchor the button overlaps both edges.
        close->setPosition(ge::Vec2(720, 416));
        close->addTouchEventListener(
            [this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchA(sender, type, kBtnClose); });
    }
    m_content = AddLayout(m_panel, ge::Size(601, 286));
    if (m_content) {
        m_content->setTouchEnabled(false);
        m_content->setPosition(ge::Vec2(360, 182));
    }
    return true;
}

// Keeps the id and not the pointer, so the record may be freed while the dialog is open. A null
// user still builds the panel, but its balances stay blank and no request gets past
// OnWidgetClickA.
void CBankLayer::SetUser(const tagRoomUser* user) {
    m_hasUser = user != nullptr;
    m_userID = user ? user->userID : 0;
    if (!m_content) return;
    // Clearing first lets SetUser be called again without stacking a second set of controls.
    // InitPanel must follow at once, as the label and edit box members still point at the removed
    // nodes.
    m_content->removeAllChildren();
    InitPanel();
}

void CBankLayer::InitPanel() {
    m_scoreLabel = bankLabel(m_content, ge::Vec2(0, 286), "");
    m_bankLabel = bankLabel(m_content, ge::Vec2(343, 286), "");
    // Runs after both labels are assigned, since on a rebuild the old pointers would refer to
    // removed labels.
    UpdateBalances();
    bankLabel(m_content, ge::Vec2(0, 215), kAmountCaption);
    bankLabel(m_content, ge::Vec2(0, 141), kPasswordCaption);
    const auto box = [this](float top, const char* placeholder) {
        ge::ui::EditBox* edit = AddEditBox(m_content, ge::Size(471, 64), "inputbox1_nor.png");
        // Returns the null edit itself rather than nullptr, because both returns of the lambda
        // must deduce the same type.
        if (!edit) return edit;
        edit->setPosition(ge::Vec2(130, top));
        edit->setFontSize(24);
        edit->setFontColor(ge::Color3B(kBankTextColour.r, kBankTextColour.g, kBankTextColour.b));
        edit->setPlaceHolder(placeholder);
        return edit;
    };
    // The assignment inside the condition also stores null when creation fails, which
    // OnWidgetClickA tests before reading either box. The input mode does not replace the digit
    // check in CheckAmount.
    if ((m_amountBox = box(233, kAmountPlaceholder))) m_amountBox->setInputMode(ge::ui::EditBox::InputMode::NUMERIC);
    if ((m_passwordBox = box(160, kPasswordPlaceholder))) {
        m_passwordBox->setMaxLength(kPasswordMaxLength);
        m_passwordBox->setInputFlag(ge::ui::EditBox::InputFlag::PASSWORD);
    }
    const struct {
        const char* normal;
        const char* pressed;
        float x;
        int id;
    } buttons[] = {{"bank/btn_save_nor.png", "bank/btn_save_press.png", 299, kBtnDeposit},
                   {"bank/btn_get_nor.png", "bank/btn_get_press.png", 494, kBtnWithdraw}};
    for (const auto& b : buttons) {
        ge::ui::Button* button = AddButton(m_content, b.normal, true, b.pressed, "", 1);
        if (!button) continue;
        button->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        button->setPosition(ge::Vec2(b.x, 34));
        // Copied so that the touch handler holds its own value; the table it comes from is gone
        // once InitPanel returns.
        const int id = b.id;
        (id == kBtnDeposit ? m_depositButton : m_withdrawButton) = button;
        button->addTouchEventListener(
            [this, id](ge::Ref* sender, ge::ui::Widget::TouchEventType type) { OnWidgetTouchA(sender, type, id); });
    }
}

void CBankLayer::update(float) { UpdateBalances(); }

// m_hasUser marks whether a user was given, so an id of 0 needs no special meaning. Use the result
// within the current call only and look it up again later.
tagRoomUser* CBankLayer::FindUser() const {
    CPlazaData* data = m_hasUser ? CPlazaData::GetInstance() : nullptr;
    return data ? data->SearchUserByUserID(m_userID) : nullptr;
}

// When the record has gone, the labels keep the last balances shown.
void CBankLayer::UpdateBalances() {
    const tagRoomUser* user = FindUser();
    if (!user) return;
    // The coins carried are the score record's first field, the bank's its third.
    if (m_scoreLabel) m_scoreLabel->setString(ge::formatString(kScoreFormat, static_cast<long long>(user->score)));
    if (m_bankLabel) m_bankLabel->setString(ge::formatString(kBankFormat, static_cast<long long>(user->secondScore)));
}

void CBankLayer::OnWidgetClickA(ge::Ref*, int id) {
    if (id == kBtnClose) {
        Close();
        return;
    }
    // Ids other than the two bank actions end here, so the deposit flag below can treat "not
    // deposit" as withdraw.
    if (id != kBtnDeposit && id != kBtnWithdraw) return;
    const bool deposit = id == kBtnDeposit;
    // Without the own record there is no balance to check against: nothing is sent.
    if (!FindUser() || !m_amountBox || !m_passwordBox || !CheckInput(deposit)) return;
    const std::string password = m_passwordBox->getText();
    // Only the digest leaves the dialog; the typed password is neither kept nor logged.
    const std::string digest = CMD5Checksum::DigestToHex(password.data(), static_cast<int32_t>(password.size()));
    // Reads the same text that CheckInput has just passed, so the amount sent is the amount
    // checked.
    const std::vector<uint8_t> packet = BuildBankPacket(ReadAmount(m_amountBox->getText()), digest);
    // Nothing is sent until SetRoomSink has supplied a socket. After sending, the dialog stays
    // open with both boxes as typed.
    if (m_socket) {
        m_socket->SendData(kMdmGrBank, deposit ? kSubGrDeposit : kSubGrWithdraw, packet.data(),
                           static_cast<uint16_t>(packet.size()));
    }
}

// The checks run in the order amount, password, balance and stop at the first failure, so one tap
// shows at most one refusal. ReadAmount is reached only with text that CheckAmount has accepted.
bool CBankLayer::CheckInput(bool deposit) {
    const std::string amount = m_amountBox->getText();
    if (!CheckAmount(amount) || !CheckPassword(m_passwordBox->getText())) return false;
    const tagRoomUser* user = FindUser();
    return user && CheckBalance(*user, deposit, ReadAmount(amount));
}

bool CBankLayer::CheckAmount(const std::string& text) {
    if (text.empty()) {
        Refuse(kNoAmountText);
        return false;
    }
    if (!IsNumeric(text)) {
        Refuse(kBadAmountText);
        return false;
    }
    return true;
}

// A convenience for the player only: the game server checks the digest again.
bool CBankLayer::CheckPassword(const std::string& text) {
    // Tested before hashing, because an empty text also has a digest and would otherwise be
    // reported as a wrong password.
    if (text.empty()) {
        Refuse(kNoPasswordText);
        return false;
    }
    CPlazaData* data = CPlazaData::GetInstance();
    const std::string digest = CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size()));
    const char* stored = data ? data->GetOwnUser().bankPasswordDigest : "";
    // Bounded by the field's size, so a digest filling the whole field without a terminating zero
    // is still read correctly.
    const size_t storedLength = strnlen(stored, sizeof(tagOwnUserData::bankPasswordDigest));
    // Lengths are compared first, so memcmp stays within both buffers. The comparison is byte for
    // byte, so the hex letters must also agree in case.
    if (!data || digest.size() != storedLength || std::memcmp(digest.data(), stored, storedLength) != 0) {
        Refuse(kWrongPasswordText);
        return false;
    }
    return true;
}

// Deposits are measured against the carried coins and withdrawals against the bank's. The whole
// balance may be moved: with 500 carried, a deposit of 500 passes and 501 is refused.
bool CBankLayer::CheckBalance(const tagRoomUser& user, bool deposit, int64_t amount) {
    if (deposit && amount > user.score) {
        Refuse(kDepositShortText);
        return false;
    }
    if (!deposit && amount > user.secondScore) {
        Refuse(kWithdrawShortText);
        return false;
    }
    return true;
}

void CBankLayer::Refuse(const char* text) { ShowToast(this, text, kReplyToastOpacity, kReplyToastPosition); }

int64_t CBankLayer::ReadAmount(const std::string& digits) {
    // strtoll stops at LLONG_MAX on overflow, which the balance check then refuses.
    return static_cast<int64_t>(std::strtoll(digits.c_str(), nullptr, 10));
}

std::vector<uint8_t> CBankLayer::BuildBankPacket(int64_t amount, const std::string& digest) {
    // Zero filling supplies byte 8 and the final byte 41, which nothing below writes.
    std::vector<uint8_t> out(kBankPacketSize, 0);
    // Fills bytes 0 to 7 in the machine's own byte order, which gives the little-endian field on
    // little-endian devices: 1000 becomes E8 03 and six zero bytes.
    std::memcpy(out.data(), &amount, sizeof(amount));
    // The digest takes bytes 9 to 40. The cap of 32 keeps a longer text off the closing zero; a
    // shorter one is padded with zeros.
    std::memcpy(out.data() + 9, digest.data(), std::min<size_t>(digest.size(), 32));
    return out;
}
