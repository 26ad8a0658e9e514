// The screen overlays as the screens show them. Main thread only.
#include "client/base/IScreenOverlays.h"

#include "2d/node/Node.h"
#include "client/ui/ScreenOverlays.h"

namespace {

// Forwards the overlay interface to the free functions of the same names, so that code holding
// only an IScreenOverlays pointer can show them. The message box alone needs translating: its
// inner callback receives the pressed button's node, while the interface reports a number.
class CScreenOverlaysDefault : public IScreenOverlays {
public:
    void ShowMessageBox(ge::Node* node, const std::string& text, int buttonStyle,
                        const MessageBoxResult& result) override {
        PopupResultCallback callback;
        // An empty result leaves the callback empty as well; a wrapper around it would throw when
        // called.
        if (result) {
            // The button's tag is the answer, and -1 stands for a call without a button.
            callback = [result](ge::Node* button) { result(button ? button->getTag() : -1); };
        }
        ::ShowMessageBox(node, text, buttonStyle, callback);
    }
    void ShowWaittingLayer(ge::Node* node, const std::string& text, const std::function<void()>& onClose,
                           bool closeVisible) override {
        ::ShowWaittingLayer(node, text, onClose, closeVisible);
    }
    void CloseWaittingLayer(ge::Node* node) override { ::CloseWaittingLayer(node); }
    void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position) override {
        ::ShowToast(node, text, opacity, position);
    }
};

} // namespace

IScreenOverlays* IScreenOverlays::GetDefault() {
    // Made on the first call and kept until the program ends, so callers must not delete the
    // pointer.
    static CScreenOverlaysDefault overlays;
    return &overlays;
}
