// CFindPwdLayer: the password-recovery screen, a child of the login screen. The player proves
// the mobile number with a picture code and an SMS code and sets a new password
// ("User/FindPass"); a line with the customer-service number starts a call. Main thread only.
#pragma once

#include "client/screens/CVerifyCodeFlow.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class MenuItemLabel;
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge

class CFindPwdLayer : public CBaseLayer {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnGetCode = 1, kBtnSubmit = 2 };
    enum emLayoutID : int { kLayoutPictureCode = 0 };
    enum emMenuID : int { kMenuServicePhone = 0 };

    static CFindPwdLayer* create();
    bool init() override;

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnMenuItemClick(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // Checks mobile, new password and SMS code (a toast at the first failure), then posts.
    void SubmitFindPass();
    void OnFindPassReply(const std::vector<char>* body, bool succeeded);
    void OnInfoClosed();

    CVerifyCodeFlow& GetCodeFlow() { return m_codeFlow; }
    ge::ui::EditBox* GetMobileBox() const { return m_mobileBox; }
    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::ui::EditBox* GetSmsCodeBox() const { return m_smsCodeBox; }
    ge::ui::EditBox* GetPictureCodeBox() const { return m_pictureCodeBox; }
    ge::ui::Layout* GetPictureArea() const { return m_pictureArea; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetCodeButton() const { return m_codeButton; }
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }
    ge::MenuItemLabel* GetServiceLine() const { return m_serviceLine; }

    // Screens of this kind made so far in this process.
    static int GetCreatedCount();

protected:
    CFindPwdLayer();

private:
    CVerifyCodeFlow m_codeFlow;
    tagFindPassRequest m_findPassRequest;
    // Widgets are owned by the node tree.
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::ui::EditBox* m_mobileBox = nullptr;
    ge::ui::EditBox* m_smsCodeBox = nullptr;
    ge::ui::EditBox* m_pictureCodeBox = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_codeButton = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
    ge::ui::Layout* m_pictureArea = nullptr;
    ge::MenuItemLabel* m_serviceLine = nullptr;
};
