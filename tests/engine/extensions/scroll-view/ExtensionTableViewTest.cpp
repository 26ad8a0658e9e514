// ge::extension::TableView: cell positions, the cells in use for both fill orders, recycling
// and reuse while scrolling, inserting and removing cells, bad indices and data sources, and
// the highlight and touch calls to the delegate.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/extensions/scroll-view/ScrollViewTestSupport.h"
#include "extensions/scroll-view/TableView.h"

namespace {

using Code = ge::EventTouch::EventCode;
using ge::extension::TableView;
using ge::extension::TableViewCell;
using FillOrder = TableView::VerticalFillOrder;

// count cells of 40 points high (or wide); reuses queued cells and notes what it was asked.
class CountingSource : public ge::extension::TableViewDataSource {
public:
    explicit CountingSource(ssize_t n) : count(n) {}
    ge::Size tableCellSizeForIndex(TableView*, ssize_t) override { return ge::Size(40, 40); }
    // Asks the table's queue first and creates a cell only if that is empty. The dequeued pointer
    // is noted even when null, so entry n of reused belongs to entry n of asked. With refuseNew
    // set, an empty queue makes the answer null.
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override {
        asked.push_back(idx);
        TableViewCell* cell = table->dequeueCell();
        reused.push_back(cell);
        if (!cell && !refuseNew) cell = TableViewCell::create();
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }

    ssize_t count;
    bool refuseNew = false;
    std::vector<ssize_t> asked;
    std::vector<TableViewCell*> reused;
};

class NotingTableDelegate : public ge::extension::TableViewDelegate {
public:
    void cellTouched(TableView*, TableViewCell* cell) override { note("touched", cell); }
    void cellHighlighted(TableView*, TableViewCell* cell) override { note("highlighted", cell); }
    void cellUnhighlighted(TableView*, TableViewCell* cell) override { note("unhighlighted", cell); }
    void cellWillRecycle(TableView*, TableViewCell* cell) override {
        recycled.push_back(cell);
        note("recycle", cell);
    }
    // Writes entries such as "touched:95". The index is read during the call because a cell does
    // not keep it: the one recycled at 99 may serve 93 next.
    void note(const std::string& what, TableViewCell* cell) { heard.push_back(what + ":" + std::to_string(cell->getIdx())); }
    std::vector<std::string> heard;
    std::vector<TableViewCell*> recycled;
};

class TableViewTest : public scrolltest::ScrollSceneTest {
protected:
    // A 200 x 200 vertical table at the origin of the scene.
    TableView* makeTable(FillOrder order = FillOrder::BOTTOM_UP, bool reload = true) {
        // The fill order is set before the delegate and the first explicit reload, so that reload
        // already lays the cells out in the wanted order.
        TableView* table = TableView::create(&source, ge::Size(200, 200));
        table->setVerticalFillOrder(order);
        table->setDelegate(&noted);
        scene->addChild(table);
        if (reload) table->reloadData();
        // Creation already ran one visibility pass, and the reload another: start afresh.
        noted.heard.clear();
        noted.recycled.clear();
        source.asked.clear();
        source.reused.clear();
        return table;
    }
    // Checks the table's books while collecting: no index twice, each used cell a child of the
    // container, and the same indices in the table's own set.
    static std::set<ssize_t> usedIndices(TableView* table) {
        std::set<ssize_t> out;
        for (TableViewCell* cell : table->getUsedCells()) {
            EXPECT_TRUE(out.insert(cell->getIdx()).second) << "two cells at " << cell->getIdx();
            EXPECT_EQ(cell->getParent(), table->getContainer());
        }
        EXPECT_EQ(out, table->getUsedIndices());
        return out;
    }
    static std::set<ssize_t> range(ssize_t first, ssize_t last) {
        std::set<ssize_t> out;
        for (ssize_t i = first; i <= last; ++i) out.insert(i);
        return out;
    }
    CountingSource source{100};
    NotingTableDelegate noted;
};

// There is one position more than there are cells: 100 starts and the end at 4000. The offset is
// 200 - 4000 = -3800, so the window covers 3800 to 4000, which is cells 95 to 99. Cell 94 ends
// exactly at 3800 and is kept in use as well.
TEST_F(TableViewTest, bottomUpTableShowsTheLastCellsAtTheTopOfItsContent) {
    TableView* table = makeTable();
    const std::vector<float>& positions = table->getCellPositions();
    ASSERT_EQ(positions.size(), 101u);
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_FLOAT_EQ(positions[i], 40.0f * i) << i;
    EXPECT_TRUE(table->getContentSize().equals(ge::Size(200, 4000)));
    EXPECT_TRUE(table->getContentOffset().equals(ge::Vec2(0, -3800)));
    EXPECT_EQ(usedIndices(table), range(94, 99));
    EXPECT_FLOAT_EQ(table->cellAtIndex(99)->getPositionY(), 3960);
    EXPECT_FLOAT_EQ(table->cellAtIndex(94)->getPositionY(), 3760);
    EXPECT_TRUE(table->cellAtIndex(94)->getAnchorPoint().equals(ge::Vec2::ZERO));
}

// The positions are mirrored: cell i starts at 4000 - 40 x (i + 1), so cell 0 is at 3960 and cell
// 5 at 3760. The offset is the same as bottom up; only the indices at the top differ.
TEST_F(TableViewTest, topDownTablePutsCellZeroAtTheTop) {
    TableView* table = makeTable(FillOrder::TOP_DOWN);
    EXPECT_EQ(usedIndices(table), range(0, 5));
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->getPositionY(), 3960);
    EXPECT_FLOAT_EQ(table->cellAtIndex(5)->getPositionY(), 3760);
    EXPECT_TRUE(table->getContentOffset().equals(ge::Vec2(0, -3800)));
}

