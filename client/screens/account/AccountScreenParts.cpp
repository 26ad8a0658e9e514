// The account screens' shared parts. Main thread only.
#include "client/screens/account/AccountScreenParts.h"

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// Builds the common look of the account forms and checks what the player typed into them. A screen
// calls AddAccountScreenFrame first, passes the returned background to AddAccountForm, and then
// hangs captions, boxes and touch areas on that form. Buttons and touch areas hand their touches
// back to the screen with an id through two separate entry points, so the same number may occur in
// both groups. The checks have already told the player the reason when they return false, so a
// caller just stops.
const ge::Color4B kAccountCaptionColour = kLobbyPeach;
const ge::Color3B kAccountInputColour = lobbyColour3(kLobbyBoxBrown);

// Runs a point of the visible area through the settings' position mapping. It serves what is
// placed relative to the visible size; children of the bar or of a form use plain local
// coordinates instead.
ge::Vec2 visiblePoint(float x, float y) {
    const CAppSettings* settings = CAppSettings::GetInstance();
    return ge::Vec2(settings->GetPosX(x, 0), settings->GetPosY(y, 0));
}

ge::Sprite* accountSprite(ge::Node* parent, const std::string& frame, const ge::Vec2& anchor, const ge::Vec2& position) {
    ge::Sprite* sprite = AddSprite(parent, frame);
    // A null from AddSprite is passed on rather than dereferenced. The frame ignores the result,
    // so a picture that could not be made leaves the rest of the bar intact.
    if (sprite) {
        sprite->setAnchorPoint(anchor);
        sprite->setPosition(position);
    }
    return sprite;
}

ge::ui::Layout* accountHolder(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& position) {
    ge::ui::Layout* layout = AddLayout(parent, size);
    // Plain holders only group their children. AddAccountTouchArea starts from the same holder and
    // has to switch touches on again.
    layout->setTouchEnabled(false);
    layout->setAnchorPoint(anchor);
    layout->setPosition(position);
    return layout;
}

} // namespace

