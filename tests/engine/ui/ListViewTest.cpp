// ListView: defaults, the lazy refresh of item order, parameters and inner size, gravity and
// margins, insertion and removal (with out-of-range indices), selection through child touches,
// and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/UIListView.h"

using namespace getest;

namespace {

using Code = ge::EventTouch::EventCode;
using ge::Size;
using ge::Vec2;
using ge::ui::LinearLayoutParameter;
using ge::ui::ListView;
using ge::ui::Widget;
using ListGravity = ge::ui::ListView::Gravity;
using LinearGravity = ge::ui::LinearLayoutParameter::LinearGravity;

// Builds a ListView in a test scene and checks the geometry, item order and selection events it
// reports. A test calls makeList, pushes widgets made by item(), then calls layOut before it reads
// boundaries, since positions and the inner size are brought up to date by the layout pass and not
// by the push. The listener set in makeList writes to the shared `selection`, which the touch
// tests read back. Those tests use a derived fixture that fills the list in SetUp and then sends
// finger events at computed world points.
class ListViewTest : public WidgetSceneTestBase {
protected:
    // A 300 x 300 list at (100, 100) in world points.
    ListView* makeList() {
        // Overwrites `list` without removing an earlier one from the scene, and leaves `selection`
        // as it was. A test that calls this in a loop therefore removes the old list itself.
        list = place(ListView::create(), scene, 100, 100, 300, 300);
        list->addEventListener([this](ge::Ref*, ListView::EventType e) {
            selection.push_back(e == ListView::EventType::ON_SELECTED_ITEM_START ? "START" : "END");
        });
        return list;
    }
    static Widget* item(float width, float height, const std::string& name = "") {
        Widget* w = Widget::create();
        // Adapting to content is switched off before the size is set, so the width and height
        // passed in are the ones the layout works with.
        w->ignoreContentAdaptWithSize(false);
        // With the anchor at the lower left corner, the item's position is that corner.
        w->setAnchorPoint(Vec2::ZERO);
        w->setContentSize(Size(width, height));
        w->setName(name);
        return w;
    }
    // What a visit does before drawing.
    void layOut() {
        // The list's pass comes first because it refreshes the item parameters and the inner size.
        // The container's pass then places the items from them, so the reverse order would place
        // items from stale values.
        list->doLayout();
        list->getInnerContainer()->doLayout();
    }
    // Gives the edges in the inner container's coordinates, where y grows upwards, so the first
    // item has the largest value.
    std::vector<float> topEdges() {
        std::vector<float> tops;
        for (Widget* w : list->getItems()) tops.push_back(w->getTopBoundary());
        return tops;
    }
    std::vector<std::string> names() {
        std::vector<std::string> n;
        for (Widget* w : list->getItems()) n.push_back(w->getName());
        return n;
    }

    // Holds no reference of its own. The parent keeps the list alive, so removing the list from
    // its parent needs a retain first if it is to be used again.
    ListView* list = nullptr;
    std::vector<std::string> selection;
};

TEST_F(ListViewTest, newListIsAVerticalColumnWithNoMarginAndIndexZero) {
    makeList();
    EXPECT_EQ(list->getDirection(), ListView::Direction::VERTICAL);
    EXPECT_EQ(list->getLayoutType(), ge::ui::Layout::Type::VERTICAL);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
    EXPECT_EQ(list->getGravity(), ListGravity::CENTER_VERTICAL);
    EXPECT_EQ(list->getDescription(), "ListView");
    EXPECT_TRUE(list->isClippingEnabled());

    // A list runs along one axis, so BOTH and NONE are ignored and VERTICAL survives the two
    // calls.
    list->setDirection(ListView::Direction::BOTH);
    list->setDirection(ListView::Direction::NONE);
    EXPECT_EQ(list->getDirection(), ListView::Direction::VERTICAL);
    list->setDirection(ListView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getLayoutType(), ge::ui::Layout::Type::HORIZONTAL);

    // Creation by name must give a list that is already set up, which the vertical layout type
    // shows.
    auto* made = dynamic_cast<ListView*>(ge::ObjectFactory::getInstance()->createObject("ListView"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getLayoutType(), ge::ui::Layout::Type::VERTICAL);
}

TEST_F(ListViewTest, itemsStackFromTheTopWithTheMarginBetweenThem) {
    makeList();
    list->setItemsMargin(10);
    list->pushBackCustomItem(item(100, 40, "a"));
    list->pushBackCustomItem(item(100, 50, "b"));
    list->pushBackCustomItem(item(100, 60, "c"));
    layOut();
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 300));  // 170 raised to the view
    // Each top is the one above less that item's height and the margin: 300, then 300 - 40 - 10 =
    // 250, then 250 - 50 - 10 = 190.
    EXPECT_EQ(topEdges(), (std::vector<float>{300, 250, 190}));
    for (Widget* w : list->getItems()) EXPECT_FLOAT_EQ(w->getLeftBoundary(), 0);  // default gravity

