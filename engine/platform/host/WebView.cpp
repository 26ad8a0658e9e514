// host::WebView: navigation through the delegate, the back and forward list and the recorded
// loads. Main thread.
#include "platform/host/WebView.h"

namespace host {

const char* const kWebErrorFailingURLStringKey = "NSURLErrorFailingURLStringErrorKey";

std::shared_ptr<WebView> WebView::create(const Rect& frame) {
    return std::make_shared<WebView>(frame);
}

void WebView::loadRequest(const std::string& url) {
    loaded_.push_back(url);
    navigate(url, WebNavigationType::Other);
}

void WebView::loadData(const std::string& data, const std::string& mimeType, const std::string& textEncoding,
                       const std::string& baseURL) {
    contentLoads_.push_back(ContentLoad{data, mimeType, textEncoding, baseURL});
    loading_ = true;
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    contentLoads_.push_back(ContentLoad{html, "text/html", "utf-8", baseURL});
    loading_ = true;
}

void WebView::reload() {
    ++reloadCount_;
    if (!current_.empty()) navigate(current_, WebNavigationType::Reload);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    const int target = historyIndex_ - 1;
    if (navigate(std::string(history_[target]), WebNavigationType::BackForward)) historyIndex_ = target;
}

void WebView::goForward() {
    if (!canGoForward()) return;
    const int target = historyIndex_ + 1;
    if (navigate(std::string(history_[target]), WebNavigationType::BackForward)) historyIndex_ = target;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    return std::string();
}

void WebView::setFrame(const Rect& frame) {
    ++frameChanges_;
    View::setFrame(frame);
}

void WebView::finishLoad() {
    if (!loading_) return;
    loading_ = false;
    // The delegate may drop the last owner of this view.
    std::shared_ptr<WebView> hold = sharedAs<WebView>();
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

void WebView::failLoad(const std::string& failingURL, int code) {
    loading_ = false;
    std::shared_ptr<WebView> hold = sharedAs<WebView>();
    WebError error;
    error.code = code;
    if (!failingURL.empty()) error.userInfo[kWebErrorFailingURLStringKey] = failingURL;
    if (delegate_) delegate_->didFailLoadWithError(*this, error);
}

bool WebView::navigate(const std::string& url, WebNavigationType type) {
    std::shared_ptr<WebView> hold = sharedAs<WebView>();
    if (delegate_ && !delegate_->shouldStartLoadWithRequest(*this, url, type)) return false;
    // Back, forward and reload move within the list; the caller sets the index.
    if (type != WebNavigationType::BackForward && type != WebNavigationType::Reload) {
        history_.resize(static_cast<size_t>(historyIndex_ + 1));
        history_.push_back(url);
        historyIndex_ = static_cast<int>(history_.size()) - 1;
    }
    current_ = url;
    loading_ = true;
    started_.push_back(url);
    return true;
}

} // namespace host