TEST_F(TableViewTest, horizontalTableLaysCellsAlongX) {
    TableView* table = TableView::create(&source, ge::Size(200, 200));
    // The direction has to be set before the reload, which lays the cells out along it. The
    // content is then 100 x 40 = 4000 wide and as high as the view. It starts at offset 0, and
    // cell 5, which begins right at the window's edge of 200, is in use too.
    table->setDirection(ge::extension::ScrollView::Direction::HORIZONTAL);
    scene->addChild(table);
    table->reloadData();
    EXPECT_TRUE(table->getContentSize().equals(ge::Size(4000, 200)));
    EXPECT_TRUE(table->getContentOffset().equals(ge::Vec2(0, 0)));
    EXPECT_EQ(usedIndices(table), range(0, 5));
    EXPECT_FLOAT_EQ(table->cellAtIndex(3)->getPositionX(), 120);
}

// The window moves to 3760 to 3960. Cell 99, which now only touches the upper edge, goes out and
// 93, which touches the lower one, comes in. Recycling must come before the data source is asked,
// or the queue would still be empty and a new cell would be made. The same object then moves to 93
// x 40 = 3720.
TEST_F(TableViewTest, scrollingOneCellRecyclesOneAndTheDataSourceGetsItBack) {
    TableView* table = makeTable();
    source.asked.clear();
    source.reused.clear();
    noted.recycled.clear();
    TableViewCell* top = table->cellAtIndex(99);
    table->setContentOffset(ge::Vec2(0, -3760));
    EXPECT_EQ(noted.recycled, (std::vector<TableViewCell*>{top}));
    EXPECT_EQ(source.asked, (std::vector<ssize_t>{93}));
    EXPECT_EQ(source.reused, (std::vector<TableViewCell*>{top}));
    EXPECT_EQ(table->cellAtIndex(93), top);
    EXPECT_FLOAT_EQ(top->getPositionY(), 3720);
    EXPECT_EQ(usedIndices(table), range(93, 98));
    EXPECT_EQ(table->getFreedCellCount(), 0u);

    // Back again: cell 93 is queued, and handed out for 99.
    source.asked.clear();
    table->setContentOffset(ge::Vec2(0, -3800));
    EXPECT_EQ(source.asked, (std::vector<ssize_t>{99}));
    EXPECT_EQ(usedIndices(table), range(94, 99));
    EXPECT_EQ(table->cellAtIndex(99), top);
    // The queue is empty again: the one recycled cell is back in use at 99.
    EXPECT_EQ(table->dequeueCell(), nullptr);
}

