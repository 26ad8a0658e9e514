// host::WebView: navigation through the delegate and the address rules, the back and forward
// list, the recorded loads, and the page in the web engine. Main thread.
#include "platform/host/WebView.h"

#include <cctype>
#include <cmath>

#include "base/Log.h"
#include "platform/host/Environment.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/RunLoop.h"

namespace host {

// Takes each web view navigation from the request to the page and back to the delegate. A request,
// a history step, a reload or a link in the page goes through navigate(), which asks the delegate
// and, on consent, records the address and raises loading_. Requests and the page's own
// navigations are checked against the address rules only after that. Content given as text skips
// navigate(), so it changes neither the history nor current_. The page's reports end in
// finishLoad() or failLoad(), which lower loading_ and tell the delegate.
const char* const kWebErrorFailingURLStringKey = "NSURLErrorFailingURLStringErrorKey";

namespace {

// The lower-case scheme of url and the rest after "scheme:".
std::string schemeOf(const std::string& url, std::string* rest) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        // std::isalnum and std::tolower are undefined for negative values, which a plain char
        // above 127 may be.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    if (rest) *rest = url.substr(colon + 1);
    return scheme;
}

// An error code for a refused address, as the platform gives for an unsupported URL.
constexpr int kErrorRefusedAddress = -1002;

} // namespace

std::shared_ptr<WebView> WebView::create(const Rect& frame) {
    return std::make_shared<WebView>(frame);
}

WebView::WebView(const Rect& frame) : ContentView(frame) {}

WebView::~WebView() = default;

bool WebView::isAllowedPageAddress(const std::string& url) {
    std::string rest;
    const std::string scheme = schemeOf(url, &rest);
    if (scheme == "https") return rest.compare(0, 2, "//") == 0 && rest.size() > 2;
    if (scheme == "about") return rest == "blank";
    if (scheme == "data") return true;
    if (scheme != "http" || rest.compare(0, 2, "//") != 0) return false;
    // Plain http only to this machine's own peers: the host is exactly 127.0.0.1.
    const std::string authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const size_t at = authority.rfind('@');
    const std::string hostPort = at == std::string::npos ? authority : authority.substr(at + 1);
    const std::string host = hostPort.substr(0, hostPort.find(':'));
    return at == std::string::npos && host == "127.0.0.1";
}

std::string WebView::addressForLog(const std::string& url) {
    std::string rest;
    const std::string scheme = schemeOf(url, &rest);
    if (scheme.empty()) return "(an address without a scheme)";
    if (rest.compare(0, 2, "//") != 0) return scheme + ":";
    std::string authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    return scheme + "://" + authority + "/...";
}

void WebView::loadRequest(const std::string& url) {
    loaded_.push_back(url);
    // Returns before navigate(), so the delegate isn't asked and the history and loading_ stay as
    // they were.
    if (schemeOf(url, nullptr) == "tel") {
        ge::logWarning("host: a tel: address is not dialled: this machine has no telephone");
        return;
    }
    if (!navigate(url, WebNavigationType::Other)) return;
    // The delegate is asked first, as the device asks before its network refuses anything.
    if (!isAllowedPageAddress(url)) {
        // navigate() has already entered the address in the history and raised loading_; the
        // failure that refuse() schedules lowers the flag again.
        refuse(url, "only https, or http to 127.0.0.1, is loaded");
        return;
    }
    if (WebPage* page = ensurePage()) page->load(url);
}

void WebView::loadData(const std::string& data, const std::string& mimeType, const std::string& textEncoding,
                       const std::string& baseURL) {
    contentLoads_.push_back(ContentLoad{data, mimeType, textEncoding, baseURL});
    // Raised before the page is called, because finishLoad() ignores an end that arrives while
    // loading_ is false.
    loading_ = true;
    if (WebPage* page = ensurePage()) page->loadData(data, mimeType, textEncoding, baseURL);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    contentLoads_.push_back(ContentLoad{html, "text/html", "utf-8", baseURL});
    loading_ = true;
    if (WebPage* page = ensurePage()) page->loadHTML(html, baseURL);
}

void WebView::stopLoading() {
    // A finish reported after this is dropped by finishLoad(), while a failure still reaches the
    // delegate.
    loading_ = false;
    if (page_) page_->stop();
}

void WebView::reload() {
    // Counts calls, including those with nothing to reload and those the delegate turns down.
    ++reloadCount_;
    if (current_.empty() || !navigate(current_, WebNavigationType::Reload)) return;
    if (page_) page_->reload();
}

