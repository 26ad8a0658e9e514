// CRegisterLayer: the registration screen, a child of the login screen. It fetches a picture
// code, asks for an SMS code to the mobile number, checks the form and posts "User/Register";
// on success it shows the new account on the login screen, which signs in with it once the
// dialog is closed. Main thread only.
#pragma once

#include "client/screens/CVerifyCodeFlow.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge
class CLoginLayer;

class CRegisterLayer : public CBaseLayer {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnGetCode = 1, kBtnSubmit = 2 };
    enum emLayoutID : int { kLayoutPictureCode = 0 };

    static CRegisterLayer* create();
    bool init() override;

    // The login screen that receives the fresh account (not retained: it is the parent).
    void SetLoginLayer(CLoginLayer* login) { m_login = login; }
    CLoginLayer* GetLoginLayer() const { return m_login; }

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // Checks the boxes in order (a toast and false at the first failure) and fills the request.
    bool CheckAndFillRegister();
    void OnRegisterResult(const std::vector<char>* body, bool succeeded);
    void OnRegisterInfoClosed();

    CVerifyCodeFlow& GetCodeFlow() { return m_codeFlow; }
    const tagRegisterRequest& GetRegisterRequest() const { return m_registerRequest; }
    ge::ui::EditBox* GetMobileBox() const { return m_mobileBox; }
    ge::ui::EditBox* GetPasswordBox() const { return m_passwordBox; }
    ge::ui::EditBox* GetNicknameBox() const { return m_nicknameBox; }
    ge::ui::EditBox* GetSmsCodeBox() const { return m_smsCodeBox; }
    ge::ui::EditBox* GetPictureCodeBox() const { return m_pictureCodeBox; }
    ge::ui::EditBox* GetRecommenderBox() const { return m_recommenderBox; }
    ge::ui::Layout* GetPictureArea() const { return m_pictureArea; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetCodeButton() const { return m_codeButton; }
    ge::ui::Button* GetSubmitButton() const { return m_submitButton; }

    // Screens of this kind made so far in this process.
    static int GetCreatedCount();

protected:
    CRegisterLayer();

private:
    CLoginLayer* m_login = nullptr;
    CVerifyCodeFlow m_codeFlow;
    tagRegisterRequest m_registerRequest;
    // Widgets are owned by the node tree.
    ge::ui::EditBox* m_mobileBox = nullptr;
    ge::ui::EditBox* m_passwordBox = nullptr;
    ge::ui::EditBox* m_nicknameBox = nullptr;
    ge::ui::EditBox* m_smsCodeBox = nullptr;
    ge::ui::EditBox* m_pictureCodeBox = nullptr;
    ge::ui::EditBox* m_recommenderBox = nullptr;
    ge::ui::Layout* m_pictureArea = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_codeButton = nullptr;
    ge::ui::Button* m_submitButton = nullptr;
};
