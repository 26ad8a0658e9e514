// CLoginLayer: the node tree of the screen (background, notice bar, the panel with its boxes,
// check boxes and buttons, the menu items and the hidden account list frame).
#include "client/screens/account/CLoginLayer.h"

#include "2d/labels/Label.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/sprites/Sprite.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {

// Builds the login screen's node tree in one pass and loads the layer's saved values into it. The
// small helpers create one widget each and place it, and BuildScreen hangs the results under the
// background or the panel. Touches leave the tree through three binders, which pass the widget's
// id to OnWidgetTouchA, B or D, while the two text items call OnMenuItem. Notice text, account,
// password digest and check flags are read from members during the build, so they have to be set
// before it runs.
constexpr const char* kLoginStarsShown = "********";

// Containers are made touchable by the helper; these only hold widgets, and a touch on them
// must reach the screen (it closes the account list).
ge::ui::Layout* loginContainer(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& position) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    layout->setTouchEnabled(false);
    layout->setAnchorPoint(anchor);
    layout->setPosition(position);
    return layout;
}

// Differs from loginContainer in leaving touch as the helper set it, for areas that react to a tap
// themselves.
ge::ui::Layout* loginTouchArea(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& position) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    layout->setAnchorPoint(anchor);
    layout->setPosition(position);
    return layout;
}

// Centres on the parent's content size, so the parent must have its final size first: in the 86 by
// 63 flag the sprite lands at (43, 31.5). When no sprite is made the area simply stays without a
// picture.
void loginCentredSprite(ge::Node* parent, const std::string& frame) {
    ge::Sprite* sprite = AddSprite(parent, frame);
    if (!sprite) return;
    const ge::Size size = parent->getContentSize();
    sprite->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    sprite->setPosition(ge::Vec2(size.width / 2, size.height / 2));
}

ge::ui::CheckBox* loginCheckBox(ge::Node* parent, const char* normal, const char* selected, const char* cross,
                                const ge::Vec2& anchor, const ge::Vec2& position) {
    ge::ui::CheckBox* box = AddCheckBox(parent, normal, selected, cross, "", "", 1);
    box->setAnchorPoint(anchor);
    box->setPosition(position);
    return box;
}

// The position is the button's middle. An empty disabled frame is accepted, as the visitor and
// register buttons pass one.
ge::ui::Button* loginButton(ge::Node* parent, const char* normal, const char* pressed, const char* disabled,
                            const ge::Vec2& position) {
    ge::ui::Button* button = AddButton(parent, normal, true, pressed, disabled, 1);
    button->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    button->setPosition(position);
    return button;
}

ge::ui::EditBox* loginEditBox(ge::Node* parent, const ge::Size& size, const char* background, int maxLength,
                              const char* placeholder, const ge::Vec2& position) {
    ge::ui::EditBox* box = AddEditBox(parent, size, background);
    box->setPosition(position);
    box->setMaxLength(maxLength);
    box->setPlaceHolder(placeholder);
    return box;
}

// Returns a label without a parent. The caller hands it to a menu item, and may measure it first
// because text and font size are already set.
ge::Label* loginMenuLabel(const char* text, const ge::Color4B& colour) {
    ge::Label* label = CreateLabel(ge::Size::ZERO);
    label->setString(text);
    label->setSystemFontSize(22.0f);
    label->setTextColor(colour);
    return label;
}

} // namespace

