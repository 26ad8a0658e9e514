// Layout focus navigation: moves along rows and columns, skipped children, wrap-around, the
// hand-over to the parent, the child chosen for focus arriving from outside, layouts without
// focusable children and the accumulated size behind the geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/EventKeyboard.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/UILayout.h"
#include "ui/UILayoutParameter.h"

using namespace getest;

namespace {

using ge::Node;
using ge::Size;
using ge::Vec2;
using ge::ui::Layout;
using ge::ui::Widget;
using Focus = ge::ui::Widget::FocusDirection;
using Type = ge::ui::Layout::Type;

// A layout whose hand-over into its children and accumulated size the tests call directly.
class OpenLayout : public Layout {
public:
    static OpenLayout* create(Type type) {
        auto* layout = new OpenLayout();
        layout->init();
        layout->autorelease();
        layout->setLayoutType(type);
        return layout;
    }
    using Layout::getLayoutAccumulatedSize;
    using Layout::passFocusIntoChild;
};

class LayoutFocusTest : public WidgetSceneTestBase {
protected:
    // Nothing here is drawn, so the layouts never arrange: positions stay as placed.
    Layout* layout(Node* parent, Type type, const std::string& name, float x = 0, float y = 0) {
        Layout* l = Layout::create();
        l->setLayoutType(type);
        l->setName(name);
        l->setPosition(Vec2(x, y));
        parent->addChild(l);
        return l;
    }
    Widget* widget(Node* parent, const std::string& name, float x = 0, float y = 0) {
        return named(place(Widget::create(), parent, x, y, 50, 50), name);
    }
    static Widget* named(Widget* w, const std::string& name) {
        w->setName(name);
        return w;
    }
    static Widget* child(Node* parent, const std::string& name) {
        return static_cast<Widget*>(parent->getChildByName(name));
    }
    static std::string nameOf(Widget* w) { return w ? w->getName() : "none"; }
    // The answer of the focused widget's own search, and the widget focused afterwards.
    static std::string move(Focus d) {
        Widget* from = Widget::getCurrentFocusedWidget();
        Widget* next = from->findNextFocusedWidget(d, from);
        return nameOf(next) + "/" + nameOf(Widget::getCurrentFocusedWidget());
    }
};

TEST_F(LayoutFocusTest, aRowMovesSidewaysStopsAtItsEndsAndWrapsWithLoopFocus) {
    struct Case {
        bool loop;
        const char* from;
        Focus d;
        const char* expected;  // answer/focused
    };
    const Case cases[] = {
        {false, "b", Focus::RIGHT, "c/c"}, {false, "c", Focus::RIGHT, "c/c"}, {true, "c", Focus::RIGHT, "a/a"},
        {false, "b", Focus::LEFT, "a/a"},  {false, "a", Focus::LEFT, "a/a"},  {true, "a", Focus::LEFT, "c/c"},
        {false, "b", Focus::UP, "b/b"},    {true, "b", Focus::DOWN, "b/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(static_cast<int>(c.d)) + (c.loop ? " loop" : ""));
        Layout* row = layout(scene, Type::HORIZONTAL, "row");
        row->setLoopFocus(c.loop);
        for (const char* name : {"a", "b", "c"}) widget(row, name);
        child(row, c.from)->requestFocus();
        EXPECT_EQ(move(c.d), c.expected);
        row->removeFromParent();
    }
}

TEST_F(LayoutFocusTest, childrenWhoseFocusIsNotEnabledAreSkipped) {
    struct Case {
        std::vector<bool> enabled;
        bool loop;
        const char* from;
        Focus d;
        const char* expected;
    };
    const Case cases[] = {
        {{true, false, true}, false, "a", Focus::RIGHT, "c/c"},
        {{true, false, true}, false, "c", Focus::LEFT, "a/a"},
        {{true, true, false}, true, "b", Focus::RIGHT, "a/a"},
        {{false, true, true}, true, "b", Focus::LEFT, "c/c"},
        {{true, false, false}, false, "a", Focus::RIGHT, "a/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(static_cast<int>(c.d)));
        Layout* row = layout(scene, Type::HORIZONTAL, "row");
        row->setLoopFocus(c.loop);
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) widget(row, names[i])->setFocusEnabled(c.enabled[static_cast<size_t>(i)]);
        // A plain node between the widgets is stepped over.
        row->addChild(Node::create(), 0);
        child(row, c.from)->requestFocus();
        EXPECT_EQ(move(c.d), c.expected);
        row->removeFromParent();
    }
}

TEST_F(LayoutFocusTest, focusEnteringAColumnGoesToTheChildNearestOrFarthestFromWhereItCame) {
    // Column children top to bottom: t (y 200), m (y 100), b (y 0); the base widget moves around.
    struct Case {
        Focus d;
        Vec2 base;
        const char* expected;
    };
    const Case cases[] = {
        {Focus::UP, Vec2(0, -200), "b"},    // from below, going up: the nearest
        {Focus::DOWN, Vec2(0, -200), "t"},  // from below, going down: the farthest
        {Focus::DOWN, Vec2(0, 400), "t"},   // from above, going down: the nearest
        {Focus::UP, Vec2(0, 400), "b"},     // from above, going up: the farthest
        {Focus::LEFT, Vec2(300, 100), "m"},  // from the right, going left: the nearest
        {Focus::RIGHT, Vec2(-300, 0), "b"},  // from the left, going right: the nearest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.d)) + " from " + std::to_string(c.base.x) + "," +
                     std::to_string(c.base.y));
        OpenLayout* column = OpenLayout::create(Type::VERTICAL);
        scene->addChild(column);
        widget(column, "t", 0, 200);
        widget(column, "m", 0, 100);
        widget(column, "b", 0, 0);
        Widget* base = widget(scene, "base", c.base.x, c.base.y);
        base->requestFocus();
        Widget* got = column->passFocusIntoChild(c.d, base);
        EXPECT_EQ(nameOf(got), c.expected);
        EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), c.expected);
        column->removeFromParent();
        base->removeFromParent();
    }
}

