// CMailDetailLayer: the mail page's layout and its closing. Main thread only.
#include "client/screens/plaza/CMailDetailLayer.h"

#include <string>

#include "client/base/CommonHelpers.h"
#include "client/ui/InfoScreenParts.h"
#include "client/ui/WidgetHelpers.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

// Shows one mail on a dialog panel in two steps: init builds the panel, the close button and an
// empty content area, then SetMail fills that area with labels and a scrolling text. The texts of
// the mail are converted from GB2312 as they are handed to the labels. SetMail must follow a
// successful create, and the creator then adds the page to a parent. The close button and a touch
// that ends on the layer itself both lead to Close.
CMailDetailLayer* CMailDetailLayer::create() {
    auto* layer = new CMailDetailLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CMailDetailLayer::init() {
    if (!CBaseLayer::init()) return false;
    const tagDialogPanel dialog = AddDialogPanel(this, ge::Size(834, 515), "邮 件", 27);
    m_closeButton = dialog.closeButton;
    BindTouchesA(this, m_closeButton, BTN_CLOSE);
    m_contentArea = AddLayout(dialog.panel, ge::Size(803, 337));
    if (!m_contentArea) return true;
    m_contentArea->setTouchEnabled(false);
    m_contentArea->setAnchorPoint(ge::Vec2(0.5f, 1));
    // Anchored at its top centre, the area is centred on the 834 wide panel and covers heights 100
    // to 437.
    m_contentArea->setPosition(ge::Vec2(417, 437));
    if (ge::ui::Scale9Sprite* back = AddScale9Sprite(m_contentArea, ge::Rect(20, 20, 2, 2), "mail/listbg.png")) {
        back->setContentSize(ge::Size(803, 337));
        back->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        back->setPosition(ge::Vec2(401.5f, 168.5f));
    }
    return true;
}

void CMailDetailLayer::SetMail(const tagMailItem* mail) {
    // The content area is null when init could not make it; the page then stays an empty panel.
    if (!mail || !m_contentArea) return;
    const ge::Size size = m_contentArea->getContentSize();
    const float w = size.width;
    const float h = size.height;
    // Nothing is removed first, so a second call would draw over the first mail.
    AddCentredLabel(m_contentArea, ge::Size(600, 27), 28, kInfoHeadlineColor, ge::Vec2(w / 2, h - 30),
                    GBK2UTF8Text(mail->GetTitle()));
    // Only the reply's time is converted: the product name is already UTF-8.
    AddCentredLabel(m_contentArea, ge::Size(600, 20), 20, kInfoValueColor, ge::Vec2(w / 2, h - 80),
                    std::string(kInfoProductName) + " " + GBK2UTF8Text(mail->GetTimer()));
    AddScrollingText(m_contentArea, ge::Size(748, 185), ge::Vec2(w / 2, h - 125), GBK2UTF8Text(mail->GetText()));
}

void CMailDetailLayer::OnWidgetClickA(ge::Ref* /*sender*/, int id) {
    if (id == BTN_CLOSE) Close();
}

void CMailDetailLayer::OnLayerTouchEnded(ge::Touch* /*touch*/, ge::Event* /*event*/) { Close(); }
