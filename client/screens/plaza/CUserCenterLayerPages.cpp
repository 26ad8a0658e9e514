// CUserCenterLayer: the member-privileges page, built once from the user record, and the
// referral page with its three web calls (summary, list of referred players, claiming a reward).
// Main thread only.
#include "client/screens/plaza/CUserCenterLayer.h"

#include "base/Log.h"
#include "client/base/IScreenOverlays.h"
#include "client/screens/plaza/CUserCenterLayerParts.h"
#include "client/ui/LayerWidgetDispatch.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/WebApiPaths.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"

using namespace usercenter;

namespace {

// Our own UTF-8 texts.
constexpr const char* kVipGreetingMember = "尊敬的%s，您可享受我们的会员特权";
constexpr const char* kVipGreetingNone = "尊敬的%s，成为会员，可享受我们的会员特权";
// Filled from the three memberExpiry fields in order. Only the year is padded, so 2030, 5, 1 reads
// 2030年5月1日.
constexpr const char* kVipExpiryFormat = "有效期：%04d年%d月%d日";
constexpr const char* kSpreadInfoTip = "正在加载推荐统计信息，请稍后...";
constexpr const char* kSpreadListTip = "正在加载推荐奖励列表，请稍后...";
constexpr const char* kRewardTip = "正在获取推荐奖励，请稍后...";
constexpr const char* kSpreadTitleSummary = "我的推荐";
constexpr const char* kSpreadTitleDetail = "推荐人详情";
constexpr const char* kSpreadEmptyText = "您没有推荐人奖励信息，请先推荐好友玩游戏试试吧！";
constexpr const char* kRewardTakenText = "已领取";

const ge::Color4B kVipGreetingColour = kLobbyGold;
// Centre x of the flag on the rank strip, indexed by member order. Entry 0 is never read, because
// the flag is placed only for a non-zero order. The values fall from order 1 to order 4, so a
// higher order puts the flag further left.
constexpr float kVipFlagX[5] = {0, 398, 302, 207, 111};
constexpr int kVipRightCount = 9;
// Shared by the row, its labels and the centring of the claim button, so a change here moves them
// together.
constexpr float kRowHeight = 39;

} // namespace

// [SECTION] Member page

