// CRegisterLayer: the registration screen, a child of the login screen. It fetches a picture
// code, asks for an SMS code to the mobile number, checks the form and posts "User/Register";
// on success it shows the new account on the login screen, which signs in with it once the
// dialog is closed. Main thread only.
#pragma once

#include "client/screens/account/CVerifyCodeLayer.h"
#include "client/web/tagHttpRequest.h"

class CLoginLayer;

class CRegisterLayer : public CVerifyCodeLayer {
public:
    static CRegisterLayer* create();
    bool init() override;

    // The login screen that receives the fresh account (not retained: it is the parent).
    void SetLoginLayer(CLoginLayer* login) { m_login = login; }
    CLoginLayer* GetLoginLayer() const { return m_login; }

    // Checks the boxes in order (a toast and false at the first failure) and fills the request.
    bool CheckAndFillRegister();
    void OnRegisterResult(const std::vector<char>* body, bool succeeded);
    void OnRegisterInfoClosed();

    const tagRegisterRequest& GetRegisterRequest() const { return m_registerRequest; }
    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::ui::EditBox* GetNicknameBox() const { return m_nicknameBox; }
    ge::ui::EditBox* GetRecommenderBox() const { return m_recommenderBox; }
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }

protected:
    CRegisterLayer();
    void Submit() override;

private:
    CLoginLayer* m_login = nullptr;   // not held: the login screen, this screen's parent
    tagRegisterRequest m_registerRequest;
    // Widgets are owned by the node tree.
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::ui::EditBox* m_nicknameBox = nullptr;
    ge::ui::EditBox* m_recommenderBox = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
};