void WebView::goBack() {
    if (!canGoBack()) return;
    const int target = historyIndex_ - 1;
    // Copied before the delegate is asked, since a load it starts from its callback can change
    // history_. The index moves only on consent: from index 2 of three entries, target 1 is loaded
    // and entry 2 stays for goForward().
    const std::string url = history_[target];
    if (!navigate(url, WebNavigationType::BackForward)) return;
    historyIndex_ = target;
    if (WebPage* page = ensurePage()) page->load(url);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    const int target = historyIndex_ + 1;
    const std::string url = history_[target];
    if (!navigate(url, WebNavigationType::BackForward)) return;
    historyIndex_ = target;
    if (WebPage* page = ensurePage()) page->load(url);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    scripts_.push_back(script);
    if (WebPage* page = ensurePage()) page->runScript(script);
    return std::string();
}

void WebView::setScalesPageToFit(bool on) {
    // Kept even without a page, so that ensurePage() can hand it to one made later.
    scalesPageToFit_ = on;
    if (page_) page_->setScalesToFit(on);
}

bool WebView::handleKey(int keyCode, bool pressed, const std::string& text) {
    if (!page_ || keyCode == kKeyEscape || isHidden() || !window()) return false;
    page_->key(keyCode, pressed, text);
    return true;
}

void WebView::setFrame(const Rect& frame) {
    ++frameChanges_;
    View::setFrame(frame);
    // The page takes whole units, so the size is rounded to the nearest: a width of 320.5 becomes
    // 321.
    if (page_) page_->resize(static_cast<int>(std::lround(frame.size.width)), static_cast<int>(std::lround(frame.size.height)),
                             contentScaleFactor());
}

void WebView::setContentScaleFactor(double scale) {
    View::setContentScaleFactor(scale);
    if (page_) page_->resize(static_cast<int>(std::lround(bounds().size.width)),
                             static_cast<int>(std::lround(bounds().size.height)), contentScaleFactor());
}

WebPage* WebView::ensurePage() {
    // A failed create leaves page_ null, so the next call tries again.
    if (!page_ && Environment::current().webPages) {
        const Rect b = bounds();
        page_ = WebPage::create(*this, static_cast<int>(std::lround(b.size.width)),
                                static_cast<int>(std::lround(b.size.height)), contentScaleFactor());
        if (page_ && scalesPageToFit_) page_->setScalesToFit(true);
    }
    return page_.get();
}

void WebView::refuse(const std::string& url, const char* why) {
    ge::logWarning("host: a page at %s is not loaded: %s", addressForLog(url).c_str(), why);
    // The weak pointer keeps a pending failure from extending the view's life; if the view goes
    // first, nothing is reported.
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    performAfterDelay([weak, url] {
        if (auto self = weak.lock()) self->failLoad(url, kErrorRefusedAddress);
    }, 0);
}

void WebView::contentTouches(const TouchSet& touches, TouchPhase phase) {
    if (!page_ || touches.empty()) return;
    if (phase == TouchPhase::Began) becomeFirstResponder();
    // Only the first touch of the set drives the page's single pointer.
    const Point p = touches.front()->locationInView(this);
    // The page counts from the view's corner, so the bounds origin is taken off: y 100 with an
    // origin of 40 becomes 60.
    page_->pointer(phase, p.x - bounds().origin.x, p.y - bounds().origin.y);
}

bool WebView::scrollWheel(const Point& inWindow, double dx, double dy) {
    if (!page_) return View::scrollWheel(inWindow, dx, dy);
    const Point p = convertPointFromView(inWindow, nullptr);
    page_->wheel(p.x - bounds().origin.x, p.y - bounds().origin.y, dx, dy);
    return true;
}

bool WebView::pageShouldNavigate(const std::string& url, WebNavigationType type) {
    // The answer tells the page whether to go on, so no load() is issued here. A refused address
    // still reports its failure through refuse().
    if (!navigate(url, type)) return false;
    if (isAllowedPageAddress(url)) return true;
    refuse(url, "only https, or http to 127.0.0.1, is loaded");
    return false;
}

void WebView::pageDidFinish(const std::string& url) {
    // The page may end at another address than the one requested; current_ follows it, but the
    // history entry doesn't. An empty url keeps the old value.
    if (!url.empty()) current_ = url;
    finishLoad();
}

void WebView::pageDidFail(const std::string& url, int code) { failLoad(url, code); }

void WebView::pageDrew(Image picture) { setContent(std::move(picture)); }

void WebView::finishLoad() {
    if (!loading_) return;
    // Lowered before the callback, so a load the delegate starts there keeps its own raised flag.
    loading_ = false;
    // The delegate may drop the last owner of this view.
    std::shared_ptr<WebView> hold = sharedAs<WebView>();
    if (delegate_) delegate_->webViewDidFinishLoad(*this);
}

void WebView::failLoad(const std::string& failingURL, int code) {
    // Unlike finishLoad(), there is no test of loading_, so a failure is passed on even when
    // nothing is loading.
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
        // A new address drops the entries ahead of the index: with a, b, c at index 1, loading d
        // leaves a, b, d at index 2. On the first load the index is -1, so the list is cut to 0
        // entries and the new one gets index 0.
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