void CUserCenterLayer::InitVipPage(ge::ui::Layout* page) {
    const tagOwnUserData* user = OwnUser();
    // The remainder keeps the order within 0 to 4, the range of kVipFlagX: an order of 7 gives 2,
    // and the flag goes to x 302. A missing user record counts as order 0, the non-member case.
    const uint32_t order = user ? user->memberOrder % 5u : 0;
    const std::string greeting = ge::formatString(order ? kVipGreetingMember : kVipGreetingNone, GetMemberName(order));
    m_vipGreeting = PlaceLabel(page, ge::Size(837, 25), 24, ge::Vec2(0, 1), ge::Vec2(26, 482), kVipGreetingColour, greeting);
    // Non-members get no expiry line, so m_vipExpiry is not set for them; the same goes for
    // m_vipFlag below. Users of either getter must allow for null.
    if (order != 0 && user) {
        m_vipExpiry = PlaceLabel(page, ge::Size(319, 18), 18, ge::Vec2(0, 1), ge::Vec2(25, 438), kLightText,
                                 ge::formatString(kVipExpiryFormat, user->memberExpiry[0], user->memberExpiry[1],
                                                  user->memberExpiry[2]));
    }
    ge::ui::Layout* ranks = PlaceHolder(page, ge::Size(498, 76), ge::Vec2(0.5f, 0.5f), ge::Vec2(669, 397));
    PlaceSprite(ranks, "usercenter/vip_right.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(249, 38));
    if (order != 0) {
        m_vipFlag = PlaceSprite(ranks, "usercenter/vip_right_flag.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(kVipFlagX[order], 34));
    }

    ge::ui::Layout* rights = PlaceHolder(page, ge::Size(928, 341), ge::Vec2(0.5f, 1), ge::Vec2(464, 341));
    PlaceScale9(rights, "fill8.png", ge::Rect(26, 26, 2, 2), ge::Size(928, 341), ge::Vec2(0, 0), ge::Vec2(0, 0));
    PlaceSprite(rights, "usercenter/vip_right_title.png", ge::Vec2(0, 1), ge::Vec2(11, 330));
    ge::ui::ListView* list = AddListView(rights, ge::Size(756, 298));
    if (!list) return;
    list->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    list->setAnchorPoint(ge::Vec2(0, 1));
    list->setPosition(ge::Vec2(129, 320));
    list->setItemsMargin(6);
    // Lays the nine rights out in rows of five: first = 0 places items 0 to 4, first = 5 places 5
    // to 8. The second test of the inner loop ends the short last row.
    for (int first = 0; first < kVipRightCount; first += 5) {
        ge::ui::Layout* row = CreateLayout(ge::Size(756, 146));
        if (!row) continue;
        row->setTouchEnabled(false);
        for (int j = 0; j < 5 && first + j < kVipRightCount; ++j) {
            if (ge::ui::Layout* item = CreateVipRightItem(first + j)) {
                item->setAnchorPoint(ge::Vec2(0, 1));
                // A pitch of 161 puts the five items at 0, 161, 322, 483 and 644. The last one,
                // 112 wide, ends at 756, exactly the row's width, so a wider item or pitch would
                // overrun the row.
                item->setPosition(ge::Vec2(161.0f * j, 146));
                row->addChild(item);
            }
        }
        list->pushBackCustomItem(row);
    }
}

ge::ui::Layout* CUserCenterLayer::CreateVipRightItem(int index) {
    ge::ui::Layout* item = CreateLayout(ge::Size(112, 146));
    if (!item) return nullptr;
    item->setTouchEnabled(false);
    // The index counts from 0 but the pictures from 1, so index 8 loads vip_tequan9.png.
    PlaceSprite(item, ge::formatString("usercenter/vip_tequan%d.png", index + 1), ge::Vec2(0.5f, 0.5f), ge::Vec2(56, 73));
    return item;
}

// [SECTION] Referral page

void CUserCenterLayer::SendSpreadRequest(int what) {
    const tagOwnUserData* user = OwnUser();
    if (!user) return;
    const std::string userID = std::to_string(user->userID);
    const std::string password = FieldText(user->passwordDigest, sizeof user->passwordDigest);
    tagHttpRequest* request = nullptr;
    const char* tip = nullptr;
    const char* path = nullptr;
    HttpResultCallback done;
    if (what == kTaskLoadSpreadInfo) {
        request = &m_spreadInfoRequest;
        tip = kSpreadInfoTip;
        path = kWebPathGetSpreadInfo;
        done = [this](ge::Node*, const std::vector<char>* body, bool ok) { OnSpreadInfoResult(body, ok); };
    } else if (what == kTaskLoadSpreadList) {
        // The request objects are members and keep their values between calls. Slots 0 and 1 are
        // rewritten on every send; slot 2 is set only for the list and the claim.
        request = &m_spreadListRequest;
        request->SetValue(2, "10");
        tip = kSpreadListTip;
        path = kWebPathListSpread;
        done = [this](ge::Node*, const std::vector<char>* body, bool ok) { OnSpreadListResult(body, ok); };
    } else {
        // Any task other than the two load constants is taken as a claim. m_claimedRewardID must
        // be set before the call, and must keep its value until the reply, since OnGetRewardResult
        // uses it to find the row.
        request = &m_rewardRequest;
        request->SetValue(2, std::to_string(m_claimedRewardID));
        tip = kRewardTip;
        path = kWebPathGetReward;
        done = [this](ge::Node*, const std::vector<char>* body, bool ok) { OnGetRewardResult(body, ok); };
    }
    request->SetValue(0, userID);
    request->SetValue(1, password);
    SendHttpRequest(this, tip, MakeWebServiceUrl(path), request->GetQueryString(), done, CHttpClientLayer::kRequestPost);
}

// Handles the summary reply. ParseHttpResponse fills m_spreadInfo first, because the page rebuild
// reads its totals from there. If it reports failure, the page on screen is left as it was.
void CUserCenterLayer::OnSpreadInfoResult(const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_spreadInfo)) return;
    ge::ui::Layout* page = m_pages.size() > kTabSpread ? m_pages[kTabSpread] : nullptr;
    if (!page) return;
    InitSpreadPage(page);
    // Has to come after InitSpreadPage, which empties the page and resets this pointer; an
    // animation added earlier would be removed at once.
    if ((m_clickAnimation = CreateClickAnimation())) {
        m_clickAnimation->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        m_clickAnimation->setPosition(ge::Vec2(853, 429));
        m_clickAnimation->setGlobalZOrder(1);
        page->addChild(m_clickAnimation, 1);
    }
}

