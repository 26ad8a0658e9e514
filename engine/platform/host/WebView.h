// host::WebView: a view that loads pages. The host never fetches or renders anything: it asks
// its delegate before every navigation, records requests, loads, scripts and settings, and
// reports a page's end only when told (finishLoad / failLoad, as the network would), so callers
// can be checked. Main thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/View.h"

namespace host {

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

class WebView : public View {
    HOST_DECLARE_CLASS(WebView, View)
public:
    static std::shared_ptr<WebView> create(const Rect& frame = Rect());
    explicit WebView(const Rect& frame = Rect()) : View(frame) {}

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

    void stopLoading() { loading_ = false; }
    // Asks the delegate again (type Reload) for the current page and starts it anew.
    void reload();
    int reloadCount() const { return reloadCount_; }
    bool canGoBack() const { return historyIndex_ > 0; }
    bool canGoForward() const { return historyIndex_ + 1 < static_cast<int>(history_.size()); }
    void goBack();
    void goForward();

    // Recorded; nothing runs, so the result is always empty.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on) { scalesPageToFit_ = on; }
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
    int frameChangeCount() const { return frameChanges_; }

    // The host's side of a load: a link the user follows in the page, and the end of the load.
    bool followLink(const std::string& url) { return navigate(url, WebNavigationType::LinkClicked); }
    void finishLoad();
    // A failure naming the URL (empty: none named, as for a cancelled load).
    void failLoad(const std::string& failingURL, int code = -1009);

private:
    bool navigate(const std::string& url, WebNavigationType type);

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
