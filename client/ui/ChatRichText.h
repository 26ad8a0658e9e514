// Chat text as the room shows it: split into text and expression pieces ("/:" followed by a
// number 1-55), and the pieces as rich-text elements, expressions cut from their sheets.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "math/Color.h"

namespace ge {
namespace ui {
class RichText;
} // namespace ui
} // namespace ge

struct tagChatPiece {
    std::string text;            // an expression piece holds its number as decimal digits
    bool isExpression = false;
};

void SplitChatText(const std::string& text, std::vector<tagChatPiece>& pieces);

// Appends the pieces (text pieces are UTF-8: peer texts are converted when they arrive; shown in
// the colour and size; expression n as cell
// n - 1 of "express44.png" or "express30.png") with tag = piece index, then lays the text out.
void AppendChatRichText44(ge::ui::RichText* richText, const std::vector<tagChatPiece>& pieces,
                          const ge::Color3B& color, float fontSize);
void AppendChatRichText30(ge::ui::RichText* richText, const std::vector<tagChatPiece>& pieces,
                          const ge::Color3B& color, float fontSize);