TEST_F(TableViewTest, removingAMiddleCellRenumbersTheFollowersAndShortensTheContent) {
    TableView* table = makeTable();
    TableViewCell* was97 = table->cellAtIndex(97);
    // The data source must already give the new count when the table is told, since the positions
    // and the content size are worked out again from it.
    source.count = 99;
    table->removeCellAtIndex(96);
    EXPECT_EQ(usedIndices(table), range(94, 98));
    EXPECT_EQ(table->cellAtIndex(96), was97);
    // The cell that was 97 is now 96, at 96 x 40 = 3840. The content is 99 x 40 = 3960 with 99 + 1
    // positions, and the removed cell waits in the queue.
    EXPECT_FLOAT_EQ(was97->getPositionY(), 3840);
    EXPECT_EQ(table->getCellPositions().size(), 100u);
    EXPECT_TRUE(table->getContentSize().equals(ge::Size(200, 3960)));
    EXPECT_EQ(table->getFreedCellCount(), 1u);
}

TEST_F(TableViewTest, removingAfterAScrollKeepsEveryIndexOnce) {
    TableView* table = makeTable();
    // Scrolling towards the start appends cell 93 behind the higher ones.
    table->setContentOffset(ge::Vec2(0, -3760));
    ASSERT_EQ(usedIndices(table), range(93, 98));
    TableViewCell* was93 = table->cellAtIndex(93);
    source.count = 99;
    // Cells 96 to 98 become 95 to 97, while 93 and 94 keep their numbers. Renumbering has to go by
    // a cell's index, not by its place in the list: 93 stands behind the removed cell there and
    // would wrongly become 92.
    table->removeCellAtIndex(95);
    EXPECT_EQ(usedIndices(table), range(93, 97));
    EXPECT_EQ(table->cellAtIndex(93), was93);
}

TEST_F(TableViewTest, insertingShiftsTheFollowersUpAndLengthensTheContent) {
    TableView* table = makeTable();
    TableViewCell* was97 = table->cellAtIndex(97);
    TableViewCell* was99 = table->cellAtIndex(99);
    source.count = 101;
    source.asked.clear();
    // Cells 97 to 99 move up to 98 to 100 and only the gap at 97 is asked for. The old 97 lands at
    // 98 x 40 = 3920, and 101 cells give 4040 points and 102 positions.
    table->insertCellAtIndex(97);
    EXPECT_EQ(source.asked, (std::vector<ssize_t>{97}));
    EXPECT_EQ(usedIndices(table), range(94, 100));
    EXPECT_EQ(table->cellAtIndex(98), was97);
    EXPECT_EQ(table->cellAtIndex(100), was99);
    EXPECT_FLOAT_EQ(was97->getPositionY(), 3920);
    EXPECT_EQ(table->getCellPositions().size(), 102u);
    EXPECT_TRUE(table->getContentSize().equals(ge::Size(200, 4040)));
}

TEST_F(TableViewTest, badIndicesAndEmptyOrMissingDataSourcesDoNothing) {
    TableView* table = makeTable();
    source.asked.clear();
    // 100 is the first index past the end of 100 cells. None of these calls may reach the data
    // source, which could not answer for such an index.
    for (ssize_t bad : {ssize_t(-1), ssize_t(-7), ssize_t(100), ssize_t(1000)}) {
        table->updateCellAtIndex(bad);
        table->insertCellAtIndex(bad);
        table->removeCellAtIndex(bad);
        EXPECT_EQ(table->cellAtIndex(bad), nullptr) << bad;
    }
    table->removeCellAtIndex(3);  // in range but not in use
    EXPECT_TRUE(source.asked.empty());
    EXPECT_EQ(usedIndices(table), range(94, 99));

    CountingSource empty(0);
    TableView* none = TableView::create(&empty, ge::Size(200, 200));
    scene->addChild(none);
    none->reloadData();
    // Scrolling runs the search for visible cells, which has to give up before asking when there
    // are none.
    none->setContentOffset(ge::Vec2(0, -10));
    EXPECT_TRUE(none->getContentSize().equals(ge::Size::ZERO));
    EXPECT_TRUE(empty.asked.empty());
    EXPECT_TRUE(none->getUsedCells().empty());
    none->updateCellAtIndex(0);
    EXPECT_TRUE(empty.asked.empty());

    CountingSource negative(-3);
    TableView* odd = TableView::create(&negative, ge::Size(200, 200));
    odd->reloadData();
    EXPECT_TRUE(odd->getContentSize().equals(ge::Size::ZERO));
    // A negative count is treated as zero cells, which leaves only the end position in the list.
    EXPECT_EQ(odd->getCellPositions().size(), 1u);

    TableView* sourceless = TableView::create(nullptr, ge::Size(200, 200));
    ASSERT_NE(sourceless, nullptr);
    sourceless->reloadData();
    sourceless->updateCellAtIndex(0);
    EXPECT_TRUE(sourceless->getUsedCells().empty());

    // A data source that gives no cell leaves the index free.
    CountingSource stingy(10);
    // The queue is empty and nothing new is made, so each request returns null. Neither a null
    // cell nor its index may be recorded, or the index would look taken with nothing there.
    stingy.refuseNew = true;
    TableView* bare = TableView::create(&stingy, ge::Size(200, 200));
    bare->reloadData();
    EXPECT_TRUE(bare->getUsedCells().empty());
    EXPECT_TRUE(bare->getUsedIndices().empty());
}

