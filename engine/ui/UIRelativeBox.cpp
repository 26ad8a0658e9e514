// ge::ui::RelativeBox: the relative layout's making. Main thread only.
#include "ui/UIRelativeBox.h"

#include <new>

#include "ui/UIBoxFactory.h"

namespace ge {
namespace ui {

// Makes a layout of the relative type: both create functions run an initialiser through
// createInitializedBox, and initWithContentSize calls init first, so the type is set before the
// size and a failed base init stops both.
RelativeBox* RelativeBox::create() { return createInitializedBox(new (std::nothrow) RelativeBox(), &RelativeBox::init); }

RelativeBox* RelativeBox::create(const Size& size) {
    return createInitializedBox<RelativeBox, const Size&>(new (std::nothrow) RelativeBox(), &RelativeBox::initWithContentSize, size);
}

bool RelativeBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::RELATIVE);
    return true;
}

bool RelativeBox::initWithContentSize(const Size& size) {
    if (!init()) return false;
    setContentSize(size);
    return true;
}

} // namespace ui
} // namespace ge
