// CLoginLayer: the notice bar's request and the visitor road through the web service.
#include "client/screens/account/CLoginLayer.h"

#include "2d/labels/Label.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/VisitorIdentity.h"
#include "client/web/WebApiPaths.h"
#include "platform/Device.h"

namespace {

// Handles the login screen's two web requests, the notice text and a new visitor account. Each one
// fills numbered request fields and posts them, and a callback turns the node back into a
// CLoginLayer before handing on the reply. The notice reply also decides how the screen goes on:
// an update prompt, an automatic login or waiting for the player. A visitor reply opens an
// information layer, and closing that layer applies the account and connects.
constexpr const char* kLoginTextLoadingData = "正在加载数据，请稍后...";
constexpr const char* kLoginTextMakingVisitor = "正在生成游客帐号，请稍后...";
constexpr const char* kLoginTextWelcome = "欢迎来到我爱墨岚游戏中心";

// Field indexes of m_visitorRequest. Accounts and password are also read back through them after
// the reply.
enum : int {
    kVisitorAccounts = 0,
    kVisitorNickname = 1,
    kVisitorPassword = 2,
    kVisitorDeviceType = 5,
    kVisitorMachineSerial = 6,
};

} // namespace

// Works before BuildScreen too: the text is kept, and the label picks it up when it is created.
void CLoginLayer::SetNoticeText(const std::string& text) {
    m_noticeText = text;
    if (m_noticeLabel) m_noticeLabel->setString(text);
}

void CLoginLayer::SendNoticeRequest() {
    m_noticeRequest.SetValue(0, "1");
    m_noticeRequest.SetValue(1, std::to_string(GetWebsiteID()));
    m_noticeRequest.SetValue(2, "2");
    // The reply reaches the screen it was posted from, and only while it still exists.
    SendHttpRequest(this, kLoginTextLoadingData, MakeWebServiceUrl("Topic/ListNotice"),
                    m_noticeRequest.GetQueryString(),
                    [](ge::Node* screen, const std::vector<char>* body, bool succeeded) {
                        // The callback receives a plain node, so the cast drops the reply if that
                        // node is not a login layer.
                        if (auto* login = dynamic_cast<CLoginLayer*>(screen)) login->OnNoticeResult(body, succeeded);
                    },
                    1);
}

// A valid reply with an empty list leaves the current notice as it is; the welcome text replaces
// it only when parsing fails.
void CLoginLayer::OnNoticeResult(const std::vector<char>* body, bool succeeded) {
    if (ParseHttpResponse(this, ResponseDataToString(body), succeeded, &m_noticeReply)) {
        if (const tagNoticeItem* first = m_noticeReply.GetItem(0)) {
            SetNoticeText(GBK2UTF8(first->GetNewsTitle().c_str()));
        }
    } else {
        SetNoticeText(kLoginTextWelcome);
    }
    // Runs after a failed reply as well, so a missing notice does not hold up the login. A
    // required update wins over the automatic login, which also needs both a saved account and a
    // digest.
    if (CAppSettings::GetInstance()->IsAppUpdateRequired()) {
        AskForUpdate();
    } else if (m_autoLogin && !m_account.empty() && !m_passwordDigest.empty()) {
        ConnectServer();
    }
}

// The name and password are generated here and stay in m_visitorRequest until the information
// layer closes. Starting another request in between would replace the values the player is being
// shown.
void CLoginLayer::RequestVisitorAccount() {
    m_visitorRequest.SetValue(kVisitorAccounts, MakeVisitorAccount(8, "vp", ""));
    m_visitorRequest.SetValue(kVisitorNickname, MakeVisitorNickname(4));
    m_visitorRequest.SetValue(kVisitorPassword, MakeVisitorPassword(8, "", ""));
    m_visitorRequest.SetValue(kVisitorDeviceType, "4");
    const char* machine = ge::Device::getVendorIdentifier();
    // A std::string must not be built from a null pointer, so a missing identifier becomes an
    // empty field.
    m_visitorRequest.SetValue(kVisitorMachineSerial, machine ? machine : "");
    SendHttpRequest(this, kLoginTextMakingVisitor, MakeWebServiceUrl("User/Visitor"),
                    m_visitorRequest.GetQueryString(),
                    [](ge::Node* screen, const std::vector<char>* body, bool succeeded) {
                        if (auto* login = dynamic_cast<CLoginLayer*>(screen)) login->OnVisitorResult(body, succeeded);
                    },
                    1);
}

void CLoginLayer::OnVisitorResult(const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    if (!ParseHttpResponse(this, ResponseDataToString(body), succeeded, &reply)) return;
    std::string account, password;
    // The credentials come from the request that was sent; the reply only confirms them.
    m_visitorRequest.GetValue(kVisitorAccounts, account);
    m_visitorRequest.GetValue(kVisitorPassword, password);
    ShowInfoLayer(this,
                  {"生成游客身份成功！", "账号：" + account, "密码：" + password,
                   "请在用户中心绑定手机号码，以便找回密码！"},
                  [this] { OnVisitorInfoClosed(); });
}

void CLoginLayer::OnVisitorInfoClosed() {
    std::string account, password;
    m_visitorRequest.GetValue(kVisitorAccounts, account);
    m_visitorRequest.GetValue(kVisitorPassword, password);
    // The account has to be applied before connecting, or the login would go ahead without the new
    // visitor's data.
    ApplyAccount(account, password, 1, 1);
    ConnectServer();
}
