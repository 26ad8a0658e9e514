// The buttons the desktop's back key (Escape) may press: a dialog's close, a screen's back, a
// message box's cancel or only button, marked as they are made. BackKey picks the topmost one a
// person can reach. Main thread only.
#pragma once

namespace ge {
class Node;
namespace ui {
class Widget;
}
} // namespace ge

// Marks the button; null is ignored. A button freed is forgotten.
void SetBackKeyButton(ge::ui::Widget* button);
bool IsBackKeyButton(const ge::Node* node);
