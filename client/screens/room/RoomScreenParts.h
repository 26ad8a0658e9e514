// The pieces the room screen and its dialogs (loudspeaker, chat, player card, gift) are built from: the
// centred box, labels, nine-slice frames, buttons and panels bound to the modal base's
// dispatchers, and the chat code of an expression cell. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "math/Color.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace ge {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
class Layout;
} // namespace ui
namespace ui {
class ListView;
}
} // namespace ge
class CBaseLayer;
class CMaskLayer;

// A panel of the size at the centre of the visible area; its touches go to its widgets.
ge::ui::Layout* AddDialogBox(ge::Node* dialog, const ge::Size& size);
// A panel that only holds widgets.
ge::ui::Layout* AddDialogHolder(ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor, const ge::Vec2& at);
// A panel whose tap reaches the dialog's group B with the id; tag as given.
ge::ui::Layout* AddDialogCell(CMaskLayer* dialog, ge::Node* parent, const ge::Size& size, const ge::Vec2& anchor,
                              const ge::Vec2& at, int id, int tag);
// A left-aligned label in the lobby font; a zero size lets it take its text's size.
ge::Label* AddDialogLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Vec2& anchor,
                          const ge::Vec2& at, const ge::Color4B& colour, const std::string& text);
void AddDialogNineSlice(ge::Node* parent, const char* name, const ge::Rect& insets, const ge::Size& size,
                        const ge::Vec2& anchor, const ge::Vec2& at);
ge::Sprite* AddDialogSprite(ge::Node* parent, const std::string& name, const ge::Vec2& anchor, const ge::Vec2& at);
// Message rows of the room's and the chat dialog's lists: the oldest row goes when the list holds
// maxRows; the new row is as big as its laid-out rich text (of richSize, expressions from the
// 30- or 44-point sheet), with the kind's icon at its top left; the list grows to reach it and
// jumps to its bottom.
struct tagMessageRowStyle {
    ge::Size richSize;
    float fontSize;
    bool largeExpressions;   // "express44.png", else "express30.png"
};
void AddMessageRow(ge::ui::ListView* list, size_t maxRows, uint32_t kind, const std::string& text,
                   const tagMessageRowStyle& style);

// "/:01" for cell 0 up to "/:55" for cell 54: the code the chat text carries for the expression.
std::string ExpressionCode(int cellTag);
