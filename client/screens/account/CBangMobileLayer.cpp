// CBangMobileLayer: the binding form, its "User/BangMobile" post and the reply. Main thread only.
#include "client/screens/account/CBangMobileLayer.h"

#include <cstring>

#include "2d/labels/Label.h"
#include "client/base/CommonHelpers.h"
#include "client/data/CPlazaData.h"
#include "client/screens/account/AccountScreenParts.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/web/ReplyRecords.h"
#include "client/web/WebApiPaths.h"
#include "client/ui/LobbyPalette.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// Lets a signed-in player bind a mobile number. The values here are the positions of the fields in
// m_bindRequest: the constructor fills user id, password digest and scene once, and SubmitBind
// adds the number and the SMS code at each attempt. init builds the form and then starts the code
// flow of the base class. A good reply leads from OnBindReply to a message box on the parent,
// whose button closes this screen through OnBindDone; a failed one leaves the form open.
enum : int { kBindUserId = 0, kBindPassword = 1, kBindMobile = 2, kBindCheckCode = 3, kBindLogicScene = 4 };

} // namespace

CBangMobileLayer::CBangMobileLayer() : CVerifyCodeLayer("bangmobile") {
    const tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
    m_bindRequest.SetValue(kBindUserId, std::to_string(own.userID));
    m_bindRequest.SetValue(kBindPassword, own.GetPasswordDigest());
    m_bindRequest.SetValue(kBindLogicScene, "bangmobile");
}

CBangMobileLayer* CBangMobileLayer::create() {
    auto* layer = new CBangMobileLayer();
    // A layer whose init fails has not been autoreleased yet, so it is deleted directly. A
    // successful one belongs to the autorelease pool until the caller adds it to a parent.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CBangMobileLayer::init() {
    if (!CBaseLayer::init()) return false;
    const CAppSettings* settings = CAppSettings::GetInstance();
    float w = 0, h = 0;
    settings->GetVisibleSize(w, h);
    ge::ui::Layout* background = AddAccountScreenFrame(this, "bang/title_bang.png", &m_backButton);
    ge::ui::Layout* form = AddAccountForm(background, ge::Size(536, 228), ge::Vec2(w / 2 - 28, h / 2 + 82));

    const tagOwnUserData& own = CPlazaData::GetInstance()->GetOwnUser();
    // The length is bounded by the array, so a number that fills it without a terminating zero is
    // still read correctly.
    const std::string mobile(own.mobileNumber, strnlen(own.mobileNumber, sizeof(own.mobileNumber)));
    m_bindingLine = AddLabel(form, ge::Size::ZERO, true, 22.0f);
    // An empty or malformed stored number counts as no binding and gives the hint instead.
    m_bindingLine->setString(IsMobileNumber(mobile) ? "当前绑定：" + mobile : "当前无绑定，绑定手机便于找回密码！");
    m_bindingLine->setTextColor(kLobbyPeach);
    m_bindingLine->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    m_bindingLine->setPosition(ge::Vec2(268, 228));

    AddAccountCaption(form, "手机号：", 122, 150);
    AddAccountCaption(form, "图形验证码：", 122, 46);
    AddAccountCaption(form, "手机验证码：", 122, -58);
    // The rows are 104 apart (168, 64, -40), and the last one lies below the form's lower edge at
    // 0, which is fine because the form is only a holder. Each caption sits 18 below the top of
    // its box, and the wide box ends at 136 + 400 = 536, the form's width.
    m_mobileBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, 168), 32, "请输入您的手机号码");
    m_pictureCodeBox = AddAccountEditBox(form, ge::Size(240, 64), ge::Vec2(136, 64), 6, "请输入图形验证码");
    m_smsCodeBox = AddAccountEditBox(form, ge::Size(240, 64), ge::Vec2(136, -40), 6, "请输入手机验证码");
    m_pictureArea = AddAccountTouchArea(this, form, ge::Size(153, 64), ge::Vec2(0, 1), ge::Vec2(388, 64),
                                        kLayoutPictureCode);
    m_codeButton = AddAccountButton(this, form, "btn_check1_nor.png", "btn_check1_press.png",
                                    "btn_check1_disabled.png", ge::Vec2(0, 1), ge::Vec2(388, -40), kBtnGetCode);
    // This button is a child of the screen and not of the form, so its position goes through the
    // settings' mapping.
    m_confirmButton = AddAccountButton(this, this, "bang/btn_bangconfirm_nor.png", "bang/btn_bangconfirm_press.png",
                                       "", ge::Vec2(0.5f, 0.5f),
                                       ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 217, 0)),
                                       kBtnConfirm);

    // The flow starts last, when the boxes, the picture area and the code button it shares with
    // the base class have been set.
    StartCodeFlow();
    return true;
}

void CBangMobileLayer::SubmitBind() {
    // The checks toast their own failures, and nothing enters the request until both pass. The
    // picture code is not a field of this post, so it is not looked at here.
    const std::string mobile = EditBoxText(m_mobileBox);
    if (!CheckAccountMobile(this, mobile)) return;
    const std::string smsCode = EditBoxText(m_smsCodeBox);
    if (!CheckAccountSmsCode(this, smsCode)) return;
    m_bindRequest.SetValue(kBindMobile, mobile);
    m_bindRequest.SetValue(kBindCheckCode, smsCode);
    SendHttpRequest(this, "正在绑定手机号码，请稍后...", MakeWebServiceUrl(kWebPathBangMobile),
                    m_bindRequest.GetQueryString(),
                    [this](ge::Node*, const std::vector<char>* body, bool ok) { OnBindReply(body, ok); }, 1);
}

void CBangMobileLayer::OnBindReply(const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    // On a failed parse the method just ends, and the player can correct the input and submit
    // again.
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) return;
    // The box goes on the parent because this screen is about to close. Without a parent there is
    // nowhere to show it, and the screen stays as it is.
    ge::Node* parent = getParent();
    if (!parent) return;
    IScreenOverlays::GetDefault()->ShowMessageBox(parent, "手机绑定成功，点击确定返回用户中心！", kMessageBoxOneButton,
                                                  [this](int buttonTag) { OnBindDone(buttonTag); });
}

void CBangMobileLayer::OnBindDone(int buttonTag) {
    // Any other tag leaves the screen open.
    if (buttonTag == 0) Close();
}
