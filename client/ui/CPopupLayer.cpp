// CPopupLayer. Main thread only.
#include "client/ui/CPopupLayer.h"

CPopupLayer* CPopupLayer::create() {
    auto* layer = new CPopupLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

void CPopupLayer::Show() {
    if (m_buttons) {
        m_buttons->removeFromParent();
        m_buttons = nullptr;
    }
    m_buttons = ge::Node::create();
    if (m_buttons) {
        addChild(m_buttons);
        ge::Node* confirm = ge::Node::create();
        if (confirm) {
            m_buttons->addChild(confirm, 0, kConfirmButtonTag);
        }
        if (m_buttonStyle == kButtonStyleTwo) {
            ge::Node* cancel = ge::Node::create();
            if (cancel) {
                m_buttons->addChild(cancel, 0, kCancelButtonTag);
            }
        }
    }
    setVisible(true);
}

ge::Node* CPopupLayer::GetButton(int buttonTag) const {
    return m_buttons ? m_buttons->getChildByTag(buttonTag) : nullptr;
}

void CPopupLayer::PressButton(int buttonTag) {
    ge::Node* button = GetButton(buttonTag);
    if (!button) {
        return;
    }
    // The callback may close the screen that holds the box; keep both alive until done.
    retain();
    button->retain();
    PopupResultCallback callback = m_resultCallback;
    if (callback) {
        callback(button);
    }
    button->release();
    removeFromParent();
    release();
}
