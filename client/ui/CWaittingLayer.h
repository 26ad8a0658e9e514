// CWaittingLayer: the modal waiting overlay: a turning spinner, a text and an optional close
// button whose release runs the callback and closes the overlay. It stays until its owner
// removes it, a new overlay replaces it or the user closes it. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "client/ui/CMaskLayer.h"

namespace ge {
class Label;
class Sprite;
namespace ui {
class Button;
class Layout;
class Scale9Sprite;
} // namespace ui
} // namespace ge

class CWaittingLayer : public CMaskLayer {
public:
    // Button id of the close button.
    static constexpr int kCloseButtonId = 0;

    static CWaittingLayer* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnWidgetClickA(ge::Ref* sender, int id) override;

    void SetTipText(const std::string& text);
    // Run by the close button.
    void SetCallback(const std::function<void()>& callback) { m_callback = callback; }
    void SetCloseVisible(bool visible);
    void Show() { setVisible(true); }
    // A release of the close button; nothing while the button is hidden.
    void PressClose();

    const std::string& GetTipText() const { return m_tipText; }
    bool IsCloseVisible() const { return m_closeVisible; }
    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::Sprite* GetSpinner() const { return m_spinner; }
    ge::Label* GetLabel() const { return m_label; }
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }

protected:
    CWaittingLayer() = default;

private:
    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Scale9Sprite* m_box = nullptr;
    ge::Sprite* m_spinner = nullptr;
    ge::Label* m_label = nullptr;
    ge::ui::Button* m_closeButton = nullptr;
    std::function<void()> m_callback;
    std::string m_tipText;
    bool m_closeVisible = true;
};
