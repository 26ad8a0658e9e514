// The lobby's creation functions: every label, nine-slice sprite, panel, loading bar, switch and
// rich-text element of the lobby gets the same font, colours and anchors here. The Add forms add
// the object to the parent (default z order, no tag; a null parent adds nothing) and return it.
// Images are looked up as sprite frames first and as files second. Main thread only.
#pragma once

#include <string>

#include "client/ui/SpriteHelpers.h"
#include "math/Color.h"
#include "math/Rect.h"

namespace ge {
class Label;
class Node;
namespace ui {
class Button;
class EditBox;
class Layout;
class ListView;
class LoadingBar;
class RichElementCustomNode;
class RichElementText;
class RichText;
class Scale9Sprite;
class ScrollView;
class UIGETextField;
} // namespace ui
namespace extension {
class ControlSwitch;
}
} // namespace ge

// The TrueType file every lobby text is drawn in.
extern const char* const kLobbyFontFile;

// Opacity 255, the lobby font.
ge::ui::RichElementText* CreateRichElementText(int tag, const std::string& text, const ge::Color3B& color,
                                               float fontSize);
// Opacity 255; the element holds the node.
ge::ui::RichElementCustomNode* CreateRichElementNode(int tag, const ge::Color3B& color, ge::Node* node);

// The lobby's look.
constexpr float kLobbyFontSize = 24.0f;
extern const ge::Color4B kLobbyTextColor;       // opaque black
extern const ge::Color3B kLobbyPlaceholderColor;  // the palette's box brown

// An empty TrueType label in the lobby font, left and top aligned, black, anchored at its top
// left; a non-zero width also becomes the wrap width. Falls back to the system font (same
// name) when the font file cannot be used, so that text still shows.
ge::Label* CreateLabel(const ge::Size& dimensions, bool visible = true, float fontSize = kLobbyFontSize);
ge::Label* AddLabel(ge::Node* parent, const ge::Size& dimensions, bool visible = true,
                    float fontSize = kLobbyFontSize);
// The same with its colour and text, anchored at its top left at position.
ge::Label* AddPlacedLabel(ge::Node* parent, const ge::Size& dimensions, float fontSize, const ge::Color4B& colour,
                          const ge::Vec2& position, const std::string& text);

// Nine-slice sprite of a frame, else a file, without insets; the anchor is left as made.
ge::ui::Scale9Sprite* CreateScale9Sprite(const std::string& name);
// With the cap insets, anchored at its top left.
ge::ui::Scale9Sprite* AddScale9Sprite(ge::Node* parent, const ge::Rect& capInsets, const std::string& name);

// Touch-enabled panel of the size, anchored at its centre.
ge::ui::Layout* CreateLayout(const ge::Size& size);
ge::ui::Layout* AddLayout(ge::Node* parent, const ge::Size& size);
// Touch-enabled panel on the background image of the kind (0 file, 1 sprite frame), the image's
// size, anchored at its centre. A missing image leaves an empty panel of size zero.
ge::ui::Layout* AddImageLayout(ge::Node* parent, const std::string& background, int textureKind);

// Kind 1: an empty bar that loads the sprite frame; any other kind: a bar on the image file at
// percentage 0. Anchored at its centre.
ge::ui::LoadingBar* AddLoadingBar(ge::Node* parent, const std::string& textureName, int textureKind);

// Four sprites (anchor at their centres) and two empty labels make the switch; null when an
// image is missing.
ge::extension::ControlSwitch* AddControlSwitch(ge::Node* parent, const std::string& mask, const std::string& on,
                                               const std::string& off, const std::string& thumb, bool visible = true);

// Button of the three images (an empty name means none) and the kind (0 file, 1 sprite frame),
// anchored at its top left, titled in the lobby font at 24 points, black.
ge::ui::Button* AddButton(ge::Node* parent, const std::string& normal, bool visible, const std::string& pressed,
                          const std::string& disabled, int textureKind);
// Edit box on a nine-slice background: lobby font at 24 points, black, single line, the done
// key, placeholder in the lobby font and colour; anchored at its top left.
ge::ui::EditBox* AddEditBox(ge::Node* parent, const ge::Size& size, const std::string& background);
// Text input of the size (content and text area) in the lobby font: black, left and top aligned,
// placeholder in the lobby placeholder colour, anchored at its centre.
ge::ui::UIGETextField* AddTextField(ge::Node* parent, const ge::Size& size, const std::string& placeholder,
                                    bool visible = true, float fontSize = kLobbyFontSize);
// Rich text of the size, anchored at its centre.
ge::ui::RichText* AddRichText(ge::Node* parent, const ge::Size& size);
// Horizontal, touch-enabled, bouncing; anchored at its centre.
ge::ui::ScrollView* AddScrollView(ge::Node* parent, const ge::Size& size);
// Horizontal (items left to right), centred vertically, touch-enabled, bouncing; anchored at its
// centre. Screens listing rows top to bottom set the vertical direction on the result.
ge::ui::ListView* AddListView(ge::Node* parent, const ge::Size& size);