ge::ui::Layout* AddAccountScreenFrame(CBaseLayer* screen, const std::string& title, ge::ui::Button** backButton) {
    float w = 0, h = 0;
    CAppSettings::GetInstance()->GetVisibleSize(w, h);
    ge::ui::Layout* background = AddImageLayout(screen, "bg1.png", 1);
    background->setTouchEnabled(false);
    background->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    background->setPosition(visiblePoint(w / 2, h / 2));

    // The bar hangs from the top left of the visible area. It is 68 high, so for its children y =
    // 68 is the top edge and y = 34 the middle, where the title sits.
    ge::ui::Layout* bar = accountHolder(background, ge::Size(w, 68), ge::Vec2(0, 1), visiblePoint(0, h));
    accountSprite(bar, "top_bg1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, 68));
    accountSprite(bar, "top_center1.png", ge::Vec2(0.5f, 1), ge::Vec2(w / 2, 68));
    accountSprite(bar, title, ge::Vec2(0.5f, 0.5f), ge::Vec2(w / 2, 34));
    // The back area is taller than the bar: with its top at 68 and a height of 85 it reaches to 68
    // - 85 = -17, which is 17 below the bar's lower edge. Picture and button share its centre, 93
    // / 2 = 46.5 and 85 / 2 = 42.5.
    ge::ui::Layout* backArea = accountHolder(bar, ge::Size(93, 85), ge::Vec2(0, 1), ge::Vec2(0, 68));
    accountSprite(backArea, "top_left1.png", ge::Vec2(0.5f, 0.5f), ge::Vec2(46.5f, 42.5f));
    ge::ui::Button* back = AddAccountButton(screen, backArea, "btn_back1_nor.png", "btn_back1_press.png", "",
                                            ge::Vec2(0.5f, 0.5f), ge::Vec2(46.5f, 42.5f), kAccountBackButtonId);
    if (backButton) *backButton = back;
    return background;
}

ge::ui::Layout* AddAccountForm(ge::ui::Layout* background, const ge::Size& size, const ge::Vec2& visiblePosition) {
    return accountHolder(background, size, ge::Vec2(0.5f, 0.5f), visiblePoint(visiblePosition.x, visiblePosition.y));
}

void AddAccountCaption(ge::Node* form, const char* text, float x, float y) {
    ge::Label* label = AddLabel(form, ge::Size::ZERO, true, 28.0f);
    label->setString(text);
    label->setTextColor(kAccountCaptionColour);
    // With the anchor at the top right, x is where the text ends: longer captions grow to the left
    // and stay aligned in front of their boxes.
    label->setHorizontalAlignment(ge::TextHAlignment::RIGHT);
    label->setAnchorPoint(ge::Vec2(1, 1));
    label->setPosition(ge::Vec2(x, y));
}

ge::ui::EditBox* AddAccountEditBox(ge::Node* form, const ge::Size& size, const ge::Vec2& position, int maxLength,
                                   const char* placeholder, bool password) {
    ge::ui::EditBox* box = AddEditBox(form, size, "inputbox1_nor.png");
    box->setAnchorPoint(ge::Vec2(0, 1));
    box->setPosition(position);
    box->setMaxLength(maxLength);
    box->setPlaceHolder(placeholder);
    box->setFontSize(24);
    box->setFontColor(kAccountInputColour);
    if (password) box->setInputFlag(ge::ui::EditBox::InputFlag::PASSWORD);
    return box;
}

ge::ui::Button* AddAccountButton(CBaseLayer* screen, ge::Node* parent, const char* normal, const char* pressed,
                                 const char* disabled, const ge::Vec2& anchor, const ge::Vec2& position, int id) {
    ge::ui::Button* button = AddButton(parent, normal, true, pressed, disabled, 1);
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    // The listener keeps the bare screen pointer, so the button must not outlive the screen.
    // Placing it somewhere in the screen's own node tree meets that.
    button->addTouchEventListener(
        [screen, id](ge::Ref* s, ge::ui::Widget::TouchEventType t) { screen->OnWidgetTouchA(s, t, id); });
    return button;
}

ge::ui::Layout* AddAccountTouchArea(CBaseLayer* screen, ge::Node* parent, const ge::Size& size,
                                    const ge::Vec2& anchor, const ge::Vec2& position, int id) {
    ge::ui::Layout* area = accountHolder(parent, size, anchor, position);
    area->setTouchEnabled(true);
    area->addTouchEventListener(
        [screen, id](ge::Ref* s, ge::ui::Widget::TouchEventType t) { screen->OnWidgetTouchB(s, t, id); });
    return area;
}

std::string EditBoxText(const ge::ui::EditBox* box) {
    // Both a null box and a null text become "", so the checks below can treat them as nothing
    // typed.
    const char* text = box ? box->getText() : nullptr;
    return text ? text : "";
}

void ToastAccountText(ge::Node* node, const std::string& text) { ShowToast(node, text, kToastOpacity, kToastCentre); }

bool CheckAccountMobile(ge::Node* screen, const std::string& mobile) {
    // Empty input is tested before the format so that the player is asked for a number instead of
    // being told that it is wrong.
    if (mobile.empty()) {
        ToastAccountText(screen, "请输入手机号码！");
        return false;
    }
    if (!IsMobileNumber(mobile)) {
        ToastAccountText(screen, "请输入正确手机号码！");
        return false;
    }
    return true;
}

bool CheckAccountPassword(ge::Node* screen, const std::string& password) {
    if (password.empty()) {
        ToastAccountText(screen, "请输入密码！");
        return false;
    }
    if (!IsValidPassword(password)) {
        ToastAccountText(screen, "请输入8-15位包含字母及数字的密码！");
        return false;
    }
    return true;
}

bool CheckAccountSmsCode(ge::Node* screen, const std::string& code) {
    if (code.empty()) {
        ToastAccountText(screen, "请输入验证码！");
        return false;
    }
    // Only the kind of characters is tested here, not the length: a short code such as "12" gets
    // through and is left to the server to judge.
    if (!IsNumeric(code)) {
        ToastAccountText(screen, "请输入正确验证码！");
        return false;
    }
    return true;
}
