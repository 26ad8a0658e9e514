// CPopupLayer: the message box's layout, its buttons and the callback. Main thread only.
#include "client/ui/CPopupLayer.h"

#include "2d/labels/Label.h"
#include "base/RefPtr.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/BackKeyButtons.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {
// Builds a message box panel with a title, a message and three buttons, and turns a button click
// into one callback followed by closing. init creates all the parts, SetButtonStyle then places
// and shows the buttons the style needs, and the setters fill in the texts. A button's index in
// the image table, its tag, its place in m_buttons and the id passed to the click hook are all the
// same number, so the order yes, no, cancel must match everywhere.
const ge::Color4B kPopupTextColor = kLobbyDarkBrown;
// One row per button tag; the first column is the normal image, the second the pressed one.
const char* const kPopupButtonImages[3][2] = {{"popup/btn_yes0.png", "popup/btn_yes1.png"},
                                               {"popup/btn_no0.png", "popup/btn_no1.png"},
                                               {"popup/btn_cancel0.png", "popup/btn_cancel1.png"}};
} // namespace

// A layer whose init fails was never autoreleased, so it is deleted directly; a good one goes to
// the autorelease pool, and the caller must add it to a parent or retain it.
CPopupLayer* CPopupLayer::create() {
    auto* layer = new CPopupLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CPopupLayer::init() {
    if (!CMaskLayer::init()) return false;
    CAppSettings* settings = CAppSettings::GetInstance();
    float visibleWidth = 0;
    float visibleHeight = 0;
    settings->GetVisibleSize(visibleWidth, visibleHeight);
    m_panel = AddLayout(this, ge::Size(kPanelWidth, kPanelHeight));
    if (m_panel) {
        m_panel->setPosition(settings->GetPosX(visibleWidth / 2, 0), settings->GetPosY(visibleHeight / 2, 0));
    }
    // The two strips meet without a gap: the top one, 74 high and centred on 281, covers 244 to
    // 318, and the body, 244 high and centred on 122, covers 0 to 244. Changing kPanelHeight means
    // recomputing these numbers.
    if (ge::ui::Scale9Sprite* top = AddScale9Sprite(m_panel, ge::Rect(20, 20, 2, 2), "fill_top2.png")) {
        top->setContentSize(ge::Size(kPanelWidth, 74));
        top->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        top->setPosition(252, 281);
    }
    if (ge::ui::Scale9Sprite* body = AddScale9Sprite(m_panel, ge::Rect(20, 15, 2, 2), "fill_bottom2.png")) {
        body->setContentSize(ge::Size(kPanelWidth, 244));
        body->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        body->setPosition(252, 122);
    }
    ge::Label* title = AddLabel(m_panel, ge::Size(450, 50), true, 26);
    if (title) {
        title->setAnchorPoint(ge::Vec2(0.5f, 1.0f));
        title->setPosition(252, 291);
        title->setHorizontalAlignment(ge::TextHAlignment::CENTER);
        title->setTextColor(kPopupTextColor);
    }
    // Anchored at its top edge, the 120-high text box runs from 238 down to 118, under the title's
    // box (291 to 241) and above the buttons' bottom edge at 45.
    ge::Label* message = AddLabel(m_panel, ge::Size(450, 120), true, 22);
    if (message) {
        message->setAnchorPoint(ge::Vec2(0.5f, 1.0f));
        message->setPosition(252, 238);
        message->setAlignment(ge::TextHAlignment::CENTER, ge::TextVAlignment::CENTER);
        message->setTextColor(kPopupTextColor);
        message->setLineHeight(33);
    }
    // Null labels are stored too, so the message stays at index 1 even if the title could not be
    // made.
    m_labels = {title, message};
    for (int i = 0; i < 3; ++i) {
        ge::ui::Button* button =
            AddButton(m_panel, kPopupButtonImages[i][0], false, kPopupButtonImages[i][1], "", 1);
        if (button) {
            // With the anchor at the lower left corner, the x values in SetButtonStyle are left
            // edges and kButtonY is the bottom edge.
            button->setAnchorPoint(ge::Vec2::ZERO);
            button->setTag(i);
            // Of the shown ones the last (no beside yes, or yes alone) answers the back key.
            SetBackKeyButton(button);
            button->addTouchEventListener([this, i](ge::Ref* sender, ge::ui::Widget::TouchEventType type) {
                OnWidgetTouchA(sender, type, i);
            });
        }
        // A missing button is stored as null, which keeps the index equal to the tag for
        // GetButton.
        m_buttons.push_back(button);
    }
    return true;
}

void CPopupLayer::onEnter() { CMaskLayer::onEnter(); }
void CPopupLayer::onExit() { CMaskLayer::onExit(); }

// The text is remembered even without a label, so GetMessage answers the same either way.
void CPopupLayer::SetMessage(const std::string& text) {
    m_message = text;
    if (ge::Label* label = GetMessageLabel()) label->setString(text);
}

void CPopupLayer::SetTitle(const std::string& text) {
    m_title = text;
    if (ge::Label* label = GetTitleLabel()) label->setString(text);
}

// The size check also covers a box whose init has not filled m_buttons yet.
ge::ui::Button* CPopupLayer::GetButton(int buttonTag) const {
    if (buttonTag < 0 || buttonTag >= static_cast<int>(m_buttons.size())) return nullptr;
    return m_buttons[buttonTag];
}

void CPopupLayer::SetButtonStyle(int style) {
    m_buttonStyle = style;
    ge::ui::Button* yes = GetButton(kConfirmButtonTag);
    ge::ui::Button* no = GetButton(kCancelButtonTag);
    ge::ui::Button* cancel = GetButton(kDismissButtonTag);
    // Every button is placed as if it were as wide as the cancel button.
    const float w = cancel ? cancel->getContentSize().width : (yes ? yes->getContentSize().width : 0.0f);
    if (style == kMessageBoxTwoButtons) {
        // The pair is centred with a gap of 10: with w = 150, x0 = 252 - 155 = 97, the no button
        // starts at 257 and ends at 407, which leaves 97 on both sides.
        const float x0 = kPanelWidth / 2 - (2 * w + 10) / 2;
        if (yes) {
            yes->setPosition(ge::Vec2(x0, kButtonY));
            yes->setVisible(true);
        }
        if (no) {
            // Ten points right of the yes button's right edge.
            const float yesWidth = yes ? yes->getContentSize().width : w;
            no->setPosition(ge::Vec2(x0 + yesWidth + 10, kButtonY));
            no->setVisible(true);
        }
    } else if (yes) {
        yes->setPosition(ge::Vec2(kPanelWidth / 2 - w / 2, kButtonY));
        yes->setVisible(true);
    }
}

void CPopupLayer::OnWidgetClickA(ge::Ref* sender, int id) {
    if (id < kConfirmButtonTag || id > kDismissButtonTag) return;
    // The callback may detach the box (or close its screen): keep it alive until done.
    const ge::RefPtr<CPopupLayer> keepSelf(this);
    // A copy is called, so a callback that sets a new one on this box does not destroy the
    // function while it runs.
    PopupResultCallback callback = m_resultCallback;
    if (callback) callback(dynamic_cast<ge::Node*>(sender));
    // After a confirm whose callback has already detached the box there is nothing left to close;
    // the other buttons hide and close it in either case.
    if (id != kConfirmButtonTag || getParent()) {
        setVisible(false);
        Close();
    }
}

// Sends the release through the same hook as the touch listeners set in init; a missing or hidden
// button is ignored.
void CPopupLayer::PressButton(int buttonTag) {
    ge::ui::Button* button = GetButton(buttonTag);
    if (!button || !button->isVisible()) return;
    OnWidgetTouchA(button, ge::ui::Widget::TouchEventType::ENDED, buttonTag);
}
