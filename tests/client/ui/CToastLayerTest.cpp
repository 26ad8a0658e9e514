// Toast: the box sized around its text (capped at the visible width), its three placements, the
// removal two seconds later or on a touch outside the box, and one toast per node.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "client/ui/CToastLayer.h"
#include "client/ui/OverlayTestSupport.h"
#include "client/ui/ScreenOverlays.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {

class CToastLayerTest : public overlaytest::OverlayFixture {
protected:
    CToastLayer* toast() const { return dynamic_cast<CToastLayer*>(scene->getChildByTag(kToastLayerTag)); }
    // The size one line of the text takes in the toast's label.
    ge::Size lineSize(const std::string& text) {
        ge::Label* probe = ge::Label::createWithTTF(text, "lanting_hei_gbk.ttf", 24);
        return probe ? probe->getContentSize() : ge::Size::ZERO;
    }
};

TEST_F(CToastLayerTest, theBoxFitsTheTextAndThePanelSitsWhereAsked) {
    const ge::Size line = lineSize("网络错误 hello");
    ASSERT_GT(line.width, 0);
    struct Case { int position; ge::Vec2 anchor; ge::Vec2 at; };
    const Case cases[] = {
        {0, {0.5f, 1.0f}, {480, 640}},   // top edge at the visible top
        {1, {0.5f, 0.5f}, {480, 320}},
        {2, {0.5f, 0.0f}, {480, 0}},     // bottom edge at the visible bottom
        {9, {0.5f, 0.5f}, {0, 0}},       // left where init put it
    };
    for (const Case& c : cases) {
        ShowToast(scene, "网络错误 hello", 200, c.position);
        CToastLayer* t = toast();
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->GetPanel(), nullptr);
        ASSERT_NE(t->GetBox(), nullptr);
        ASSERT_NE(t->GetLabel(), nullptr);
        const ge::Size size(line.width + 120, line.height + 50);
        EXPECT_EQ(t->GetPanel()->getContentSize(), size) << c.position;
        EXPECT_EQ(t->GetPanel()->getAnchorPoint(), c.anchor) << c.position;
        EXPECT_EQ(t->GetPanel()->getPosition(), c.at) << c.position;
        EXPECT_EQ(t->GetBox()->getContentSize(), size);
        EXPECT_EQ(t->GetBox()->getPosition(), ge::Vec2(size.width / 2, size.height / 2));
        EXPECT_EQ(t->GetBox()->getOpacity(), 200);
        EXPECT_EQ(t->GetLabel()->getPosition(), ge::Vec2(size.width / 2, size.height / 2));
        EXPECT_EQ(t->GetLabel()->getTextColor(), ge::Color4B(254, 227, 205, 255));
        EXPECT_EQ(t->getLocalZOrder(), 9999);
        if (c.position == 0) { EXPECT_FLOAT_EQ(t->GetPanel()->getBoundingBox().getMaxY(), 640); }
        if (c.position == 2) { EXPECT_FLOAT_EQ(t->GetPanel()->getBoundingBox().getMinY(), 0); }
    }
}

TEST_F(CToastLayerTest, longTextTakesTheVisibleWidthAndWrapsThereEmptyTextGivesTheBareBox) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "wide ";
    const ge::Size line = lineSize(text);
    ASSERT_GT(line.width, 960 - 120);
    ShowToast(scene, text, 200, 1);
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(toast()->GetPanel()->getContentSize(), ge::Size(960, line.height + 50));
    EXPECT_EQ(toast()->GetLabel()->getMaxLineWidth(), 960u);
    EXPECT_GT(toast()->GetLabel()->getContentSize().height, line.height) << "wrapped";

    // The screens' door shows no box of no words (a reply's empty description); the layer itself
    // lays out the bare box.
    scene->removeChildByTag(kToastLayerTag);
    ShowToast(scene, "", 200, 1);
    EXPECT_EQ(toast(), nullptr);
    CToastLayer* bare = CToastLayer::create();
    ASSERT_NE(bare, nullptr);
    scene->addChild(bare, 9999, kToastLayerTag);
    bare->Show("", 200, 1);
    ASSERT_NE(toast(), nullptr);
    const float emptyHeight = toast()->GetLabel()->getContentSize().height;
    EXPECT_EQ(toast()->GetPanel()->getContentSize(), ge::Size(120, emptyHeight + 50));
    EXPECT_FLOAT_EQ(emptyHeight, 0);
}

TEST_F(CToastLayerTest, itGoesTwoSecondsLaterOrAtATouchOutsideItsBox) {
    ShowToast(scene, "later", 200, 1);
    tick(0);       // starts the timer
    tick(1.0f);
    tick(0.9f);
    ASSERT_NE(toast(), nullptr) << "still up before two seconds";
    tick(0.2f);    // the task fires and closes
    EXPECT_NE(toast(), nullptr) << "removed on the second tick after Close";
    tick();
    tick();
    EXPECT_EQ(toast(), nullptr);

    ShowToast(scene, "touched", 200, 1);
    tick(0);
    tap(480, 320);   // on the box: the panel takes it
    tick();
    tick();
    ASSERT_NE(toast(), nullptr);
    tap(20, 20);     // anywhere else closes it
    tick();
    tick();
    EXPECT_EQ(toast(), nullptr);
}

TEST_F(CToastLayerTest, aSecondToastReplacesTheFirst) {
    ShowToast(scene, "first", 200, 1);
    CToastLayer* first = toast();
    first->retain();
    ShowToast(scene, "second", 150, 0);
    int count = 0;
    for (ge::Node* child : scene->getChildren()) count += child->getTag() == kToastLayerTag ? 1 : 0;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(toast()->GetText(), "second");
    EXPECT_EQ(toast()->GetLabel()->getString(), "second");
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
}

} // namespace
