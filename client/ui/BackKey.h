// The desktop's back key (Escape) in the lobby: it presses the topmost close or back button a
// person can reach on the running scene, as a tap on it does. Buttons under a modal dialog are
// out of reach, so a dialog without a close button takes the key and nothing happens. A scene
// that is not the lobby's (a game's) keeps the key for its own back key listeners, unless none
// of them answers it. Main thread.
#pragma once

#include <functional>

// The buttons it may press are marked with SetBackKeyButton.
#include "client/ui/BackKeyButtons.h"

namespace ge {
class Node;
namespace ui {
class Widget;
}
} // namespace ge

// The button Escape would press now, or null.
ge::ui::Widget* BackKeyTarget();
// Presses the target; false when there is none.
bool PressBackKey();
// Listens for the back key on the director's dispatcher ahead of the scene's listeners; a press
// that reached a button goes no further. While gameShowing answers true the key is the game's,
// whatever scene its screens are on; but when no script handler answered it between its press
// and its release (the game has none left, or it failed), gameWayOut is called on the release.
// Once per process; again after the director was reset.
void InstallBackKey(std::function<bool()> gameShowing, std::function<void()> gameWayOut = nullptr);
