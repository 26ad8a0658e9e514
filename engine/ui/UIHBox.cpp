// ge::ui::HBox: the row layout's making. Main thread only.
#include "ui/UIHBox.h"

#include <new>

#include "ui/UIBoxFactory.h"

namespace ge {
namespace ui {

// Makes a Layout whose type is set to HORIZONTAL: each create passes a new object and an init step
// to createInitializedBox, and the sized init runs the plain one before setting the size.
HBox* HBox::create() { return createInitializedBox(new (std::nothrow) HBox(), &HBox::init); }

HBox* HBox::create(const Size& size) {
    return createInitializedBox<HBox, const Size&>(new (std::nothrow) HBox(), &HBox::initWithContentSize, size);
}

bool HBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::HORIZONTAL);
    return true;
}

bool HBox::initWithContentSize(const Size& size) {
    if (!init()) return false;
    setContentSize(size);
    return true;
}

} // namespace ui
} // namespace ge