    // Taller than the view: the inner size follows the content and the top still shows.
    for (int i = 0; i < 4; ++i) list->pushBackCustomItem(item(100, 60));
    layOut();
    // Seven items have six gaps between them, so the total is 150 + 240 + 60 = 450, which is more
    // than the 300 of the view.
    const float total = 40 + 50 + 60 + 4 * 60 + 6 * 10;
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, total);
    // The container's top stays level with the view's top at 300, so the extra 150 points hang
    // below the view.
    EXPECT_FLOAT_EQ(list->getInnerContainer()->getTopBoundary(), 300);
    EXPECT_FLOAT_EQ(list->getItem(0)->getTopBoundary(), total);
}

TEST_F(ListViewTest, horizontalListRunsFromTheLeft) {
    makeList();
    list->setDirection(ListView::Direction::HORIZONTAL);
    list->setItemsMargin(5);
    list->pushBackCustomItem(item(100, 40));
    list->pushBackCustomItem(item(120, 40));
    list->pushBackCustomItem(item(90, 40));
    layOut();
    // The width is 100 + 120 + 90 plus two gaps of 5, which is 320 and already wider than the
    // view. The height of 40 is raised to the view's 300.
    EXPECT_EQ(list->getInnerContainerSize(), Size(320, 300));
    std::vector<float> lefts;
    for (Widget* w : list->getItems()) lefts.push_back(w->getLeftBoundary());
    // Each left edge adds the width before it and one margin: 0 + 100 + 5 = 105, then 105 + 120 +
    // 5 = 230.
    EXPECT_EQ(lefts, (std::vector<float>{0, 105, 230}));
    EXPECT_FLOAT_EQ(list->getItem(0)->getBottomBoundary(), 130);  // centred by default
}

