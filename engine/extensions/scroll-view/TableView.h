// ge::extension::TableView: a scroll view along one axis over cells that a data source sizes and
// makes; only the cells in sight are in the container, the others wait in a reuse queue.
// Main thread only.
#pragma once

#include <sys/types.h>

#include <set>
#include <vector>

#include "base/RefPtr.h"
#include "base/Vector.h"
#include "extensions/scroll-view/ScrollView.h"
#include "extensions/scroll-view/TableViewCell.h"

namespace ge {
namespace extension {

class TableView;

// Not owned by the table.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) = 0;
    // The table itself never asks for it.
    virtual Size defaultCellSize(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    // Usually a cell from dequeueCell, or a new one.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

// Not owned by the table.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void cellTouched(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void cellHighlighted(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void cellUnhighlighted(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void cellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
};

class TableView : public ScrollView, public ScrollViewDelegate {
public:
    // TOP_DOWN puts index 0 at the top, BOTTOM_UP at the bottom.
    enum class VerticalFillOrder : int32_t { TOP_DOWN = 0, BOTTOM_UP = 1 };

    // Positions and content size computed; resetting the offset also runs the first
    // visibility pass, so the cells in sight are asked for at once.
    static TableView* create(TableViewDataSource* dataSource, const Size& size);
    static TableView* create(TableViewDataSource* dataSource, const Size& size, Node* container);

    // Public for scripts' new; create() is the usual way in.
    TableView() = default;
    ~TableView() override;

    bool initWithViewSize(const Size& size, Node* container = nullptr);

    TableViewDataSource* getDataSource() { return dataSource; }
    void setDataSource(TableViewDataSource* source) { dataSource = source; }
    TableViewDelegate* getDelegate() { return tableViewDelegate; }
    void setDelegate(TableViewDelegate* newDelegate) { tableViewDelegate = newDelegate; }

    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return vordering; }

    // Index -1, a negative index or one past the data source's count does nothing.
    void updateCellAtIndex(ssize_t idx);
    // The data source already counts the new cell.
    void insertCellAtIndex(ssize_t idx);
    // The data source already counts one cell less.
    void removeCellAtIndex(ssize_t idx);
    void reloadData();
    // The oldest recycled cell, autoreleased; null when none waits.
    TableViewCell* dequeueCell();
    // The cell in use at the index, or null.
    TableViewCell* cellAtIndex(ssize_t idx);

    // The visibility pass: recycles the cells out of sight and asks for the missing ones.
    void scrollViewDidScroll(ScrollView* view) override;
    void scrollViewDidZoom(ScrollView* view) override { (void)view; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void _updateContentSize();

    // For inspection.
    const std::vector<float>& getCellPositions() const { return cellsPositions; }
    const std::set<ssize_t>& getUsedIndices() const { return indices; }
    const Vector<TableViewCell*>& getUsedCells() const { return cellsUsed; }
    size_t getFreedCellCount() const { return cellsFreed.size(); }

protected:
    // The data source's count; 0 without a data source or for a negative answer.
    ssize_t numberOfCells();
    // Entry i of the positions, the last entry for an index past the list.
    float cellPosition(ssize_t idx) const;
    Vec2 offsetFromIndexInner(ssize_t index);
    Vec2 offsetFromIndex(ssize_t index);
    ssize_t indexFromOffsetInner(Vec2 offset);
    ssize_t indexFromOffset(Vec2 offset);
    void moveCellOutOfSight(TableViewCell* cell);
    void setIndexForCell(ssize_t index, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    void updateCellPositions();
    void sortUsedCellsIfDirty();
    void setTouchedCell(TableViewCell* cell);

    // Retained while it is the touched cell, so a recycled and dropped cell never dangles.
    RefPtr<TableViewCell> touchedCell;
    VerticalFillOrder vordering = VerticalFillOrder::BOTTOM_UP;
    std::set<ssize_t> indices;
    std::vector<float> cellsPositions;
    Vector<TableViewCell*> cellsUsed;
    Vector<TableViewCell*> cellsFreed;
    TableViewDataSource* dataSource = nullptr;
    TableViewDelegate* tableViewDelegate = nullptr;
    Direction oldDirection = Direction::NONE;
    bool isUsedCellsDirty = false;
};

} // namespace extension
} // namespace ge
