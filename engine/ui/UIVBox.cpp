// ge::ui::VBox: the column layout's making. Main thread only.
#include "ui/UIVBox.h"

#include <new>

#include "ui/UIBoxFactory.h"

namespace ge {
namespace ui {

// Builds a Layout whose type is set to vertical during init; both factories pass a new object and
// the matching init method to createInitializedBox, and the sized init runs the plain one first.
VBox* VBox::create() { return createInitializedBox(new (std::nothrow) VBox(), &VBox::init); }

VBox* VBox::create(const Size& size) {
    return createInitializedBox<VBox, const Size&>(new (std::nothrow) VBox(), &VBox::initWithContentSize, size);
}

bool VBox::init() {
    if (!Layout::init()) return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

bool VBox::initWithContentSize(const Size& size) {
    if (!init()) return false;
    setContentSize(size);
    return true;
}

} // namespace ui
} // namespace ge
