// The waiting panel shared by the waiting overlay and the HTTP request layer: a rounded box
// with a turning spinner and a text, sized around the text. Main thread only.
#pragma once

#include <string>

namespace ge {
class Label;
class Node;
class Sprite;
namespace ui {
class Layout;
class Scale9Sprite;
} // namespace ui
} // namespace ge

// Added to the text's width and height for the panel.
constexpr float kWaitingPanelPaddingWidth = 180.0f;
constexpr float kWaitingPanelPaddingHeight = 50.0f;
// The spinner's centre from the panel's left edge.
constexpr float kWaitingSpinnerX = 60.0f;

// Panel, box, spinner and label, each null when its image or font is missing.
void BuildWaitingPanel(ge::Node* parent, ge::ui::Layout*& panel, ge::ui::Scale9Sprite*& box, ge::Sprite*& spinner,
                       ge::Label*& label);
// Width min(text width + 180, visible width), also the wrap width; height text height + 50; the
// panel at the centre of the visible area, the close button (may be null) at its top right.
void LayOutWaitingPanel(const std::string& text, ge::ui::Layout* panel, ge::ui::Scale9Sprite* box,
                        ge::Sprite* spinner, ge::Label* label, ge::Node* closeButton);
// One full turn per second, forever.
void StartWaitingSpinner(ge::Sprite* spinner);
