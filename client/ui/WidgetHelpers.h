// Lobby widget helpers: rich-text elements in the lobby's font and colour conventions.
// Main thread only.
#pragma once

#include <string>

#include "math/Color.h"

namespace ge {
class Node;
namespace ui {
class RichElementCustomNode;
class RichElementText;
} // namespace ui
} // namespace ge

// The TrueType file every lobby text is drawn in.
extern const char* const kLobbyFontFile;

// Opacity 255, the lobby font.
ge::ui::RichElementText* CreateRichElementText(int tag, const std::string& text, const ge::Color3B& color,
                                               float fontSize);
// Opacity 255; the element holds the node.
ge::ui::RichElementCustomNode* CreateRichElementNode(int tag, const ge::Color3B& color, ge::Node* node);
