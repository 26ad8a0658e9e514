// CButtonBar: adding tab buttons and showing one of them selected. Main thread only.
#include "client/ui/CButtonBar.h"

#include "ui/UIButton.h"

void CButtonBar::AddButton(ge::ui::Button* button) {
    if (button) m_buttons.push_back(button);
}

void CButtonBar::SelectButton(int index) {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setBrightStyle(static_cast<int>(i) == index ? ge::ui::Widget::BrightStyle::HIGHLIGHT
                                                                  : ge::ui::Widget::BrightStyle::NORMAL);
    }
}
