// ge::experimental::ui::WebView: a widget that shows a web page in a host web view laid over
// the GL view at the widget's place. It draws nothing itself: commands, visibility and draw go
// to its WebViewImpl, which calls back the function objects held here. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "ui/UIWidget.h"

namespace ge {
struct Color4B;
namespace experimental {
namespace ui {

class WebViewImpl;

class WebView : public ge::ui::Widget {
public:
    using ccWebViewShouldStartLoading = std::function<bool(WebView* sender, const std::string& url)>;
    using ccWebViewCallback = std::function<void(WebView* sender, const std::string& url)>;

    static WebView* create();
    // Starts the device's web engine now rather than with the first page's load, which would
    // take a frame's time several times over; false when it cannot start.
    static bool startEngine();
    ~WebView() override;

    void loadUrl(const std::string& url);
    void reload();
    // The result is not returned.
    void evaluateJS(const std::string& script);
    void setScalesPageToFit(bool scalesPageToFit);
    // Four bytes whose meaning the device leaves open; the device view ignores them.
    void setViewOption(const Color4B& option);

    // An empty function object clears the callback; without a should-start callback every
    // navigation proceeds.
    void setOnShouldStartLoading(const ccWebViewShouldStartLoading& callback) { onShouldStartLoading = callback; }
    void setOnDidFinishLoading(const ccWebViewCallback& callback) { onDidFinishLoading = callback; }
    void setOnDidFailLoading(const ccWebViewCallback& callback) { onDidFailLoading = callback; }
    const ccWebViewShouldStartLoading& getOnShouldStartLoading() const { return onShouldStartLoading; }
    const ccWebViewCallback& getOnDidFinishLoading() const { return onDidFinishLoading; }
    const ccWebViewCallback& getOnDidFailLoading() const { return onDidFailLoading; }
    // Navigations to the reserved script scheme; nothing in this widget sets it.
    const ccWebViewCallback& getOnJSCallback() const { return onJSCallback; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void setVisible(bool visible) override;

    WebViewImpl* getImpl() const { return impl; }

protected:
    WebView();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

private:
    ccWebViewShouldStartLoading onShouldStartLoading;
    ccWebViewCallback onDidFinishLoading;
    ccWebViewCallback onDidFailLoading;
    ccWebViewCallback onJSCallback;
    WebViewImpl* impl = nullptr;
};

} // namespace ui
} // namespace experimental
} // namespace ge
