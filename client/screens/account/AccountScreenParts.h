// The parts the account screens (registration, password recovery, mobile binding, bank
// password) share: the background with its top bar, title and back button, the form's captions
// and edit boxes, and the input checks that toast their failure. Main thread only.
#pragma once

#include <string>

#include "math/Vec2.h"
#include "math/Size.h"

namespace ge {
class Node;
namespace ui {
class Button;
class EditBox;
class Layout;
} // namespace ui
} // namespace ge
class CBaseLayer;

// The account screens' back button carries id 0 of touch group A.
constexpr int kAccountBackButtonId = 0;

// Background "bg1.png" centred on the visible area, and in it the top bar with the two bar
// pictures, the title picture and the back button (bound to group A id 0, handed back through
// backButton when given). Returns the background.
ge::ui::Layout* AddAccountScreenFrame(CBaseLayer* screen, const std::string& title,
                                      ge::ui::Button** backButton = nullptr);
// A holder panel of the size on the background, centred at the visible position; it takes no
// touches of its own.
ge::ui::Layout* AddAccountForm(ge::ui::Layout* background, const ge::Size& size, const ge::Vec2& visiblePosition);
// A caption of the form: 28 points, the palette's peach, right-aligned, anchored at its top right.
void AddAccountCaption(ge::Node* form, const char* text, float x, float y);
// An edit box over "inputbox1_nor.png", anchored at its top left: 24 points, the palette's box brown.
ge::ui::EditBox* AddAccountEditBox(ge::Node* form, const ge::Size& size, const ge::Vec2& position, int maxLength,
                                   const char* placeholder, bool password = false);
// A button of sprite frames (empty names: none), anchored as given, bound to group A with id.
ge::ui::Button* AddAccountButton(CBaseLayer* screen, ge::Node* parent, const char* normal, const char* pressed,
                                 const char* disabled, const ge::Vec2& anchor, const ge::Vec2& position, int id);
// A panel bound to group B with id.
ge::ui::Layout* AddAccountTouchArea(CBaseLayer* screen, ge::Node* parent, const ge::Size& size,
                                    const ge::Vec2& anchor, const ge::Vec2& position, int id);

// The text of an edit box ("" without one).
std::string EditBoxText(const ge::ui::EditBox* box);
// A toast on the node: box opacity 200 at the centre.
void ToastAccountText(ge::Node* node, const std::string& text);

// Input checks: false after toasting the failure on the screen.
bool CheckAccountMobile(ge::Node* screen, const std::string& mobile);
bool CheckAccountPassword(ge::Node* screen, const std::string& password);
bool CheckAccountSmsCode(ge::Node* screen, const std::string& code);
