// ge::extension::TableViewCell. Main thread only.
#include "extensions/scroll-view/TableViewCell.h"

#include <new>

namespace ge {
namespace extension {

TableViewCell* TableViewCell::create() {
    auto* cell = new (std::nothrow) TableViewCell();
    if (cell && cell->init()) {
        cell->autorelease();
        return cell;
    }
    delete cell;
    return nullptr;
}

} // namespace extension
} // namespace ge
