// The waiting panel. Main thread only.
#include "client/ui/WaitingPanelLayout.h"

#include <algorithm>

#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {
// Builds and arranges the panel in separate steps. BuildWaitingPanel creates the parts without a
// useful size; LayOutWaitingPanel then measures the text and sizes and places everything around
// it, so it runs after the build and again for each new text. The caller holds the pointers
// between the calls, and since parts can be null, each is tested before use. The spinner stands
// still until StartWaitingSpinner is called.
const ge::Color4B kWaitingTextColor = kLobbyPale;
}

void BuildWaitingPanel(ge::Node* parent, ge::ui::Layout*& panel, ge::ui::Scale9Sprite*& box, ge::Sprite*& spinner,
                       ge::Label*& label) {
    panel = AddLayout(parent, ge::Size::ZERO);
    if (panel) panel->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    box = AddScale9Sprite(panel, ge::Rect(20, 20, 2, 2), "fill1.png");
    // The creation helper anchors at the top left, but LayOutWaitingPanel places parts by their
    // centres, so the box, spinner and label are anchored anew.
    if (box) box->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    spinner = AddSprite(panel, "wait_action1.png", true);
    if (spinner) spinner->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    label = AddLabel(panel, ge::Size::ZERO, true, 24);
    if (label) {
        label->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        label->setTextColor(kWaitingTextColor);
        label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    }
}

void LayOutWaitingPanel(const std::string& text, ge::ui::Layout* panel, ge::ui::Scale9Sprite* box,
                        ge::Sprite* spinner, ge::Label* label, ge::Node* closeButton) {
    ge::Size textSize;
    if (label) {
        // Measured on one line: the wrap width of an earlier text must not cut this one.
        label->setMaxLineWidth(0);
        label->setString(text);
        textSize = label->getContentSize();
    }
    float visibleWidth = 0;
    float visibleHeight = 0;
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->GetVisibleSize(visibleWidth, visibleHeight);
    // On a screen 1280 wide, a text of 300 gives a panel of 480, while a text of 1200 would need
    // 1380 and is held to 1280.
    const float width = std::min(textSize.width + kWaitingPanelPaddingWidth, visibleWidth);
    if (label) label->setMaxLineWidth(static_cast<unsigned int>(width));
    const float height = textSize.height + kWaitingPanelPaddingHeight;
    if (panel) {
        panel->setContentSize(ge::Size(width, height));
        panel->setPosition(settings->GetPosX(visibleWidth / 2, 0), settings->GetPosY(visibleHeight / 2, 0));
    }
    if (box) {
        box->setContentSize(ge::Size(width, height));
        // Box, label and spinner are children of the panel, so their positions count from its
        // lower left corner, not from the screen's.
        box->setPosition(width / 2, height / 2);
    }
    if (label) label->setPosition(width / 2, height / 2);
    if (spinner) spinner->setPosition(kWaitingSpinnerX, height / 2);
    if (closeButton) closeButton->setPosition(width, height);
}

void StartWaitingSpinner(ge::Sprite* spinner) {
    if (!spinner) return;
    // A full circle ends at the angle it began with, so the repeat shows no jump.
    spinner->runAction(ge::RepeatForever::create(ge::RotateBy::create(1.0f, 360.0f)));
}
