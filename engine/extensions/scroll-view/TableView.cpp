// ge::extension::TableView: cell offsets, the cells in sight and the reuse queue. Main thread.
// Sections: Geometry; Cells; Visibility pass; Touches.
#include "extensions/scroll-view/TableView.h"

#include <algorithm>
#include <new>

#include "base/Touch.h"

namespace ge {
namespace extension {

// Cells are laid out in a row or column from the sizes the data source gives, and only those in
// sight are kept in the container. cellsPositions holds the start of each cell; offsetFromIndex
// and indexFromOffset translate between index and place. The table is its own scroll delegate, so
// each scroll notice runs scrollViewDidScroll, which queues cells that left the view in cellsFreed
// and asks the data source for the missing ones. cellsUsed and indices describe the same cells and
// must change together. After a change of count or sizes, updateCellPositions comes before
// _updateContentSize.
TableView* TableView::create(TableViewDataSource* source, const Size& size) { return create(source, size, nullptr); }

TableView* TableView::create(TableViewDataSource* source, const Size& size, Node* node) {
    auto* table = new (std::nothrow) TableView();
    if (!table) return nullptr;
    table->initWithViewSize(size, node);
    table->autorelease();
    table->setDataSource(source);
    table->updateCellPositions();
    table->_updateContentSize();
    return table;
}

TableView::~TableView() {
    indices.clear();
    cellsUsed.clear();
    cellsFreed.clear();
}

bool TableView::initWithViewSize(const Size& size, Node* node) {
    if (!ScrollView::initWithViewSize(size, node)) return false;
    cellsUsed.clear();
    indices.clear();
    vordering = VerticalFillOrder::BOTTOM_UP;
    // Set after the base init, which resets the direction to BOTH and the delegate to null.
    setDirection(Direction::VERTICAL);
    ScrollView::setDelegate(this);
    return true;
}

void TableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (vordering == order) return;
    vordering = order;
    if (!cellsUsed.empty()) reloadData();
}

// [SECTION] Geometry

ssize_t TableView::numberOfCells() {
    if (!dataSource) return 0;
    const ssize_t count = dataSource->numberOfCellsInTableView(this);
    // A negative count is read as an empty table, and a missing data source gives zero too, so
    // code behind a count above zero may use dataSource without a test.
    return count > 0 ? count : 0;
}

float TableView::cellPosition(ssize_t idx) const {
    if (cellsPositions.empty() || idx < 0) return 0.0f;
    const size_t i = static_cast<size_t>(idx);
    return i < cellsPositions.size() ? cellsPositions[i] : cellsPositions.back();
}

void TableView::updateCellPositions() {
    const ssize_t count = numberOfCells();
    // One entry more than there are cells: the last holds the total length. Heights 40, 60 and 50
    // give 0, 40, 100 and 150.
    cellsPositions.resize(static_cast<size_t>(count) + 1, 0.0f);
    if (count <= 0) return;
    float currentPos = 0.0f;
    for (ssize_t i = 0; i < count; ++i) {
        cellsPositions[static_cast<size_t>(i)] = currentPos;
        const Size cellSize = dataSource->tableCellSizeForIndex(this, i);
        currentPos += direction == Direction::HORIZONTAL ? cellSize.width : cellSize.height;
    }
    cellsPositions[static_cast<size_t>(count)] = currentPos;
}

void TableView::_updateContentSize() {
    Size size = Size::ZERO;
    const ssize_t count = numberOfCells();
    if (count > 0) {
        const float maxPosition = cellPosition(count);
        size = direction == Direction::HORIZONTAL ? Size(maxPosition, viewSize.height)
                                                  : Size(viewSize.width, maxPosition);
    }
    setContentSize(size);
    // The offset is reset only when the direction differs from the one last laid out; reloadData
    // forces this by setting oldDirection to NONE.
    if (oldDirection != direction) {
        // A fresh layout shows the start of the content: the left, or the top.
        if (direction == Direction::HORIZONTAL) {
            setContentOffset(Vec2::ZERO);
        } else {
            setContentOffset(Vec2(0.0f, minContainerOffset().y));
        }
        oldDirection = direction;
    }
}

Vec2 TableView::offsetFromIndexInner(ssize_t index) {
    const float pos = cellPosition(index);
    return direction == Direction::HORIZONTAL ? Vec2(pos, 0.0f) : Vec2(0.0f, pos);
}

Vec2 TableView::offsetFromIndex(ssize_t index) {
    Vec2 offset = offsetFromIndexInner(index);
    if (vordering == VerticalFillOrder::TOP_DOWN && dataSource && container) {
        const Size cellSize = dataSource->tableCellSizeForIndex(this, index);
        // Positions count from the first cell, but the container's y grows upwards, so top-down
        // order is mirrored. With heights 40, 60 and 50, the second cell gets 150 - 40 - 60 = 50
        // and the first 110, above it.
        offset.y = container->getContentSize().height - offset.y - cellSize.height;
    }
    return offset;
}

ssize_t TableView::indexFromOffsetInner(Vec2 offset) {
    // The positions may lag a data source that changed its count; never read past them.
    const ssize_t count = std::min(numberOfCells(), static_cast<ssize_t>(cellsPositions.size()) - 1);
    ssize_t low = 0;
    ssize_t high = count - 1;
    const float search = direction == Direction::HORIZONTAL ? offset.x : offset.y;
    while (high >= low) {
        const ssize_t index = low + (high - low) / 2;
        const float cellStart = cellsPositions[static_cast<size_t>(index)];
        const float cellEnd = cellsPositions[static_cast<size_t>(index) + 1];
        // Both ends count, so a place on a border belongs to whichever cell the halving meets
        // first. In 0, 40, 100, 150 a search for 100 tries the middle cell first and returns 1.
        if (search >= cellStart && search <= cellEnd) return index;
        if (search < cellStart) {
            high = index - 1;
        } else {
            low = index + 1;
        }
    }
    // A search before the first cell, or in an empty table, ends with low at 0 and gives 0; one
    // past the last cell gives -1.
    return low <= 0 ? 0 : -1;
}

ssize_t TableView::indexFromOffset(Vec2 offset) {
    const ssize_t maxIdx = numberOfCells() - 1;
    if (vordering == VerticalFillOrder::TOP_DOWN && container) {
        offset.y = container->getContentSize().height - offset.y;
    }
    ssize_t index = indexFromOffsetInner(offset);
    if (index != -1) {
        index = std::max<ssize_t>(0, index);
        if (index > maxIdx) index = -1;
    }
    return index;
}

// [SECTION] Cells

void TableView::sortUsedCellsIfDirty() {
    if (!isUsedCellsDirty) return;
    isUsedCellsDirty = false;
    std::sort(cellsUsed.begin(), cellsUsed.end(),
              [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
}

void TableView::setTouchedCell(TableViewCell* cell) {
    touchedCell = cell;
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) {
    if (indices.find(idx) == indices.end()) return nullptr;
    for (TableViewCell* cell : cellsUsed) {
        if (cell->getIdx() == idx) return cell;
    }
    return nullptr;
}

void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (tableViewDelegate) tableViewDelegate->cellWillRecycle(this, cell);
    // Queued before it leaves the used list, so the cell is never without an owner.
    cellsFreed.pushBack(cell);
    cellsUsed.eraseObject(cell);
    isUsedCellsDirty = true;
    // The index is read before reset, so the erase does not depend on what reset leaves in the
    // cell.
    indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == container) container->removeChild(cell, true);
}

void TableView::setIndexForCell(ssize_t index, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2::ZERO);
    cell->setPosition(offsetFromIndex(index));
    cell->setIdx(index);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != container) container->addChild(cell);
    cellsUsed.pushBack(cell);
    indices.insert(cell->getIdx());
    isUsedCellsDirty = true;
}

