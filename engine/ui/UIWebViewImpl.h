// ge::experimental::ui::WebViewImpl: the web view widget's device side: forwards the widget's
// commands to its UIWebViewWrapper, re-places the host view at each draw with a changed
// transform and routes the host view's events to the widget's callbacks. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class UIWebViewWrapper;

namespace ge {
struct Color4B;
class Mat4;
class Renderer;
namespace experimental {
namespace ui {

class WebView;

class WebViewImpl {
public:
    explicit WebViewImpl(WebView* webView);
    virtual ~WebViewImpl();

    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void setVisible(bool visible);

    void loadUrl(const std::string& url);
    void reload();
    void evaluateJS(const std::string& script);
    void setScalesPageToFit(bool scalesPageToFit);
    // Four bytes whose meaning the device leaves open: ignored.
    void setViewOption(const Color4B& option);

    UIWebViewWrapper* getWrapper() const { return uiWebViewWrapper.get(); }

private:
    std::shared_ptr<UIWebViewWrapper> uiWebViewWrapper;
    WebView* webView;  // not held: the view that owns this object
};

} // namespace ui
} // namespace experimental
} // namespace ge
