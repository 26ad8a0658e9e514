// CToastLayer: the toast's box, its two-second task and the touch that ends it. Main thread only.
#include "client/ui/CToastLayer.h"

#include <algorithm>

#include "2d/labels/Label.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {
// Shows a short message in a box and takes it away again. init makes the panel, box and label and
// schedules the removal task; Show then fills in the text, sizes the box around it and places the
// panel. The task and the end of a touch both finish in Close, whichever comes first.
const ge::Color4B kToastTextColor = kLobbyPale;
}

CToastLayer* CToastLayer::create() {
    auto* layer = new CToastLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CToastLayer::init() {
    if (!CBaseLayer::init()) return false;
    // A missing image or font leaves that element out; the toast still comes and goes.
    m_panel = AddLayout(this, ge::Size::ZERO);
    if (m_panel) m_panel->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_box = AddScale9Sprite(m_panel, ge::Rect(20, 20, 2, 2), "fill1.png");
    if (m_box) m_box->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_label = AddLabel(m_panel, ge::Size::ZERO, true, 24);
    if (m_label) {
        m_label->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        m_label->setTextColor(kToastTextColor);
        m_label->setAlignment(ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER);
    }
    // Scheduled here and not in Show, so a second Show changes the message without restarting the
    // two seconds.
    ScheduleLayerTask(kRemoveTaskId, "removelayer", 0, kShowSeconds, 0);
    return true;
}

void CToastLayer::Show(const std::string& text, uint8_t opacity, int position) {
    m_text = text;
    m_opacity = opacity;
    m_position = position;
    // Stays zero without a label, which gives a box of 120 by 50.
    ge::Size textSize;
    if (m_label) {
        m_label->setString(text);
        textSize = m_label->getContentSize();
    }
    float visibleWidth = 0;
    float visibleHeight = 0;
    CAppSettings* settings = CAppSettings::GetInstance();
    settings->GetVisibleSize(visibleWidth, visibleHeight);
    // A text 300 wide gets a box of 420; one 1200 wide in a visible width of 1136 is held to 1136.
    const float width = std::min(textSize.width + kBoxPaddingWidth, visibleWidth);
    // The height is the one-line height, taken before the wrap width applies.
    const float height = textSize.height + kBoxPaddingHeight;
    if (m_label) m_label->setMaxLineWidth(static_cast<unsigned int>(width));
    if (m_panel) {
        m_panel->setContentSize(ge::Size(width, height));
        const float x = settings->GetPosX(visibleWidth / 2, 0);
        // The anchor goes with the edge: the panel's top middle is put at the top, its bottom
        // middle at the bottom, so the box grows inwards whatever its height.
        switch (position) {
        case 0:
            m_panel->setAnchorPoint(ge::Vec2(0.5f, 1.0f));
            m_panel->setPosition(x, settings->GetPosY(visibleHeight, 0));
            break;
        case 1:
            m_panel->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
            m_panel->setPosition(x, settings->GetPosY(visibleHeight / 2, 0));
            break;
        case 2:
            m_panel->setAnchorPoint(ge::Vec2(0.5f, 0.0f));
            m_panel->setPosition(x, settings->GetPosY(0, 0));
            break;
        // The panel still takes the new size, but keeps the anchor and position it had.
        default: break;
        }
    }
    if (m_box) {
        m_box->setContentSize(ge::Size(width, height));
        m_box->setPosition(width / 2, height / 2);
        // Fades the box alone; the label is made under the panel, not under the box, and its
        // opacity is not set.
        m_box->setOpacity(opacity);
    }
    if (m_label) m_label->setPosition(width / 2, height / 2);
}

void CToastLayer::OnLayerTouchEnded(ge::Touch*, ge::Event*) { Close(); }

void CToastLayer::OnLayerTask(int taskId, float) {
    if (taskId == kRemoveTaskId) Close();
}
