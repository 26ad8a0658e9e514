// The details of a match as the room's match panel and the match registration dialog show them,
// in a 730 x 261 panel: start time and reward total with a text link on the left, the entry
// fee and the players signed up on the right, above the place of the start or sign-up button.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "math/Vec2.h"

namespace ge {
class Label;
class MenuItemLabel;
class Node;
class Ref;
namespace ui {
class Layout;
}
} // namespace ge
class tagGetMatchDetailResponse;

struct tagMatchInfoPanel {
    ge::ui::Layout* panel = nullptr;
    ge::ui::Layout* rightPart = nullptr;   // 257 x 261: the caller's button goes at its bottom right
    ge::MenuItemLabel* link = nullptr;
    ge::Label* startTime = nullptr;
    ge::Label* reward = nullptr;
    ge::Label* fee = nullptr;
    ge::Label* signedUp = nullptr;
};

constexpr float kMatchInfoWidth = 730, kMatchInfoHeight = 261;
constexpr float kMatchInfoRightWidth = 257;

// "免费报名" for no fee, else "报名费用：" and the fee.
std::string MatchFeeText(int64_t fee);

// The panel of the reply's details (its start time is the web service's GB2312 text), anchored
// at the point of the parent; the link's label reports to onLink.
tagMatchInfoPanel AddMatchInfoPanel(ge::Node* parent, const ge::Vec2& anchor, const ge::Vec2& at,
                                    const tagGetMatchDetailResponse& detail, const std::string& linkText,
                                    const std::function<void(ge::Ref*)>& onLink);
