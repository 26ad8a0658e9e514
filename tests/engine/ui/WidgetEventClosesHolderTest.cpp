// A widget's own event may close the dialog that holds it (the dialog and the widget freed in
// the callback): the touch that delivered it ends without touching either again. Taps go the
// whole way, from the GL view's touch entry to the callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/WidgetTestSupport.h"
#include "extensions/scroll-view/TableView.h"
#include "platform/GLView.h"
#include "ui/UICheckBox.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"
#include "ui/UIScrollView.h"
#include "ui/UITextField.h"

using namespace getest;

namespace {

using ge::ui::Widget;

// A table of two 100 x 40 rows whose cell touch closes the dialog.
class ClosingTable : public ge::extension::TableViewDataSource, public ge::extension::TableViewDelegate {
public:
    ge::Size tableCellSizeForIndex(ge::extension::TableView*, ssize_t) override { return ge::Size(100, 40); }
    ge::extension::TableViewCell* tableCellAtIndex(ge::extension::TableView* table, ssize_t) override {
        ge::extension::TableViewCell* cell = table->dequeueCell();
        return cell ? cell : ge::extension::TableViewCell::create();
    }
    ssize_t numberOfCellsInTableView(ge::extension::TableView*) override { return 2; }
    void cellTouched(ge::extension::TableView*, ge::extension::TableViewCell*) override { close(); }
    std::function<void()> close;
};

class WidgetEventClosesHolderTest : public WidgetSceneTestBase {
protected:
    void SetUp() override {
        WidgetSceneTestBase::SetUp();
        if (HasFatalFailure()) return;
        baseline = scene->getChildrenCount();  // the scene's own camera
        dialog = ge::Node::create();
        scene->addChild(dialog);
    }
    // Only the dialog holds it; the closing callback frees both.
    void closeDialog() {
        ++closed;
        if (dialog->getParent()) dialog->removeFromParent();
    }
    // A tap through the GL view at a GL point.
    void tap(float x, float y) {
        ge::GLView* view = director()->getOpenGLView();
        const ge::Vec2 at = director()->convertToUI(ge::Vec2(x, y));
        const intptr_t id = 7;
        view->handleTouchesBegin(1, &id, &at.x, &at.y);
        view->handleTouchesEnd(1, &id, &at.x, &at.y);
    }
    ge::Node* dialog = nullptr;
    ssize_t baseline = 0;
    int closed = 0;
};

struct Case {
    const char* name;
    // Builds the widget inside the dialog with the callback that closes it.
    std::function<void(WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close)> build;
};

// The touch event's callback on the widget itself, at the phase that closes.
void closeOn(Widget* w, Widget::TouchEventType phase, const std::function<void()>& close) {
    w->addTouchEventListener([phase, close](ge::Ref*, Widget::TouchEventType type) {
        if (type == phase) close();
    });
}

// Sets a widget at the tapped place: its lower-left corner at (100, 100), of the given size.
template <class W>
W* placed(W* w, float width, float height) {
    w->ignoreContentAdaptWithSize(false);
    w->setAnchorPoint(ge::Vec2::ZERO);
    w->setContentSize(ge::Size(width, height));
    w->setPosition(ge::Vec2(100, 100));
    return w;
}

class WidgetEventClosesHolderCases : public WidgetEventClosesHolderTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WidgetEventClosesHolderCases, aTapOnTheWidgetClosesTheDialogAndEndsCleanly) {
    GetParam().build(*this, dialog, [this] { closeDialog(); });
    // Only the dialog may hold its widgets: the autoreleased counts go first.
    clearPool();
    tap(150, 120);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(scene->getChildrenCount(), baseline);
    // The next frame and another tap find nothing left of the dialog.
    runFrame();
    tap(150, 120);
    EXPECT_EQ(closed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWidgetKind, WidgetEventClosesHolderCases,
    ::testing::Values(
        Case{"ListViewSelection",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 auto* list = placed(ge::ui::ListView::create(), 100, 100);
                 for (int i = 0; i < 2; ++i) {
                     auto* item = Widget::create();
                     item->ignoreContentAdaptWithSize(false);
                     item->setContentSize(ge::Size(100, 50));
                     item->setTouchEnabled(true);
                     list->pushBackCustomItem(item);
                 }
                 list->addEventListener([close](ge::Ref*, ge::ui::ListView::EventType type) {
                     if (type == ge::ui::ListView::EventType::ON_SELECTED_ITEM_END) close();
                 });
                 dialog->addChild(list);
                 list->doLayout();
             }},
        Case{"ScrollViewOwnTouchEnded",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 auto* view = placed(ge::ui::ScrollView::create(), 100, 100);
                 closeOn(view, Widget::TouchEventType::ENDED, close);
                 dialog->addChild(view);
             }},
        Case{"PageViewOwnTouchEnded",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 auto* view = placed(ge::ui::PageView::create(), 100, 100);
                 view->addPage(ge::ui::Layout::create());
                 closeOn(view, Widget::TouchEventType::ENDED, close);
                 dialog->addChild(view);
             }},
        Case{"CheckBoxSelected",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 auto* box = placed(ge::ui::CheckBox::create(), 100, 50);
                 box->addEventListener([close](ge::Ref*, ge::ui::CheckBox::EventType) { close(); });
                 dialog->addChild(box);
             }},
        Case{"CheckBoxTouchEnded",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 auto* box = placed(ge::ui::CheckBox::create(), 100, 50);
                 closeOn(box, Widget::TouchEventType::ENDED, close);
                 dialog->addChild(box);
             }},
        Case{"TextFieldTouchBegan",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 auto* field = placed(ge::ui::TextField::create(), 100, 50);
                 field->setTouchEnabled(true);
                 closeOn(field, Widget::TouchEventType::BEGAN, close);
                 dialog->addChild(field);
             }},
        Case{"TableViewCellTouched",
             [](WidgetEventClosesHolderTest&, ge::Node* dialog, const std::function<void()>& close) {
                 static ClosingTable source;
                 source.close = close;
                 auto* table = ge::extension::TableView::create(&source, ge::Size(100, 80));
                 table->setDelegate(&source);
                 table->setPosition(ge::Vec2(100, 100));
                 dialog->addChild(table);
                 table->reloadData();
             }}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
