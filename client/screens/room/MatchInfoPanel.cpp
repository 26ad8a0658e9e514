// The match details panel. Main thread only.
#include "client/screens/room/MatchInfoPanel.h"

#include "2d/labels/Label.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/room/RoomScreenParts.h"
#include "client/web/ReplyRecords.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"

namespace {

// Builds the match details as nested holders: a background sprite, a left column with start time,
// reward and link, and a right column with the fee box and the sign-up count. Pieces go into the
// returned struct as they are made, and a failed holder ends or skips its branch, so callers must
// check each pointer they use. The caller adds its own button to the right part afterwards.
const ge::Color4B kMatchTextColour = kLobbyCream;
const ge::Color4B kMatchLinkColour(255, 235, 12, 255);
const ge::Color4B kMatchFeeColour(56, 29, 10, 255);
// With the right part's 257 the columns take 702 of the panel's 730 points, which leaves a gap of
// 28 between x 445 and 473.
constexpr float kMatchLeftWidth = 445;
constexpr float kMatchTextX = 87;

} // namespace

// Only a fee of exactly 0 reads as free; 500 gives "报名费用：500".
std::string MatchFeeText(int64_t fee) { return fee == 0 ? std::string("免费报名") : "报名费用：" + std::to_string(fee); }

tagMatchInfoPanel AddMatchInfoPanel(ge::Node* parent, const ge::Vec2& anchor, const ge::Vec2& at,
                                    const tagGetMatchDetailResponse& detail, const std::string& linkText,
                                    const std::function<void(ge::Ref*)>& onLink) {
    tagMatchInfoPanel info;
    const float h = kMatchInfoHeight;
    const ge::Vec2 topLeft(0, 1);
    info.panel = AddDialogHolder(parent, ge::Size(kMatchInfoWidth, h), anchor, at);
    if (!info.panel) return info;
    // The background goes first so that the texts stay on top of it.
    AddDialogSprite(info.panel, "matchregister/infobg.png", topLeft, ge::Vec2(0, h));
    ge::ui::Layout* left = AddDialogHolder(info.panel, ge::Size(kMatchLeftWidth, h), topLeft, ge::Vec2(0, h));
    if (left) {
        AddDialogLabel(left, ge::Size::ZERO, 26, topLeft, ge::Vec2(kMatchTextX, 261), kMatchTextColour, "开赛时间");
        info.startTime = AddDialogLabel(left, ge::Size::ZERO, 18, topLeft, ge::Vec2(kMatchTextX, 228), kMatchTextColour,
                                        GBK2UTF8(detail.GetMatchStartTime().c_str()));
        AddDialogLabel(left, ge::Size::ZERO, 26, topLeft, ge::Vec2(kMatchTextX, 161), kMatchTextColour, "奖励方案");
        info.reward = AddDialogLabel(left, ge::Size::ZERO, 18, topLeft, ge::Vec2(kMatchTextX, 128), kMatchTextColour,
                                     "奖励总额：" + std::to_string(detail.GetMatchReward()));
        // Made without a parent, because the menu item takes the label as its own child.
        ge::Label* linkLabel = AddDialogLabel(nullptr, ge::Size::ZERO, 26, topLeft, ge::Vec2::ZERO, kMatchLinkColour, linkText);
        if (linkLabel) {
            info.link = ge::MenuItemLabel::create(linkLabel, onLink);
            info.link->setAnchorPoint(topLeft);
            info.link->setPosition(ge::Vec2(kMatchTextX, 55));
            ge::Menu* menu = ge::Menu::create(info.link, nullptr);
            // With the menu at the origin, the link's (87, 55) counts from the left column's
            // bottom left corner.
            menu->setPosition(ge::Vec2::ZERO);
            left->addChild(menu);
        }
    }
    info.rightPart = AddDialogHolder(info.panel, ge::Size(kMatchInfoRightWidth, h), ge::Vec2(1, 1), ge::Vec2(kMatchInfoWidth, h));
    // The left column stays in place even when the right part could not be made.
    if (!info.rightPart) return info;
    const ge::Size feeSize(kMatchInfoRightWidth, 66);
    if (ge::ui::Layout* feeBox = AddDialogHolder(info.rightPart, feeSize, ge::Vec2(1, 1), ge::Vec2(kMatchInfoRightWidth, h))) {
        const ge::Vec2 centre(feeSize.width / 2, feeSize.height / 2);
        AddDialogNineSlice(feeBox, "inputbox1_nor.png", ge::Rect(15, 15, 2, 2), feeSize, ge::Vec2(0.5f, 0.5f), centre);
        // The text area is 221 wide in a box of 257, which leaves 18 points at each side.
        info.fee = AddDialogLabel(feeBox, ge::Size(221, 26), 26, ge::Vec2(0.5f, 0.5f), centre, kMatchFeeColour,
                                  MatchFeeText(detail.GetMatchFlee()));
        // AddDialogLabel aligns to the left, so the centring has to come after it.
        if (info.fee) info.fee->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    }
    info.signedUp = AddDialogLabel(info.rightPart, ge::Size::ZERO, 26, topLeft, ge::Vec2(0, 124), kMatchTextColour,
                                   "已报名：" + std::to_string(detail.GetMatchCount()));
    return info;
}
