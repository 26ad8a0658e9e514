// Horizontal and vertical text alignment shared by labels, text widgets and the device's text
// rendering. Plain values; any thread.
#pragma once

namespace ge {

enum class TextHAlignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment : int { TOP = 0, CENTER = 1, BOTTOM = 2 };

} // namespace ge
