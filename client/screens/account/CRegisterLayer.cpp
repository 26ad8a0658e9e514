// CRegisterLayer: the registration form's checks, its "User/Register" post and reply. Main thread.
#include "client/screens/account/CRegisterLayer.h"

#include "client/base/CommonHelpers.h"
#include "client/screens/account/AccountScreenParts.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/ReplyRecords.h"
#include "client/web/WebApiPaths.h"
#include "platform/Device.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// Builds the registration form, checks what was typed and posts it, then passes the new account to
// the login screen. These numbers are the slots of the register request, which is the state the
// steps share: the constructor sets the fixed slots, CheckAndFillRegister writes the typed ones,
// and the result handlers read the account and password back from it. The picture and SMS codes
// are left to the inherited code flow, which init starts once the widgets exist. Submit posts only
// a form that passed, and closing the success dialog triggers the sign-in.
enum : int {
    kRegAccounts = 0,
    kRegNickname = 1,
    kRegPassword = 2,
    kRegSpreader = 3,
    kRegCheckCode = 4,
    kRegLogicScene = 5,
    kRegEntryPoint = 6,
    kRegChannel = 7,
    kRegDeviceType = 8,
    kRegMachine = 9,
};

// A typed password is never shown again, not even on the success dialog.
constexpr const char* kRegisterPasswordMask = "******";

} // namespace

// The scene word, entry point and channel are written once here and stay the same for each submit.
// The nickname slot starts empty and is overwritten when the form passes its checks.
CRegisterLayer::CRegisterLayer() : CVerifyCodeLayer("regedit") {
    m_registerRequest.SetValue(kRegLogicScene, "regedit");
    m_registerRequest.SetValue(kRegEntryPoint, "www");
    m_registerRequest.SetValue(kRegChannel, "CC_Velmor");
    m_registerRequest.SetValue(kRegNickname, "");
}

CRegisterLayer* CRegisterLayer::create() {
    auto* layer = new CRegisterLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CRegisterLayer::init() {
    // Calls CBaseLayer::init directly; the code flow is started separately, at the end of this
    // method.
    if (!CBaseLayer::init()) return false;
    float w = 0, h = 0;
    CAppSettings::GetInstance()->GetVisibleSize(w, h);
    ge::ui::Layout* background = AddAccountScreenFrame(this, "title_register.png", &m_backButton);
    ge::ui::Layout* form = AddAccountForm(background, ge::Size(536, 376), ge::Vec2(w / 2 - 28, h / 2 + 30));
    const char* captions[] = {"手机号：", "密码：", "昵称：", "图像验证码：", "手机验证码：", "推荐人："};
    // Rows are 79 apart, and each caption sits 18 below the y of its edit box: 368 goes with 386,
    // 289 with 307, down to -27 with -9. Moving a row means changing both numbers. The last row
    // lies below the form's own origin.
    const float captionY[] = {368, 289, 210, 131, 52, -27};
    for (int i = 0; i < 6; ++i) AddAccountCaption(form, captions[i], 122, captionY[i]);

    m_mobileBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, 386), 32, "请输入您的手机号码");
    m_passwordBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, 307), 33,
                                      "8--15个字符，必须含有字母及数字", true);
    m_nicknameBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, 228), 32, "个性的昵称更能彰显您的魅力");
    m_pictureCodeBox = AddAccountEditBox(form, ge::Size(240, 64), ge::Vec2(136, 149), 6, "请输入图形验证码");
    m_pictureArea = AddAccountTouchArea(this, form, ge::Size(153, 64), ge::Vec2(1, 0), ge::Vec2(536, 85),
                                        kLayoutPictureCode);
    m_smsCodeBox = AddAccountEditBox(form, ge::Size(240, 64), ge::Vec2(136, 70), 6, "请输入手机验证码");
    m_codeButton = AddAccountButton(this, form, "btn_check1_nor.png", "btn_check1_press.png",
                                    "btn_check1_disabled.png", ge::Vec2(1, 0), ge::Vec2(536, 5), kBtnGetCode);
    m_recommenderBox = AddAccountEditBox(form, ge::Size(400, 64), ge::Vec2(136, -9), 32, "如果没有推荐人可不填");
    const CAppSettings* settings = CAppSettings::GetInstance();
    m_submitButton = AddAccountButton(this, background, "btn_registersubmit_nor.png", "btn_registersubmit_press.png",
                                      "", ge::Vec2(0.5f, 0.5f),
                                      ge::Vec2(settings->GetPosX(w / 2, 0), settings->GetPosY(h / 2 - 280, 0)),
                                      kBtnSubmit);

    // Must follow the creation of the widgets: the flow copies the pointers as they are at this
    // moment, so a box made later would stay null for it.
    StartCodeFlow();
    return true;
}

