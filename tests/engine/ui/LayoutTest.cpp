// Layout container, its managers and boxes: defaults, column and row placement with gravity
// and margins, relative placement over several passes, parameter kinds on type changes, lazy
// arrangement, and the colour background nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/LayerColor.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "ui/UIHBox.h"
#include "ui/UILayout.h"
#include "ui/UILayoutManager.h"
#include "ui/UIRelativeBox.h"
#include "ui/UIVBox.h"

namespace {

using ge::Size;
using ge::Vec2;
using ge::ui::Layout;
using ge::ui::LinearLayoutParameter;
using ge::ui::RelativeLayoutParameter;
using ge::ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Checks layouts by building them from widgets of known size and comparing the resulting
// positions, dirty flags, parameters and background nodes with hand-worked values. No scene or
// renderer is involved: tests call doLayout or forceDoLayout themselves, and nothing has a place
// until then. The child helper adds a widget and leaves the layout to attach a parameter of the
// fitting kind, which linearOf, relativeOf and relative then read or fill in. Coordinates have y
// pointing up, so the top of a box is at its height.
class LayoutTest : public ::testing::Test {
protected:
    // Tests keep raw pointers and delete nothing themselves. Emptying the pool here keeps pooled
    // objects of one test from reaching the next, so no pointer may be carried from test to test.
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
    // A widget of the given size and anchor added to the layout.
    static Widget* child(Layout* layout, float w, float h, Vec2 anchor = Vec2::ZERO, const std::string& name = "") {
        Widget* c = Widget::create();
        // Turned off before the size is set, so that the widget keeps the size given here instead
        // of one taken from its content.
        c->ignoreContentAdaptWithSize(false);
        c->setContentSize(Size(w, h));
        c->setAnchorPoint(anchor);
        c->setName(name);
        // Added last, once size and anchor are known. In a box with a linear or relative type this
        // also supplies the layout parameter that callers fetch straight afterwards.
        layout->addChild(c);
        return c;
    }
    // Answers null when the widget has no parameter or one of another kind. The type-switching
    // test relies on that; the box tests dereference the result directly and so need a layout of a
    // linear type.
    static LinearLayoutParameter* linearOf(Widget* w) {
        return dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter());
    }
    static RelativeLayoutParameter* relativeOf(Widget* w) {
        return dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter());
    }
    // Sets up a relative parameter that the widget must already have. Siblings refer to the widget
    // by the name in me, which is separate from the one given with setName. A failed assertion
    // leaves just this helper, and the calling test carries on.
    static void relative(Widget* w, Align align, const std::string& me, const std::string& against,
                         ge::ui::Margin margin = ge::ui::Margin()) {
        RelativeLayoutParameter* p = relativeOf(w);
        ASSERT_NE(p, nullptr);
        p->setAlign(align);
        p->setRelativeName(me);
        p->setRelativeToWidgetName(against);
        p->setMargin(margin);
    }
};

