// CVerifyCodeLayer: the base of the screens that prove a mobile number with a picture code and
// an SMS code (registration, password recovery, mobile binding). It owns the code flow and the
// widgets the flow works on, and dispatches the ids those screens share: back, get code, submit,
// the picture area and the countdown task. Main thread only.
#pragma once

#include "client/screens/account/CVerifyCodeFlow.h"
#include "client/ui/CBaseLayer.h"

namespace ge {
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge

class CVerifyCodeLayer : public CBaseLayer {
public:
    enum emBtnID : int { kBtnBack = 0, kBtnGetCode = 1, kBtnSubmit = 2 };
    enum emLayoutID : int { kLayoutPictureCode = 0 };

    // 0 closes the screen, 1 asks for the SMS code, 2 submits.
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    // 0 fetches a new picture code.
    void OnWidgetClickB(ge::Ref* sender, int id) override;
    // Task 0 is the countdown tick.
    void OnLayerTask(int taskId, float elapsed) override;

    CVerifyCodeFlow& GetCodeFlow() { return m_codeFlow; }
    ge::ui::EditBox* GetMobileBox() const { return m_mobileBox; }
    ge::ui::EditBox* GetSmsCodeBox() const { return m_smsCodeBox; }
    ge::ui::EditBox* GetPictureCodeBox() const { return m_pictureCodeBox; }
    ge::ui::Layout* GetPictureArea() const { return m_pictureArea; }
    ge::ui::Button* GetCodeButton() const { return m_codeButton; }
    ge::ui::Button* GetBackButton() const { return m_backButton; }

protected:
    // logicScene: the SMS request's scene word.
    explicit CVerifyCodeLayer(const char* logicScene) : m_codeFlow(logicScene) {}
    // The submit button: the screen's own checks and request.
    virtual void Submit() = 0;
    // Once the widgets exist: the flow is bound to them and the first picture code is asked for.
    void StartCodeFlow();

    CVerifyCodeFlow m_codeFlow;
    // Widgets are owned by the node tree.
    ge::ui::EditBox* m_mobileBox = nullptr;
    ge::ui::EditBox* m_smsCodeBox = nullptr;
    ge::ui::EditBox* m_pictureCodeBox = nullptr;
    ge::ui::Layout* m_pictureArea = nullptr;
    ge::ui::Button* m_codeButton = nullptr;
    ge::ui::Button* m_backButton = nullptr;
};
