// The account steps of the road: the registration, recovery and bank password forms. Main thread.
#include "client/road/AccountRoadSteps.h"

#include "2d/labels/Label.h"
#include "2d/menus/MenuItem.h"
#include "2d/node/Scene.h"
#include "client/screens/account/CFindPwdLayer.h"
#include "client/screens/account/CInsurePwdLayer.h"
#include "client/screens/account/CLoginLayer.h"
#include "client/screens/plaza/CPlazaLayer.h"
#include "client/screens/account/CRegisterLayer.h"
#include "client/screens/plaza/CUserCenterLayer.h"
#include "client/screens/account/CVerifyCodeFlow.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/CToastLayer.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// The information dialog whose first line is that text, while it is shown.
CShowInfoLayer* accountRoadInfo(const char* firstLine) {
    // Looked up afresh on each call, so no step holds a pointer to a dialog that may close. Null
    // also stands for a dialog without a close button or without lines; the empty test has to come
    // before front().
    CShowInfoLayer* info = RoadKit::FindOnScene<CShowInfoLayer>();
    return info && RoadKit::IsShown(info) && info->GetCloseButton() && !info->GetInfoLines().empty() &&
                   info->GetInfoLines().front() == firstLine
               ? info
               : nullptr;
}

// The reply's dialog: its screenshot, its panel and lines checked, then its close button.
RoadKit::Step accountRoadInfoStep(const char* name, const char* firstLine) {
    // Ready only while the dialog carries this very first line, so a reply with another text
    // leaves the step waiting. The lambdas keep the pointer and not a copy of the text, so
    // firstLine must outlive the steps; the callers pass string literals, which do.
    return {name, RoadKit::kSettleFrames, [firstLine] { return accountRoadInfo(firstLine) != nullptr; },
            [firstLine] {
                // The dialog may have gone since the ready test, so it is found again and the act
                // gives false without it.
                CShowInfoLayer* info = accountRoadInfo(firstLine);
                return info && RoadKit::TapNode(info->GetCloseButton());
            },
            {{"information panel", [firstLine]() -> ge::Node* {
                  CShowInfoLayer* info = accountRoadInfo(firstLine);
                  return info ? info->GetPanel() : nullptr;
              }},
             {"first line", [firstLine]() -> ge::Node* {
                  CShowInfoLayer* info = accountRoadInfo(firstLine);
                  // accountRoadInfo vouches for the text lines, not for their labels, so the label
                  // list needs its own empty test before front().
                  return info && !info->GetLineLabels().empty() ? info->GetLineLabels().front() : nullptr;
              }},
             {"close button", [firstLine]() -> ge::Node* {
                  CShowInfoLayer* info = accountRoadInfo(firstLine);
                  return info ? info->GetCloseButton() : nullptr;
              }}}};
}

// A missing box is passed over in silence: the result of a form step comes from its button tap
// alone.
void accountRoadType(ge::ui::EditBox* box, const char* text) {
    if (box) box->setText(text);
}

// Mobile number and picture code typed, then the get-code button.
template <class T>
bool accountRoadAskSmsCode(T* screen) {
    // T needs GetMobileBox, GetPictureCodeBox and GetCodeButton. Fields that belong to one form
    // only, such as the nickname, are typed by the caller before this call.
    if (!screen) return false;
    accountRoadType(screen->GetMobileBox(), RoadAccount::kMobile);
    accountRoadType(screen->GetPictureCodeBox(), RoadAccount::kPictureCode);
    // The SMS code is left for accountRoadSubmitStep, since it can be typed only after this
    // request has been answered.
    return RoadKit::TapNode(screen->GetCodeButton());
}

// Once the SMS code has been sent (the get-code button counts down), the code typed and the
// form submitted.
template <class T>
RoadKit::Step accountRoadSubmitStep() {
    // Has no name and no key nodes: the form was already checked by the AccountScreenRoadStep
    // before it, and this one only carries it on.
    return {"", 1,
            [] {
                T* screen = RoadKit::FindOnScene<T>();
                // Both conditions count. With the request layer still on the screen the reply is
                // pending; with the layer gone but the button enabled no countdown is running, so
                // no code was sent and the step goes on waiting.
                return screen && !screen->getChildByTag(kHttpClientLayerTag) && screen->GetCodeButton() &&
                       !screen->GetCodeButton()->isEnabled();
            },
            [] {
                T* screen = RoadKit::FindOnScene<T>();
                if (!screen) return false;
                // The other fields still hold what the step before typed, so the SMS code
                // completes the form.
                accountRoadType(screen->GetSmsCodeBox(), RoadAccount::kSmsCode);
                return RoadKit::TapNode(screen->GetSubmitButton());
            },
            {}};
}

