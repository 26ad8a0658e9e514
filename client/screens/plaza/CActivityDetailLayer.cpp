// CActivityDetailLayer: the activity page's layout and its web-page link. Main thread only.
#include "client/screens/plaza/CActivityDetailLayer.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

// Shows one activity and leads from its link line to the web page. After create, the caller passes
// the activity to SetActivity, which copies the target and lays out the page. A tap on the link
// goes through the cellular question to OpenTarget, where the address is checked just before it is
// opened.
const char* const kActivityLinkText = "前往活动页面（建议wifi下浏览）";

bool activityIsWebAddress(const std::string& target) {
    std::string scheme = target.substr(0, target.find(':'));
    StringToLower(scheme);
    return target.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
}

} // namespace

CActivityDetailLayer* CActivityDetailLayer::create() {
    auto* layer = new CActivityDetailLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CActivityDetailLayer::init() {
    if (!CBaseLayer::init()) return false;
    const tagInfoScreenFrame frame = AddInfoScreenFrame(this, 68, "activity/title_activity.png");
    m_background = frame.background;
    m_backButton = frame.backButton;
    // The back button and the link line both have id 0; they stay apart because one is bound to
    // the A handler and the other to the B handler.
    BindTouchesA(this, m_backButton, BTN_BACK);
    return true;
}

void CActivityDetailLayer::SetActivity(const tagActivityItem* activity) {
    if (!activity) return;
    // Copied before any widget is made, so the target is known even if the page can't be built,
    // and it does not depend on the activity object afterwards.
    m_target = activity->GetTarget();
    ge::ui::Layout* page = AddInfoPage(m_background, ge::Size(880, 430));
    if (!page) return;
    m_page = page;
    AddCentredLabel(page, ge::Size(800, 27), 28, kInfoHeadlineColor, ge::Vec2(440, 430),
                    GBK2UTF8Text(activity->GetName()));
    if (ge::ui::Layout* strip = AddLayout(page, ge::Size(465, 51))) {
        strip->setTouchEnabled(false);
        strip->setAnchorPoint(ge::Vec2(0.5f, 1));
        // The page is 880 wide, so x 440 is its middle; with the top-centre anchor, y 383 is the
        // strip's upper edge.
        strip->setPosition(ge::Vec2(440, 383));
        if (ge::Sprite* line = AddSprite(strip, "activity/timeline.png")) {
            line->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            // Half of the strip's 465 x 51, which centres the line in it.
            line->setPosition(ge::Vec2(232.5f, 25.5f));
        }
        // Pairs each time with its place on the strip, start at x 123 and end at x 365, so one
        // loop builds both labels.
        const struct {
            std::string text;
            float x;
        } times[] = {{activity->GetStartTime(), 123}, {activity->GetEndTime(), 365}};
        for (const auto& time : times) {
            ge::Label* label = AddCentredLabel(strip, ge::Size(178, 25), 18, kInfoValueColor, ge::Vec2(time.x, 9),
                                               GBK2UTF8Text(time.text));
            if (label) label->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        }
    }
    AddScrollingText(page, ge::Size(880, 255), ge::Vec2(440, 298), GBK2UTF8Text(activity->GetDiscription()));
    m_linkLine = AddLayout(page, ge::Size(880, 27));
    if (m_linkLine) {
        m_linkLine->setAnchorPoint(ge::Vec2(0.5f, 1));
        // With a top anchor and a height of 27, y 27 puts the line exactly on the bottom edge of
        // the page. The whole layout takes the touch, not just the text in it.
        m_linkLine->setPosition(ge::Vec2(440, 27));
        BindTouchesB(this, m_linkLine, LAYOUT_LINK);
        AddPlacedLabel(m_linkLine, ge::Size::ZERO, 24, kInfoHeadlineColor, ge::Vec2(0, 27), kActivityLinkText);
    }
}

void CActivityDetailLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    if (id == BTN_BACK) Close();
}

void CActivityDetailLayer::OnWidgetClickB(ge::Ref* /*sender*/, int id) {
    if (id != LAYOUT_LINK) return;
    AskBeforeCellularBrowsing(this, [this](int buttonTag) { OnNetworkWarningResult(buttonTag); });
}

// Any tag other than 0 leaves the page open and the target unopened.
void CActivityDetailLayer::OnNetworkWarningResult(int buttonTag) {
    if (buttonTag == 0) OpenTarget();
}

void CActivityDetailLayer::OpenTarget() {
    // An empty target would fail the address check as well; returning here keeps it out of the
    // warning log.
    if (m_target.empty()) return;
    // The address comes from the web service: only web pages go into the page overlay.
    if (!activityIsWebAddress(m_target)) {
        ge::logWarning("activity page: refused a target that is not an http or https address");
        return;
    }
    ShowWebViewLayer(this, m_target, 1);
}