// Rebuilds the whole referral page from m_spreadInfo and leaves it in the summary view. Removing
// the children invalidates the stored pointers, so the vectors and the list and animation pointers
// are cleared here, while the title, summary and list area are reassigned further down.
void CUserCenterLayer::InitSpreadPage(ge::ui::Layout* page) {
    page->removeAllChildren();
    m_spreadToggles.clear();
    m_spreadLabels.clear();
    m_spreadList = nullptr;
    m_clickAnimation = nullptr;
    const tagOwnUserData* user = OwnUser();
    if (ge::Sprite* icon = CreateMemberIcon32(page, user ? user->memberOrder % 5u : 0)) {
        icon->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        icon->setPosition(ge::Vec2(54, 503));
    }
    // Only labels that were really created are stored. The four header labels come first in
    // m_spreadLabels, and CreateSpreadSummary then appends its own.
    const auto header = [&](const ge::Vec2& at, const ge::Size& size, const std::string& text) {
        if (ge::Label* label = PlaceLabel(page, size, 26, ge::Vec2(0, 1), at, kLightText, text)) m_spreadLabels.push_back(label);
    };
    header(ge::Vec2(82, 520), ge::Size(169, 31), user ? LobbyText(FieldText(user->nickname, sizeof user->nickname)) : "");
    header(ge::Vec2(37, 480), ge::Size(241, 31), ge::formatString("ID:%d", static_cast<int>(user ? user->gameID : 0)));
    header(ge::Vec2(294, 520), ge::Size(338, 31), ge::formatString("推荐总人数:%d人", m_spreadInfo.GetTotalCount()));
    header(ge::Vec2(294, 480), ge::Size(338, 31), ge::formatString("奖励金币:%d", m_spreadInfo.GetTotalReward()));

    ge::ui::Layout* panel = PlaceHolder(page, ge::Size(928, 417), ge::Vec2(0, 0), ge::Vec2(0, 0));
    PlaceScale9(panel, "fill_top2.png", ge::Rect(20, 20, 2, 2), ge::Size(928, 72), ge::Vec2(0, 1), ge::Vec2(0, 417));
    PlaceScale9(panel, "fill_bottom2.png", ge::Rect(20, 15, 2, 2), ge::Size(928, 345), ge::Vec2(0, 0), ge::Vec2(0, 0));
    m_spreadTitle = PlaceLabel(panel, ge::Size::ZERO, 28, ge::Vec2(0.5f, 1), ge::Vec2(464, 393), kDarkText, kSpreadTitleSummary);
    // Both toggles sit at the same spot and just one is visible at a time: the one that leads to
    // the other view. The page opens on the summary, so the summary toggle starts hidden.
    ge::ui::Button *summary = AddBoundButton(this, panel, "usercenter/btn_spreadsum.png", "", ge::Vec2(0.5f, 0.5f),
                                             ge::Vec2(791, 441), kBtnSpreadSummary);
    if (summary) summary->setVisible(false);
    // Stored even when null, unlike the labels, so that index 0 stays the summary toggle and index
    // 1 the details toggle. ShowSpreadView relies on these positions and checks each for null.
    m_spreadToggles.push_back(summary);
    m_spreadToggles.push_back(AddBoundButton(this, panel, "usercenter/btn_spreaddetail.png", "", ge::Vec2(0.5f, 0.5f),
                                             ge::Vec2(791, 441), kBtnSpreadDetail));
    if ((m_spreadSummary = CreateSpreadSummary())) {
        m_spreadSummary->setAnchorPoint(ge::Vec2(0, 1));
        m_spreadSummary->setPosition(ge::Vec2(47, 296));
        panel->addChild(m_spreadSummary);
    }
    // Stays empty and hidden here; InitSpreadList fills it once a list reply has arrived.
    if ((m_spreadListArea = PlaceHolder(panel, ge::Size(872, 227), ge::Vec2(0.5f, 1), ge::Vec2(464, 328)))) {
        m_spreadListArea->setVisible(false);
    }
    if (ge::ui::Button *share =
            AddBoundButton(this, panel, "usercenter/btn_wytuiguang_nor.png", "usercenter/btn_wytuiguang_press.png",
                           ge::Vec2(0.5f, 0.5f), ge::Vec2(464, 19), kBtnShare)) {
        share->setAnchorPoint(ge::Vec2(0.5f, 0));
    }
}

