// ge::experimental::ui::WebViewImpl: the widget's frame in host points and the forwarded
// events. Main thread.
#include "ui/UIWebViewImpl.h"

#include "2d/node/Node.h"
#include "ui/UIDeviceViewFrame.h"
#include "ui/UIWebView.h"
#include "ui/UIWebViewWrapper.h"

namespace ge {
namespace experimental {
namespace ui {

bool WebView::startEngine() { return UIWebViewWrapper::startEngine(); }

WebViewImpl::WebViewImpl(WebView* webView) : uiWebViewWrapper(UIWebViewWrapper::webViewWrapper()), webView(webView) {
    // The widget outlives the wrapper, so the forwarders may keep its pointer.
    uiWebViewWrapper->shouldStartLoading = [webView](const std::string& url) {
        const WebView::ccWebViewShouldStartLoading& callback = webView->getOnShouldStartLoading();
        return callback ? callback(webView, url) : true;
    };
    uiWebViewWrapper->didFinishLoading = [webView](const std::string& url) {
        const WebView::ccWebViewCallback& callback = webView->getOnDidFinishLoading();
        if (callback) callback(webView, url);
    };
    uiWebViewWrapper->didFailLoading = [webView](const std::string& url) {
        const WebView::ccWebViewCallback& callback = webView->getOnDidFailLoading();
        if (callback) callback(webView, url);
    };
    uiWebViewWrapper->onJsCallback = [webView](const std::string& url) {
        const WebView::ccWebViewCallback& callback = webView->getOnJSCallback();
        if (callback) callback(webView, url);
    };
}

WebViewImpl::~WebViewImpl() {
    // The host view may still report while it goes: nobody is listening any more.
    uiWebViewWrapper->shouldStartLoading = nullptr;
    uiWebViewWrapper->didFinishLoading = nullptr;
    uiWebViewWrapper->didFailLoading = nullptr;
    uiWebViewWrapper->onJsCallback = nullptr;
    uiWebViewWrapper.reset();
}

void WebViewImpl::loadUrl(const std::string& url) { uiWebViewWrapper->loadUrl(url); }

void WebViewImpl::reload() { uiWebViewWrapper->reload(); }

void WebViewImpl::evaluateJS(const std::string& script) { uiWebViewWrapper->evaluateJS(script); }

void WebViewImpl::setScalesPageToFit(bool scalesPageToFit) { uiWebViewWrapper->setScalesPageToFit(scalesPageToFit); }

void WebViewImpl::setVisible(bool visible) { uiWebViewWrapper->setVisible(visible); }

void WebViewImpl::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t flags) {
    if (!(flags & Node::kFlagTransformDirty)) return;
    ge::ui::DeviceViewFrame frame;
    if (!ge::ui::deviceViewFrameOf(webView, &frame)) return;
    uiWebViewWrapper->setFrame(frame.x, frame.y, frame.width, frame.height);
}

void WebViewImpl::setViewOption(const Color4B& /*option*/) {}

} // namespace ui
} // namespace experimental
} // namespace ge
