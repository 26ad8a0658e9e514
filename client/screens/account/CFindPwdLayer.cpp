// CFindPwdLayer: the recovery form, its "User/FindPass" post and the reply. Main thread only.
#include "client/screens/account/CFindPwdLayer.h"

#include "2d/labels/Label.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "client/screens/account/AccountScreenParts.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/ReplyRecords.h"
#include "client/web/WebApiPaths.h"
#include "platform/Device.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// Lets a player who cannot sign in set a new password with an SMS code. The values here are the
// positions of the fields in m_findPassRequest, which SubmitFindPass fills only after its three
// checks have passed. init builds the form and the service line and then starts the code flow of
// the base class. A good reply shows an information layer on the parent, and closing that layer
// closes this screen too; a failed reply leaves the form as it is.
enum : int { kFindMobile = 0, kFindPassword = 1, kFindCheckCode = 2 };

} // namespace

CFindPwdLayer* CFindPwdLayer::create() {
    auto* layer = new CFindPwdLayer();
    // Only a layer that passed init enters the autorelease pool; a failed one is still solely
    // owned here and is deleted at once.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CFindPwdLayer::init() {
    if (!CBaseLayer::init()) return false;
    const CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    ge::ui::Layout* background = AddAccountScreenFrame(this, "title_findpwd.png", &m_backButton);
    ge::ui::Layout* form = AddAccountForm(background, ge::Size(536, 272), ge::Vec2(w / 2 - 28, h / 2 + 30));
    AddAccountCaption(form, "手机号：", 122, 254);
    AddAccountCaption(form, "新密码：", 122, 170);
    AddAccountCaption(form, "图形验证码：", 122, 86);
    AddAccountCaption(form, "手机验证码：", 122, 2);
    // The form is 272 high, so the first box starts at its upper edge, and the others follow 84
    // apart at 188, 104 and 20. The last box is 64 high and therefore reaches down to 20 - 64 =
    // -44, outside the holder.
    m_mobileBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, 272), 32, "请输入您的手机号码");
    // The limit of 32 is above the 15 characters that the hint allows. A password that is too long
    // thus reaches the check and is refused with a toast, instead of being cut short without the
    // player noticing.
    m_passwordBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, 188), 32,
                                      "8--15个字符，必须含有字母及数字", true);
    m_pictureCodeBox = AddAccountEditBox(form, ge::Size(240, 64), ge::Vec2(136, 104), 6, "请输入图形验证码");
    m_smsCodeBox = AddAccountEditBox(form, ge::Size(240, 64), ge::Vec2(136, 20), 32, "请输入手机验证码");
    m_pictureArea = AddAccountTouchArea(this, form, ge::Size(153, 64), ge::Vec2(0, 1), ge::Vec2(388, 104),
                                        kLayoutPictureCode);
    m_codeButton = AddAccountButton(this, form, "btn_check1_nor.png", "btn_check1_press.png",
                                    "btn_check1_disabled.png", ge::Vec2(0, 1), ge::Vec2(388, 20), kBtnGetCode);
    // The button hangs on the screen itself, so it needs the mapped position, unlike the widgets
    // of the form.
    m_submitButton = AddAccountButton(this, this, "btn_findpwd_nor.png", "btn_findpwd_press.png", "",
                                      ge::Vec2(0.5f, 0.5f),
                                      ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 216, 0)),
                                      kBtnSubmit);

    ge::Label* label = CreateLabel(ge::Size::ZERO);
    label->setString("客服电话:" + CProtocolSettings::GetInstance().GetServicePhone());
    label->setTextColor(ge::Color4B(255, 235, 12, 255));
    label->setHorizontalAlignment(ge::TextHAlignment::CENTER);
    m_serviceLine = ge::MenuItemLabel::create(label, [this](ge::Ref* s) { OnMenuItem(s, kMenuServicePhone); });
    m_serviceLine->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_serviceLine->setPosition(ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 290, 0)));
    // The null ends the variable argument list of menu items and must stay last.
    ge::Menu* menu = ge::Menu::create(m_serviceLine, nullptr);
    // With the menu at the background's origin, the position given to the service line counts from
    // that origin and not from some offset of the menu.
    menu->setPosition(ge::Vec2::ZERO);
    background->addChild(menu);

    // This must follow the creation of the inherited boxes, picture area and code button, which
    // belong to the code flow.
    StartCodeFlow();
    return true;
}

void CFindPwdLayer::OnMenuItemClick(ge::Ref*, int id) {
    // The number is read again at the click, so the call uses the setting as it is then, even if
    // the label was made with an earlier one.
    if (id == kMenuServicePhone) ge::Device::callPhone(CProtocolSettings::GetInstance().GetServicePhone().c_str());
}

void CFindPwdLayer::SubmitFindPass() {
    // The boxes are read one at a time, each just before its check, and the first failure ends the
    // attempt with the request untouched. For example, a valid number with an empty password stops
    // at the second check, and the SMS code is not looked at.
    const std::string mobile = EditBoxText(m_mobileBox);
    if (!CheckAccountMobile(this, mobile)) return;
    const std::string password = EditBoxText(m_passwordBox);
    if (!CheckAccountPassword(this, password)) return;
    const std::string smsCode = EditBoxText(m_smsCodeBox);
    if (!CheckAccountSmsCode(this, smsCode)) return;
    m_findPassRequest.SetValue(kFindMobile, mobile);
    m_findPassRequest.SetValue(kFindPassword, password);
    m_findPassRequest.SetValue(kFindCheckCode, smsCode);
    SendHttpRequest(this, "正在修改密码，请稍后...", MakeWebServiceUrl(kWebPathFindPass),
                    m_findPassRequest.GetQueryString(),
                    [this](ge::Node*, const std::vector<char>* body, bool ok) { OnFindPassReply(body, ok); }, 1);
}

void CFindPwdLayer::OnFindPassReply(const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) return;
    // The information layer is put on the parent so that it does not depend on this screen for
    // display. Without a parent nothing is shown and the screen does not close.
    ge::Node* parent = getParent();
    if (!parent) return;
    ShowInfoLayer(parent, {"密码找回成功！", "点击关闭返回登录界面！"}, [this] { OnInfoClosed(); });
}

// Reached only through the information layer's callback, so the player has seen the result before
// the form goes.
void CFindPwdLayer::OnInfoClosed() { Close(); }