TEST_F(ListViewTest, gravityPlacesItemsAcrossTheListOnlyOnItsOwnAxis) {
    struct Case {
        ListView::Direction dir;
        ListGravity gravity;
        float left, bottom;  // of a 100 x 40 item in a 300 x 300 list
    };
    // An item at the top has its bottom at 300 - 40 = 260 and one at the right has its left at 300
    // - 100 = 200. Centring gives (300 - 100) / 2 = 100 across and (300 - 40) / 2 = 130 up.
    const Case cases[] = {
        {ListView::Direction::VERTICAL, ListGravity::LEFT, 0, 260},
        {ListView::Direction::VERTICAL, ListGravity::RIGHT, 200, 260},
        {ListView::Direction::VERTICAL, ListGravity::CENTER_HORIZONTAL, 100, 260},
        {ListView::Direction::VERTICAL, ListGravity::BOTTOM, 0, 260},  // not this axis: like left
        {ListView::Direction::HORIZONTAL, ListGravity::TOP, 0, 260},
        {ListView::Direction::HORIZONTAL, ListGravity::BOTTOM, 0, 0},
        {ListView::Direction::HORIZONTAL, ListGravity::CENTER_VERTICAL, 0, 130},
        {ListView::Direction::HORIZONTAL, ListGravity::RIGHT, 0, 260},  // not this axis: like top
    };
    for (const Case& c : cases) {
        makeList();
        list->setDirection(c.dir);
        list->setGravity(c.gravity);
        list->pushBackCustomItem(item(100, 40));
        layOut();
        EXPECT_FLOAT_EQ(list->getItem(0)->getLeftBoundary(), c.left) << static_cast<int>(c.gravity);
        EXPECT_FLOAT_EQ(list->getItem(0)->getBottomBoundary(), c.bottom) << static_cast<int>(c.gravity);
        // Takes this case's list out of the scene before the next makeList puts another in the
        // same place.
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, anItemsOwnLinearParameterKeepsItsGravityWhenTheListsDoesNotApply) {
    makeList();
    list->setItemsMargin(7);
    list->setGravity(ListGravity::TOP);  // means nothing to a vertical list
    list->pushBackCustomItem(item(100, 40));
    Widget* own = item(100, 40);
    LinearLayoutParameter* parameter = LinearLayoutParameter::create();
    parameter->setGravity(LinearGravity::RIGHT);
    parameter->setMargin(ge::ui::Margin(3, 3, 3, 3));
    own->setLayoutParameter(parameter);
    list->pushBackCustomItem(own);
    // The push keeps the item's own parameter object and changes it in place. These checks run
    // before any layout, so the margin is already rewritten by the push.
    EXPECT_EQ(own->getLayoutParameter(), parameter);
    EXPECT_EQ(parameter->getGravity(), LinearGravity::RIGHT);
    // The item's margin of 3 on each side is replaced. The list's 7 goes above the item because
    // another item comes before it.
    EXPECT_TRUE(parameter->getMargin().equals(ge::ui::Margin(0, 7, 0, 0)));
    layOut();
    EXPECT_FLOAT_EQ(own->getRightBoundary(), 300);

    // LEFT has a meaning in a vertical list, so the next refresh writes it over the item's own
    // RIGHT, in the same parameter object.
    list->setGravity(ListGravity::LEFT);  // applies: it wins
    layOut();
    EXPECT_EQ(parameter->getGravity(), LinearGravity::LEFT);
    EXPECT_FLOAT_EQ(own->getLeftBoundary(), 0);

    // A relative parameter is not taken for a linear one.
    Widget* relative = item(100, 40);
    relative->setLayoutParameter(ge::ui::RelativeLayoutParameter::create());
    list->pushBackCustomItem(relative);
    // The relative parameter has been replaced by a linear one during the push, with the usual gap
    // of 7 above a later item.
    auto* linear = dynamic_cast<LinearLayoutParameter*>(relative->getLayoutParameter());
    ASSERT_NE(linear, nullptr);
    EXPECT_TRUE(linear->getMargin().equals(ge::ui::Margin(0, 7, 0, 0)));
}

TEST_F(ListViewTest, refreshesOnlyWhenAskedAndRemovalsShrinkTheList) {
    makeList();
    list->setItemsMargin(10);
    list->pushBackCustomItem(item(100, 200, "a"));
    list->pushBackCustomItem(item(100, 200, "b"));
    layOut();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 410);

    // The same gravity asks for nothing: a change made behind the list's back stays unseen.
    list->getItem(0)->setContentSize(Size(100, 100));
    // Setting the gravity or margin to its present value requests no refresh, so the height stays
    // 200 + 200 + 10 = 410 although the first item is now 100 high.
    list->setGravity(list->getGravity());
    list->setItemsMargin(10);
    layOut();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 410);
    // A gravity that differs does request a refresh, and the new item height is then counted: 100
    // + 200 + 10 = 310.
    list->setGravity(ListGravity::RIGHT);
    layOut();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 310);

    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0);
    layOut();
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 310);  // kept until the next refresh
    // Pushing requests a refresh again. The content is 50 + 50 + 10 = 110 high, so the inner
    // height falls from 310 to the view's 300.
    list->pushBackCustomItem(item(100, 50, "c"));
    list->pushBackCustomItem(item(100, 50, "d"));
    layOut();
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 300));

    list->removeLastItem();
    list->removeLastItem();
    list->removeLastItem();  // nothing left to remove
    // The list is empty here, so both indices are out of range and the calls must change nothing.
    list->removeItem(-1);
    list->removeItem(5);
    layOut();
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 300));
    EXPECT_EQ(list->getItem(0), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
}

