// CBangMobileLayer: the mobile-binding screen of a signed-in player, a child of the user centre
// or the sign-in dialog. It shows the number bound so far, proves the new one with a picture
// code and an SMS code and posts "User/BangMobile". The stored mobile number stays as it is
// until the next logon. Main thread only.
#pragma once

#include "client/screens/account/CVerifyCodeLayer.h"
#include "client/web/tagHttpRequest.h"

namespace ge {
class Label;
}

class CBangMobileLayer : public CVerifyCodeLayer {
public:
    // The submit button of this screen is its confirm button.
    static constexpr int kBtnConfirm = kBtnSubmit;

    static CBangMobileLayer* create();
    bool init() override;

    // Checks mobile and SMS code (a toast at the first failure), then posts.
    void SubmitBind();
    void OnBindReply(const std::vector<char>* body, bool succeeded);
    // The success box's button: tag 0 closes the screen.
    void OnBindDone(int buttonTag);

    ge::Label* GetBindingLine() const { return m_bindingLine; }
    ge::ui::Button* GetConfirmButton() const { return m_confirmButton; }

protected:
    CBangMobileLayer();
    void Submit() override { SubmitBind(); }

private:
    tagBangMobileRequest m_bindRequest;
    // Widgets are owned by the node tree.
    ge::Label* m_bindingLine = nullptr;
    ge::ui::Button* m_confirmButton = nullptr;
};