// Builds the block of totals without attaching it: the caller sets its position and adds it to the
// panel. It also appends to m_spreadLabels, so that vector must be cleared before this runs.
ge::ui::Layout* CUserCenterLayer::CreateSpreadSummary() {
    ge::ui::Layout* block = CreateLayout(ge::Size(603, 124));
    if (!block) return nullptr;
    block->setTouchEnabled(false);
    // Two columns with rows 48 apart, at 124, 76 and 28. The right column is anchored by its right
    // edge at 603; two labels of 288 take 576, which leaves a gap of 27 between the columns. The
    // top row has no right-hand entry.
    const struct {
        ge::Vec2 anchor;
        ge::Vec2 at;
        std::string text;
    } lines[] = {
        {ge::Vec2(0, 1), ge::Vec2(0, 124), ge::formatString("当前有效用户:%d人", m_spreadInfo.GetEffectCount())},
        {ge::Vec2(0, 1), ge::Vec2(0, 76), ge::formatString("充值总金额:%d", m_spreadInfo.GetTotalPay())},
        {ge::Vec2(0, 1), ge::Vec2(0, 28), ge::formatString("游戏总局数:%d", m_spreadInfo.GetTotalGame())},
        {ge::Vec2(1, 1), ge::Vec2(603, 76), ge::formatString("充值奖励:%d金币", m_spreadInfo.GetTotalPayReward())},
        {ge::Vec2(1, 1), ge::Vec2(603, 28), ge::formatString("游戏奖励:%d金币", m_spreadInfo.GetTotalGameReward())},
    };
    for (const auto& line : lines) {
        if (ge::Label* label = PlaceLabel(block, ge::Size(288, 28), 26, line.anchor, line.at, kDarkText, line.text)) {
            m_spreadLabels.push_back(label);
        }
    }
    return block;
}

void CUserCenterLayer::ShowSpreadView(int view) {
    // Until InitSpreadPage has run there are no toggles, and a call then changes nothing and
    // requests no list.
    if (m_spreadToggles.size() < 2) return;
    const bool detail = view == kSpreadViewDetail;
    // The animation goes when the details are first opened. The pointer is cleared because removal
    // may destroy the sprite; switching back to the summary doesn't bring it back, only a new
    // summary reply does.
    if (detail && m_clickAnimation) {
        m_clickAnimation->removeFromParent();
        m_clickAnimation = nullptr;
    }
    if (m_spreadToggles[0]) m_spreadToggles[0]->setVisible(detail);
    if (m_spreadToggles[1]) m_spreadToggles[1]->setVisible(!detail);
    if (m_spreadTitle) m_spreadTitle->setString(detail ? kSpreadTitleDetail : kSpreadTitleSummary);
    if (m_spreadSummary) m_spreadSummary->setVisible(!detail);
    if (m_spreadListArea) m_spreadListArea->setVisible(detail);
    // Each switch to the details schedules a fresh load of the list. Rows from an earlier reply
    // stay visible until OnSpreadListResult replaces them.
    if (detail) ScheduleLayerTask(kTaskLoadSpreadList, "loadspreadlist", 0, 0, 0);
}

void CUserCenterLayer::OnSpreadListResult(const std::vector<char>* body, bool succeeded) {
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_spreadListReply)) return;
    InitSpreadList();
}

