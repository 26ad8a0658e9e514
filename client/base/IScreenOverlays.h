// IScreenOverlays: the overlays a screen shows on itself (message box, waiting overlay,
// toast), as the room connection and the game bridge use them. GetDefault() shows the real
// overlays; tests put a recording double in its place. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ge {
class Node;
}

// Called with the tag of the pressed button; 0 is the confirming one.
using MessageBoxResult = std::function<void(int buttonTag)>;

// Message box buttons: the confirming one alone, or confirming and cancelling.
enum MessageBoxStyle : int { kMessageBoxOneButton = 1, kMessageBoxTwoButtons = 16 };

// Where a toast sits on the screen, and the box opacity every client toast uses.
enum ToastPosition : int { kToastTop = 0, kToastCentre = 1, kToastBottom = 2 };
constexpr uint8_t kToastOpacity = 200;
// Toasts after web calls: box opacity 200 at the screen centre.
constexpr uint8_t kReplyToastOpacity = kToastOpacity;
constexpr int kReplyToastPosition = kToastCentre;

class IScreenOverlays {
public:
    virtual ~IScreenOverlays() = default;

    // buttonStyle: a MessageBoxStyle.
    virtual void ShowMessageBox(ge::Node* node, const std::string& text, int buttonStyle,
                                const MessageBoxResult& result) = 0;
    // onClose runs when the close button is pressed (may be empty).
    virtual void ShowWaittingLayer(ge::Node* node, const std::string& text, const std::function<void()>& onClose,
                                   bool closeVisible) = 0;
    virtual void CloseWaittingLayer(ge::Node* node) = 0;
    // position: a ToastPosition.
    virtual void ShowToast(ge::Node* node, const std::string& text, uint8_t opacity, int position) = 0;

    static IScreenOverlays* GetDefault();
};
