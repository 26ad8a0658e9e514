// CWaittingLayer: the spinner, the text and the optional close button. Main thread only.
#include "client/ui/CWaittingLayer.h"

#include "base/RefPtr.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/WaitingPanelLayout.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

// Covers a screen with a spinner and a text while something is awaited. init builds the panel
// through helpers and adds the close button, SetTipText lays everything out again for each text,
// and onEnter starts the spinner. A click on the close button runs the owner's callback, then
// hides and closes the overlay.
CWaittingLayer* CWaittingLayer::create() {
    auto* layer = new CWaittingLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CWaittingLayer::init() {
    if (!CMaskLayer::init()) return false;
    BuildWaitingPanel(this, m_panel, m_box, m_spinner, m_label);
    m_closeButton = AddButton(m_panel, "bt_close1_nor.png", true, "bt_close1_press.png", "", 1);
    if (m_closeButton) {
        m_closeButton->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        m_closeButton->addTouchEventListener([this](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
            OnWidgetTouchA(sender, type, kCloseButtonId);
        });
    }
    // Must come after the button is made: this layout pass is handed the button, and init gives it
    // no position itself.
    SetTipText("");
    return true;
}

void CWaittingLayer::onEnter() {
    CMaskLayer::onEnter();
    StartWaitingSpinner(m_spinner);
}

void CWaittingLayer::onExit() { CMaskLayer::onExit(); }

void CWaittingLayer::SetTipText(const std::string& text) {
    m_tipText = text;
    LayOutWaitingPanel(text, m_panel, m_box, m_spinner, m_label, m_closeButton);
}

void CWaittingLayer::SetCloseVisible(bool visible) {
    // Kept even when there is no button, since PressClose goes by this flag.
    m_closeVisible = visible;
    if (m_closeButton) m_closeButton->setVisible(visible);
}

void CWaittingLayer::OnWidgetClickA(ge::Ref*, int id) {
    if (id != kCloseButtonId) return;
    // The callback may remove this overlay (its owner closing it): stay alive until done.
    const ge::RefPtr<CWaittingLayer> keepSelf(this);
    // A copy, so the callback may call SetCallback while it runs.
    std::function<void()> callback = m_callback;
    if (callback) callback();
    setVisible(false);
    Close();
}

void CWaittingLayer::PressClose() {
    if (!m_closeVisible) return;
    OnWidgetTouchA(m_closeButton, ge::ui::Widget::TouchEventType::ENDED, kCloseButtonId);
}