void CUserCenterLayer::InitSpreadList() {
    if (!m_spreadListArea) return;
    // This also removes the list that m_spreadList points to. The pointer is replaced just below,
    // and becomes null if no new list can be made, which OnGetRewardResult checks for.
    m_spreadListArea->removeAllChildren();
    PlaceSprite(m_spreadListArea, "usercenter/spread_list_head.png", ge::Vec2(0.5f, 1), ge::Vec2(436, 227));
    m_spreadList = AddListView(m_spreadListArea, ge::Size(821, 176));
    if (!m_spreadList) return;
    m_spreadList->setDirection(ge::ui::ScrollView::Direction::VERTICAL);
    m_spreadList->setAnchorPoint(ge::Vec2(0, 1));
    m_spreadList->setPosition(ge::Vec2(6, 176));
    m_spreadList->setItemsMargin(7);
    // With no items the column heads and an empty list remain, and a toast explains why.
    if (m_spreadListReply.GetItemCount() == 0) {
        Overlays()->ShowToast(this, kSpreadEmptyText, kToastOpacity, kToastCentre);
        return;
    }
    for (size_t i = 0; i < m_spreadListReply.GetItemCount(); ++i) {
        const tagSpreadItem* item = m_spreadListReply.GetItem(i);
        ge::ui::Layout* row = CreateLayout(ge::Size(821, kRowHeight));
        if (!item || !row) continue;
        row->setTouchEnabled(false);
        // Converted first, then cut by whole characters: cutting GB2312 bytes could split one.
        std::string nickname;
        SubStringByChars(nickname, kSpreadNameChars, LobbyText(item->GetNickName()).c_str());
        const struct {
            float x, width;
            std::string text;
        } cells[] = {{0, 131, nickname},
                     {152, 146, std::to_string(item->GetGameID())},
                     {319, 163, LobbyText(item->GetRewardDesc())},
                     {504, 183, std::to_string(item->GetRewardGold())}};
        for (const auto& cell : cells) {
            if (ge::Label* label = PlaceLabel(row, ge::Size(cell.width, kRowHeight), 24, ge::Vec2(0, 1),
                                              ge::Vec2(cell.x, kRowHeight), kDarkText, cell.text)) {
                label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
            }
        }
        // The last column is wrapped in a layout of its own, and the other cells are plain labels.
        // OnGetRewardResult depends on this to tell the reward cell from the rest and to swap its
        // content.
        ge::ui::Layout* last = PlaceHolder(row, ge::Size(103, kRowHeight), ge::Vec2(0, 1), ge::Vec2(716, kRowHeight));
        if (last) {
            if (item->GetGetFlag() != 0) {
                AddRewardTakenLabel(last);
            } else {
                AddRewardButton(last, item->GetRewardID());
            }
        }
        m_spreadList->pushBackCustomItem(row);
        m_spreadList->setInnerContainerSize(ge::Size(821, kRowHeight * static_cast<float>(i + 1)));
    }
}

void CUserCenterLayer::AddRewardButton(ge::ui::Layout* cell, int32_t rewardID) {
    if (ge::ui::Button *button =
            AddBoundButton(this, cell, "usercenter/btn_lingqu_nor.png", "usercenter/btn_lingqu_press.png",
                           ge::Vec2(0.5f, 0.5f), ge::Vec2(51.5f, kRowHeight / 2), kBtnGetReward)) {
        // The tag carries the reward id, which ties the button to its reward: OnGetRewardResult
        // looks up the claimed button by it.
        button->setTag(rewardID);
    }
}

void CUserCenterLayer::AddRewardTakenLabel(ge::ui::Layout* cell) {
    if (ge::Label* label = PlaceLabel(cell, ge::Size(103, kRowHeight), 24, ge::Vec2(0, 1), ge::Vec2(0, kRowHeight), kDarkText,
                                      kRewardTakenText)) {
        label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    }
}

// Handles the claim reply. On success it turns the claimed row's button into the "taken" label in
// place, without loading the list again; on failure the button stays.
void CUserCenterLayer::OnGetRewardResult(const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) return;
    // The claimed row is found again by its reward id: the list may have been rebuilt meanwhile.
    if (m_spreadList) {
        for (ge::ui::Widget* row : m_spreadList->getItems()) {
            for (ge::Node* cell : row->getChildren()) {
                auto* holder = dynamic_cast<ge::ui::Layout*>(cell);
                // Labels fail the layout cast and are passed over. For a claimed id of 7, the cell
                // that matches is the one holding a button tagged 7; rows already taken hold no
                // button and never match.
                if (!holder || !dynamic_cast<ge::ui::Button*>(holder->getChildByTag(m_claimedRewardID))) continue;
                // Empties only the cell, not the row whose children are being looped over, so the
                // loop isn't disturbed. The break then leaves this row, and the remaining rows are
                // still searched.
                holder->removeAllChildren();
                AddRewardTakenLabel(holder);
                break;
            }
        }
    }
    // Shown even when no matching row was found, so the player still sees the service's answer to
    // the claim.
    Overlays()->ShowMessageBox(this, LobbyText(reply.GetErrorDesc()), kMessageBoxOneButton, nullptr);
}