TEST_F(ListViewTest, insertionsClampTheirIndexAndTheOrderFollowsTheList) {
    makeList();
    list->pushBackDefaultItem();  // no model yet: nothing
    list->insertDefaultItem(0);
    EXPECT_TRUE(list->getItems().empty());
    // The model itself does not become an item. Each default insertion adds a copy of it, which is
    // why the name "model" turns up twice below.
    list->setItemModel(item(100, 30, "model"));
    list->setItemModel(nullptr);  // ignored
    list->pushBackDefaultItem();
    list->pushBackCustomItem(item(100, 30, "x"));
    // Traced from {model, x}: -4 clamps to 0 and gives front first, 99 clamps to the end and gives
    // back last, and 1 puts second after front. The default item at 100 then goes behind back.
    list->insertCustomItem(item(100, 30, "front"), -4);
    list->insertCustomItem(item(100, 30, "back"), 99);
    list->insertCustomItem(item(100, 30, "second"), 1);
    list->insertDefaultItem(100);
    list->insertCustomItem(nullptr, 0);
    list->pushBackCustomItem(nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"front", "second", "model", "x", "back", "model"}));
    // The item list and the container's children must agree in number, so the two null insertions
    // may not leave an entry in either.
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 6);

    // An item held elsewhere is refused rather than listed without being shown.
    Widget* elsewhere = item(10, 10, "elsewhere");
    scene->addChild(elsewhere);
    list->insertCustomItem(elsewhere, 0);
    // An item already in this list has a parent too, so pushing it again is refused and no
    // duplicate entry appears.
    list->pushBackCustomItem(list->getItem(0));
    EXPECT_EQ(list->getItems().size(), 6u);

    layOut();
    std::vector<float> tops = topEdges();
    // With no margin and items 30 high, each top lies 30 below the one before it, whatever order
    // the items were inserted in.
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_FLOAT_EQ(tops[i], tops[i - 1] - 30) << i;
    EXPECT_EQ(list->getIndex(list->getItem(3)), 3);
    EXPECT_EQ(list->getIndex(elsewhere), -1);
    EXPECT_EQ(list->getIndex(nullptr), -1);
}

TEST_F(ListViewTest, anItemTheTreeRefusesIsNotKept) {
    makeList();
    list->pushBackCustomItem(item(100, 30, "a"));
    Widget* holder = place(Widget::create(), scene, 0, 0, 10, 10);
    // The extra reference keeps the list alive between leaving the scene and joining `holder`.
    // After release the holder owns it, and the holder is now an ancestor of the list.
    list->retain();
    list->removeFromParent();
    holder->addChild(list);
    list->release();
    struct Case {
        const char* name;
        Widget* item;
    };
    for (const Case& c : {Case{"the list itself", list}, Case{"its ancestor", holder}}) {
        // Count and parent are noted before the attempts, because a refusal must leave no extra
        // reference behind and must not move the widget.
        const uint32_t refs = c.item->getReferenceCount();
        ge::Node* parent = c.item->getParent();
        list->pushBackCustomItem(c.item);
        list->insertCustomItem(c.item, 0);
        list->addChild(c.item);
        list->addChild(c.item, 3, 7);
        EXPECT_EQ(names(), (std::vector<std::string>{"a"})) << c.name;
        EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 1) << c.name;
        // The model slot follows the same rule. A list that held itself or its ancestor by
        // reference would form a cycle that reference counting cannot free.
        list->setItemModel(c.item);
        EXPECT_NE(list->getItemModel(), c.item) << c.name;
        EXPECT_EQ(c.item->getParent(), parent) << c.name;
        EXPECT_EQ(c.item->getReferenceCount(), refs) << c.name;
    }

    // A list outside any tree refuses itself as well.
    ListView* lone = ListView::create();
    // Having no parent, this list cannot be refused for being held elsewhere, so the check against
    // adding itself must stand alone.
    const uint32_t refs = lone->getReferenceCount();
    lone->pushBackCustomItem(lone);
    lone->insertCustomItem(lone, 0);
    lone->addChild(lone);
    lone->setItemModel(lone);
    EXPECT_TRUE(lone->getItems().empty());
    EXPECT_EQ(lone->getItemModel(), nullptr);
    EXPECT_EQ(lone->getReferenceCount(), refs);
}

