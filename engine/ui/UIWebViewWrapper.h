// UIWebViewWrapper: the web view widget's platform side: makes the host web view on first
// need, puts it over the engine's GL view, loads pages and reports the host view's delegate
// events through four function objects. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host/Object.h"
#include "platform/host/WebView.h"

class UIWebViewWrapper : public host::Object, public host::WebViewDelegate {
    HOST_DECLARE_CLASS(UIWebViewWrapper, Object)
public:
    static std::shared_ptr<UIWebViewWrapper> webViewWrapper();
    // The host's web engine started before any view needs it.
    static bool startEngine();
    UIWebViewWrapper() = default;
    // Detaches from the view and takes it off the screen.
    ~UIWebViewWrapper() override;

    std::function<bool(const std::string&)> shouldStartLoading;
    std::function<void(const std::string&)> didFinishLoading;
    std::function<void(const std::string&)> didFailLoading;
    std::function<void(const std::string&)> onJsCallback;

    // Null until first needed.
    host::WebView* uiWebView() const { return uiWebView_.get(); }
    const std::string& jsScheme() const { return jsScheme_; }

    // Makes the view when there is none and attaches it to the GL view when it has no superview.
    void setupWebView();
    void setVisible(bool visible);
    void setFrame(double x, double y, double width, double height);
    void setJavascriptInterfaceScheme(const std::string& scheme) { jsScheme_ = scheme; }
    // These two make no view: before one exists they have no effect.
    void loadData(const std::string& data, const std::string& mimeType, const std::string& encoding,
                  const std::string& baseURL);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadUrl(const std::string& url);
    void loadFile(const std::string& path);
    void stopLoading();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void evaluateJS(const std::string& script);
    // Remembered, so a value set before the view exists still reaches it.
    void setScalesPageToFit(bool scalesPageToFit);

    // host::WebViewDelegate
    bool shouldStartLoadWithRequest(host::WebView& view, const std::string& url,
                                    host::WebNavigationType type) override;
    void webViewDidFinishLoad(host::WebView& view) override;
    void didFailLoadWithError(host::WebView& view, const host::WebError& error) override;

private:
    std::shared_ptr<host::WebView> uiWebView_;
    std::string jsScheme_;
    bool scalesPageToFit_ = false;
};
