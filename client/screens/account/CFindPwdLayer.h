// CFindPwdLayer: the password-recovery screen, a child of the login screen. The player proves
// the mobile number with a picture code and an SMS code and sets a new password
// ("User/FindPass"); a line with the customer-service number starts a call. Main thread only.
#pragma once

#include "client/screens/account/CVerifyCodeLayer.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class MenuItemLabel;
}

class CFindPwdLayer : public CVerifyCodeLayer {
public:
    enum emMenuID : int { kMenuServicePhone = 0 };

    static CFindPwdLayer* create();
    bool init() override;

    void OnMenuItemClick(ge::Ref* sender, int id) override;

    // Checks mobile, new password and SMS code (a toast at the first failure), then posts.
    void SubmitFindPass();
    void OnFindPassReply(const std::vector<char>* body, bool succeeded);
    void OnInfoClosed();

    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }
    ge::MenuItemLabel* GetServiceLine() const { return m_serviceLine; }

protected:
    CFindPwdLayer() : CVerifyCodeLayer("findpass") {}
    void Submit() override { SubmitFindPass(); }

private:
    tagFindPassRequest m_findPassRequest;
    // Widgets are owned by the node tree.
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
    ge::MenuItemLabel* m_serviceLine = nullptr;
};
