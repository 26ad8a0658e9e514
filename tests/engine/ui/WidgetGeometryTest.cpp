// Widget geometry: percent sizes and positions against the parent, content adaptation to the
// renderer, mirroring by negative scale, boundaries, layout parameters and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/WidgetTestSupport.h"
#include "ui/UILayout.h"

using namespace getest;

namespace {

using ge::Size;
using ge::Vec2;
using ge::ui::Widget;

// Checks sizes, positions and scales with numbers that can be worked out by hand, mostly against a
// 400 x 200 parent. Percent values are resolved against a parent, so several tests depend on
// whether the widget is already on the running scene when a setter is called. rendered() supplies
// a widget whose own drawing size differs from the size it is given, which separates the content
// size from the custom size.
class WidgetGeometryTest : public WidgetSceneTestBase {
protected:
    // A 400 x 200 widget parent on the running scene.
    Widget* parent400() { return place(Widget::create(), scene, 0, 0, 400, 200); }
    // A widget that draws a 30 x 10 renderer.
    ProbeWidget* rendered() {
        auto* w = ProbeWidget::create();
        w->rendererSize = Size(30, 10);
        // The renderer size is set after create() has run init, so the content size must be taken
        // again. Turning the flag off first makes turning it on a real change.
        w->ignoreContentAdaptWithSize(false);
        w->ignoreContentAdaptWithSize(true);
        return w;
    }
};

TEST_F(WidgetGeometryTest, percentSizeResolvesAgainstTheParentOnEntering) {
    ge::ui::Layout* layout = place(ge::ui::Layout::create(), scene, 0, 0, 400, 200);
    Widget* plain = Widget::create();
    // Without this the widget would adapt to its renderer and the percent would reach only the
    // custom size, as the adapted widget below shows.
    plain->ignoreContentAdaptWithSize(false);
    plain->setSizeType(Widget::SizeType::PERCENT);
    plain->setSizePercent(Vec2(0.5f, 0.25f));  // not running: only stored
    EXPECT_EQ(plain->getContentSize(), Size::ZERO);
    // Joining the running layout resolves the stored percent: 400 * 0.5 = 200 and 200 * 0.25 = 50.
    layout->addChild(plain);
    EXPECT_EQ(plain->getContentSize(), Size(200, 50));
    EXPECT_EQ(plain->getCustomSize(), Size(200, 50));

    // Ignoring size keeps the renderer's size; only the custom size follows the percent.
    ProbeWidget* adapted = rendered();
    adapted->setSizeType(Widget::SizeType::PERCENT);
    adapted->setSizePercent(Vec2(0.5f, 0.25f));
    layout->addChild(adapted);
    EXPECT_EQ(adapted->getContentSize(), Size(30, 10));
    EXPECT_EQ(adapted->getCustomSize(), Size(200, 50));

    // A parent that changes size brings its widget children along.
    layout->setContentSize(Size(100, 100));
    // Only the layout was resized: 100 * 0.5 = 50 and 100 * 0.25 = 25.
    EXPECT_EQ(plain->getContentSize(), Size(50, 25));
}

TEST_F(WidgetGeometryTest, runningWidgetInAbsoluteSizeRecordsItsShareOfTheParent) {
    Widget* parent = parent400();
    Widget* w = place(Widget::create(), parent, 0, 0, 100, 100);
    // 100 / 400 = 0.25 and 100 / 200 = 0.5, recorded although no percent was ever set.
    EXPECT_EQ(w->getSizePercent(), Vec2(0.25f, 0.5f));
    // On a running widget the percent takes effect at once, even though the size type was not
    // switched to PERCENT: 400 * 0.5 = 200 and 200 * 0.5 = 100.
    w->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(w->getContentSize(), Size(200, 100));

    // A zero-sized parent never divides.
    parent->setContentSize(Size(0, 200));
    // Each axis of the size is guarded separately. The width share becomes 0, while the height
    // share is still 100 / 200 = 0.5.
    EXPECT_EQ(w->getSizePercent(), Vec2(0.0f, 0.5f));
    EXPECT_EQ(w->getPositionPercent(), Vec2::ZERO);
}

TEST_F(WidgetGeometryTest, positionPercentFollowsOnlyARunningWidgetParent) {
    // The expected value is either the recomputed share, 100 / 400 and 50 / 200, or the stored 0.9
    // where nothing is recomputed. In the zero-width case both axes become 0, although the height
    // alone would give 0.25; position shares are not guarded per axis as size shares are.
    struct Case {
        const char* name;
        bool widgetParent;
        bool running;
        Size parentSize;
        Vec2 expected;
    } cases[] = {
        {"running widget parent", true, true, Size(400, 200), Vec2(0.25f, 0.25f)},
        {"plain node parent", false, true, Size(400, 200), Vec2(0.9f, 0.9f)},
        {"not running", true, false, Size(400, 200), Vec2(0.9f, 0.9f)},
        {"zero-width parent", true, true, Size(0, 200), Vec2::ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ge::Node* parent = c.widgetParent ? static_cast<ge::Node*>(Widget::create()) : ge::Node::create();
        parent->setContentSize(c.parentSize);
        // Leaving the parent off the scene is what makes the "not running" case.
        if (c.running) scene->addChild(parent);
        Widget* w = Widget::create();
        parent->addChild(w);
        // Stored before the move; only the cases that recompute change it.
        w->setPositionType(Widget::PositionType::ABSOLUTE);
        // No case computes 0.9, so finding it afterwards proves that setPosition left the percent
        // alone.
        w->setPositionPercent(Vec2(0.9f, 0.9f));
        w->setPosition(100, 50);
        EXPECT_EQ(w->getPosition(), Vec2(100, 50));
        EXPECT_EQ(w->getPositionPercent(), c.expected);
        // Takes this case's nodes off the scene before the next one builds its own; for the parent
        // that was never added there is nothing to leave.
        parent->removeFromParent();
    }
}

TEST_F(WidgetGeometryTest, percentPositionTypePlacesTheWidgetWhenSizesAreUpdated) {
    Widget* w = Widget::create();
    w->setPositionType(Widget::PositionType::PERCENT);
    w->setPositionPercent(Vec2(0.5f, 0.25f));
    // The parent size is passed in, so neither a parent nor a running scene is needed: 400 * 0.5 =
    // 200 and 200 * 0.25 = 50.
    w->updateSizeAndPosition(Size(400, 200));
    EXPECT_EQ(w->getPosition(), Vec2(200, 50));
    w->setPositionType(Widget::PositionType::ABSOLUTE);
    // In ABSOLUTE mode the direction is reversed: the position (200, 50) stays and the percent is
    // derived from it, 200 / 800 = 0.25 and 50 / 100 = 0.5.
    w->updateSizeAndPosition(Size(800, 100));
    EXPECT_EQ(w->getPositionPercent(), Vec2(0.25f, 0.5f));
    // A negative height counts like a zero one and clears both shares, even though 200 / 800 would
    // still be valid for x.
    w->updateSizeAndPosition(Size(800, -1));
    EXPECT_EQ(w->getPositionPercent(), Vec2::ZERO);
}

TEST_F(WidgetGeometryTest, updateWithoutParentDoesNothing) {
    Widget* w = Widget::create();
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(10, 20));
    w->setSizeType(Widget::SizeType::PERCENT);
    w->setSizePercent(Vec2(1, 1));
    // The overload without a size has no parent to take one from, so the full percent set above
    // must not replace 10 x 20.
    w->updateSizeAndPosition();
    EXPECT_EQ(w->getContentSize(), Size(10, 20));
}

TEST_F(WidgetGeometryTest, ignoredSizeIsKeptAsCustomAndAppliedWhenAdaptationStops) {
    ProbeWidget* w = rendered();
    w->setAnchorPoint(Vec2(0.5f, 0.5f));
    // While the widget adapts to its renderer, the requested size is only remembered as the custom
    // size.
    w->setContentSize(Size(300, 40));
    EXPECT_EQ(w->getContentSize(), Size(30, 10));
    EXPECT_EQ(w->getCustomSize(), Size(300, 40));
    // The anchor in points follows the size kept, so the widget is not drawn offset.
    EXPECT_EQ(w->getAnchorPointInPoints(), Vec2(15, 5));
    w->ignoreContentAdaptWithSize(false);
    // The remembered 300 x 40 comes back without being set again, and the anchor follows it: 300 *
    // 0.5 = 150 and 40 * 0.5 = 20.
    EXPECT_EQ(w->getContentSize(), Size(300, 40));
    EXPECT_EQ(w->getAnchorPointInPoints(), Vec2(150, 20));
    w->ignoreContentAdaptWithSize(true);
    EXPECT_EQ(w->getContentSize(), Size(30, 10));

    // Unified sizing applies the custom size whatever the flag.
    w->setUnifySizeEnabled(true);
    w->setContentSize(Size(300, 40));
    EXPECT_EQ(w->getContentSize(), Size(300, 40));
}

TEST_F(WidgetGeometryTest, rendererSizeChangeAppliesOnlyWhileAdapting) {
    ProbeWidget* w = rendered();
    // The renderer size and the reported texture size change together, so the result is 60 x 20
    // whichever of them the widget reads.
    w->rendererSize = Size(60, 20);
    w->updateContentSizeWithTextureSizeForTest(Size(60, 20));
    EXPECT_EQ(w->getContentSize(), Size(60, 20));
    w->ignoreContentAdaptWithSize(false);
    w->setContentSize(Size(100, 30));
    // With adaptation off, the reported 70 x 70 is dropped and the explicit size stays.
    w->updateContentSizeWithTextureSizeForTest(Size(70, 70));
    EXPECT_EQ(w->getContentSize(), Size(100, 30));
}

TEST_F(WidgetGeometryTest, flippingKeepsTheVisibleScaleAndMirrorsTheNode) {
    Widget* w = Widget::create();
    w->setScaleX(2.0f);
    w->setFlippedX(true);
    EXPECT_FLOAT_EQ(w->getScaleX(), 2.0f);
    // The qualified call goes past the widget's own getter to the scale the node really holds,
    // where the mirroring shows as a minus sign.
    EXPECT_FLOAT_EQ(w->ge::Node::getScaleX(), -2.0f);
    // A uniform scale must keep each axis's flip: x is flipped and becomes -3, y is not and
    // becomes 3.
    w->setScale(3.0f);
    EXPECT_FLOAT_EQ(w->ge::Node::getScaleX(), -3.0f);
    EXPECT_FLOAT_EQ(w->ge::Node::getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(w->getScale(), 3.0f);
    w->setFlippedY(true);
    w->setScale(1.5f, 0.5f);
    EXPECT_FLOAT_EQ(w->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(w->ge::Node::getScaleY(), -0.5f);
    w->setFlippedX(false);
    // Undoing the flip restores the sign and keeps the size of the last scale, 1.5. The y flip is
    // independent of it and stays.
    EXPECT_FLOAT_EQ(w->ge::Node::getScaleX(), 1.5f);
    EXPECT_TRUE(w->isFlippedY());
}

TEST_F(WidgetGeometryTest, boundariesUseTheUnscaledSizeAndTheAnchor) {
    Widget* parent = parent400();
    parent->setPosition(Vec2(10, 20));
    Widget* w = place(Widget::create(), parent, 100, 50, 40, 20);
    w->setAnchorPoint(Vec2(0.5f, 0.5f));
    w->setScale(2.0f);
    // Left is 100 - 0.5 * 40 = 80 and right is 80 + 40 = 120; bottom is 50 - 0.5 * 20 = 40 and top
    // is 40 + 20 = 60. Counting the scale of 2 would have given 60 to 140 across.
    EXPECT_FLOAT_EQ(w->getLeftBoundary(), 80);
    EXPECT_FLOAT_EQ(w->getBottomBoundary(), 40);
    EXPECT_FLOAT_EQ(w->getRightBoundary(), 120);
    EXPECT_FLOAT_EQ(w->getTopBoundary(), 60);
    // The parent's position is added to the child's: 10 + 100 and 20 + 50.
    EXPECT_EQ(w->getWorldPosition(), Vec2(110, 70));
}

TEST_F(WidgetGeometryTest, layoutParametersOnePerTypeTheLastActive) {
    Widget* w = Widget::create();
    scene->addChild(w);
    // Null is ignored, both here on an empty widget and later when parameters are held; it does
    // not remove the active one.
    w->setLayoutParameter(nullptr);
    EXPECT_EQ(w->getLayoutParameter(), nullptr);
    auto* linear = ge::ui::LinearLayoutParameter::create();
    auto* relative = ge::ui::RelativeLayoutParameter::create();
    w->setLayoutParameter(linear);
    w->setLayoutParameter(relative);
    EXPECT_EQ(w->getLayoutParameter(), relative);
    // The linear parameter was not replaced by the relative one, because each type has its own
    // entry. Asking by type still reaches the inactive one.
    EXPECT_EQ(w->getLayoutParameter(ge::ui::LayoutParameter::Type::LINEAR), linear);
    w->setLayoutParameter(nullptr);
    EXPECT_EQ(w->getLayoutParameter(), relative);

    // Setting the held entry again keeps it alive.
    clearPool();
    // The pool is emptied first so that the references from the factories no longer count and
    // cannot drop away between the two readings.
    const unsigned count = linear->getReferenceCount();
    // If the held entry were released before it was retained again, its last reference could go in
    // between. An unchanged count shows that both happen in balance, and the call also makes the
    // linear parameter the active one.
    w->setLayoutParameter(linear);
    EXPECT_EQ(linear->getReferenceCount(), count);
    EXPECT_EQ(w->getLayoutParameter(), linear);
}

TEST_F(WidgetGeometryTest, cloneCopiesPropertiesWidgetChildrenAndCallbacks) {
    Widget* model = place(Widget::create(), scene, 100, 100, 100, 50);
    model->setName("model");
    model->setTag(7);
    model->setActionTag(70);
    model->setTouchEnabled(true);
    // This differs from the value the clone is expected to have, so the later check can tell a
    // copied setting from a fresh one.
    model->setSwallowTouches(false);
    model->setCallbackName("onTap");
    model->setScaleX(2.0f);
    model->setFlippedX(true);
    model->setRotation(30);
    model->setColor(ge::Color3B(1, 2, 3));
    model->setOpacity(99);
    model->setBright(false);
    model->setPropagateTouchEvents(false);
    auto* gravity = ge::ui::LinearLayoutParameter::create();
    gravity->setGravity(ge::ui::LinearLayoutParameter::LinearGravity::RIGHT);
    gravity->setMargin(ge::ui::Margin(1, 2, 3, 4));
    model->setLayoutParameter(gravity);
    // The two names let the later checks see that the clone keeps the order of the children.
    for (const char* name : {"first", "second"}) {
        Widget* child = Widget::create();
        child->setName(name);
        child->setLocalZOrder(5);
        model->addChild(child);
    }
    model->addChild(ge::Node::create());  // plain nodes are not cloned
    std::vector<std::string> senders;
    model->addTouchEventListener([&senders](ge::Ref* sender, Widget::TouchEventType) {
        senders.push_back(static_cast<Widget*>(sender)->getName());
    });

    // The clone has no parent yet, so the values compared below come from copying alone and not
    // from entering a scene.
    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getActionTag(), 70);
    EXPECT_EQ(copy->getContentSize(), Size(100, 50));
    EXPECT_EQ(copy->getPosition(), Vec2(100, 100));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2.0f);
    EXPECT_TRUE(copy->isFlippedX());
    // Scale and flip must be copied without applying the sign twice; the visible scale stays 2 and
    // the node holds -2.
    EXPECT_FLOAT_EQ(copy->ge::Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(copy->getRotation(), 30);
    EXPECT_EQ(copy->getColor(), ge::Color3B(1, 2, 3));
    EXPECT_EQ(copy->getOpacity(), 99);
    EXPECT_FALSE(copy->isBright());
    EXPECT_FALSE(copy->isPropagateTouchEvents());
    EXPECT_TRUE(copy->isSwallowTouches());  // the swallow setting is not copied
    EXPECT_EQ(copy->getCallbackName(), "");
    auto* copiedGravity = dynamic_cast<ge::ui::LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(copiedGravity, nullptr);
    // The clone owns a parameter of its own with equal contents, so changing one widget's layout
    // later leaves the other's alone.
    EXPECT_NE(copiedGravity, gravity);
    EXPECT_EQ(copiedGravity->getGravity(), ge::ui::LinearLayoutParameter::LinearGravity::RIGHT);
    // The model has three children, two widgets and one plain node.
    ASSERT_EQ(copy->getChildrenCount(), 2);
    EXPECT_EQ(copy->getChildren().at(0)->getName(), "first");
    EXPECT_EQ(copy->getChildren().at(1)->getName(), "second");
    EXPECT_EQ(copy->getChildren().at(1)->getLocalZOrder(), 5);

    // The clone answers touches with the model's callback.
    model->removeFromParent();
    // The callback records the sender's name, so a new name shows that the clone was passed and
    // not the model.
    copy->setName("copy");
    scene->addChild(copy);
    // (50, 25) is the middle of the 100 x 50 content. Converting it through the clone's own
    // transform gives a world point that is inside whatever the scale, flip and rotation do.
    Vec2 inside = copy->convertToWorldSpace(Vec2(50, 25));  // mirrored and turned like the model
    finger(ge::EventTouch::EventCode::kBegan, inside.x, inside.y);
    EXPECT_EQ(senders, (std::vector<std::string>{"copy"}));
}

TEST_F(WidgetGeometryTest, cloneOfASubclassKeepsItsClass) {
    ProbeWidget* model = rendered();
    Widget* child = ProbeWidget::create();
    model->addChild(child);
    // clone() gets its object from the createCloneInstance() override in ProbeWidget. The child is
    // a ProbeWidget held as a Widget pointer, and its copy must keep the class as well.
    Widget* copy = model->clone();
    EXPECT_NE(dynamic_cast<ProbeWidget*>(copy), nullptr);
    ASSERT_EQ(copy->getChildrenCount(), 1);
    EXPECT_NE(dynamic_cast<ProbeWidget*>(copy->getChildren().at(0)), nullptr);
}

} // namespace
