// CBangMobileLayer: the mobile-binding screen of a signed-in player, a child of the user centre
// or the sign-in dialog. It shows the number bound so far, proves the new one with a picture
// code and an SMS code and posts "User/BangMobile". The stored mobile number stays as it is
// until the next logon. Main thread only.
#pragma once

#include "client/screens/CVerifyCodeFlow.h"
#include "client/ui/CBaseLayer.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Label;
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge

class CBangMobileLayer : public CBaseLayer {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnGetCode = 1, kBtnConfirm = 2 };
    enum emLayoutID : int { kLayoutPictureCode = 0 };

    static CBangMobileLayer* create();
    bool init() override;

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    void OnLayerTask(int taskId, float elapsed) override;

    // Checks mobile and SMS code (a toast at the first failure), then posts.
    void SubmitBind();
    void OnBindReply(const std::vector<char>* body, bool succeeded);
    // The success box's button: tag 0 closes the screen.
    void OnBindDone(int buttonTag);

    CVerifyCodeFlow& GetCodeFlow() { return m_codeFlow; }
    ge::Label* GetBindingLine() const { return m_bindingLine; }
    ge::ui::EditBox* GetMobileBox() const { return m_mobileBox; }
    ge::ui::EditBox* GetSmsCodeBox() const { return m_smsCodeBox; }
    ge::ui::EditBox* GetPictureCodeBox() const { return m_pictureCodeBox; }
    ge::ui::Layout* GetPictureArea() const { return m_pictureArea; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }
    ge::ui::Button* GetCodeButton() const { return m_codeButton; }
    ge::ui::Button* GetConfirmButton() const { return m_confirmButton; }

protected:
    CBangMobileLayer();

private:
    CVerifyCodeFlow m_codeFlow;
    tagBangMobileRequest m_bindRequest;
    // Widgets are owned by the node tree.
    ge::Label* m_bindingLine = nullptr;
    ge::ui::EditBox* m_mobileBox = nullptr;
    ge::ui::EditBox* m_smsCodeBox = nullptr;
    ge::ui::EditBox* m_pictureCodeBox = nullptr;
    ge::ui::Button* m_backButton = nullptr;
    ge::ui::Button* m_codeButton = nullptr;
    ge::ui::Button* m_confirmButton = nullptr;
    ge::ui::Layout* m_pictureArea = nullptr;
};
