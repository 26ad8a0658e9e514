// CLoginRewardLayer: the day cards, the member panel and the sign-in connection. Main thread only.
#include "client/screens/account/CLoginRewardLayer.h"

#include <cstring>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/data/CPlazaData.h"
#include "client/data/LobbyMessages.h"
#include "client/screens/account/CBangMobileLayer.h"
#include "client/screens/plaza/CShopLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/IPlazaNavigation.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Builds the sign-in dialog from the player's data and updates it when the lobby confirms a
// sign-in. init copies the rewards and works out today's day number first, because the cards read
// both while they are built. A tap on the claimable card leads through OnWidgetClickB to
// StartSignIn, whose request passes what arrives to ReadSignIn. Success changes the shared
// CPlazaData record along with the dialog's own flag, then rebuilds just today's card. Messages go
// through Overlays(), so a test can catch them.
const ge::Color4B kRewardBrown = kLobbyDarkBrown;
// Seven cards and six gaps fill the day panel exactly: 7 * 99 + 6 * 4 = 717.
constexpr float kCardWidth = 99;
constexpr float kCardHeight = 170;
constexpr float kCardGap = 4;

// Returns the label so that callers can name it in the same statement.
ge::Label* rewardLabel(ge::Node* parent, const std::string& text, float fontSize, const ge::Color4B& colour,
                       const ge::Vec2& anchor, const ge::Vec2& position, const ge::Size& dimensions = ge::Size::ZERO) {
    ge::Label* label = AddLabel(parent, dimensions, true, fontSize);
    label->setString(text);
    label->setTextColor(colour);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

// Returns null when no sprite could be made, so callers have to check before using the result.
ge::Node* rewardSprite(ge::Node* parent, const std::string& frame, const ge::Vec2& position) {
    ge::Sprite* sprite = AddSprite(parent, frame);
    if (sprite) {
        sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        sprite->setPosition(position);
    }
    return sprite;
}

void rewardFrame(ge::Node* parent, const char* name, const ge::Rect& insets, const ge::Size& size, const ge::Vec2& at) {
    if (ge::ui::Scale9Sprite* sprite = AddScale9Sprite(parent, insets, name)) {
        sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        sprite->setContentSize(size);
        sprite->setPosition(at);
    }
}

} // namespace

CLoginRewardLayer::CLoginRewardLayer() = default;

// The request goes first: no event may reach a dialog being destroyed.
CLoginRewardLayer::~CLoginRewardLayer() { m_request.Cancel(); }

// The object joins the autorelease pool only after init succeeds, which is why the failure path
// can delete it directly. The caller must add it to a parent or retain it, or the pool releases
// it.
CLoginRewardLayer* CLoginRewardLayer::create() {
    auto* layer = new CLoginRewardLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Looked up on each use, so a double set after create() still takes effect.
IScreenOverlays* CLoginRewardLayer::Overlays() const {
    return m_overlays ? m_overlays : IScreenOverlays::GetDefault();
}

bool CLoginRewardLayer::init() {
    if (!CMaskLayer::init()) return false;
    const CPlazaData* data = CPlazaData::GetInstance();
    const tagOwnUserData& own = const_cast<CPlazaData*>(data)->GetOwnUser();
    const tagLogonBlock& block = const_cast<CPlazaData*>(data)->GetLogonBlock();
    m_signedToday = own.signedIn == 1;
    // The count holds the days already signed, so today is the next one until it is signed: count
    // 2 unsigned gives day 3, and count 3 signed gives day 3 as well.
    m_today = static_cast<int>(own.signInCount) + (m_signedToday ? 0 : 1);
    // Covers a record that says signed with a count of 0, which would otherwise give day 0 and no
    // card for today.
    if (m_today <= 0) m_today = 1;
    // From the seventh day on the player stays on the last card: count 9 unsigned gives 10, which
    // becomes 7.
    if (m_today > 6) m_today = kDayCount;
    m_dayRewards.assign(block.dailyRewards, block.dailyRewards + kDayCount);
    // The leading 0 stands for a player without membership and lets the member order serve
    // directly as index. With the four rewards this makes five entries, the number behind the % 5
    // used for lookups.
    m_memberBonuses = {0};
    m_memberBonuses.insert(m_memberBonuses.end(), block.memberRewards, block.memberRewards + 4);

    float w = 0, h = 0;
    const CAppSettings* settings = CAppSettings::GetInstance();
    settings->GetVisibleSize(w, h);
    m_panel = AddLayout(this, ge::Size(748, 515));
    m_panel->setTouchEnabled(false);
    m_panel->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2, 0)));
    rewardFrame(m_panel, "fill_top2.png", ge::Rect(20, 20, 2, 2), ge::Size(748, 73), ge::Vec2(374, 478.5f));
    rewardFrame(m_panel, "fill_bottom2.png", ge::Rect(20, 15, 2, 2), ge::Size(748, 442), ge::Vec2(374, 221));
    m_closeButton = AddBoundButton(this, m_panel, "bt_close1_nor.png", "bt_close1_press.png", ge::Vec2(0.5f, 0.5f),
                                   ge::Vec2(748, 515), kBtnClose);
    rewardSprite(m_panel, "loginreward/title.png", ge::Vec2(374, 500));
    rewardLabel(m_panel, "连续登录天数越多，获取奖励越多", 20, kRewardBrown, ge::Vec2(0.5f, 1), ge::Vec2(374, 433));

    // Must come after the day number and both reward lists are ready, since the cards take their
    // state and amounts from them.
    m_dayPanel = CreateDayPanel();
    m_dayPanel->setAnchorPoint(ge::Vec2(0.5f, 1));
    m_dayPanel->setPosition(ge::Vec2(374, 403));
    m_panel->addChild(m_dayPanel);
    ge::ui::Layout* memberPanel = CreateMemberPanel();
    memberPanel->setAnchorPoint(ge::Vec2(0.5f, 1));
    memberPanel->setPosition(ge::Vec2(374, 218));
    m_panel->addChild(memberPanel);
    return true;
}

