// CWebViewLayer: the modal overlay that shows one page of the web service: a web view over
// the visible area but an 80-point strip at the bottom holding the refresh and close buttons.
// Pages load inside the view over http and https only; other schemes go to the system or are
// refused. Page addresses may carry the password digest: they are never logged. Main thread.
#pragma once

#include <string>

#include "client/ui/CMaskLayer.h"

namespace ge {
namespace ui {
class Layout;
}
namespace experimental {
namespace ui {
class WebView;
}
} // namespace experimental
} // namespace ge

class IScreenOverlays;

class CWebViewLayer : public CMaskLayer {
public:
    enum emBtnID { BTN_CLOSE = 0, BTN_REFRESH = 1 };

    // The strip under the page, and the buttons' right edges from the right of the visible area.
    static constexpr float kButtonStripHeight = 80.0f;
    static constexpr float kCloseRightInset = 50.0f;
    static constexpr float kRefreshRightInset = 200.0f;

    static CWebViewLayer* create();

    bool init() override;
    // scaleToFit not 0: pages are scaled to the view's width. A page already open is replaced.
    void OpenUrl(const std::string& url, int scaleToFit);

    void OnWidgetClickA(ge::Ref* sender, int id) override;
    // Only touches outside the panel (outside the visible area) reach the sheet.
    void OnLayerTouchEnded(ge::Touch* touch, ge::Event* event) override;

    // http and https load in the view; mail, phone and text links go to the system; the rest
    // is refused.
    bool OnShouldStartLoading(ge::experimental::ui::WebView* sender, const std::string& url);
    // Turns off the long-press menu and text selection in the page.
    void OnDidFinishLoading(ge::experimental::ui::WebView* sender, const std::string& url);
    // Toasts; the layer stays open so the user can refresh or close.
    void OnDidFailLoading(ge::experimental::ui::WebView* sender, const std::string& url);

    const std::string& GetUrl() const { return m_url; }
    int GetMode() const { return m_mode; }
    ge::ui::Layout* GetPageFrame() const { return m_pFrame; }
    ge::experimental::ui::WebView* GetWebView() const { return m_pWebView; }

    // The toast of a failure goes through these (the real overlays unless a test sets others).
    void SetOverlays(IScreenOverlays* overlays) { m_overlays = overlays; }

private:
    IScreenOverlays* Overlays() const;
    CWebViewLayer() = default;

    ge::ui::Layout* m_pFrame = nullptr;                  // child of the panel
    ge::experimental::ui::WebView* m_pWebView = nullptr;  // child of the frame
    IScreenOverlays* m_overlays = nullptr;  // not held: a test's, which outlives the layer
    std::string m_url;
    int m_mode = 0;
};

// The fixed texts of the page layer.
extern const char* const kWebViewLoadFailedText;
extern const char* const kWebViewNoCalloutScript;
extern const char* const kWebViewNoSelectScript;