TEST_F(LayoutFocusTest, upFromBelowAColumnEntersItAtTheNearestChildThroughTheParent) {
    // outer column: [inner column (t, m, b), w]; w sits below the inner column.
    Layout* outer = layout(scene, Type::VERTICAL, "outer");
    Layout* inner = layout(outer, Type::VERTICAL, "inner", 0, 100);
    widget(inner, "t", 0, 200);
    widget(inner, "m", 0, 100);
    widget(inner, "b", 0, 0);
    widget(outer, "w", 0, 0)->requestFocus();
    EXPECT_EQ(move(Focus::UP), "b/b");

    // The same column entered going down from a widget below it (placed before it in the
    // parent's order): the farthest child.
    Layout* other = layout(scene, Type::VERTICAL, "other");
    widget(other, "w2", 0, 0);
    Layout* column = layout(other, Type::VERTICAL, "column", 0, 100);
    widget(column, "t2", 0, 200);
    widget(column, "b2", 0, 0);
    child(other, "w2")->requestFocus();
    EXPECT_EQ(move(Focus::DOWN), "t2/t2");
}

TEST_F(LayoutFocusTest, aMoveAcrossARowInsideAColumnIsDecidedByTheColumn) {
    struct Case {
        bool columnLoops;
        Focus d;
        const char* expected;
    };
    const Case cases[] = {
        {false, Focus::UP, "top/top"},     // the row is the column's last child: up to the one above
        {false, Focus::DOWN, "c1/c1"},     // nothing below the column's last child
        {true, Focus::DOWN, "top/top"},    // unless the column wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.d)) + (c.columnLoops ? " loop" : ""));
        Layout* column = layout(scene, Type::VERTICAL, "column");
        column->setLoopFocus(c.columnLoops);
        widget(column, "top");
        Layout* row = layout(column, Type::HORIZONTAL, "row");
        widget(row, "c0");
        widget(row, "c1")->requestFocus();
        EXPECT_EQ(move(c.d), c.expected);
        column->removeFromParent();
    }
}