// The login screen with nothing over it.
CLoginLayer* accountRoadLogin() {
    // Account screens such as the recovery form are not looked for here; a step that follows one
    // has to test for its absence itself.
    CLoginLayer* login = RoadKit::FindOnScene<CLoginLayer>();
    // The waiting overlay is looked for in two places, as a child of the running scene and as a
    // child of the login screen, and either one makes the result null.
    return login && !RoadKit::FindOnScene<CPopupLayer>() && !RoadKit::FindOnScene<CShowInfoLayer>() &&
                   !RoadKit::RunningScene()->getChildByTag(kWaittingLayerTag) && !login->getChildByTag(kWaittingLayerTag)
               ? login
               : nullptr;
}

} // namespace

ge::Node* RoadPictureOrToast(CVerifyCodeLayer* screen) {
    // Without a screen or its picture area there is nothing to judge, and the null keeps
    // AccountScreenRoadStep waiting.
    if (!screen || !screen->GetPictureArea()) return nullptr;
    // The area has children once a picture is in it. The picture goes before the toast, so an
    // older failure toast still on the scene does not hide a code that has arrived.
    if (screen->GetPictureArea()->getChildrenCount() > 0) return screen->GetPictureArea();
    // The toast goes on the running scene.
    auto* toast = dynamic_cast<CToastLayer*>(RoadKit::RunningScene()->getChildByTag(kToastLayerTag));
    // The cast also gives null when the node with that tag is of another class.
    if (!toast) return nullptr;
    const std::string& text = toast->GetText();
    // Only the two picture failures count. A toast about anything else gives null, so the step
    // waits on for the picture or for one of these texts.
    return text == CVerifyCodeFlow::kPictureFetchFailedText || text == CVerifyCodeFlow::kPictureDecodeFailedText
               ? toast->GetPanel()
               : nullptr;
}

// Each act opens or closes what the next ready test looks for, so the order of the steps is fixed:
// register, submit, close the reply, close the refusal, recover the password, submit, close the
// reply, enter as a visitor.
std::vector<RoadKit::Step> LoginAccountRoadSteps() {
    std::vector<RoadKit::Step> steps;
    // Password and nickname go in first because accountRoadAskSmsCode ends with the button tap
    // that sends the request.
    steps.push_back(AccountScreenRoadStep<CRegisterLayer>("03a-register", [] {
        CRegisterLayer* screen = RoadKit::FindOnScene<CRegisterLayer>();
        if (!screen) return false;
        accountRoadType(screen->GetPasswordBox(), RoadAccount::kPassword);
        accountRoadType(screen->GetNicknameBox(), RoadAccount::kNickname);
        return accountRoadAskSmsCode(screen);
    }));
    // The class must be that of the form just filled in, as the step finds its screen by type.
    steps.push_back(accountRoadSubmitStep<CRegisterLayer>());
    steps.push_back(accountRoadInfoStep("03a1-registered", "注册成功！"));
    // The login screen signs in with the new account at once; the lobby of the road refuses it,
    // and the box with the lobby's own text is closed.
    steps.push_back({"", 1,
                     [] {
                         // The refusal must be non-empty before it is compared: otherwise a box
                         // with an empty message would match a login screen that has not been
                         // refused yet. Button 0 is tested here because the act taps it without a
                         // further look.
                         CPopupLayer* box = RoadKit::FindOnScene<CPopupLayer>();
                         CLoginLayer* login = RoadKit::FindOnScene<CLoginLayer>();
                         return !RoadKit::FindOnScene<CRegisterLayer>() && box && login &&
                                !login->GetLogonRefusal().empty() && box->GetMessage() == login->GetLogonRefusal() &&
                                box->GetButton(0);
                     },
                     [] { return RoadKit::TapNode(RoadKit::FindOnScene<CPopupLayer>()->GetButton(0)); },
                     {}});
    // accountRoadLogin stays null until the refusal box is gone, so the tap cannot land while the
    // box is still up. The registration form needs no test, its absence being a condition of the
    // step before.
    steps.push_back({"", 1, [] { return accountRoadLogin() != nullptr; },
                     [] { return RoadKit::TapNode(accountRoadLogin()->GetForgotPasswordItem()); },
                     {}});
    // The same course as the registration, with no nickname to type.
    steps.push_back(AccountScreenRoadStep<CFindPwdLayer>("03b-find-password", [] {
        CFindPwdLayer* screen = RoadKit::FindOnScene<CFindPwdLayer>();
        if (!screen) return false;
        accountRoadType(screen->GetPasswordBox(), RoadAccount::kPassword);
        return accountRoadAskSmsCode(screen);
    }));
    steps.push_back(accountRoadSubmitStep<CFindPwdLayer>());
    steps.push_back(accountRoadInfoStep("03b1-password-found", "密码找回成功！"));
    // The recovery form is tested on its own because accountRoadLogin does not look for it. The
    // visitor tap ends these steps; what it brings up is left to the steps that follow.
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<CFindPwdLayer>() && accountRoadLogin(); },
                     [] { return RoadKit::TapNode(accountRoadLogin()->GetVisitorButton()); },
                     {}});
    return steps;
}

