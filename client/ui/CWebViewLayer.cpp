// CWebViewLayer: the page panel, its buttons and the page's navigation rule. Main thread only.
#include "client/ui/CWebViewLayer.h"

#include <cctype>

#include "base/Director.h"
#include "base/Log.h"
#include "client/settings/CAppSettings.h"
#include "client/base/IScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "platform/Application.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"
#include "ui/UIWebView.h"

// Shows one web page over the screen, with refresh and close buttons beneath it. init builds the
// panel, the buttons and an empty frame; OpenUrl puts a new web view into that frame and connects
// its three events to this layer. OnShouldStartLoading decides by the address's scheme whether the
// view may load it, OnDidFinishLoading adjusts the loaded page, and OnDidFailLoading shows a
// toast.
const char* const kWebViewLoadFailedText = "加载失败，请稍后重试";
// A const pointer at namespace scope is local to its file by default; the extern declarations in
// the header give these three external linkage.
const char* const kWebViewNoCalloutScript = "document.documentElement.style.webkitTouchCallout='none';";
const char* const kWebViewNoSelectScript = "document.documentElement.style.webkitUserSelect='none';";

namespace {

// The scheme in lower case; "" when the text has none.
std::string webViewLayerScheme(const std::string& url) {
    const size_t colon = url.find(':');
    // A colon in first place means an empty scheme, treated like no colon at all.
    if (colon == std::string::npos || colon == 0) return std::string();
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        // The character functions are undefined for negative values, which a plain char of a UTF-8
        // text can have.
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))) return std::string();
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

} // namespace

CWebViewLayer* CWebViewLayer::create() {
    auto* layer = new CWebViewLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CWebViewLayer::init() {
    if (!CMaskLayer::init()) return false;
    float width = 0.0f;
    float height = 0.0f;
    if (CAppSettings* settings = CAppSettings::GetInstance()) settings->GetVisibleSize(width, height);
    const ge::Size visible(width, height);
    ge::Vec2 origin;
    if (ge::Director* director = ge::Director::getInstance()) origin = director->getVisibleOrigin();

    ge::ui::Layout* panel = AddLayout(this, visible);
    if (!panel) return false;
    panel->setPosition(ge::Vec2(origin.x + width / 2, origin.y + height / 2));

    struct ButtonLook {
        const char* normal;
        const char* pressed;
        float rightInset;
        int id;
    };
    // The refresh button has no pressed look of its own.
    const ButtonLook buttons[] = {
        {"bt_close1_nor.png", "bt_close1_press.png", kCloseRightInset, BTN_CLOSE},
        {"bt_refresh1_nor.png", "bt_refresh1_nor.png", kRefreshRightInset, BTN_REFRESH},
    };
    // The anchor is the bottom right corner, so the insets measure to the right edges: in a width
    // of 1136 close ends at 1086 and refresh at 936. A missing button fails init, and create then
    // deletes the layer.
    for (const ButtonLook& look : buttons) {
        ge::ui::Button* button = AddButton(panel, look.normal, true, look.pressed, "", 1);
        if (!button) return false;
        button->setAnchorPoint(ge::Vec2(1.0f, 0.0f));
        button->setPosition(ge::Vec2(width - look.rightInset, 0.0f));
        // Copied for the listener, which runs after init has returned and the local table is gone.
        const int id = look.id;
        button->addTouchEventListener(
            [this, id](ge::Ref* sender, TouchEventType type) { OnWidgetTouchA(sender, type, id); });
    }

    // Hung from the panel's top, the frame leaves the strip free below it: of a height of 720 the
    // page gets 640.
    m_pFrame = AddLayout(panel, ge::Size(width, height - kButtonStripHeight));
    if (!m_pFrame) return false;
    m_pFrame->setAnchorPoint(ge::Vec2(0.5f, 1.0f));
    m_pFrame->setPosition(ge::Vec2(width / 2, height));
    return true;
}

void CWebViewLayer::OpenUrl(const std::string& url, int scaleToFit) {
    m_url = url;
    m_mode = scaleToFit;
    if (!m_pFrame) return;
    // One page at a time: a second view would stay on screen under the new one.
    if (m_pWebView) {
        m_pWebView->removeFromParent();
        // Cleared at once, so that if no new view can be made, refresh finds null and not the
        // removed view.
        m_pWebView = nullptr;
    }
    const ge::Size size = m_pFrame->getContentSize();
    ge::experimental::ui::WebView* view = AddWebView(m_pFrame, size);
    if (!view) return;
    view->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    view->setPosition(ge::Vec2(size.width / 2, size.height / 2));
    if (scaleToFit != 0) view->setScalesPageToFit(true);
    using ge::experimental::ui::WebView;
    // The handlers are set before loadUrl, so they are in place when the first load begins.
    view->setOnShouldStartLoading(
        [this](WebView* sender, const std::string& page) { return OnShouldStartLoading(sender, page); });
    view->setOnDidFinishLoading([this](WebView* sender, const std::string& page) { OnDidFinishLoading(sender, page); });
    view->setOnDidFailLoading([this](WebView* sender, const std::string& page) { OnDidFailLoading(sender, page); });
    m_pWebView = view;
    view->loadUrl(url);
}

void CWebViewLayer::OnWidgetClickA(ge::Ref*, int id) {
    switch (id) {
    case BTN_REFRESH:
        if (m_pWebView) m_pWebView->reload();
        break;
    case BTN_CLOSE: Close(); break;
    default: break;
    }
}

void CWebViewLayer::OnLayerTouchEnded(ge::Touch*, ge::Event*) { Close(); }

bool CWebViewLayer::OnShouldStartLoading(ge::experimental::ui::WebView*, const std::string& url) {
    const std::string scheme = webViewLayerScheme(url);
    // The scheme is already in lower case, so plain comparison is enough. An address without a
    // scheme gives "" and is refused at the end.
    if (scheme == "http" || scheme == "https") return true;
    if (scheme == "tel" || scheme == "mailto" || scheme == "sms") {
        // The system gets the address; false keeps the view on its present page.
        if (ge::Application* app = ge::Application::getInstance()) app->openURL(url);
        return false;
    }
    // The address is not logged: it may carry the digest.
    ge::logWarning("CWebViewLayer: refused a page of scheme '%s'", scheme.c_str());
    return false;
}

void CWebViewLayer::OnDidFinishLoading(ge::experimental::ui::WebView* sender, const std::string&) {
    if (!sender) return;
    // The styles are set on the loaded document, and the next page brings its own, so both scripts
    // run after each finished load.
    sender->evaluateJS(kWebViewNoCalloutScript);
    sender->evaluateJS(kWebViewNoSelectScript);
}

void CWebViewLayer::OnDidFailLoading(ge::experimental::ui::WebView*, const std::string&) {
    // The view is left in place, so the refresh button can still reload it.
    Overlays()->ShowToast(this, kWebViewLoadFailedText, kReplyToastOpacity, kReplyToastPosition);
}

// Without an override the default is asked for at each call and not stored.
IScreenOverlays* CWebViewLayer::Overlays() const { return m_overlays ? m_overlays : IScreenOverlays::GetDefault(); }
