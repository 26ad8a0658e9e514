// The screen overlays as the screens show them. Main thread only.
#include "client/app/IScreenOverlays.h"

#include "base/Log.h"
#include "client/app/ScreenOverlays.h"

namespace {

// Supplies a default set of overlays: message boxes and waiting panels become log lines, while
// toasts go on to the free ShowToast function.
class CScreenOverlaysDefault : public IScreenOverlays {
public:
    void ShowMessageBox(ge::Node* node, const std::string& text, int buttonStyle,
                        const MessageBoxResult& result) override {
        (void)node;
        (void)buttonStyle;
        (void)result;
        // Only the text is used; result is not called, so no answer comes back from this box.
        ge::log("[message box] %s", text.c_str());
    }
    void ShowWaittingLayer(ge::Node* node, const std::string& text, const std::function<void()>& onClose,
                           bool closeVisible) override {
        (void)node;
        (void)onClose;
        (void)closeVisible;
        ge::log("[waiting] %s", text.c_str());
    }
    void CloseWaittingLayer(ge::Node*) override {}
    // The leading :: below selects the free function; without it the method would call itself
    // endlessly.
    void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position) override {
        ::ShowToast(node, text, opacity, position);
    }
};

} // namespace

IScreenOverlays* IScreenOverlays::GetDefault() {
    // Built on the first call and shared by all callers, who must not delete it.
    static CScreenOverlaysDefault overlays;
    return &overlays;
}
