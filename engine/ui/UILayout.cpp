// ge::ui::Layout. Main thread only.
#include "ui/UILayout.h"

#include <new>

namespace ge {
namespace ui {

Layout* Layout::create() {
    auto* layout = new (std::nothrow) Layout();
    if (!layout) return nullptr;
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

std::string Layout::getDescription() const { return "Layout"; }

bool Layout::init() {
    if (!Widget::init()) return false;
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    return true;
}

Widget* Layout::findNextFocusedWidget(FocusDirection, Widget* current) { return current; }

Widget* Layout::createCloneInstance() { return create(); }

} // namespace ui
} // namespace ge
