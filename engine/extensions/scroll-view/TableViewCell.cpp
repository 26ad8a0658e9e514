// ge::extension::TableViewCell: a cell made with no index. Main thread only.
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