void TableView::updateCellAtIndex(ssize_t idx) {
    if (idx < 0 || !container) return;
    const ssize_t count = numberOfCells();
    if (count == 0 || idx > count - 1) return;
    // The old cell is queued before the source is asked, so dequeueCell can hand the same one
    // back.
    if (TableViewCell* cell = cellAtIndex(idx)) moveCellOutOfSight(cell);
    TableViewCell* cell = dataSource->tableCellAtIndex(this, idx);
    // Without a cell the index stays out of indices, so the next pass over this place asks the
    // source again.
    if (!cell) return;
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void TableView::insertCellAtIndex(ssize_t idx) {
    if (idx < 0 || !container) return;
    // The data source must already count the new cell: appending to three cells uses index 3,
    // which passes only when the count is 4.
    const ssize_t count = numberOfCells();
    if (count == 0 || idx > count - 1) return;
    if (TableViewCell* existing = cellAtIndex(idx)) {
        // In index order, so every cell at or after the insertion point moves up by one.
        sortUsedCellsIfDirty();
        const ssize_t place = cellsUsed.getIndex(existing);
        for (size_t i = static_cast<size_t>(place); i < cellsUsed.size(); ++i) {
            TableViewCell* cell = cellsUsed.at(i);
            setIndexForCell(cell->getIdx() + 1, cell);
        }
        // Rebuilt as a whole, since every shifted cell changed its index. With 3, 4 and 5 in use,
        // an insert at 4 leaves 3, 5 and 6, and the new cell adds 4 below.
        indices.clear();
        for (TableViewCell* cell : cellsUsed) indices.insert(cell->getIdx());
    }
    TableViewCell* cell = dataSource->tableCellAtIndex(this, idx);
    if (cell) {
        setIndexForCell(idx, cell);
        addCellIfNecessary(cell);
    }
    updateCellPositions();
    _updateContentSize();
}

void TableView::removeCellAtIndex(ssize_t idx) {
    if (idx < 0 || !container) return;
    const ssize_t count = numberOfCells();
    if (count == 0 || idx > count - 1) return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    sortUsedCellsIfDirty();
    // Noted before the cell leaves the list. With 3, 4 and 5 in use, removing 4 gives place 1; the
    // list becomes 3 and 5, and the cell at place 1 turns into 4.
    const ssize_t place = cellsUsed.getIndex(cell);
    moveCellOutOfSight(cell);
    // Must precede the loop, as setIndexForCell places the followers by these positions.
    updateCellPositions();
    // The cells that followed the removed one now start at its place.
    for (ssize_t i = static_cast<ssize_t>(cellsUsed.size()) - 1; i >= place; --i) {
        TableViewCell* follower = cellsUsed.at(static_cast<size_t>(i));
        setIndexForCell(follower->getIdx() - 1, follower);
    }
    indices.clear();
    for (TableViewCell* used : cellsUsed) indices.insert(used->getIdx());
    // The content is one cell shorter now; the offset stays, as the direction did not change.
    _updateContentSize();
}

TableViewCell* TableView::dequeueCell() {
    if (cellsFreed.empty()) return nullptr;
    // Holds the cell while the list lets go of its own count.
    RefPtr<TableViewCell> held(cellsFreed.at(0));
    cellsFreed.erase(static_cast<size_t>(0));
    // The list's count goes to the pool.
    TableViewCell* cell = held.detach();
    cell->autorelease();
    return cell;
}

void TableView::reloadData() {
    oldDirection = Direction::NONE;
    // A copy: a delegate hearing of the recycling may touch the table.
    const Vector<TableViewCell*> used = cellsUsed;
    for (TableViewCell* cell : used) {
        if (tableViewDelegate) tableViewDelegate->cellWillRecycle(this, cell);
        cellsFreed.pushBack(cell);
        cell->reset();
        if (container && cell->getParent() == container) container->removeChild(cell, true);
    }
    indices.clear();
    cellsUsed.clear();
    updateCellPositions();
    _updateContentSize();
    if (numberOfCells() > 0) scrollViewDidScroll(this);
}

// [SECTION] Visibility pass

void TableView::scrollViewDidScroll(ScrollView*) {
    const ssize_t count = numberOfCells();
    if (count == 0 || !container) return;
    sortUsedCellsIfDirty();
    if (tableViewDelegate) tableViewDelegate->scrollViewDidScroll(this);

    const ssize_t maxIdx = std::max<ssize_t>(count - 1, 0);
    Vec2 offset = getContentOffset() * -1.0f;
    const float scaleX = container->getScaleX();
    const float scaleY = container->getScaleY();
    // Top-down order starts at the upper edge of the view, so the height is added for the first
    // index and taken off again for the last. At scale 1, a view 100 high over content 150 high at
    // y -50 gives 150 and then 50; mirrored these are 0 and 100, so cells 0 and 1 of heights 40,
    // 60 and 50 are shown.
    if (vordering == VerticalFillOrder::TOP_DOWN) offset.y += viewSize.height / scaleY;
    ssize_t startIdx = indexFromOffset(offset);
    if (startIdx == -1) startIdx = count - 1;

    if (vordering == VerticalFillOrder::TOP_DOWN) {
        offset.y -= viewSize.height / scaleY;
    } else {
        offset.y += viewSize.height / scaleY;
    }
    offset.x += viewSize.width / scaleX;
    ssize_t endIdx = indexFromOffset(offset);
    if (endIdx == -1) endIdx = count - 1;

    while (!cellsUsed.empty()) {
        TableViewCell* cell = cellsUsed.at(0);
        // The list is sorted, so the first cell in range ends the walk; the loop below does the
        // same from the back.
        if (cell->getIdx() >= startIdx) break;
        moveCellOutOfSight(cell);
    }
    while (!cellsUsed.empty()) {
        TableViewCell* cell = cellsUsed.back();
        const ssize_t idx = cell->getIdx();
        if (!(idx <= maxIdx && idx > endIdx)) break;
        moveCellOutOfSight(cell);
    }
    for (ssize_t i = startIdx; i <= endIdx; ++i) {
        // A cell already in use is left alone; updateCellAtIndex would recycle it and fetch it
        // anew.
        if (indices.find(i) != indices.end()) continue;
        updateCellAtIndex(i);
    }
}

// [SECTION] Touches

bool TableView::onTouchBegan(Touch* touch, Event* event) {
    for (Node* c = this; c; c = c->getParent()) {
        if (!c->isVisible()) return false;
    }
    const bool touchResult = ScrollView::onTouchBegan(touch, event);
    if (touches.size() == 1) {
        const ssize_t index = indexFromOffset(container->convertTouchToNodeSpace(touch));
        setTouchedCell(index == -1 ? nullptr : cellAtIndex(index));
        if (touchedCell && tableViewDelegate) tableViewDelegate->cellHighlighted(this, touchedCell);
    } else if (touchedCell) {
        if (tableViewDelegate) tableViewDelegate->cellUnhighlighted(this, touchedCell);
        setTouchedCell(nullptr);
    }
    return touchResult;
}

void TableView::onTouchMoved(Touch* touch, Event* event) {
    ScrollView::onTouchMoved(touch, event);
    // The base call has updated touchMoved by now. A press survives small finger movement and is
    // given up once the drag threshold is passed, so the release after a drag touches no cell.
    if (touchedCell && isTouchMoved()) {
        if (tableViewDelegate) tableViewDelegate->cellUnhighlighted(this, touchedCell);
        setTouchedCell(nullptr);
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event) {
    if (!isVisible()) return;
    if (touchedCell) {
        Rect bb = getBoundingBox();
        if (Node* p = getParent()) bb.origin = p->convertToWorldSpace(bb.origin);
        if (bb.containsPoint(touch->getLocation()) && tableViewDelegate) {
            tableViewDelegate->cellUnhighlighted(this, touchedCell);
            tableViewDelegate->cellTouched(this, touchedCell);
        }
        setTouchedCell(nullptr);
    }
    ScrollView::onTouchEnded(touch, event);
}

void TableView::onTouchCancelled(Touch* touch, Event* event) {
    ScrollView::onTouchCancelled(touch, event);
    if (touchedCell) {
        // A cancelled press is only unhighlighted; cellTouched is not called.
        if (tableViewDelegate) tableViewDelegate->cellUnhighlighted(this, touchedCell);
        setTouchedCell(nullptr);
    }
}

} // namespace extension
} // namespace ge
