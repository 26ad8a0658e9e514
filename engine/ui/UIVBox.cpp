// ge::ui::VBox. Main thread only.
#include "ui/UIVBox.h"

#include <new>

namespace ge {
namespace ui {

VBox* VBox::create() {
    auto* box = new (std::nothrow) VBox();
    if (!box) return nullptr;
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

VBox* VBox::create(const Size& size) {
    auto* box = new (std::nothrow) VBox();
    if (!box) return nullptr;
    if (!box->initWithContentSize(size)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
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
