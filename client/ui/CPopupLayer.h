// CPopupLayer: the lobby's message box: a modal dialog with a title, a message and one or two
// buttons; the pressed button goes to the callback (tag 0 yes, 1 no, 2 cancel), then the box
// hides and closes. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/base/IScreenOverlays.h"
#include "client/ui/CMaskLayer.h"

namespace ge {
class Label;
namespace ui {
class Button;
class Layout;
} // namespace ui
} // namespace ge

// Receives the pressed button; its tag 0 is the confirming one.
using PopupResultCallback = std::function<void(ge::Node* button)>;

class CPopupLayer : public CMaskLayer {
public:
    // Button ids, also the buttons' tags.
    static constexpr int kConfirmButtonTag = 0;
    static constexpr int kCancelButtonTag = 1;
    static constexpr int kDismissButtonTag = 2;
    // The panel's size; the buttons' bottom edge.
    static constexpr float kPanelWidth = 504.0f;
    static constexpr float kPanelHeight = 318.0f;
    static constexpr float kButtonY = 45.0f;

    static CPopupLayer* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;

    void SetMessage(const std::string& text);
    void SetTitle(const std::string& text);
    // 16: yes and no side by side; any other style (1 in use): yes alone.
    void SetButtonStyle(int style);
    void SetResultCallback(const PopupResultCallback& callback) { m_resultCallback = callback; }
    void Show() { setVisible(true); }
    // A release of one of the box's visible buttons.
    void PressButton(int buttonTag);

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetTitle() const { return m_title; }
    int GetButtonStyle() const { return m_buttonStyle; }
    // Null for a tag outside 0-2 or a button whose image is missing.
    ge::ui::Button* GetButton(int buttonTag) const;
    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::Label* GetTitleLabel() const { return m_labels.size() > 0 ? m_labels[0] : nullptr; }
    ge::Label* GetMessageLabel() const { return m_labels.size() > 1 ? m_labels[1] : nullptr; }

protected:
    CPopupLayer() = default;

private:
    ge::ui::Layout* m_panel = nullptr;
    std::vector<ge::Label*> m_labels;          // title, message; children of the panel
    std::vector<ge::ui::Button*> m_buttons;    // yes, no, cancel; children of the panel
    PopupResultCallback m_resultCallback;
    std::string m_message;
    std::string m_title;
    int m_buttonStyle = kMessageBoxOneButton;
};
