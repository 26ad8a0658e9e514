// CShowInfoLayer: the modal information dialog listing lines of text in a box with a close
// button at its top right; closed only by that button. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ui/CMaskLayer.h"

namespace ge {
class Label;
namespace ui {
class Button;
class Layout;
class Scale9Sprite;
} // namespace ui
} // namespace ge

class CShowInfoLayer : public CMaskLayer {
public:
    static constexpr int kCloseButtonId = 0;
    // Space between lines and the margins around them.
    static constexpr float kLineGap = 28.0f;
    static constexpr float kMarginWidth = 80.0f;
    static constexpr float kMarginHeight = 96.0f;
    static constexpr float kTopMargin = 48.0f;

    static CShowInfoLayer* create();

    // Builds the panel, one label per line and the close button, sized around the lines.
    void SetInfoLines(const std::vector<std::string>& lines);
    void SetCloseCallback(const std::function<void()>& callback) { m_closeCallback = callback; }
    void OnWidgetClickA(ge::Ref* sender, int id) override;
    // A release of the close button.
    void PressClose();

    const std::vector<std::string>& GetInfoLines() const { return m_lines; }
    ge::ui::Layout* GetPanel() const { return m_panel; }
    ge::ui::Button* GetCloseButton() const { return m_closeButton; }
    const std::vector<ge::Label*>& GetLineLabels() const { return m_labels; }

protected:
    CShowInfoLayer() = default;

private:
    ge::ui::Layout* m_panel = nullptr;
    ge::ui::Button* m_closeButton = nullptr;
    std::vector<ge::Label*> m_labels;   // children of the panel
    std::vector<std::string> m_lines;
    std::function<void()> m_closeCallback;
};