// Fills the list before each test, so a test starts with three laid out rows and goes straight to
// touches. The rows are not made touchable themselves, which leaves the buttons and the list to
// take the finger.
class ListViewSelectionTest : public ListViewTest {
protected:
    // Three 300 x 100 rows, each with a touchable 100 x 50 "button" at (50, 25); the third holds
    // its button inside a plain widget, two levels down.
    void SetUp() override {
        ListViewTest::SetUp();
        makeList();
        for (int i = 0; i < 3; ++i) {
            Widget* row = item(300, 100, "row" + std::to_string(i));
            Widget* holder = row;
            if (i == 2) {
                holder = place(item(300, 100), row, 0, 0, 300, 100);
            }
            Widget* button = place(Widget::create(), holder, 50, 25, 100, 50);
            button->setName("button" + std::to_string(i));
            button->setTouchEnabled(true);
            listen(button);
            list->pushBackCustomItem(row);
        }
        // Touches are matched by position, so the rows must be in their final places before a test
        // sends a finger event.
        layOut();
    }
    // World centre of row i's button: rows stack down from the list's top at 400.
    Vec2 buttonCentre(int i) const { return Vec2(100 + 100, 400 - 100.0f * static_cast<float>(i) - 50); }
};

TEST_F(ListViewSelectionTest, pressAndReleaseOnAnItemsButtonSelectsIt) {
    const Vec2 c = buttonCentre(1);
    finger(Code::kBegan, c.x, c.y);
    finger(Code::kEnded, c.x, c.y);
    // START comes with the press and END with the release. The button still hears its own began,
    // ended and click, so selection does not swallow the touch.
    EXPECT_EQ(selection, (std::vector<std::string>{"START", "END"}));
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"button1:0", "button1:2", "button1:click"}));
}

TEST_F(ListViewSelectionTest, aDragThatScrollsEndsWithoutTheEndEvent) {
    const Vec2 c = buttonCentre(0);
    finger(Code::kBegan, c.x, c.y);
    // A move of 10 points is enough for the list to take the touch over. The button then hears 3
    // instead of 2, and the release sends no END.
    finger(Code::kMoved, c.x, c.y + 10);
    finger(Code::kEnded, c.x, c.y + 10);
    EXPECT_EQ(selection, std::vector<std::string>{"START"});
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
    EXPECT_EQ(heard.back(), "button0:3");
}

TEST_F(ListViewSelectionTest, aButtonTwoLevelsDownSelectsItsItem) {
    const Vec2 c = buttonCentre(2);
    finger(Code::kBegan, c.x, c.y);
    finger(Code::kEnded, c.x, c.y);
    // The button's parent is the plain holder, which is not an item, so the index has to come from
    // an ancestor further up.
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(selection, (std::vector<std::string>{"START", "END"}));
}

TEST_F(ListViewSelectionTest, touchesThatNoChildTakesSelectNothing) {
    // Without its button the row has nothing touchable at that point, so the press reaches the
    // list directly and no item is selected.
    list->getItem(1)->getChildByName("button1")->removeFromParent();
    const Vec2 c = buttonCentre(1);
    finger(Code::kBegan, c.x, c.y);  // the list's own touch
    finger(Code::kEnded, c.x, c.y);
    EXPECT_TRUE(selection.empty());
    EXPECT_EQ(list->getCurSelectedIndex(), 0);
}

TEST_F(ListViewSelectionTest, editorCallbackHearsScrollAndSelectionNumbers) {
    std::vector<int> numbers;
    list->addGESEventListener([&numbers](ge::Ref*, int n) { numbers.push_back(n); });
    const Vec2 c = buttonCentre(0);
    finger(Code::kBegan, c.x, c.y);
    finger(Code::kMoved, c.x, c.y - 10);  // pulling down at the top: scrolling, then the top edge
    finger(Code::kEnded, c.x, c.y - 10);
    // Selection and scroll events share one stream of numbers, so the same value can mean either.
    // The first 0 is the selection start, 4 is the scrolling and the last 0 is the top edge.
    EXPECT_EQ(numbers, (std::vector<int>{0, 4, 0}));
}

TEST_F(ListViewSelectionTest, cloneCopiesItemsModelMarginAndGravity) {
    list->setItemModel(item(50, 20, "model"));
    list->setItemsMargin(4);
    list->setGravity(ListGravity::RIGHT);
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getItems().size(), 3u);
    EXPECT_EQ(copy->getItem(2)->getName(), "row2");
    // Items are copied, so the clone has its own row2. The model is shared, so both lists point at
    // one widget.
    EXPECT_NE(copy->getItem(2), list->getItem(2));
    EXPECT_EQ(copy->getItemModel(), list->getItemModel());
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 4);
    EXPECT_EQ(copy->getGravity(), ListGravity::RIGHT);
    EXPECT_EQ(copy->getInnerContainer()->getChildrenCount(), 3);
}

} // namespace
