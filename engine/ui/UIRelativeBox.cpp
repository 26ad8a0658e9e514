// ge::ui::RelativeBox. Main thread only.
#include "ui/UIRelativeBox.h"

#include <new>

namespace ge {
namespace ui {

RelativeBox* RelativeBox::create() {
    auto* box = new (std::nothrow) RelativeBox();
    if (!box) return nullptr;
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

RelativeBox* RelativeBox::create(const Size& size) {
    auto* box = new (std::nothrow) RelativeBox();
    if (!box) return nullptr;
    if (!box->initWithContentSize(size)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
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
