// The parts the information screens share (rankings, news, activities, mail, game rules,
// feedback): the full-screen frame with its top bar and back button, the rows of the notice and
// activity lists, a long text that scrolls, and the question asked before a web page is opened
// away from Wi-Fi. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/ui/LayerWidgetDispatch.h"
#include "math/Color.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/UIWidget.h"

namespace ge {
class Label;
class Node;
class Ref;
namespace ui {
class Button;
class Layout;
class ListView;
} // namespace ui
} // namespace ge

// Colours of the information screens: titles on the light panels, the yellow of list titles and
// the cream of values on dark panels.
extern const ge::Color4B kInfoTitleColor;      // the palette's dark brown
extern const ge::Color4B kInfoHeadlineColor;   // the palette's gold
extern const ge::Color4B kInfoValueColor;      // the palette's cream

// The product name the mail and notice pages show beside their dates.
extern const char* const kInfoProductName;
extern const char* const kCellularBrowsingQuestion;

struct tagInfoScreenFrame {
    ge::ui::Layout* background = nullptr;   // "bg1.png", centred on the visible area
    ge::ui::Layout* topBar = nullptr;       // visible width x bar height, at the visible top-left
    ge::ui::Button* backButton = nullptr;   // centred in the 93 x 85 back box
};

struct tagDialogPanel {
    ge::ui::Layout* panel = nullptr;         // centred on the visible area, takes the touches on it
    ge::ui::Button* closeButton = nullptr;   // on the panel's top-right corner
};

// The frame of a dialog: the panel of the size with the 73-point header "fill_top2.png", the
// title (28 points, titleDrop below the panel's top) and the body "fill_bottom2.png" under it.
tagDialogPanel AddDialogPanel(ge::Node* parent, const ge::Size& size, const std::string& title, float titleDrop);

// The frame of a full-screen information screen. A title image also adds the title plate
// "top_center1.png" behind it, both in the middle of the bar (the 68-point bar of most screens);
// without one the bar holds only its art and the back box (the rankings' taller bar).
tagInfoScreenFrame AddInfoScreenFrame(ge::Node* screen, float barHeight, const std::string& titleImage);

// The 928 x 524 panel of the rankings and the feedback form, 42 points below the visible centre,
// with its header "fill_top3.png" and body "fill_bottom3.png" (on the frame's background).
ge::ui::Layout* AddInfoContentPanel(ge::Node* background);

// Tab button i gets the highlighted style and page i is shown when i is index; the others are
// normal and hidden.
void SelectInfoTab(const std::vector<ge::ui::Button*>& tabs, const std::vector<ge::ui::Layout*>& pages, int index);
// The item at index; null outside.
template <class T>
T* InfoItemAt(const std::vector<T*>& items, int index) {
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : nullptr;
}

// A page of the size in the middle of the visible area, moved 24 points down (on the frame's
// background).
ge::ui::Layout* AddInfoPage(ge::Node* background, const ge::Size& size);
// A label of that size with its text centred on each line, anchored middle-top at position.
ge::Label* AddCentredLabel(ge::Node* parent, const ge::Size& size, float fontSize, const ge::Color4B& colour,
                           const ge::Vec2& position, const std::string& text);

// The 960 x 400 area of the notice and activity lists, in the middle of the visible area moved
// down by drop points (on the frame's background).
ge::ui::Layout* AddInfoContentArea(ge::Node* background, float drop);
// Empties the area and puts a new vertical list of its size in it (rows 20 points apart).
ge::ui::ListView* ResetInfoList(ge::ui::Layout* area);

// The first count characters of a UTF-8 text, followed by "..." whatever the text's length.
std::string InfoPreview(const std::string& utf8, int count);

// One row of the notice and activity lists (960 x 120 on "listbg1.png"): three lines and the
// details button (tag = index), which is returned for the caller to bind.
ge::ui::Button* AddInfoListRow(ge::ui::ListView* list, int index, const std::string& title, const std::string& second,
                               const std::string& preview);

// A vertical list view of the size, anchored middle-top at position, holding one layout with a
// 24-point wrapped label (line height 35) of the text, so that a long text scrolls.
ge::ui::ListView* AddScrollingText(ge::Node* parent, const ge::Size& size, const ge::Vec2& position,
                                   const std::string& text);

// On Wi-Fi answer(0) runs at once, as if yes were pressed; otherwise a yes/no box on node asks
// first and answer gets the pressed button's tag (0 yes, 1 no).
void AskBeforeCellularBrowsing(ge::Node* node, const std::function<void(int buttonTag)>& answer);
