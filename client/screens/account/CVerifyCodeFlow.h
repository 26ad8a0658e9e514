// CVerifyCodeFlow: the picture code and the SMS code of the registration, password-recovery
// and mobile-binding screens. It fetches the picture ("sys/ValidCode", image bytes), asks for
// an SMS code ("User/SmsCode", the server's session cookie linking it to the picture) and runs
// the get-code button's 120-second countdown as the screen's task 0. Owned by value by its
// screen; every request is posted on that screen, so a reply reaches only a live screen.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/web/tagHttpRequest.h"

namespace ge {
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge
class CBaseLayer;

class CVerifyCodeFlow {
public:
    static constexpr int kCountdownTask = 0;
    static constexpr int kCountdownSeconds = 120;
    static constexpr const char* kCountdownKey = "checkcodeleft";
    // The toasts of a picture code that could not be fetched, or not decoded.
    static constexpr const char* kPictureFetchFailedText = "获取图形验证码出错，请点击验证码刷新重试！";
    static constexpr const char* kPictureDecodeFailedText = "图形验证码生成出错，请点击验证码刷新重试！";

    // logicScene: "regedit", "findpass" or "bangmobile".
    explicit CVerifyCodeFlow(const char* logicScene);

    void Attach(CBaseLayer* screen, ge::ui::Layout* pictureArea, ge::ui::EditBox* mobileBox,
                ge::ui::EditBox* pictureBox, ge::ui::Button* getCodeButton);

    // [SECTION] Picture code
    void RequestPictureCode();
    void OnPictureCodeReply(const std::vector<char>* body, bool succeeded);

    // [SECTION] SMS code: the mobile box and the picture box are checked first (a toast, and
    // nothing is sent, on failure).
    void RequestSmsCode();
    void OnSmsCodeReply(const std::vector<char>* body, bool succeeded);
    // One firing of task 0.
    void OnCountdownTick();

    int GetCountdown() const { return m_countdown; }
    const tagSmsCodeRequest& GetRequest() const { return m_request; }

private:
    CBaseLayer* m_screen = nullptr;   // not held: the screen this flow is a member of
    // The screen's own widgets, which live as long as it does.
    ge::ui::Layout* m_pictureArea = nullptr;      // not held: the owning screen's widget
    ge::ui::EditBox* m_mobileBox = nullptr;       // not held: the owning screen's widget
    ge::ui::EditBox* m_pictureBox = nullptr;      // not held: the owning screen's widget
    ge::ui::Button* m_getCodeButton = nullptr;    // not held: the owning screen's widget
    tagSmsCodeRequest m_request;
    int m_countdown = 0;
};