// Only adds nodes and removes none, so it is meant for one call per layer. The order matters in
// places: the account list is positioned from the account box, and the agreement row is sized from
// its finished contents.
void CLoginLayer::BuildScreen() {
    CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    const auto screen = [settings](float x, float y) { return ge::Vec2(settings->GetPosX(x, 0), settings->GetPosY(y, 0)); };
    // The id is captured by value because the listener outlives this call. The captured layer is
    // the ancestor of the widgets bound here.
    const auto bindA = [this](ge::ui::Widget* widget, int id) {
        widget->addTouchEventListener([this, id](ge::Ref* s, ge::ui::Widget::TouchEventType t) { OnWidgetTouchA(s, t, id); });
    };
    // Turns touch on explicitly because its targets are plain layouts rather than buttons or check
    // boxes.
    const auto bindB = [this](ge::ui::Widget* widget, int id) {
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this, id](ge::Ref* s, ge::ui::Widget::TouchEventType t) { OnWidgetTouchB(s, t, id); });
    };
    const auto bindD = [this](ge::ui::Widget* widget, int id) {
        widget->addTouchEventListener([this, id](ge::Ref* s, ge::ui::Widget::TouchEventType t) { OnWidgetTouchD(s, t, id); });
    };

    // Background: the image's own size, centred on the visible area; it holds widgets only.
    ge::ui::Layout* background = AddImageLayout(this, "bg1.png", 1);
    background->setTouchEnabled(false);
    background->setPosition(screen(w / 2, h / 2));

    // Anchored at its top middle, so the bar hangs down from the upper edge of the visible area.
    ge::ui::Layout* bar = loginContainer(background, ge::Size(800, 63), ge::Vec2(0.5f, 1.0f), screen(w / 2, h));
    ge::ui::Layout* flag = loginTouchArea(bar, ge::Size(86, 63), ge::Vec2(0, 1), ge::Vec2(0, 63));
    loginCentredSprite(flag, "noticeflag.png");
    bindB(flag, kLayoutNoticeFlag);
    // Anchored at its top right corner: it spans x 120 to 800 and y 6 to 48 of the bar, which
    // leaves 34 points free after the 86 point wide flag.
    ge::ui::Layout* noticeArea = loginTouchArea(bar, ge::Size(680, 42), ge::Vec2(1, 1), ge::Vec2(800, 48));
    loginCentredSprite(noticeArea, "broadcast.png");
    bindB(noticeArea, kLayoutNoticeText);
    // From here on SetNoticeText can write to the label directly. Text that was set earlier is
    // only in m_noticeText and is shown by the next line.
    m_noticeLabel = AddLabel(noticeArea, ge::Size::ZERO, true, 18.0f);
    m_noticeLabel->setString(m_noticeText);
    m_noticeLabel->setTextColor(kLobbyPeach);
    m_noticeLabel->setPosition(ge::Vec2(86, 28));

    if (ge::Sprite* logo = AddSprite(background, "login_logo.png")) {
        logo->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
        logo->setPosition(screen(w / 2, h / 2 + 167));
    }

    ge::ui::Layout* panel = loginContainer(background, ge::Size(730, 339), ge::Vec2(0.5f, 0.5f), ge::Vec2(w / 2, h / 2 - 73));
    loginCentredSprite(panel, "loginbox.png");

    // One frame behind two widgets: the 252 point edit box and the 48 point drop-down area add up
    // to its width of 300, and 125 + 252 gives the 377 where the drop-down starts.
    if (ge::ui::Scale9Sprite* frame = AddScale9Sprite(panel, ge::Rect(15, 15, 2, 2), "inputbox1_nor.png")) {
        frame->setContentSize(ge::Size(300, 54));
        frame->setPosition(ge::Vec2(125, 309));
    }
    m_accountBox = loginEditBox(panel, ge::Size(252, 54), "inputbox5.png", 32, "帐号", ge::Vec2(125, 309));
    m_accountBox->setDelegate(this);
    // An empty account is skipped so that the placeholder stays visible.
    if (!m_account.empty()) m_accountBox->setText(m_account.c_str());

    ge::ui::Layout* dropDown = loginTouchArea(panel, ge::Size(48, 54), ge::Vec2(0, 1), ge::Vec2(377, 309));
    loginCentredSprite(dropDown, "dropbtn1.png");
    bindB(dropDown, kLayoutDropDown);

    // The list opens under the account box; the frame sits on the background so it can cover the panel.
    m_accountListFrame = loginContainer(background, ge::Size(300, 174), ge::Vec2(0, 1), ge::Vec2::ZERO);
    m_accountListFrame->setVisible(false);
    // Takes the box's lower left corner to world space and from there into the background's space,
    // since the two nodes have different parents. The panel and the box must already be attached
    // and positioned, or the result would be wrong. With the frame's anchor at its top left, the
    // list begins exactly at that corner.
    const ge::Vec2 boxCorner = m_accountBox->convertToWorldSpace(ge::Vec2::ZERO);
    m_accountListFrame->setPosition(background->convertToNodeSpace(boxCorner));

    m_passwordBox = loginEditBox(panel, ge::Size(300, 54), "inputbox1_nor.png", 33, "密码", ge::Vec2(125, 239));
    m_passwordBox->setInputFlag(ge::ui::EditBox::InputFlag::PASSWORD);
    m_passwordBox->setDelegate(this);
    // Only a digest is stored, so the field gets eight stars as a sign that a password is saved;
    // their number says nothing about its length.
    if (!m_passwordDigest.empty()) m_passwordBox->setText(kLoginStarsShown);

    m_rememberBox = loginCheckBox(panel, "checkbox0.png", "checkbox1.png", "checkbox2.png", ge::Vec2(0.5f, 0.5f),
                                  ge::Vec2(148, 146));
    // Selection is restored before the listener is bound, so the start value is not taken for a
    // tap by the player.
    m_rememberBox->setSelected(m_rememberPwd != 0);
    bindD(m_rememberBox, kCheckRememberPwd);
    m_autoBox = loginCheckBox(panel, "checkbox0.png", "checkbox1.png", "checkbox2.png", ge::Vec2(0.5f, 0.5f),
                              ge::Vec2(304, 146));
    m_autoBox->setSelected(m_autoLogin != 0);
    bindD(m_autoBox, kCheckAutoLogin);

    m_loginButton = loginButton(panel, "btn_login_nor.png", "btn_login_press.png", "btn_login_disabled.png",
                                ge::Vec2(275, 67));
    bindA(m_loginButton, kBtnLogin);
    m_visitorButton = loginButton(panel, "btn_visitor_nor.png", "btn_visitor_press.png", "", ge::Vec2(590, 239));
    bindA(m_visitorButton, kBtnVisitor);
    m_registerButton = loginButton(panel, "btn_register_nor.png", "btn_register_press.png", "", ge::Vec2(590, 146));
    bindA(m_registerButton, kBtnRegister);

    ge::MenuItemLabel* forgot = ge::MenuItemLabel::create(loginMenuLabel("忘记密码", ge::Color4B(255, 235, 12, 255)),
                                                          [this](ge::Ref* s) { OnMenuItem(s, kMenuForgotPassword); });
    forgot->setPosition(ge::Vec2(589.5f, 68.5f));
    m_forgotItem = forgot;
    ge::Menu* menu = ge::Menu::create(forgot, nullptr);
    // With the menu at the panel's origin, the item's position counts in panel coordinates.
    menu->setPosition(ge::Vec2::ZERO);
    panel->addChild(menu);

    // The agreement row just below the panel: check box, 15 points, then the label item.
    ge::Label* agreeLabel = loginMenuLabel("同意使用条款和隐私政策", kLobbyPeach);
    // Created without a parent because the row's size depends on the box's size; it joins the row
    // further down.
    ge::ui::CheckBox* probe =
        AddCheckBox(nullptr, "checkbox1_nor.png", "checkbox1_selected.png", "checkbox1_cross.png", "", "", 1);
    const ge::Size boxSize = probe->getContentSize();
    const ge::Size labelSize = agreeLabel->getContentSize();
    // For example, a 30 point box and a 242 point label give a row 287 wide. The label's centre is
    // then at 287 - 121 = 166 and its left edge at 45, which is the box plus the 15 point gap.
    const ge::Size rowSize(boxSize.width + 15 + labelSize.width, boxSize.height);
    // 365 is half the panel's width, and the top anchor at -10 puts the row 10 points under the
    // panel's lower edge.
    ge::ui::Layout* row = loginContainer(panel, rowSize, ge::Vec2(0.5f, 1.0f), ge::Vec2(365, -10));
    m_agreeBox = probe;
    m_agreeBox->setAnchorPoint(ge::Vec2(0, 0.5f));
    m_agreeBox->setPosition(ge::Vec2(0, rowSize.height / 2));
    m_agreeBox->setSelected(true);
    row->addChild(m_agreeBox);
    ge::MenuItemLabel* agree =
        ge::MenuItemLabel::create(agreeLabel, [this](ge::Ref* s) { OnMenuItem(s, kMenuAgreement); });
    agree->setPosition(ge::Vec2(rowSize.width - labelSize.width / 2, rowSize.height / 2));
    ge::Menu* agreeMenu = ge::Menu::create(agree, nullptr);
    agreeMenu->setPosition(ge::Vec2::ZERO);
    row->addChild(agreeMenu);
}