// The index counts from 0 and m_today from 1. On day 3 unsigned, cards 0 and 1 are done, 2 is
// claimable and 3 to 6 are later; after signing, card 2 is done too and no card is claimable.
CLoginRewardLayer::CardState CLoginRewardLayer::GetCardState(int index) const {
    const int today = m_today - 1;
    if (index == today && !m_signedToday) return kCardClaimable;
    if (index < today || (index == today && m_signedToday)) return kCardDone;
    return kCardLater;
}

// An index without a reward yields 0. The remainder keeps the order inside the five bonuses, so a
// day reward of 100 with a bonus of 50 shows 150.
int CLoginRewardLayer::GetCardAmount(int index) const {
    if (index < 0 || index >= static_cast<int>(m_dayRewards.size())) return 0;
    const int order = CPlazaData::GetInstance()->GetOwnUser().memberOrder % 5;
    return m_dayRewards[static_cast<size_t>(index)] + m_memberBonuses[static_cast<size_t>(order)];
}

ge::ui::Layout* CLoginRewardLayer::CreateDayPanel() {
    ge::ui::Layout* panel = CreateLayout(ge::Size(717, 170));
    panel->setTouchEnabled(false);
    m_dayCards.clear();
    const int count = std::min(static_cast<int>(m_dayRewards.size()), kDayCount);
    for (int i = 0; i < count; ++i) {
        ge::ui::Layout* card = CreateLayout(ge::Size(kCardWidth, kCardHeight));
        card->setTouchEnabled(false);
        card->setAnchorPoint(ge::Vec2(0, 1));
        // Each card starts 103 points after the one before, so the third is at x 206. The top left
        // anchor at the card height lines the cards up with the panel's upper edge.
        card->setPosition(ge::Vec2(i * (kCardWidth + kCardGap), kCardHeight));
        // Earlier cards draw above later ones.
        panel->addChild(card, kDayCount - i);
        // Has to precede PlaceDayCell, which finds the card through this list.
        m_dayCards.push_back(card);
        PlaceDayCell(i);
    }
    return panel;
}

// Expects a valid index and an empty card: it adds the content without removing what was there, so
// ReadSignIn clears the card first.
void CLoginRewardLayer::PlaceDayCell(int index) {
    ge::ui::Layout* card = m_dayCards[static_cast<size_t>(index)];
    ge::ui::Layout* inner = FillDayCell(index);
    inner->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    inner->setPosition(ge::Vec2(kCardWidth / 2, kCardHeight / 2));
    card->addChild(inner);
}