TEST_F(LayoutFocusTest, dpadKeysDriveTheRowThroughTheNavigationController) {
    Layout* row = layout(scene, Type::HORIZONTAL, "row");
    for (const char* name : {"a", "b", "c"}) widget(row, name);
    child(row, "a")->requestFocus();
    Widget::enableDpadNavigation(true);
    for (const char* expected : {"b", "c", "c"}) {
        ge::EventKeyboard event(ge::EventKeyboard::KEY_DPAD_RIGHT, false);
        dispatcher->dispatchEvent(&event);
        EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), expected);
    }
}

TEST_F(LayoutFocusTest, aLayoutWithoutFocusableChildrenKeepsTheFocusAndNoHandOverGoesRoundForEver) {
    Layout* lonely = layout(scene, Type::VERTICAL, "lonely");
    widget(lonely, "off")->setFocusEnabled(false);
    lonely->requestFocus();
    EXPECT_EQ(nameOf(lonely->findNextFocusedWidget(Focus::DOWN, lonely)), "lonely");
    EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), "lonely");

    // Without passing focus on, the layout itself answers.
    Layout* closed = layout(scene, Type::VERTICAL, "closed");
    widget(closed, "inside");
    closed->setPassFocusToChild(false);
    closed->requestFocus();
    EXPECT_EQ(nameOf(closed->findNextFocusedWidget(Focus::DOWN, closed)), "closed");

    // An outer column whose only child is an empty row: the row hands the focus back to the
    // column, which would hand it to the row again.
    Layout* outer = layout(scene, Type::VERTICAL, "outer");
    layout(outer, Type::HORIZONTAL, "empty");
    outer->requestFocus();
    EXPECT_EQ(nameOf(outer->findNextFocusedWidget(Focus::DOWN, outer)), "outer");
    EXPECT_EQ(nameOf(Widget::getCurrentFocusedWidget()), "outer");

    // A widget that is not focused and not a layout is answered as it is; null stays null.
    Layout* row = layout(scene, Type::HORIZONTAL, "row");
    Widget* idle = widget(row, "idle");
    EXPECT_EQ(row->findNextFocusedWidget(Focus::RIGHT, idle), idle);
    EXPECT_EQ(row->findNextFocusedWidget(Focus::RIGHT, nullptr), nullptr);
}

TEST_F(LayoutFocusTest, accumulatedSizeCountsARowOrColumnOnceAcrossAndNeverDividesByZero) {
    struct Case {
        const char* name;
        Type type;
        bool nested;  // the two widgets sit in a row inside the layout
        Size expected;
    };
    // Two 50 x 50 widgets, the first with left and right margins of 10 (half of them counts).
    const Case cases[] = {
        {"column", Type::VERTICAL, false, Size(55, 100)},
        {"row", Type::HORIZONTAL, false, Size(110, 50)},
        {"absolute", Type::ABSOLUTE, false, Size(110, 100)},
        {"columnOfARowOnly", Type::VERTICAL, true, Size(110, 50)},
        {"rowOfARowOnly", Type::HORIZONTAL, true, Size(110, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLayout* outer = OpenLayout::create(c.type);
        scene->addChild(outer);
        Node* holder = outer;
        if (c.nested) holder = layout(outer, Type::HORIZONTAL, "row");
        Widget* first = widget(holder, "first");
        auto* parameter = ge::ui::LinearLayoutParameter::create();
        parameter->setMargin(ge::ui::Margin(10, 0, 10, 0));
        first->setLayoutParameter(parameter);
        widget(holder, "second");
        const Size size = outer->getLayoutAccumulatedSize();
        EXPECT_FLOAT_EQ(size.width, c.expected.width);
        EXPECT_FLOAT_EQ(size.height, c.expected.height);
        outer->removeFromParent();
    }
    OpenLayout* empty = OpenLayout::create(Type::VERTICAL);
    EXPECT_EQ(empty->getLayoutAccumulatedSize(), Size::ZERO);
}

} // namespace