// The user centre's profile tab is shown.
bool accountRoadProfileShown() {
    // The page count is tested before the index. Of the pages, the profile one must be the one
    // shown: a user centre open on another tab does not count.
    CUserCenterLayer* centre = RoadKit::FindOnScene<CUserCenterLayer>();
    return centre && centre->GetPages().size() == 3 && RoadKit::IsShown(centre->GetPages()[CUserCenterLayer::kTabInfo]);
}

std::vector<RoadKit::Step> BankPasswordRoadSteps() {
    std::vector<RoadKit::Step> steps;
    // The user centre once more, for its bank password screen.
    steps.push_back({"", 1,
                     [] {
                         // Waits until an earlier user centre or message box has left, so that the
                         // tap on the face opens a new one.
                         CPlazaLayer* plaza = RoadKit::FindOnScene<CPlazaLayer>();
                         return plaza && !RoadKit::FindOnScene<CUserCenterLayer>() && !RoadKit::FindOnScene<CPopupLayer>();
                     },
                     [] { return RoadKit::TapNode(RoadKit::FindOnScene<CPlazaLayer>()->GetFaceFrame()); },
                     {}});
    // The bank password button is tapped only with the profile tab showing.
    steps.push_back({"", 1, accountRoadProfileShown,
                     [] { return RoadKit::TapNode(RoadKit::FindOnScene<CUserCenterLayer>()->GetBankPasswordButton()); },
                     {}});
    // The key nodes are found anew by type, so each yields null rather than a stale pointer if the
    // screen has gone.
    steps.push_back({"05g-bank-password", RoadKit::kSettleFrames,
                     [] {
                         CInsurePwdLayer* screen = RoadKit::FindOnScene<CInsurePwdLayer>();
                         return screen && RoadKit::IsShown(screen);
                     },
                     [] {
                         // The new password goes into both of its boxes, bank5678 twice, and
                         // bank1234 into the old one. Once the change is accepted kBankPassword no
                         // longer holds, so a later step that needs the bank password has to use
                         // kNewBankPassword.
                         CInsurePwdLayer* screen = RoadKit::FindOnScene<CInsurePwdLayer>();
                         accountRoadType(screen->GetNewPasswordBox(), RoadAccount::kNewBankPassword);
                         accountRoadType(screen->GetRepeatBox(), RoadAccount::kNewBankPassword);
                         accountRoadType(screen->GetOldPasswordBox(), RoadAccount::kBankPassword);
                         return RoadKit::TapNode(screen->GetSubmitButton());
                     },
                     {{"new password box", []() -> ge::Node* {
                           CInsurePwdLayer* screen = RoadKit::FindOnScene<CInsurePwdLayer>();
                           return screen ? screen->GetNewPasswordBox() : nullptr;
                       }},
                      {"submit button", []() -> ge::Node* {
                           CInsurePwdLayer* screen = RoadKit::FindOnScene<CInsurePwdLayer>();
                           return screen ? screen->GetSubmitButton() : nullptr;
                       }}}});
    steps.push_back(accountRoadInfoStep("05g1-bank-password-changed", "银行密码修改成功！"));
    steps.push_back({"", 1,
                     [] {
                         // The bank password screen is still there under the reply's dialog, so
                         // finding it is not enough: the dialog and the waiting overlays, on the
                         // scene or on the screen, must be gone before back is tapped.
                         CInsurePwdLayer* screen = RoadKit::FindOnScene<CInsurePwdLayer>();
                         return screen && !RoadKit::FindOnScene<CShowInfoLayer>() &&
                                !RoadKit::RunningScene()->getChildByTag(kWaittingLayerTag) &&
                                !screen->getChildByTag(kWaittingLayerTag);
                     },
                     [] { return RoadKit::TapNode(RoadKit::FindOnScene<CInsurePwdLayer>()->GetBackButton()); },
                     {}});
    // Back on the profile tab, the user centre is left too. Nothing here waits for the plaza to be
    // clear, so whatever follows must test for that itself.
    steps.push_back({"", 1, [] { return !RoadKit::FindOnScene<CInsurePwdLayer>() && accountRoadProfileShown(); },
                     [] { return RoadKit::TapNode(RoadKit::FindOnScene<CUserCenterLayer>()->GetBackButton()); },
                     {}});
    return steps;
}
