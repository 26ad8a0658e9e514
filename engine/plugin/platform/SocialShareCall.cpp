// SocialShareCall over the host layer's sharing kit. Main thread only.
#include "plugin/platform/SocialShareCall.h"

#include "base/Log.h"
#include "plugin/platform/ShareWrapper.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/RootViewLookup.h"
#include "platform/host/Screen.h"
#include "platform/host/View.h"
#include "platform/host/share/ShareKit.h"

namespace ge {
namespace plugin {

namespace {

// Builds share content from a dictionary of texts, opens the sharing kit's sheet on it and turns
// the sheet's outcome into a call to ShareWrapper. configDeveloperInfo leads to initShare, which
// registers the app key and the connectors; share registers nothing itself, so that step comes
// first. The outcome arrives through the handler that share gives the sheet, which passes state
// and error on to onShareResponse.
const char kShareDefaultText[] = "这仅仅是一条测试信息！";
// The WeChat connector's API class handed to the sharing kit.
const char kWeChatApiClass[] = "WeChatApi";

// An absent key or a value of another type gives nullopt, while a present empty string gives an
// engaged, empty text. A number stored under "title" therefore counts as no title.
host::share::Text shareText(const ValueMap& info, const char* key) {
    auto it = info.find(key);
    if (it == info.end() || it->second.getType() != Value::Type::STRING) return std::nullopt;
    return it->second.asString();
}

} // namespace

void SocialShareCall::configDeveloperInfo(const ValueMap& /*info*/) { initShare(); }

void SocialShareCall::initShare() {
    const host::Environment& env = host::Environment::current();
    host::share::ShareKit::registerApp(env.shareAppKey);
    host::share::ShareKit::connectWeChat(env.weChatAppId, env.weChatAppSecret, kWeChatApiClass);
    host::share::ShareKit::connectSMS();
}

host::View* SocialShareCall::getRootView() {
    host::RootViewResult root = host::RootViewLookup::rootView();
    // The lookup's error text goes through "%s", so a percent sign in it is not read as a format.
    if (!root.view) {
        ge::logWarning("%s", root.error.empty() ? "Could not find a root view." : root.error.c_str());
        return nullptr;
    }
    return root.view;
}

void SocialShareCall::share(const ValueMap& info) {
    using host::share::ShareKit;
    host::Application& app = host::Application::shared();
    const bool indicatorWasVisible = app.isNetworkActivityIndicatorVisible();
    app.setNetworkActivityIndicatorVisible(true);

    const host::share::Text content = shareText(info, "content");
    const host::share::Text image = shareText(info, "image");
    const host::share::Text title = shareText(info, "title");
    const host::share::Text target = shareText(info, "target");
    const host::share::Text contentWeixin = shareText(info, "content_weixin");

    auto attachment = ShareKit::imageWithUrl(image);
    auto publish = ShareKit::content(content, std::string(kShareDefaultText), attachment, title, target,
                                     std::string(kShareDefaultText), host::share::kMediaTypeNews);
    // One unit serves session, timeline and favourites. It takes its text from content_weixin and,
    // unlike the general content, names no default text.
    host::share::WeixinUnit unit;
    unit.type = host::share::kMediaTypeNews;
    unit.content = contentWeixin;
    unit.title = title;
    unit.url = target;
    unit.image = attachment;
    publish->addWeixinSessionUnit(unit);
    publish->addWeixinTimelineUnit(unit);
    publish->addWeixinFavUnit(unit);

    auto container = ShareKit::container();
    const host::Rect screen = host::Screen::main().bounds();
    // The anchor starts at the bottom edge of the screen: on a 320 by 480 screen its frame is (0,
    // 480, 320, 240), just out of sight, with the arrow pointing up.
    auto anchor = host::View::create(
        host::Rect(0, screen.size.height, screen.size.width, screen.size.height / 2));
    if (host::View* root = getRootView()) root->addSubview(anchor);
    container->setIPadContainerWithView(anchor, host::share::kArrowDirectionUp);

    // The sheet keeps the plugin alive until it reports, as the device's handler block does.
    std::shared_ptr<SocialShareCall> self = sharedAs<SocialShareCall>();
    ShareKit::showShareActionSheet(
        container, {}, publish, true, nullptr, nullptr,
        [self](int /*type*/, int state, const std::string& /*status*/, const host::share::Error* error,
               bool /*end*/) {
            if (!self) return;
            if (error) {
                self->onShareResponse(state, &error->description, error->code);
            } else {
                self->onShareResponse(state, nullptr, 0);
            }
        });
    // Puts the indicator back as it was found. This runs when the show call returns and does not
    // depend on the result handler.
    app.setNetworkActivityIndicatorVisible(indicatorWasVisible);
}

void SocialShareCall::onShareResponse(int state, const std::string* errorDescription, int errorCode) {
    // No error object on success: an empty description and 0, not "(null)(0)".
    const std::string description = errorDescription ? *errorDescription : std::string();
    const int code = errorDescription ? errorCode : 0;
    std::string text;
    int ret = 0;
    if (state == host::share::kStateFail) {
        text = ge::formatString("分享失败！%s(%d)", description.c_str(), code);
        ret = 1;
    } else if (state == host::share::kStateSuccess) {
        text = ge::formatString("分享成功！%s(%d)", description.c_str(), code);
        ret = 0;
    } else {
        // States other than failure and success end here with neither a log line nor a report, so
        // a caller must not count on an answer to each share.
        return;
    }
    if (ret == 0) {
        ge::logInfo("%s", text.c_str());
    } else {
        ge::logWarning("%s", text.c_str());
    }
    ShareWrapper::onShareResult(this, ret, text.c_str());
}

} // namespace plugin
} // namespace ge
