// ge::experimental::ui::WebView: the widget's calls passed to its WebViewImpl. Main thread only.
#include "ui/UIWebView.h"

#include <new>

#include "ui/UIWebViewImpl.h"

namespace ge {
namespace experimental {
namespace ui {

// Hands the widget's own pointer to the implementation, whose event forwarders capture it and look
// up the callbacks held here at each event.
WebView::WebView() : impl(new WebViewImpl(this)) {}

WebView::~WebView() {
    // Done in the destructor body, while the callback members the forwarders read still exist; the
    // implementation empties those forwarders before it lets go of its wrapper.
    delete impl;
    impl = nullptr;
}

WebView* WebView::create() {
    auto* view = new (std::nothrow) WebView();
    if (view && view->init()) {
        view->autorelease();
        return view;
    }
    // Reached when allocation or init fails; deleting null is harmless, and a widget whose init
    // failed was never given to the autorelease pool.
    delete view;
    return nullptr;
}

void WebView::loadUrl(const std::string& url) { impl->loadUrl(url); }

void WebView::reload() { impl->reload(); }

void WebView::evaluateJS(const std::string& script) { impl->evaluateJS(script); }

void WebView::setScalesPageToFit(bool scalesPageToFit) { impl->setScalesPageToFit(scalesPageToFit); }

void WebView::setViewOption(const Color4B& option) { impl->setViewOption(option); }

void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    impl->draw(renderer, transform, flags);
}

void WebView::setVisible(bool visible) {
    Widget::setVisible(visible);
    // Node's constructor may set visibility before the implementation exists.
    if (impl) impl->setVisible(visible);
}

ge::ui::Widget* WebView::createCloneInstance() { return create(); }

void WebView::copySpecialProperties(ge::ui::Widget* model) {
    auto* other = dynamic_cast<WebView*>(model);
    if (!other) return;
    // Only the callbacks are copied, not the page or its scaling. The clone has its own
    // implementation, so these callbacks receive the clone as sender.
    onShouldStartLoading = other->onShouldStartLoading;
    onDidFinishLoading = other->onDidFinishLoading;
    onDidFailLoading = other->onDidFailLoading;
    onJSCallback = other->onJSCallback;
}

} // namespace ui
} // namespace experimental
} // namespace ge