TEST_F(TableViewTest, sameFillOrderDoesNothingAndTheOtherReloads) {
    TableView* table = makeTable();
    source.asked.clear();
    noted.heard.clear();
    table->setVerticalFillOrder(FillOrder::BOTTOM_UP);
    EXPECT_TRUE(source.asked.empty());
    EXPECT_TRUE(noted.heard.empty());
    // The change of order sends the six cells in use, 94 to 99, to the queue and then asks for 0
    // to 5, which now lie at the top.
    table->setVerticalFillOrder(FillOrder::TOP_DOWN);
    EXPECT_EQ(noted.recycled.size(), 6u);
    EXPECT_EQ(usedIndices(table), range(0, 5));
    EXPECT_EQ(source.asked.size(), 6u);
}

TEST_F(TableViewTest, tapHighlightsOnBeganAndTouchesOnEnded) {
    makeTable();
    // GL y 20 is container y 3820: cell 95.
    finger(Code::kBegan, 100, 20);
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95"}));
    finger(Code::kEnded, 100, 20);
    // The highlight is taken back before the touch is reported, so a delegate hears "touched" for
    // a cell already in its normal state.
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95", "unhighlighted:95", "touched:95"}));
}

TEST_F(TableViewTest, dragPastTheThresholdOnlyUnhighlights) {
    makeTable();
    finger(Code::kBegan, 100, 20);
    finger(Code::kMoved, 100, 28);  // under the threshold: still highlighted
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95"}));
    // Now 30 points from the start, past the threshold of about 14.26. The highlight ends with
    // this move, and lifting the finger afterwards counts as the end of a drag, not as a tap.
    finger(Code::kMoved, 100, 50);
    finger(Code::kEnded, 100, 50);
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95", "unhighlighted:95"}));
}

// A second finger means the gesture can no longer be a tap. The second finger, over cell 98,
// highlights nothing, and lifting the two in either turn adds no call: the count stays at 2.
TEST_F(TableViewTest, secondFingerUnhighlightsAtOnce) {
    makeTable();
    finger(Code::kBegan, 100, 20, 0);
    finger(Code::kBegan, 100, 150, 1);
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95", "unhighlighted:95"}));
    finger(Code::kEnded, 100, 150, 1);
    finger(Code::kEnded, 100, 20, 0);
    EXPECT_EQ(noted.heard.size(), 2u);
}

// The finger goes down on 3805, still cell 95, and up below the table. The threshold is not
// reached, so only the place of the lift decides that no touch is sent.
TEST_F(TableViewTest, touchEndingOutsideTheTableOrCancelledSendsNoTouch) {
    makeTable();
    finger(Code::kBegan, 100, 5);
    finger(Code::kEnded, 100, -5);  // 10 points: no drag, but outside the table
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95"}));

    noted.heard.clear();
    finger(Code::kBegan, 100, 20);
    // Cancelled on the very spot where it began: the highlight is taken back, but no touch
    // follows, unlike an ordinary end there.
    finger(Code::kCancelled, 100, 20);
    EXPECT_EQ(noted.heard, (std::vector<std::string>{"highlighted:95", "unhighlighted:95"}));
}

} // namespace
