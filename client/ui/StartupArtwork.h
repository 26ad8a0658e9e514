// The start-up picture the options screen, the loading screen and the hot-update dialog share:
// the background at the centre of the visible area with the logo, a caption strip and the
// frame of the progress bar on it, and the bar over that frame. Main thread only.
#pragma once

namespace ge {
class Node;
class Sprite;
namespace ui {
class Layout;
class LoadingBar;
} // namespace ui
} // namespace ge

struct tagStartupArtwork {
    ge::ui::Layout* background;   // null when it could not be made
    ge::Sprite* caption;          // null when the frame is missing
};

// Pictures that are missing are left out.
tagStartupArtwork AddStartupArtwork(ge::Node* parent, const char* caption);
// The bar of the sprite frame "fill.png" over the bar frame, at its initial percentage.
ge::ui::LoadingBar* AddStartupProgressBar(ge::ui::Layout* background);
