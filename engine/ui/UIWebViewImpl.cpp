// ge::experimental::ui::WebViewImpl: the widget's frame in host points and the forwarded
// events. Main thread.
#include "ui/UIWebViewImpl.h"

#include "2d/Node.h"
#include "base/Director.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"
#include "ui/UIWebView.h"
#include "ui/UIWebViewWrapper.h"

namespace ge {
namespace experimental {
namespace ui {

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
    Director* director = Director::getInstance();
    GLView* glview = director ? director->getOpenGLView() : nullptr;
    if (!glview) return;

    const Size& frameSize = glview->getFrameSize();
    double scaleFactor = glview->getContentScaleFactor();
    if (GEEAGLView* eaglview = glview->getEAGLView()) scaleFactor = eaglview->contentScaleFactor();
    if (scaleFactor <= 0.0) scaleFactor = 1.0;
    const Size& winSize = director->getWinSize();
    const double scaleX = glview->getScaleX();
    const double scaleY = glview->getScaleY();

    const Size& contentSize = webView->getContentSize();
    const Vec2 leftBottom = webView->convertToWorldSpace(Vec2(0.0f, 0.0f));
    const Vec2 rightTop = webView->convertToWorldSpace(Vec2(contentSize.width, contentSize.height));

    // The host's origin is the top left, the engine's the bottom left.
    const double x = (frameSize.width / 2.0 + scaleX * (leftBottom.x - winSize.width / 2.0)) / scaleFactor;
    const double y = (frameSize.height / 2.0 - scaleY * (rightTop.y - winSize.height / 2.0)) / scaleFactor;
    const double width = (rightTop.x - leftBottom.x) * scaleX / scaleFactor;
    const double height = (rightTop.y - leftBottom.y) * scaleY / scaleFactor;
    uiWebViewWrapper->setFrame(x, y, width, height);
}

} // namespace ui
} // namespace experimental
} // namespace ge
