// CShowInfoLayer: the information box's lines and its close button. Main thread only.
#include "client/ui/CShowInfoLayer.h"

#include <algorithm>

#include "2d/labels/Label.h"
#include "base/RefPtr.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {
// Shows lines of text in a box with a close button, the box sized to the text. SetInfoLines builds
// it: the labels are made and measured first, because the size of the panel and background and the
// button's place depend on them, and the labels are positioned last. The button's listener passes
// kCloseButtonId to OnWidgetTouchA, and OnWidgetClickA runs the owner's callback before it closes
// the layer.
const ge::Color4B kInfoTextColor = kLobbyPeach;
}

CShowInfoLayer* CShowInfoLayer::create() {
    auto* layer = new CShowInfoLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // The autorelease pool does not know the layer yet, so it is deleted directly.
    delete layer;
    return nullptr;
}

void CShowInfoLayer::SetInfoLines(const std::vector<std::string>& lines) {
    m_lines = lines;
    // A second call starts over.
    if (m_panel) m_panel->removeFromParent();
    // The old labels and button belonged to the old panel. With the pointers cleared here, the
    // getters do not return them if AddLayout fails below.
    m_panel = nullptr;
    m_closeButton = nullptr;
    m_labels.clear();

    CAppSettings* settings = CAppSettings::GetInstance();
    float visibleWidth = 0;
    float visibleHeight = 0;
    settings->GetVisibleSize(visibleWidth, visibleHeight);
    m_panel = AddLayout(this, ge::Size::ZERO);
    if (!m_panel) return;
    m_panel->setPosition(settings->GetPosX(visibleWidth / 2, 0), settings->GetPosY(visibleHeight / 2, 0));
    ge::ui::Scale9Sprite* background = AddScale9Sprite(m_panel, ge::Rect(40, 40, 2, 2), "showinfo/bg.png");
    if (background) background->setAnchorPoint(ge::Vec2(0.5f, 0.5f));

    int heightSum = 0;
    float widest = 0;
    std::vector<float> heights;
    for (const std::string& line : lines) {
        ge::Label* label = AddLabel(m_panel, ge::Size::ZERO, true, 28);
        float height = 0;
        if (label) {
            label->setAnchorPoint(ge::Vec2(0.5f, 1.0f));
            label->setTextColor(kInfoTextColor);
            label->setString(line);
            height = label->getContentSize().height;
            widest = std::max(widest, label->getContentSize().width);
        }
        // The fraction is dropped at each line: 30.5 twice gives 30, then 60. A label that could
        // not be made counts as height 0 but keeps its slot, so heights and m_labels share
        // indexes.
        heightSum = static_cast<int>(heightSum + height);
        heights.push_back(height);
        m_labels.push_back(label);
    }
    const size_t n = lines.size();
    float width = kMarginWidth;
    float height = 68.0f;
    if (n > 0) {
        width = widest + kMarginWidth;
        height = static_cast<float>(static_cast<int>((n - 1) * kLineGap + heightSum)) + kMarginHeight;
    }
    m_panel->setContentSize(ge::Size(width, height));
    if (background) {
        background->setContentSize(ge::Size(width, height));
        background->setPosition(width / 2, height / 2);
    }
    m_closeButton = AddButton(m_panel, "bt_close1_nor.png", true, "bt_close1_press.png", "", 1);
    if (m_closeButton) {
        m_closeButton->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        // The button's centre sits on the panel's top right corner.
        m_closeButton->setPosition(ge::Vec2(width, height));
        m_closeButton->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
            OnWidgetTouchA(sender, type, kCloseButtonId);
        });
    }
    float top = height - kTopMargin;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        if (i > 0) top -= heights[i] + kLineGap;
        if (m_labels[i]) m_labels[i]->setPosition(width / 2, top);
    }
}

void CShowInfoLayer::OnWidgetClickA(ge::Ref*, int id) {
    if (id != kCloseButtonId) return;
    // The callback may close the screen under the box, and the box with it.
    const ge::RefPtr<CShowInfoLayer> keepSelf(this);
    // Run from a copy, so that a callback which sets another m_closeCallback does not destroy the
    // function being run.
    std::function<void()> callback = m_closeCallback;
    if (callback) callback();
    Close();
}

void CShowInfoLayer::PressClose() { OnWidgetTouchA(m_closeButton, ge::ui::Widget::TouchEventType::ENDED, kCloseButtonId); }