// The query string is built after the check, because the check is what fills the request.
void CRegisterLayer::Submit() {
    if (!CheckAndFillRegister()) return;
    SendHttpRequest(this, "正在注册帐号，请稍后...", MakeWebServiceUrl(kWebPathRegister), m_registerRequest.GetQueryString(),
                    [this](ge::Node*, const std::vector<char>* body, bool ok) { OnRegisterResult(body, ok); }, 1);
}

// The order of the checks decides which toast the user sees, as only the first failure is
// reported. The picture code is not looked at here: it counts only when the SMS code is asked for.
bool CRegisterLayer::CheckAndFillRegister() {
    const std::string mobile = EditBoxText(m_mobileBox);
    if (!CheckAccountMobile(this, mobile)) return false;
    const std::string password = EditBoxText(m_passwordBox);
    if (!CheckAccountPassword(this, password)) return false;
    const std::string nickname = EditBoxText(m_nicknameBox);
    if (nickname.empty()) {
        ToastAccountText(this, "请输入昵称！");
        return false;
    }
    // Bytes of UTF-8: two Chinese characters or six letters are the least that passes.
    if (nickname.size() <= 5) {
        ToastAccountText(this, "请输入2个以上中文或6个以上字符！");
        return false;
    }
    const std::string smsCode = EditBoxText(m_smsCodeBox);
    if (!CheckAccountSmsCode(this, smsCode)) return false;

    // Slots are written only after the last check, so a rejected form leaves the request as it
    // was. The recommender is optional and goes in unchecked, possibly empty.
    m_registerRequest.SetValue(kRegAccounts, mobile);
    m_registerRequest.SetValue(kRegPassword, password);
    m_registerRequest.SetValue(kRegCheckCode, smsCode);
    m_registerRequest.SetValue(kRegSpreader, EditBoxText(m_recommenderBox));
    m_registerRequest.SetValue(kRegNickname, nickname);
    m_registerRequest.SetValue(kRegDeviceType, "4");
    const char* machine = ge::Device::getVendorIdentifier();
    // A device without an identifier sends an empty field, as a null pointer must not be turned
    // into a string.
    m_registerRequest.SetValue(kRegMachine, machine ? machine : "");
    return true;
}

void CRegisterLayer::OnRegisterResult(const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) return;
    std::string account;
    // Read from the request and not from the edit box, so the dialog names the account that was
    // filled in for the post even if the box has been edited since.
    m_registerRequest.GetValue(kRegAccounts, account);
    ge::Node* parent = getParent();
    // The dialog is put on the parent, so without one there is nothing to show it on and the
    // sign-in step is not started from here.
    if (!parent) return;
    ShowInfoLayer(parent,
                  {"注册成功！", "账号：" + account, std::string("密码：") + kRegisterPasswordMask,
                   std::string("银行密码：") + kRegisterPasswordMask},
                  [this] { OnRegisterInfoClosed(); });
}

// The real password comes from the request; the dialog only ever had the mask. ApplyAccount
// precedes ConnectServer so that the login screen has the new account before it connects. Close
// comes last because it ends this screen, whose members are used until then.
void CRegisterLayer::OnRegisterInfoClosed() {
    std::string account, password;
    m_registerRequest.GetValue(kRegAccounts, account);
    m_registerRequest.GetValue(kRegPassword, password);
    if (m_login) {
        m_login->ApplyAccount(account, password, 0, 0);
        m_login->ConnectServer();
    }
    Close();
}
