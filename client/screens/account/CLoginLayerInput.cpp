// CLoginLayer: taps on the screen's buttons, panels, check boxes and menu items, the guards in
// front of every road, and the edit-box delegate that keeps the account and digest current.
#include "client/screens/account/CLoginLayer.h"

#include "2d/node/Scene.h"
#include "base/CMD5Checksum.h"
#include "client/base/CommonHelpers.h"
#include "client/base/IScreenOverlays.h"
#include "client/screens/account/CFindPwdLayer.h"
#include "client/screens/plaza/CNewsDetailLayer.h"
#include "client/screens/plaza/CNewsLayer.h"
#include "client/screens/account/CRegisterLayer.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/WebApiPaths.h"
#include "ui/UICheckBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"

namespace {

constexpr const char* kLoginTextAgreement = "请勾选“同意使用条款和隐私政策”，才能正常游戏";
constexpr const char* kLoginTextNoAccount = "请输入用户名";
constexpr const char* kLoginTextNoPassword = "请输入密码";

} // namespace

// A check box that does not exist counts as terms not accepted, so none of the three roads (logon,
// registration, visitor) can go on without it.
bool CLoginLayer::CheckAgreement() {
    if (m_agreeBox && m_agreeBox->isSelected()) return true;
    Overlays()->ShowToast(GetRunningScene(), kLoginTextAgreement, kToastOpacity, kToastCentre);
    return false;
}

// Looks at what the boxes show, not at the members. The stars of a remembered password therefore
// pass as input, while an account stored without its digest leaves the box empty and is stopped
// here. A box that was not created reads as empty.
bool CLoginLayer::CheckInput() {
    const char* account = m_accountBox ? m_accountBox->getText() : "";
    const char* password = m_passwordBox ? m_passwordBox->getText() : "";
    if (!account || !*account) {
        Overlays()->ShowMessageBox(this, kLoginTextNoAccount, kMessageBoxOneButton, nullptr);
        return false;
    }
    if (!password || !*password) {
        Overlays()->ShowMessageBox(this, kLoginTextNoPassword, kMessageBoxOneButton, nullptr);
        return false;
    }
    return true;
}

// The order decides which message the player sees first: the terms, then the update, then the
// empty boxes. A required update is thus offered even when nothing has been typed. The logon that
// follows sends m_account and m_passwordDigest, not the text of the boxes.
void CLoginLayer::OnLogonClick() {
    if (!CheckAgreement()) return;
    if (CAppSettings::GetInstance()->IsAppUpdateRequired()) {
        AskForUpdate();
        return;
    }
    if (!CheckInput()) return;
    ConnectServer();
}

void CLoginLayer::OnRegisterClick() {
    if (!CheckAgreement()) return;
    if (CAppSettings::GetInstance()->IsAppUpdateRequired()) {
        AskForUpdate();
        return;
    }
    if (CRegisterLayer* screen = CRegisterLayer::create()) {
        // The registration screen is given this layer before it is added, so the link is already
        // in place when it enters the scene.
        screen->SetLoginLayer(this);
        addChild(screen);
    }
}

void CLoginLayer::OnVisitorClick() {
    if (!CheckAgreement()) return;
    if (CAppSettings::GetInstance()->IsAppUpdateRequired()) {
        AskForUpdate();
        return;
    }
    // CheckInput is left out on this road: the account comes from the web service, so the boxes
    // may be empty.
    RequestVisitorAccount();
}

void CLoginLayer::OnWidgetClickA(ge::Ref* sender, int id) {
    switch (id) {
    case kBtnLogin: OnLogonClick(); break;
    case kBtnRegister: OnRegisterClick(); break;
    case kBtnVisitor: OnVisitorClick(); break;
    case kBtnDeleteAccount: OnDeleteAccountClick(sender); break;
    default: break;
    }
}

void CLoginLayer::OnWidgetClickB(ge::Ref*, int id) {
    if (id == kLayoutDropDown) {
        // Removing the children also takes the list away, so m_accountList must be cleared before
        // ShowAccountList, which returns early when no account is stored and would leave the old
        // pointer behind.
        if (m_accountListFrame) m_accountListFrame->removeAllChildren();
        m_accountList = nullptr;
        ShowAccountList();
    } else if (id == kLayoutNoticeFlag) {
        if (CNewsLayer* news = CNewsLayer::create()) addChild(news);
    } else if (id == kLayoutNoticeText) {
        // There is no first item until a notice reply has brought one; a tap on the text does
        // nothing until then.
        const tagNoticeItem* first = m_noticeReply.GetItem(0);
        if (!first) return;
        if (CNewsDetailLayer* detail = CNewsDetailLayer::create()) {
            detail->SetNotice(first);
            addChild(detail);
        }
    }
}

void CLoginLayer::OnWidgetClickC(ge::Ref* sender, int id) {
    if (id == kListItemAccount) OnAccountRowClick(sender);
}

void CLoginLayer::OnWidgetClickD(ge::Ref* sender, int id) {
    // A check box reports the end of the touch before it toggles itself.
    auto* box = dynamic_cast<ge::ui::CheckBox*>(sender);
    if (!box) return;
    // The state read here is still the old one, so it is inverted: a box that is unticked when the
    // touch ends gives 1, the value it is about to show.
    const uint8_t selected = box->isSelected() ? 0 : 1;
    if (id == kCheckRememberPwd) {
        m_rememberPwd = selected;
        ScheduleOnce(kTaskSaveRememberPwd, "loadlastnotice");
    } else if (id == kCheckAutoLogin) {
        m_autoLogin = selected;
        ScheduleOnce(kTaskSaveAutoLogin, "auto");
    }
}

void CLoginLayer::OnMenuItemClick(ge::Ref*, int id) {
    if (id == kMenuForgotPassword) {
        if (CFindPwdLayer* screen = CFindPwdLayer::create()) addChild(screen);
    } else if (id == kMenuAgreement) {
        ShowWebViewLayer(GetRunningScene(), MakeWebServiceUrl("sys/protocol/" + std::to_string(GetWebsiteID())), 1);
    }
}

// A touch that reaches the layer itself closes the drop-down; when the list is not open,
// HideAccountList returns at once.
void CLoginLayer::OnLayerTouchEnded(ge::Touch*, ge::Event*) { HideAccountList(); }

// Only the shown text goes here. m_passwordDigest keeps its old value until onEditingEnded
// replaces it.
void CLoginLayer::onEditingBegan(ge::ui::EditBox* editBox) {
    // A remembered password shows as stars and goes as soon as the player edits it.
    if (editBox && editBox == m_passwordBox) editBox->setText("");
}

void CLoginLayer::onEditingEnded(ge::ui::EditBox* editBox) {
    if (!editBox) return;
    const std::string text = editBox->getText();
    if (editBox == m_accountBox) {
        m_account = text;
    } else if (editBox == m_passwordBox) {
        // An empty text has an MD5 digest too, so after an edit the member holds 32 digits even if
        // nothing was typed. Whether there is a password must be judged by the box, as CheckInput
        // does.
        m_passwordDigest = CMD5Checksum::DigestToHex(text.data(), static_cast<int32_t>(text.size()));
    }
}
