// CVerifyCodeFlow: the picture and SMS code requests and the get-code countdown. Main thread only.
#include "client/screens/account/CVerifyCodeFlow.h"

#include "2d/node/Scene.h"
#include "2d/sprites/Sprite.h"
#include "base/RefPtr.h"
#include "client/base/CommonHelpers.h"
#include "client/screens/account/AccountScreenParts.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "client/web/ReplyRecords.h"
#include "client/web/WebApiPaths.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "ui/UIButton.h"
#include "ui/UIEditBox.h"
#include "ui/UILayout.h"

namespace {

// Runs the two linked code requests and the wait between SMS requests. A screen calls Attach
// first, since both requests return at once while no screen is set. The picture reply becomes a
// sprite in the picture area; the SMS request then sends the typed picture code with the mobile
// number, and a good reply locks the button and starts the countdown. From there the screen's
// timer drives OnCountdownTick until the button is released. These constants are the slots of the
// SMS request.
enum : int { kSmsMobile = 0, kSmsLogicScene = 1, kSmsWebsite = 2, kSmsWebCode = 3 };

constexpr const char* kTipPictureCode = "正在获取图形验证码，请稍后...";
constexpr const char* kTipSmsCode = "正在获取手机验证码，请稍后...";

} // namespace

// The scene word and website id hold for the flow's whole life; RequestSmsCode sets the other two
// slots before each post.
CVerifyCodeFlow::CVerifyCodeFlow(const char* logicScene) {
    m_request.SetValue(kSmsLogicScene, logicScene);
    m_request.SetValue(kSmsWebsite, std::to_string(GetWebsiteID()));
}

void CVerifyCodeFlow::Attach(CBaseLayer* screen, ge::ui::Layout* pictureArea, ge::ui::EditBox* mobileBox,
                             ge::ui::EditBox* pictureBox, ge::ui::Button* getCodeButton) {
    m_screen = screen;
    m_pictureArea = pictureArea;
    m_mobileBox = mobileBox;
    m_pictureBox = pictureBox;
    m_getCodeButton = getCodeButton;
}

void CVerifyCodeFlow::RequestPictureCode() {
    if (!m_screen) return;
    SendHttpRequest(m_screen, kTipPictureCode, MakeWebServiceUrl(kWebPathValidCode), std::string(),
                    [this](ge::Node*, const std::vector<char>* body, bool ok) { OnPictureCodeReply(body, ok); }, 1);
}

// The old picture is removed only once its replacement is ready, so a failed fetch or decode
// leaves it on screen along with the toast.
void CVerifyCodeFlow::OnPictureCodeReply(const std::vector<char>* body, bool succeeded) {
    if (!succeeded || !body || body->empty()) {
        ToastAccountText(GetRunningScene(), kPictureFetchFailedText);
        return;
    }
    ge::RefPtr<ge::Texture2D> texture;
    {
        // The inner scope frees the decoded image as soon as the texture has been made from it.
        const auto image = ge::RefPtr<ge::Image>::adopt(new ge::Image());
        if (image->initWithImageData(reinterpret_cast<const unsigned char*>(body->data()),
                                     static_cast<ssize_t>(body->size()))) {
            texture = ge::RefPtr<ge::Texture2D>::adopt(new ge::Texture2D());
            if (!texture->initWithImage(image)) texture.reset();
        }
    }
    // A zero width or height would be a divisor in the scaling below, so such a texture is treated
    // as a decoding failure.
    if (!texture || texture->getContentSize().width <= 0 || texture->getContentSize().height <= 0) {
        ToastAccountText(GetRunningScene(), kPictureDecodeFailedText);
        return;
    }
    ge::Sprite* picture = ge::Sprite::createWithTexture(texture);
    // The sprite keeps its own reference to the texture, so this one can be dropped.
    texture.reset();
    if (!picture || !m_pictureArea) return;
    m_pictureArea->removeAllChildren();
    const ge::Size area = m_pictureArea->getContentSize();
    const ge::Size size = picture->getContentSize();
    // Each axis is scaled on its own, so the picture fills the area without keeping its
    // proportions: a 102 x 32 picture in a 153 x 64 area gets 1.5 across and 2 up. The zero anchor
    // and position then line it up with the area's corner.
    picture->setScaleX(area.width / size.width);
    picture->setScaleY(area.height / size.height);
    picture->setAnchorPoint(ge::Vec2::ZERO);
    picture->setPosition(ge::Vec2::ZERO);
    m_pictureArea->addChild(picture);
}

void CVerifyCodeFlow::RequestSmsCode() {
    if (!m_screen) return;
    const std::string mobile = EditBoxText(m_mobileBox);
    if (!CheckAccountMobile(m_screen, mobile)) return;
    const std::string pictureCode = EditBoxText(m_pictureBox);
    if (pictureCode.empty()) {
        ToastAccountText(m_screen, "请输入图形验证码！");
        return;
    }
    // Written after both checks, so a refused attempt does not disturb the last request.
    m_request.SetValue(kSmsWebCode, pictureCode);
    m_request.SetValue(kSmsMobile, mobile);
    SendHttpRequest(m_screen, kTipSmsCode, MakeWebServiceUrl(kWebPathSmsCode), m_request.GetQueryString(),
                    [this](ge::Node*, const std::vector<char>* body, bool ok) { OnSmsCodeReply(body, ok); }, 1);
}

// Only a reply that parses as a success starts the wait; after a failure the button stays usable
// and the user can ask again at once.
void CVerifyCodeFlow::OnSmsCodeReply(const std::vector<char>* body, bool succeeded) {
    tagHttpResponse reply;
    if (!ParseHttpResponse(m_screen, ResponseDataToString(body), succeeded, &reply)) return;
    m_countdown = kCountdownSeconds;
    if (m_getCodeButton) {
        m_getCodeButton->setTitleText(std::to_string(m_countdown));
        m_getCodeButton->setBright(false);
        m_getCodeButton->setEnabled(false);
    }
    // One firing a second, with the repeat count equal to the starting number, so that the ticks
    // bring the count down to zero.
    m_screen->ScheduleLayerTask(kCountdownTask, kCountdownKey, kCountdownSeconds, 1.0f, 0.0f);
    // The server's text is GBK and has to be converted before it is shown.
    ToastAccountText(m_screen, GBK2UTF8(reply.GetErrorDesc().c_str()));
}

// The count goes down even without a button. After a reply sets 120, the first tick shows 119, and
// the 120th brings 1 to 0, clears the title and enables the button again.
void CVerifyCodeFlow::OnCountdownTick() {
    --m_countdown;
    if (!m_getCodeButton) return;
    if (m_countdown <= 0) {
        m_getCodeButton->setTitleText("");
        m_getCodeButton->setBright(true);
        m_getCodeButton->setEnabled(true);
    } else {
        m_getCodeButton->setTitleText(std::to_string(m_countdown));
    }
}
