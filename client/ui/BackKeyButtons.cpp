// The marked back-key buttons, held weakly. Main thread only.
#include "client/ui/BackKeyButtons.h"

#include <algorithm>
#include <vector>

#include "base/RefPtr.h"
#include "ui/UIWidget.h"

namespace {

// Keeps one shared list of weak references to marked widgets, so marking a button does not keep it
// alive. Each marking first drops entries whose widget is gone, then adds the button unless it is
// already listed; lookups compare pointers.
std::vector<ge::WeakRef<ge::ui::Widget>>& backKeyButtons() {
    static std::vector<ge::WeakRef<ge::ui::Widget>> buttons;
    return buttons;
}

} // namespace

void SetBackKeyButton(ge::ui::Widget* button) {
    if (!button) return;
    auto& buttons = backKeyButtons();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](const auto& b) { return !b.get(); }),
                  buttons.end());
    if (!IsBackKeyButton(button)) buttons.emplace_back(button);
}

bool IsBackKeyButton(const ge::Node* node) {
    for (const auto& button : backKeyButtons()) {
        if (button.get() == node) return true;
    }
    return false;
}
