// CButtonBar: a group of tab buttons of which one is shown selected (its pressed look). The
// buttons belong to the node tree: the bar neither retains nor releases them. Main thread only.
#pragma once

#include <vector>

#include "base/Ref.h"

namespace ge {
namespace ui {
class Button;
}
} // namespace ge

class CButtonBar : public ge::Ref {
public:
    CButtonBar() = default;
    ~CButtonBar() override = default;

    void AddButton(ge::ui::Button* button);
    // Highlights the button at index and shows every other one normal; an index outside the
    // bar leaves them all normal.
    void SelectButton(int index);

    const std::vector<ge::ui::Button*>& GetButtons() const { return m_buttons; }

private:
    std::vector<ge::ui::Button*> m_buttons;
};
