// CPopupLayer: the message box a screen shows on itself, with one or two buttons. A least form on
// ge::Node: it keeps its texts and style and makes its button nodes; the lobby UI framework draws
// it. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

// Receives the pressed button; its tag 0 is the confirming one.
using PopupResultCallback = std::function<void(ge::Node* button)>;

class CPopupLayer : public ge::Node {
public:
    static constexpr int kButtonStyleOne = 1;
    static constexpr int kButtonStyleTwo = 16;
    static constexpr int kConfirmButtonTag = 0;
    static constexpr int kCancelButtonTag = 1;

    static CPopupLayer* create();

    void SetMessage(const std::string& text) { m_message = text; }
    void SetTitle(const std::string& text) { m_title = text; }
    // 1: one button (tag 0); 16: two buttons (tags 0 and 1).
    void SetButtonStyle(int style) { m_buttonStyle = style; }
    void SetResultCallback(const PopupResultCallback& callback) { m_resultCallback = callback; }
    // Makes the buttons of the style and shows the box.
    void Show();
    // A tap on one of the box's buttons: runs the callback with it, then closes the box.
    void PressButton(int buttonTag);

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetTitle() const { return m_title; }
    int GetButtonStyle() const { return m_buttonStyle; }
    ge::Node* GetButton(int buttonTag) const;

private:
    std::string m_message;
    std::string m_title;
    int m_buttonStyle = kButtonStyleOne;
    PopupResultCallback m_resultCallback;
    ge::Node* m_buttons = nullptr;   // holder of the button nodes, a child
};
