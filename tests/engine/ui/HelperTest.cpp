// ui::Helper: widget-tree searches, the UTF-8 substring by characters, and re-layout of nodes
// that carry a layout component; plus the cloning of layout parameters.
#include <gtest/gtest.h>

#include <string>

#include "2d/node/Node.h"
#include "base/AutoreleasePool.h"
#include "ui/UIHelper.h"
#include "ui/UILayoutComponent.h"
#include "ui/UILayoutParameter.h"
#include "ui/UIWidget.h"

namespace {

using ge::Vec2;
using ge::ui::Helper;
using ge::ui::Widget;

// Exercises helpers that search widget trees, cut UTF-8 text by characters and re-apply layout
// components, along with the cloning of layout parameters. Tests that make engine objects end by
// clearing the current autorelease pool, which lets go of whatever the test did not retain. The
// layout tests share a retained root of 400 x 200; their components sit on nodes below it, so
// expected positions are offsets or shares of those two sides. One helper switches a global flag
// that gates re-layout, and tear-down sets it back on for the tests that follow.
Widget* widgetNamed(ge::Node* parent, const std::string& name, int tag = -1) {
    Widget* w = Widget::create();
    w->setName(name);
    w->setTag(tag);
    if (parent) parent->addChild(w);
    return w;
}

TEST(HelperTest, searchesWalkWidgetChildrenInPreOrderAndStopAtPlainNodes) {
    Widget* root = widgetNamed(nullptr, "root", 1);
    Widget* left = widgetNamed(root, "left", 2);
    widgetNamed(left, "twin", 3);  // deeper, but met first
    // Not a widget, so the searches do not go below it: the widget with tag 4 and action tag 40
    // stays out of reach although it matches.
    ge::Node* plain = ge::Node::create();
    root->addChild(plain);
    Widget* hidden = widgetNamed(plain, "hidden", 4);
    hidden->setActionTag(40);
    Widget* twin = widgetNamed(root, "twin", 5);
    twin->setActionTag(50);
    Widget* inRenderer = widgetNamed(nullptr, "renderer", 6);
    // Protected children are kept apart from the ordinary child list, which is why the lookup of
    // tag 6 comes back empty.
    root->addProtectedChild(inRenderer);

    EXPECT_EQ(Helper::seekWidgetByTag(root, 1), root);
    // Reaching tag 5 means going on past a whole branch without a match and past a child that is
    // no widget.
    EXPECT_EQ(Helper::seekWidgetByTag(root, 5), twin);
    EXPECT_EQ(Helper::seekWidgetByTag(root, 4), nullptr);
    EXPECT_EQ(Helper::seekWidgetByTag(root, 6), nullptr);
    // Two widgets carry this name. Tag 3 shows that the branch of left is searched to its end
    // before root's next child; a search level by level would answer tag 5.
    EXPECT_EQ(Helper::seekWidgetByName(root, "twin")->getTag(), 3);
    EXPECT_EQ(Helper::seekWidgetByName(root, "twi"), nullptr);
    EXPECT_EQ(Helper::seekWidgetByName(root, "hidden"), nullptr);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 50), twin);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 40), nullptr);
    // A null root is valid input and gives null, so callers need no check of their own.
    EXPECT_EQ(Helper::seekWidgetByTag(nullptr, 1), nullptr);
    EXPECT_EQ(Helper::seekWidgetByName(nullptr, "root"), nullptr);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(HelperTest, utf8SubstringCountsCharactersAndRefusesMalformedText) {
    const std::string three = "\xC3\xA9\xC3\xA0\xC3\xBC";  // three 2-byte characters
    // As a length this means up to the end, because a length beyond the last character is cut down
    // to what is left.
    const auto all = std::string::npos;
    // Start and length count characters, not bytes: start 1, length 1 in the first text gives its
    // bytes 2 and 3. The malformed rows show that the whole text is checked, so one bad byte
    // empties the result even when the part asked for is plain ASCII.
    struct Case {
        std::string text;
        size_t start, length;
        std::string expected;
    } cases[] = {
        {three, 1, 1, "\xC3\xA0"},
        {three, 1, 5, "\xC3\xA0\xC3\xBC"},
        {three, 0, all, three},
        {three, 3, 1, ""},
        {three, 9, all, ""},
        {three, 0, 0, ""},
        {"a\xE4\xB8\xADz", 1, 1, "\xE4\xB8\xAD"},
        {"a\xF0\x9F\x98\x80z", 1, 2, "\xF0\x9F\x98\x80z"},
        {"abc\x80", 0, 1, ""},       // stray continuation byte after the part asked for
        {"\x80" "abc", 1, 1, ""},
        {"ab\xF8\x80\x80\x80\x80", 0, 2, ""},
        {"", 0, all, ""},
    };
    // An empty answer has several meanings here: empty text, zero length, a start at or past the
    // end, or malformed input. The return value alone does not tell them apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Helper::getSubStringOfUTF8String(c.text, c.start, c.length), c.expected)
            << "start " << c.start << " length " << c.length;
    }
}

