// UIWebViewWrapper: the host web view over the GL view and its navigation decision. Main thread.
#include "ui/UIWebViewWrapper.h"

#include <cctype>

#include "platform/GEEAGLView.h"
#include "ui/UIDeviceViewFrame.h"

namespace {

// The scheme of an absolute URL ("" for none), compared without case as URL schemes are.
std::string webViewWrapperScheme(const std::string& url) {
    const size_t colon = url.find(':');
    // No colon means no scheme, and neither does a leading one: "page.html" and ":x" both give "".
    if (colon == std::string::npos || colon == 0) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        // The character functions are undefined for negative values, which a plain char may hold
        // for bytes above 127.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return std::string();
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

std::string webViewWrapperLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

bool UIWebViewWrapper::startEngine() { return host::WebPage::startEngine(); }

std::shared_ptr<UIWebViewWrapper> UIWebViewWrapper::webViewWrapper() { return std::make_shared<UIWebViewWrapper>(); }

UIWebViewWrapper::~UIWebViewWrapper() {
    if (uiWebView_) {
        // The view holds this wrapper as its delegate and may be kept alive elsewhere, so the link
        // is cut before the view leaves the screen.
        uiWebView_->setDelegate(nullptr);
        uiWebView_->removeFromSuperview();
    }
}

void UIWebViewWrapper::setupWebView() {
    if (!uiWebView_) {
        uiWebView_ = host::WebView::create();
        uiWebView_->setDelegate(this);
        uiWebView_->setScalesPageToFit(scalesPageToFit_);
    }
    // Separate from creation: when there is no GL view yet, the host view still exists and takes
    // commands, and another call to this method attaches it.
    if (!uiWebView_->superview()) {
        if (GEEAGLView* eaglview = ge::ui::deviceView()) eaglview->addSubview(uiWebView_);
    }
}

void UIWebViewWrapper::setVisible(bool visible) {
    if (uiWebView_) uiWebView_->setHidden(!visible);
}

void UIWebViewWrapper::setFrame(double x, double y, double width, double height) {
    if (!uiWebView_) setupWebView();
    const host::Rect frame(x, y, width, height);
    // The widget asks for a frame at every draw with a changed transform; an equal one is dropped
    // here so the host view is not laid out again for nothing.
    if (uiWebView_->frame() == frame) return;
    uiWebView_->setFrame(frame);
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                                const std::string& baseURL) {
    if (uiWebView_) uiWebView_->loadData(data, mimeType, encoding, baseURL);
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (uiWebView_) uiWebView_->loadHTMLString(html, baseURL);
}

void UIWebViewWrapper::loadUrl(const std::string& url) {
    if (!uiWebView_) setupWebView();
    uiWebView_->loadRequest(url);
}

void UIWebViewWrapper::loadFile(const std::string& path) {
    if (!uiWebView_) setupWebView();
    uiWebView_->loadRequest("file://" + path);
}

void UIWebViewWrapper::stopLoading() {
    if (uiWebView_) uiWebView_->stopLoading();
}

void UIWebViewWrapper::reload() {
    if (uiWebView_) uiWebView_->reload();
}

// Without a view there is no history, so this and canGoForward answer false.
bool UIWebViewWrapper::canGoBack() const { return uiWebView_ && uiWebView_->canGoBack(); }

bool UIWebViewWrapper::canGoForward() const { return uiWebView_ && uiWebView_->canGoForward(); }

void UIWebViewWrapper::goBack() {
    if (uiWebView_) uiWebView_->goBack();
}

void UIWebViewWrapper::goForward() {
    if (uiWebView_) uiWebView_->goForward();
}

void UIWebViewWrapper::evaluateJS(const std::string& script) {
    if (!uiWebView_) setupWebView();
    uiWebView_->stringByEvaluatingJavaScriptFromString(script);
}

void UIWebViewWrapper::setScalesPageToFit(bool scalesPageToFit) {
    scalesPageToFit_ = scalesPageToFit;
    if (uiWebView_) uiWebView_->setScalesPageToFit(scalesPageToFit);
}

bool UIWebViewWrapper::shouldStartLoadWithRequest(host::WebView& /*view*/, const std::string& url,
                                                  host::WebNavigationType /*type*/) {
    // The empty check matters: a URL without a scheme also yields "", so an unset script scheme
    // would otherwise match every relative address. With the scheme set to "MyApp", "myapp:run"
    // matches; the stored text must not include the colon.
    if (!jsScheme_.empty() && webViewWrapperScheme(url) == webViewWrapperLower(jsScheme_)) {
        // Copies: a callback may free this wrapper.
        std::function<void(const std::string&)> callback = onJsCallback;
        if (callback) callback(url);
        // A script-scheme address is a message, not a page, so the navigation is refused even when
        // no callback is set.
        return false;
    }
    // An empty URL proceeds without the callback being asked.
    if (!shouldStartLoading || url.empty()) return true;
    std::function<bool(const std::string&)> callback = shouldStartLoading;
    return callback(url);
}

void UIWebViewWrapper::webViewDidFinishLoad(host::WebView& view) {
    // Without a listener the whole step is skipped, so the bounce setting is changed only when a
    // finish callback is present.
    if (!didFinishLoading) return;
    const std::string url = view.currentRequestURL();
    view.setScrollViewBounces(false);
    std::function<void(const std::string&)> callback = didFinishLoading;
    // Comes last, on a local copy and with the URL already fetched, because the callback may
    // destroy this wrapper and its view.
    callback(url);
}

void UIWebViewWrapper::didFailLoadWithError(host::WebView& /*view*/, const host::WebError& error) {
    if (!didFailLoading) return;
    auto found = error.userInfo.find(host::kWebErrorFailingURLStringKey);
    // A failure that does not name its URL is not reported, since the callback has nothing else to
    // identify the page by.
    if (found == error.userInfo.end()) return;
    const std::string url = found->second;
    std::function<void(const std::string&)> callback = didFailLoading;
    callback(url);
}