// Returns content without a parent, built for the state at the time of the call. A change of state
// is shown by building it again, not by editing it. The names given to the parts let them be found
// in the tree.
ge::ui::Layout* CLoginRewardLayer::FillDayCell(int index) {
    const CardState state = GetCardState(index);
    const int order = CPlazaData::GetInstance()->GetOwnUser().memberOrder % 5;
    ge::ui::Layout* inner = CreateLayout(ge::Size(kCardWidth, kCardHeight));
    inner->setName("card");
    inner->setTouchEnabled(state == kCardClaimable);
    if (state == kCardClaimable) {
        // The listener belongs to the inner layout, so it goes away with it when the signed card
        // is rebuilt.
        inner->addTouchEventListener(
            [this](ge::Ref* s, ge::ui::Widget::TouchEventType t) { OnWidgetTouchB(s, t, kLayoutTodayCard); });
    }
    // Done and later cards share this picture; the arrow added below tells them apart.
    rewardSprite(inner, state == kCardClaimable ? "loginreward/get.png" : "loginreward/got.png",
                 ge::Vec2(kCardWidth / 2, kCardHeight / 2));

    ge::ui::Layout* amountArea = CreateLayout(ge::Size(80, 21));
    amountArea->setTouchEnabled(false);
    amountArea->setAnchorPoint(ge::Vec2(0.5f, 1));
    amountArea->setPosition(ge::Vec2(49.5f, 70));
    inner->addChild(amountArea);
    // Without the digit font the card still works and just lacks the large number.
    if (ge::Label* amount = ge::Label::createWithCharMap("loginreward/num.plist")) {
        amount->setName("amount");
        amount->setString(ge::formatString("%d", GetCardAmount(index)));
        amount->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        amount->setPosition(ge::Vec2(40, 10.5f));
        amountArea->addChild(amount);
    }
    if (state == kCardDone) {
        if (ge::Node* arrow = rewardSprite(inner, "loginreward/arrow.png", ge::Vec2(54, 96))) arrow->setName("arrow");
    }
    // Day numbers shown to the player start at 1, so index 2 reads as day 3.
    const std::string title = state == kCardClaimable ? std::string("点击领取") : ge::formatString("第%d天", index + 1);
    rewardLabel(inner, title, 16, kRewardBrown, ge::Vec2(0.5f, 1), ge::Vec2(49.5f, 164))->setName("title");
    // This label and the next split the large amount into its two parts, the day reward and the
    // member bonus.
    rewardLabel(inner, ge::formatString("签到(%d)", m_dayRewards[static_cast<size_t>(index)]), 14, kRewardBrown,
                ge::Vec2(0.5f, 1), ge::Vec2(49.5f, 41))
        ->setName("day");
    rewardLabel(inner, ge::formatString("会员(%d)", m_memberBonuses[static_cast<size_t>(order)]), 14,
                ge::Color4B(231, 0, 0, 255), ge::Vec2(0.5f, 1), ge::Vec2(49.5f, 22))
        ->setName("member");
    if (state == kCardClaimable) {
        if (ge::Sprite* click = CreateClickAnimation()) {
            click->setName("click");
            click->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            // Centred 7 points from the card's right edge, so anything wider than 14 points
            // reaches over the next card. The falling draw order set in CreateDayPanel keeps it on
            // top there.
            click->setPosition(ge::Vec2(92, 141));
            inner->addChild(click);
        }
    }
    return inner;
}

ge::ui::Layout* CLoginRewardLayer::CreateMemberPanel() {
    const tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
    ge::ui::Layout* panel = CreateLayout(ge::Size(717, 199));
    panel->setTouchEnabled(false);
    rewardFrame(panel, "loginreward/explainbg.png", ge::Rect(10, 7, 2, 2), ge::Size(717, 199), ge::Vec2(358.5f, 99.5f));
    // Entry 4 is the bonus of the last member order, so m_memberBonuses must be filled before this
    // panel is built.
    rewardLabel(panel, ge::formatString("加入VIP会员最高可获得会员签到福利%d金币和以下特权！", m_memberBonuses[4]), 20,
                ge::Color4B(255, 0, 0, 255), ge::Vec2(0, 1), ge::Vec2(18, 179));
    rewardLabel(panel,
                "①钻石标识②红名显示③每天领取金币福利④踢人功能⑤购买道具9折优惠⑥服务费折扣⑦进入人满房间⑧泡点每小时送金币⑨"
                "玩家列表前排显示等！",
                20, ge::Color4B(72, 29, 1, 255), ge::Vec2(0, 1), ge::Vec2(18, 142), ge::Size(680, 50));
    const bool member = own.memberOrder != 0;
    const char *memberNormal = member ? "loginreward/btn_xufei_nor.png" : "loginreward/btn_jrvip_nor.png";
    const char *memberPressed = member ? "loginreward/btn_xufei_press.png" : "loginreward/btn_jrvip_press.png";
    m_memberButton =
        AddBoundButton(this, panel, memberNormal, memberPressed, ge::Vec2(0, 0.5f), ge::Vec2(0, 41), kBtnMember);
    // The width is known only once the button exists, so it is created at x 0 and moved at the
    // end.
    const float width = m_memberButton ? m_memberButton->getContentSize().width : 0;
    // The number sits in a fixed array that may be full without a terminator, so the length is
    // bounded by the array's size.
    const std::string mobile(own.mobileNumber, strnlen(own.mobileNumber, sizeof(own.mobileNumber)));
    // The bind button appears only for a player who is not a member and has no valid mobile
    // number.
    const bool sideBySide = !IsMobileNumber(mobile) && !member;
    if (sideBySide) {
        m_bindButton = AddBoundButton(this, panel, "loginreward/btn_bang_nor.png", "loginreward/btn_bang_press.png",
                                      ge::Vec2(0, 0.5f), ge::Vec2(368.5f, 41), kBtnBindMobile);
    }
    // The panel's middle is 358.5. A 200 point button alone spans 258.5 to 458.5; next to the bind
    // button it spans 148.5 to 348.5, which leaves 20 points before the other starts at 368.5.
    if (m_memberButton) m_memberButton->setPositionX(sideBySide ? 348.5f - width : 358.5f - width / 2);
    return panel;
}

void CLoginRewardLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case kBtnClose: Close(); break;
    case kBtnMember:
        // The shop becomes a child of this dialog. It knows the plaza before it joins the tree,
        // and its member tab is opened once it is in place.
        if (CShopLayer* shop = CShopLayer::create()) {
            shop->SetPlaza(m_plaza);
            addChild(shop);
            shop->OpenMemberTab();
        }
        break;
    case kBtnBindMobile:
        if (CBangMobileLayer* bind = CBangMobileLayer::create()) addChild(bind);
        break;
    default: break;
    }
}

void CLoginRewardLayer::OnWidgetClickB(ge::Ref*, int id) {
    if (id == kLayoutTodayCard) StartSignIn();
}

// The payload is built inside the send callback, so it uses the player's data as it is at that
// moment. The reply callback keeps a pointer to this dialog, which is why the destructor cancels
// the request.
void CLoginRewardLayer::StartSignIn() {
    m_request.Start(
        this, Overlays(), "正在获取签到奖励......",
        [](CClientSocket& socket) {
            const std::vector<uint8_t> payload = BuildSignIn(CPlazaData::GetInstance()->GetOwnUser());
            socket.SendData(kMdmGpUserService, kSubGpSignIn, payload.data(), static_cast<uint16_t>(payload.size()));
        },
        [this](uint32_t command, const void* data, uint16_t size) { return ReadSignIn(command, data, size); });
}

CLobbyRequest::Read CLoginRewardLayer::ReadSignIn(uint32_t command, const void* data, uint16_t size) {
    // The main command is in the low 16 bits and the sub command in the high 16: 104/150 arrives
    // as 150 * 65536 + 104 = 9830504.
    const auto mainCmd = static_cast<uint16_t>(command & 0xFFFF);
    const auto subCmd = static_cast<uint16_t>(command >> 16);
    // Another main command is left to the request as not ours. Within our own group, a wrong sub
    // command, missing data or fewer than 5 bytes counts as garbled, and the request is not
    // finished here.
    if (mainCmd != kMdmGpUserService) return CLobbyRequest::Read::kOther;
    if (subCmd != kSubGpSignInResult || !data || size < 5) return CLobbyRequest::Read::kGarbled;
    // A well-formed reply ends the request whether the sign-in was accepted or refused.
    m_request.Finish();
    uint32_t result = 0;
    // Copied byte by byte because the buffer need not be aligned for a 32-bit read.
    std::memcpy(&result, data, sizeof(result));
    const std::string text = GBK2UTF8(ReadLobbyText(data, size, 5).c_str());
    // Anything but 0 is a refusal: the lobby's text is shown, and the card and counters stay as
    // they were, so the player can tap again.
    if (result != 0) {
        Overlays()->ShowToast(this, text, kToastOpacity, kToastCentre);
        return CLobbyRequest::Read::kTaken;
    }
    // Must be set before PlaceDayCell, which asks GetCardState and would otherwise draw a
    // claimable card again.
    m_signedToday = true;
    tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
    // Flag and count change together, so a dialog opened later reaches the same day: count 2
    // unsigned and count 3 signed are both day 3. For that reason m_today needs no change here.
    own.signedIn = 1;
    ++own.signInCount;
    const int index = m_today - 1;
    if (index >= 0 && index < static_cast<int>(m_dayCards.size())) {
        // Only the content is replaced. The outer card stays in the tree, which keeps the pointers
        // in m_dayCards valid.
        m_dayCards[static_cast<size_t>(index)]->removeAllChildren();
        PlaceDayCell(index);
    }
    Overlays()->ShowToast(this, text, kToastOpacity, kToastCentre);
    // The plaza is optional; without one the sign-in still completes.
    if (m_plaza) m_plaza->SetChestBoxOpened(1);
    return CLobbyRequest::Read::kTaken;
}