TEST(HelperTest, layoutParameterClonesCarryTheirOwnFieldsButNotThePlacedFlag) {
    auto* relative = ge::ui::RelativeLayoutParameter::create();
    relative->setAlign(ge::ui::RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("other");
    relative->setMargin(ge::ui::Margin(1, 2, 3, 4));
    // Raised on the model so that a lowered flag on the copy proves it was left out of the
    // cloning.
    relative->setPut(true);
    // The clone arrives as a base pointer; the cast shows that it has the model's own class, and
    // the fatal check guards the reads below.
    auto* relativeCopy = dynamic_cast<ge::ui::RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_EQ(relativeCopy->getAlign(), ge::ui::RelativeLayoutParameter::RelativeAlign::LOCATION_BELOW_CENTER);
    EXPECT_EQ(relativeCopy->getRelativeName(), "me");
    EXPECT_EQ(relativeCopy->getRelativeToWidgetName(), "other");
    EXPECT_TRUE(relativeCopy->getMargin().equals(ge::ui::Margin(1, 2, 3, 4)));
    EXPECT_FALSE(relativeCopy->isPut());
    EXPECT_EQ(relativeCopy->getLayoutType(), ge::ui::LayoutParameter::Type::RELATIVE);

    auto* linear = ge::ui::LinearLayoutParameter::create();
    linear->setGravity(ge::ui::LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    linear->setMargin(ge::ui::Margin(5, 6, 7, 8));
    auto* linearCopy = dynamic_cast<ge::ui::LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearCopy, nullptr);
    EXPECT_EQ(linearCopy->getGravity(), ge::ui::LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
    EXPECT_TRUE(linearCopy->getMargin().equals(ge::ui::Margin(5, 6, 7, 8)));

    // A model of another class gives only its margin.
    auto* fromRelative = ge::ui::LinearLayoutParameter::create();
    // The two classes share only their base, so the margin crosses over while the gravity stays at
    // its initial value.
    fromRelative->copyProperties(relative);
    EXPECT_EQ(fromRelative->getGravity(), ge::ui::LinearLayoutParameter::LinearGravity::NONE);
    EXPECT_TRUE(fromRelative->getMargin().equals(ge::ui::Margin(1, 2, 3, 4)));
    EXPECT_EQ(ge::ui::LayoutParameter::create()->clone()->getLayoutType(), ge::ui::LayoutParameter::Type::NONE);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
}

class HelperLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = ge::Node::create();
        // The pool gives up its reference when it is cleared, so the fixture holds one of its own,
        // paired with the release in TearDown.
        root->retain();
        root->setContentSize(ge::Size(400, 200));
    }
    void TearDown() override {
        // The flag outlives a test. Without this line, a test that stopped while it was off would
        // disable layout for later ones.
        Helper::changeLayoutSystemActiveState(true);
        root->release();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // A child of root with a layout component, the component not yet applied.
    ge::ui::LayoutComponent* childWithComponent(ge::Node** made = nullptr) {
        ge::Node* child = ge::Node::create();
        root->addChild(child);
        auto* component = ge::ui::LayoutComponent::create();
        child->addComponent(component);
        // Callers that need only the component leave the out pointer null.
        if (made) *made = child;
        return component;
    }
    ge::Node* root = nullptr;
};

TEST_F(HelperLayoutTest, referencePointsConvertFromTheirCorner) {
    using RP = ge::ui::LayoutComponent::ReferencePoint;
    // The offset (30, 20) runs inward from the named corner. For the top right corner that is 400
    // - 30 = 370 across and 200 - 20 = 180 up.
    struct Case {
        RP point;
        Vec2 expected;
    } cases[] = {
        {RP::BOTTOM_LEFT, Vec2(30, 20)},
        {RP::TOP_LEFT, Vec2(30, 180)},
        {RP::BOTTOM_RIGHT, Vec2(370, 20)},
        {RP::TOP_RIGHT, Vec2(370, 180)},
    };
    for (const Case& c : cases) {
        ge::Node* child = nullptr;
        ge::ui::LayoutComponent* component = childWithComponent(&child);
        component->setReferencePoint(c.point);
        component->setRelativePosition(Vec2(30, 20));
        EXPECT_EQ(child->getPosition(), c.expected) << static_cast<int>(c.point);
        // Percentages are measured from the same corner as the offset, so all four cases give
        // 0.075 and 0.1.
        EXPECT_EQ(component->getPercentPosition(), Vec2(30.0f / 400, 20.0f / 200));
    }
}

TEST_F(HelperLayoutTest, doLayoutReappliesComponentsOfDirectChildrenOnlyWhileActive) {
    ge::Node* child = nullptr;
    ge::ui::LayoutComponent* component = childWithComponent(&child);
    component->setUsingPercentPosition(true);
    component->setUsingPercentContentSize(true);
    component->setActiveEnabled(false);  // stores without applying
    component->setPercentPosition(Vec2(0.5f, 0.5f));
    component->setPercentContentSize(Vec2(0.25f, 0.5f));
    // Switching the component on again does not apply the stored values by itself; the child stays
    // put until a layout pass runs.
    component->setActiveEnabled(true);
    EXPECT_EQ(child->getPosition(), Vec2::ZERO);

    Helper::changeLayoutSystemActiveState(false);
    Helper::doLayout(root);
    EXPECT_EQ(child->getPosition(), Vec2::ZERO);
    EXPECT_EQ(child->getContentSize(), ge::Size::ZERO);

    Helper::changeLayoutSystemActiveState(true);
    Helper::doLayout(root);
    // Half of 400 x 200 gives the position (200, 100); a quarter of 400 and half of 200 give the
    // size 100 x 100.
    EXPECT_EQ(child->getPosition(), Vec2(200, 100));
    EXPECT_EQ(child->getContentSize(), ge::Size(100, 100));

    // A grandchild's component is not this layout's business.
    ge::Node* grandchild = ge::Node::create();
    child->addChild(grandchild);
    auto* deep = ge::ui::LayoutComponent::create();
    grandchild->addComponent(deep);
    deep->setActiveEnabled(false);
    deep->setUsingPercentPosition(true);
    // Applied to the 100 x 100 child this would move the grandchild to (100, 100), so a position
    // of zero proves that it was not visited.
    deep->setPercentPosition(Vec2(1, 1));
    deep->setActiveEnabled(true);
    Helper::doLayout(root);
    EXPECT_EQ(grandchild->getPosition(), Vec2::ZERO);
    // Passes by returning: a null root is accepted and nothing is laid out.
    Helper::doLayout(nullptr);
}

TEST_F(HelperLayoutTest, zeroSizedParentGivesZeroPercentAndOtherComponentsAreIgnored) {
    // A width of 0 leaves 30 / 0 undefined. The answer is zero on both axes, although the height
    // alone would give 20 / 200 = 0.1.
    root->setContentSize(ge::Size(0, 200));
    ge::ui::LayoutComponent* component = childWithComponent();
    component->setRelativePosition(Vec2(30, 20));
    EXPECT_EQ(component->getPercentPosition(), Vec2::ZERO);

    // A plain component under the layout name is not a layout component.
    ge::Node* other = ge::Node::create();
    root->addChild(other);
    auto* impostor = ge::Component::create();
    // The name matches what a layout component is registered under, so the position kept below
    // shows that the component's class counts as well.
    impostor->setName(ge::ui::LayoutComponent::COMPONENT_NAME);
    other->addComponent(impostor);
    other->setPosition(Vec2(5, 5));
    Helper::doLayout(root);
    EXPECT_EQ(other->getPosition(), Vec2(5, 5));
}

} // namespace