TEST_F(LayoutTest, newLayoutHasItsDefaultsAndIsMadeByClassName) {
    Layout* layout = Layout::create();
    EXPECT_EQ(layout->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(layout->getContentSize(), Size::ZERO);
    EXPECT_EQ(layout->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_EQ(layout->getBackGroundColorType(), Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());
    EXPECT_FALSE(layout->isClippingEnabled());
    EXPECT_TRUE(layout->isPassFocusToChild());
    EXPECT_FALSE(layout->isLoopFocus());
    EXPECT_EQ(layout->getDescription(), "Layout");

    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("Layout");
    // The cast fails for a null result as well as for an object of another class, so one check
    // covers both.
    ASSERT_NE(dynamic_cast<Layout*>(made), nullptr);
}

TEST_F(LayoutTest, verticalBoxStacksFromTheTopWithGravity) {
    ge::ui::VBox* box = ge::ui::VBox::create(Size(100, 200));
    Widget* a = child(box, 40, 50, Vec2(0.5f, 0.5f));
    Widget* b = child(box, 60, 50, Vec2(0.5f, 0.5f));
    box->doLayout();
    // Positions are those of the centre anchor. The first widget spans y 200 to 150, giving 175,
    // and the second 150 to 100, giving 125. With the default gravity both touch the left edge, so
    // x is half the width: 20 and 30.
    EXPECT_EQ(a->getPosition(), Vec2(20, 175));
    EXPECT_EQ(b->getPosition(), Vec2(30, 125));

    // In a column gravity acts sideways: RIGHT gives 100 - 40 = 60 and CENTER_HORIZONTAL (100 -
    // 40) / 2 = 30. The vertical gravities have no meaning here and fall back to the left edge.
    struct Case {
        Gravity gravity;
        float left;
    } cases[] = {
        {Gravity::RIGHT, 60}, {Gravity::CENTER_HORIZONTAL, 30}, {Gravity::BOTTOM, 0}, {Gravity::CENTER_VERTICAL, 0},
        {Gravity::NONE, 0},
    };
    for (const Case& c : cases) {
        linearOf(a)->setGravity(c.gravity);
        // Forced, so that the result does not depend on whether changing a parameter marks the
        // layout dirty.
        box->forceDoLayout();
        EXPECT_FLOAT_EQ(a->getLeftBoundary(), c.left) << static_cast<int>(c.gravity);
        EXPECT_FLOAT_EQ(a->getTopBoundary(), 200);
    }
}

TEST_F(LayoutTest, horizontalBoxRowHonoursMarginsAndVerticalGravity) {
    ge::ui::HBox* box = ge::ui::HBox::create(Size(300, 80));
    EXPECT_EQ(box->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(box->getContentSize(), Size(300, 80));
    EXPECT_EQ(box->getDescription(), "Layout");
    Widget* a = child(box, 30, 20);
    linearOf(a)->setMargin(ge::ui::Margin(10, 5, 20, 0));
    Widget* b = child(box, 40, 20);
    Widget* c = child(box, 10, 20);
    linearOf(b)->setGravity(Gravity::BOTTOM);
    linearOf(c)->setGravity(Gravity::CENTER_VERTICAL);
    box->doLayout();
    // Margins are left, top, right, bottom. The first widget starts at 10 with its top at 80 - 5 =
    // 75; the second starts at 10 + 30 + 20 = 60, the third at 60 + 40 = 100. Centred vertically,
    // the third has its bottom at (80 - 20) / 2 = 30.
    EXPECT_FLOAT_EQ(a->getLeftBoundary(), 10);
    EXPECT_FLOAT_EQ(a->getTopBoundary(), 75);
    EXPECT_FLOAT_EQ(b->getLeftBoundary(), 60);
    EXPECT_FLOAT_EQ(b->getBottomBoundary(), 0);
    EXPECT_FLOAT_EQ(c->getLeftBoundary(), 100);
    EXPECT_FLOAT_EQ(c->getBottomBoundary(), 30);
}

TEST_F(LayoutTest, relativePlacementResolvesSiblingsListedLaterInALaterPass) {
    // Builds the same pair in either child order. With belowFirst the dependent widget comes
    // before the one it refers to, so it cannot be placed until a later pass. Positions are
    // returned as copies.
    auto placeBelow = [](bool belowFirst) {
        ge::ui::RelativeBox* box = ge::ui::RelativeBox::create(Size(200, 100));
        Widget* a = nullptr;
        Widget* b = nullptr;
        if (belowFirst) b = child(box, 20, 10);
        a = child(box, 30, 20);
        if (!belowFirst) b = child(box, 20, 10);
        relative(a, Align::PARENT_TOP_RIGHT, "A", "");
        relative(b, Align::LOCATION_BELOW_LEFTALIGN, "B", "A", ge::ui::Margin(1, 2, 0, 0));
        box->doLayout();
        return std::make_pair(a->getPosition(), b->getPosition());
    };
    auto listedBefore = placeBelow(true);
    auto listedAfter = placeBelow(false);
    // Top right for a 30 x 20 widget is 200 - 30 = 170 and 100 - 20 = 80. The dependent one takes
    // that left edge plus its margin, 171, and 80 - 10 - 2 = 68.
    EXPECT_EQ(listedBefore.first, Vec2(170, 80));
    EXPECT_EQ(listedBefore.second, Vec2(171, 68));  // below A's bottom edge 80, minus the top margin
    EXPECT_EQ(listedBefore, listedAfter);
}

TEST_F(LayoutTest, relativePlacementLeavesUnresolvableWidgetsAlone) {
    ge::ui::RelativeBox* box = ge::ui::RelativeBox::create(Size(200, 100));
    Widget* lonely = child(box, 10, 10);
    relative(lonely, Align::LOCATION_BELOW_LEFTALIGN, "L", "nobody", ge::ui::Margin(3, 4, 0, 0));
    Widget* p = child(box, 10, 10);
    Widget* q = child(box, 10, 10);
    // These two refer to each other, so neither can ever be resolved. The passes must still come
    // to an end and leave both where they were.
    relative(p, Align::LOCATION_ABOVE_CENTER, "P", "Q");
    relative(q, Align::LOCATION_ABOVE_CENTER, "Q", "P");
    // Distinct non-zero positions let the checks tell an untouched widget from one placed at the
    // origin.
    p->setPosition(Vec2(7, 7));
    q->setPosition(Vec2(9, 9));
    Widget* linear = child(box, 10, 10);
    // A parameter of the wrong kind makes the relative manager pass this widget over.
    linear->setLayoutParameter(LinearLayoutParameter::create());
    linear->setPosition(Vec2(11, 11));
    Widget* far = child(box, 10, 10);
    relative(far, static_cast<Align>(40), "F", "");
    far->setPosition(Vec2(50, 50));
    box->doLayout();
    // With no sibling of that name the base point stays at (0, 0), but the margins still apply:
    // left 3 is added and top 4 subtracted.
    EXPECT_EQ(lonely->getPosition(), Vec2(3, -4));
    EXPECT_EQ(p->getPosition(), Vec2(7, 7));
    EXPECT_EQ(q->getPosition(), Vec2(9, 9));
    EXPECT_EQ(linear->getPosition(), Vec2(11, 11));
    EXPECT_EQ(far->getPosition(), Vec2::ZERO);  // values past the table place at (0, 0)

    // A margin counts at the edge the widget is aligned to and is ignored on a centred axis. Right
    // gives 200 - 10 - 3 = 187, top 100 - 10 - 2 = 88, bottom 4, and the centres are 95 and 45.
    // NONE acts as top left.
    struct Case {
        Align align;
        Vec2 expected;  // a 10 x 10 child, anchor 0, margins (1, 2, 3, 4), in 200 x 100
    } cases[] = {
        {Align::NONE, Vec2(1, 88)},           {Align::PARENT_TOP_CENTER_HORIZONTAL, Vec2(95, 88)},
        {Align::PARENT_TOP_RIGHT, Vec2(187, 88)}, {Align::PARENT_LEFT_CENTER_VERTICAL, Vec2(1, 45)},
        {Align::CENTER_IN_PARENT, Vec2(95, 45)},  {Align::PARENT_RIGHT_CENTER_VERTICAL, Vec2(187, 45)},
        {Align::PARENT_LEFT_BOTTOM, Vec2(1, 4)},  {Align::PARENT_BOTTOM_CENTER_HORIZONTAL, Vec2(95, 4)},
        {Align::PARENT_RIGHT_BOTTOM, Vec2(187, 4)},
    };
    for (const Case& c : cases) {
        relative(far, c.align, "F", "", ge::ui::Margin(1, 2, 3, 4));
        box->forceDoLayout();
        EXPECT_EQ(far->getPosition(), c.expected) << static_cast<int>(c.align);
    }
}

TEST_F(LayoutTest, switchingTypeGivesOnlyMissingParameterKinds) {
    Layout* layout = Layout::create();
    Widget* kept = child(layout, 10, 10);
    auto* own = RelativeLayoutParameter::create();
    own->setAlign(Align::CENTER_IN_PARENT);
    // Replaces whatever the widget had while the layout is still absolute, so the switch to a
    // column meets a parameter of the wrong kind.
    kept->setLayoutParameter(own);
    layout->setLayoutType(Layout::Type::VERTICAL);
    // Added after the switch, so its linear parameter comes from being added and not from the
    // change of type.
    Widget* fresh = child(layout, 10, 10);
    ASSERT_NE(linearOf(kept), nullptr);
    ASSERT_NE(linearOf(fresh), nullptr);
    LinearLayoutParameter* freshLinear = linearOf(fresh);
    layout->setLayoutType(Layout::Type::HORIZONTAL);
    EXPECT_EQ(linearOf(fresh), freshLinear);  // a fitting parameter stays

    layout->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_NE(relativeOf(fresh), nullptr);
    ASSERT_NE(relativeOf(kept), nullptr);
    EXPECT_NE(relativeOf(kept), own);  // its current one was linear: a new relative replaces the old
}

TEST_F(LayoutTest, arrangementRunsOnlyWhenSomethingChanged) {
    ge::ui::VBox* box = ge::ui::VBox::create(Size(100, 100));
    Widget* a = child(box, 10, 10);
    EXPECT_TRUE(box->isLayoutDirty());
    box->doLayout();
    EXPECT_FALSE(box->isLayoutDirty());
    // Moving a child by hand does not mark the layout dirty, so the next doLayout leaves it there.
    a->setPosition(Vec2(55, 55));
    box->doLayout();
    EXPECT_EQ(a->getPosition(), Vec2(55, 55));

    ge::Node* plain = ge::Node::create();
    box->addChild(plain);  // no parameter, but the layout is dirty and the manager skips it
    EXPECT_TRUE(box->isLayoutDirty());
    plain->setPosition(Vec2(5, 5));
    box->doLayout();
    // Arranging again undoes the manual move: the widget returns to the top left, y = 100 - 10 =
    // 90.
    EXPECT_EQ(a->getPosition(), Vec2(0, 90));
    EXPECT_EQ(plain->getPosition(), Vec2(5, 5));

    box->setContentSize(Size(100, 50));
    // Read before the child is removed, so the change of size alone accounts for the flag.
    EXPECT_TRUE(box->isLayoutDirty());
    box->removeChild(plain);
    box->doLayout();
    EXPECT_EQ(a->getPosition(), Vec2(0, 40));

    // An unknown type arranges nothing.
    box->setLayoutType(static_cast<Layout::Type>(7));
    // There is no manager for this type, and the doLayout below has to cope with that.
    EXPECT_EQ(box->makeLayoutManager(), nullptr);
    a->setPosition(Vec2(1, 1));
    box->doLayout();
    EXPECT_EQ(a->getPosition(), Vec2(1, 1));
}

TEST_F(LayoutTest, colourBackgroundNodesFollowTheType) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(50, 40));
    layout->setBackGroundColorOpacity(100);  // stored only while there is no background
    layout->setBackGroundColor(ge::Color3B(10, 20, 30));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // Repeating the current type must not add a second node, which the count of one confirms.
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->getProtectedChildren().size(), 1u);
    ASSERT_NE(layout->getSolidColorNode(), nullptr);
    // Opacity, colour and size were set before the node existed, so it must pick up the stored
    // values when it is made.
    EXPECT_EQ(layout->getSolidColorNode()->getOpacity(), 100);
    EXPECT_EQ(layout->getSolidColorNode()->getColor(), ge::Color3B(10, 20, 30));
    EXPECT_EQ(layout->getSolidColorNode()->getContentSize(), Size(50, 40));
    EXPECT_EQ(layout->getSolidColorNode()->getLocalZOrder(), -2);

    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    // Changing the type removes the old node first, so the count of protected children stays at
    // one.
    EXPECT_EQ(layout->getSolidColorNode(), nullptr);
    ASSERT_NE(layout->getGradientNode(), nullptr);
    EXPECT_EQ(layout->getProtectedChildren().size(), 1u);
    layout->setContentSize(Size(60, 60));
    EXPECT_EQ(layout->getGradientNode()->getContentSize(), Size(60, 60));
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(layout->getProtectedChildren().empty());

    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    // An unknown type still removes the solid node but creates nothing in its place.
    layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(5));
    EXPECT_TRUE(layout->getProtectedChildren().empty());
}

TEST_F(LayoutTest, cloneKeepsTheArrangementAndBackground) {
    ge::ui::HBox* box = ge::ui::HBox::create(Size(100, 20));
    box->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    box->setLoopFocus(true);
    child(box, 10, 10, Vec2::ZERO, "one");
    child(box, 10, 10, Vec2::ZERO, "two");
    auto* copy = dynamic_cast<Layout*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    EXPECT_NE(copy->getSolidColorNode(), nullptr);
    EXPECT_TRUE(copy->isLoopFocus());
    ASSERT_EQ(copy->getChildrenCount(), 2);
    // The original was never arranged, so the position below comes from the copy's own
    // arrangement: x is the first child's width, 10, and y is 20 - 10 = 10.
    copy->doLayout();
    EXPECT_EQ(copy->getChildren().at(1)->getPosition(), Vec2(10, 10));
}

} // namespace
