// host::WebView: a view that shows web pages. It asks its delegate before every navigation,
// keeps to the address rules (https, or http to 127.0.0.1; tel: is refused, as a desktop has no
// telephone), records requests, loads and scripts, and has its WebPage (the web engine) fetch,
// run and draw them; the page's end or failure reaches the delegate. A touch on the page makes the
// view the first responder, and the keys typed then go to the page. With the environment's
// web pages off it only records, and finishLoad / failLoad stand for the network. Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/ContentView.h"
#include "platform/host/WebPage.h"

namespace host {

class WebPage;
class WebView;

enum class WebNavigationType : int { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3,
                                     FormResubmitted = 4, Other = 5 };

// The user-information key under which a failed load names its URL.
extern const char* const kWebErrorFailingURLStringKey;

struct WebError {
    int code = 0;
    std::map<std::string, std::string> userInfo;
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // False stops the navigation before anything loads.
    virtual bool shouldStartLoadWithRequest(WebView& /*view*/, const std::string& /*url*/,
                                            WebNavigationType /*type*/) {
        return true;
    }
    virtual void webViewDidFinishLoad(WebView& /*view*/) {}
    virtual void didFailLoadWithError(WebView& /*view*/, const WebError& /*error*/) {}
};

class WebView : public ContentView, private WebPageClient {
    HOST_DECLARE_CLASS(WebView, ContentView)
public:
    static std::shared_ptr<WebView> create(const Rect& frame = Rect());
    explicit WebView(const Rect& frame = Rect());
    ~WebView() override;

    // Whether a page may be loaded from url: https, or http to 127.0.0.1, or a page given as
    // text (about:blank, data:); anything else is refused with a log line.
    static bool isAllowedPageAddress(const std::string& url);
    // The scheme and host of url, for log lines: paths and queries may carry credentials (the
    // match ranking page's does), so they are never logged.
    static std::string addressForLog(const std::string& url);

    // Not owned; the delegate clears itself before it goes.
    void setDelegate(WebViewDelegate* delegate) { delegate_ = delegate; }
    WebViewDelegate* delegate() const { return delegate_; }

    // Every request is recorded, whether or not the delegate lets it start.
    void loadRequest(const std::string& url);
    const std::vector<std::string>& loadedRequests() const { return loaded_; }
    void loadData(const std::string& data, const std::string& mimeType, const std::string& textEncoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // What loadData / loadHTMLString were given, in order, with the base URL.
    struct ContentLoad {
        std::string content;
        std::string mimeType;
        std::string textEncoding;
        std::string baseURL;
    };
    const std::vector<ContentLoad>& contentLoads() const { return contentLoads_; }

    void stopLoading();
    // Asks the delegate again (type Reload) for the current page and starts it anew.
    void reload();
    int reloadCount() const { return reloadCount_; }
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < static_cast<int>(history_.size()); }
    void goBack();
    void goForward();

    // Recorded and run in the page; the result is not waited for, so it is always empty.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    // On: a page wider than the view is zoomed out to fit the view's width.
    void setScalesPageToFit(bool on);
    // The page scroll view's bounce flag.
    bool scrollViewBounces() const { return bounces_; }
    void setScrollViewBounces(bool on) { bounces_ = on; }

    // The URL of the page shown or loading; "" before the first navigation.
    const std::string& currentRequestURL() const { return current_; }
    bool isLoading() const { return loading_; }
    // Every navigation that started (the delegate allowed it), in order.
    const std::vector<std::string>& startedNavigations() const { return started_; }

    // Frame changes, counted so callers can see the view was left alone.
    void setFrame(const Rect& frame) override;
    // The wheel scrolls the page under the pointer.
    bool scrollWheel(const Point& inWindow, double dx, double dy) override;
    void setContentScaleFactor(double scale) override;
    int frameChangeCount() const { return frameChanges_; }

    // The page takes keys while the view is shown, in a window and the first responder;
    // Escape stays the back key.
    bool canBecomeFirstResponder() override { return page_ != nullptr; }
    bool handleKey(int keyCode, bool pressed, const std::string& text) override;

    // The host's side of a load: a link the user follows in the page, and the end of the load.
    bool followLink(const std::string& url) { return navigate(url, WebNavigationType::LinkClicked); }
    void finishLoad();
    // A failure naming the URL (empty: none named, as for a cancelled load).
    void failLoad(const std::string& failingURL, int code = -1009);

    // The page in the web engine, once one was loaded (null with web pages off).
    WebPage* page() const { return page_.get(); }

private:
    bool navigate(const std::string& url, WebNavigationType type);
    // The page, made on first need; null when web pages are off or the engine did not start.
    WebPage* ensurePage();
    // A refused address: a did-fail on the next pass, as the network would report it.
    void refuse(const std::string& url, const char* why);
    void contentTouches(const TouchSet& touches, TouchPhase phase) override;

    bool pageShouldNavigate(const std::string& url, WebNavigationType type) override;
    void pageDidFinish(const std::string& url) override;
    void pageDidFail(const std::string& url, int code) override;
    void pageDrew(Image picture) override;

    std::unique_ptr<WebPage> page_;

    WebViewDelegate* delegate_ = nullptr;
    std::vector<std::string> loaded_;
    std::vector<ContentLoad> contentLoads_;
    std::vector<std::string> scripts_;
    std::vector<std::string> started_;
    std::vector<std::string> history_;
    int historyIndex_ = -1;
    std::string current_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    bool bounces_ = true;
    int reloadCount_ = 0;
    int frameChanges_ = 0;
};

} // namespace host
