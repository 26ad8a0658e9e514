// Chat text: its pieces and their rich-text elements. Main thread only.
#include "client/ui/ChatRichText.h"

#include <cstdlib>
#include <functional>

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/ui/SpriteHelpers.h"
#include "client/ui/WidgetHelpers.h"
#include "ui/UIRichText.h"

// Turns chat text into pieces and pieces into rich-text elements. SplitChatText looks for "/:"
// marks and appends text and expression pieces in order, without clearing the vector first; the
// two Append functions pass such pieces to one shared helper, each with its own sprite maker.
// "hi/:5!" becomes "hi", expression "5" and "!".
void SplitChatText(const std::string& text, std::vector<tagChatPiece>& pieces) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t mark = text.find("/:", pos);
        if (mark == std::string::npos) {
            pieces.push_back({text.substr(pos), false});
            return;
        }
        const size_t digitsAt = mark + 2;
        const size_t available = text.size() - digitsAt;
        size_t taken = 0;
        int number = 0;
        // The longest number that fits wins: in "/:123" 123 is out of range, so 12 is taken and
        // "3" stays as text. Three digits are tried for the sake of leading zeros, as in "/:007".
        for (size_t len = 3; len >= 1; --len) {
            if (len > available) {
                continue;
            }
            const std::string candidate = text.substr(digitsAt, len);
            if (!IsNumeric(candidate)) {
                continue;
            }
            const int value = std::atoi(candidate.c_str());
            if (value >= 1 && value <= 55) {
                taken = len;
                number = value;
                break;
            }
        }
        // Pushed even when empty: "/:5" gives "" and then the expression.
        pieces.push_back({text.substr(pos, mark - pos), false});
        if (taken) {
            // Written anew from the value, so "007" is stored as "7".
            pieces.push_back({std::to_string(number), true});
            pos = digitsAt + taken;
        } else {
            // The mark stays as plain text and the search goes on right behind it, so in "/:/:5"
            // the second mark is still found.
            pieces.push_back({"/:", false});
            pos = digitsAt;
        }
    }
}

namespace {

void spriteHelpersAppendChat(ge::ui::RichText* richText, const std::vector<tagChatPiece>& pieces,
                             const ge::Color3B& color, float fontSize,
                             const std::function<ge::Sprite*(int)>& expression) {
    if (!richText) return;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const tagChatPiece& piece = pieces[i];
        // The index in pieces, so a piece that is left out leaves a gap in the tags.
        const int tag = static_cast<int>(i);
        if (piece.isExpression) {
            // Pieces may come from anywhere: only a short decimal number names a cell.
            if (!IsNumeric(piece.text) || piece.text.size() > 3) {
                ge::logWarning("AppendChatRichText: \"%s\" is no expression number", piece.text.c_str());
                continue;
            }
            // Numbers count from 1 and cells from 0: "55" asks for cell 54. A null sprite leaves
            // the piece out.
            if (ge::Sprite* sprite = expression(std::atoi(piece.text.c_str()) - 1)) {
                // White leaves the picture's own colours; the colour passed in is for text.
                if (auto* element = CreateRichElementNode(tag, ge::Color3B::WHITE, sprite)) {
                    richText->pushBackElement(element);
                }
            }
        } else if (auto* element = CreateRichElementText(tag, piece.text, color, fontSize)) {
            richText->pushBackElement(element);
        }
    }
    // Once, after the last element, so the line is laid out as a whole.
    richText->formatText();
}

} // namespace

// The size in the name is that of the expressions; fontSize applies to the text pieces alone.
void AppendChatRichText44(ge::ui::RichText* richText, const std::vector<tagChatPiece>& pieces,
                          const ge::Color3B& color, float fontSize) {
    spriteHelpersAppendChat(richText, pieces, color, fontSize, CreateExpressionSprite44);
}

void AppendChatRichText30(ge::ui::RichText* richText, const std::vector<tagChatPiece>& pieces,
                          const ge::Color3B& color, float fontSize) {
    spriteHelpersAppendChat(richText, pieces, color, fontSize, CreateExpressionSprite30);
}
