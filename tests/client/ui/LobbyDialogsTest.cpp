// Message box, waiting overlay, information dialog and tab bar: their geometry, the buttons
// each style shows, the callbacks with the pressed button, closing by hide and Close, stacking
// and replacing by tag, and the spinner's turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "renderer/TextureCache.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/CButtonBar.h"
#include "client/ui/CPopupLayer.h"
#include "client/ui/CShowInfoLayer.h"
#include "client/ui/CWaittingLayer.h"
#include "client/ui/OverlayTestSupport.h"
#include "client/ui/WidgetHelpers.h"
#include "ui/UIButton.h"
#include "ui/UILayout.h"

namespace {

// The tests show each dialog through its helper function, find it again among the scene's children
// by tag and type, and tap its buttons at their centres. SetUp registers the button images first,
// with known sizes, because the expected positions are worked out from those widths. A closed
// dialog is hidden at once but stays a child until two ticks have passed, so a test runs
// removalTicks before it expects the dialog gone. Message boxes pile up under one tag, while a new
// waiting overlay takes the place of the old one.
class LobbyDialogsTest : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        if (HasFatalFailure()) return;
        // The buttons' images are sprite frames of the shared sheet.
        addFrame("popup/btn_yes0.png", 120, 50);
        addFrame("popup/btn_yes1.png", 120, 50);
        addFrame("popup/btn_no0.png", 100, 50);
        addFrame("popup/btn_no1.png", 100, 50);
        addFrame("popup/btn_cancel0.png", 110, 50);
        addFrame("popup/btn_cancel1.png", 110, 50);
        addFrame("bt_close1_nor.png", 50, 52);
        addFrame("bt_close1_press.png", 50, 52);
    }
    void addFrame(const std::string& name, int w, int h) {
        // A real PNG of the wanted size is written and loaded through the texture cache, and the
        // frame is registered under the same name, covering the whole image.
        writePng(name, w, h);
        ge::Texture2D* texture = director()->getTextureCache()->addImage(dir / name);
        ASSERT_NE(texture, nullptr);
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))), name);
    }
    // Both tag and type must match. The result is in child order, so back() is the dialog added
    // last when several share a tag.
    template <class T>
    std::vector<T*> overlays(int tag) const {
        std::vector<T*> found;
        for (ge::Node* child : scene->getChildren()) {
            if (child->getTag() == tag) {
                if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
            }
        }
        return found;
    }
    // The centre of a widget in GL points.
    static ge::Vec2 centreOf(ge::Node* node) {
        // Node coordinates start at the lower left corner whatever the anchor is, so half the size
        // is the centre for each widget.
        const ge::Size s = node->getContentSize();
        return node->convertToWorldSpace(ge::Vec2(s.width / 2, s.height / 2));
    }
    void tapOn(ge::Node* node) {
        const ge::Vec2 at = centreOf(node);
        tap(at.x, at.y);
    }
    // A closed dialog leaves its parent on the second tick, so one tick would still find it.
    void removalTicks() {
        tick();
        tick();
    }
};

TEST_F(LobbyDialogsTest, messageBoxStylesPlaceTheirButtons) {
    struct Case { int style; bool noShown; float yesX; };
    // w = the cancel button's width (110): one button at 252 - 55, two at 252 - 115 and 10 past yes.
    const Case cases[] = {{1, false, 197}, {16, true, 137}, {3, false, 197}};
    for (const Case& c : cases) {
        ShowMessageBox(scene, "message", c.style, nullptr);
        // The boxes of earlier cases are still up because message boxes stack, so the newest is
        // taken from the back.
        CPopupLayer* box = overlays<CPopupLayer>(kMessageBoxTag).back();
        ASSERT_NE(box->GetButton(0), nullptr);
        EXPECT_TRUE(box->GetButton(0)->isVisible()) << c.style;
        EXPECT_EQ(box->GetButton(0)->getPosition(), ge::Vec2(c.yesX, 45)) << c.style;
        EXPECT_EQ(box->GetButton(1)->isVisible(), c.noShown) << c.style;
        if (c.noShown) {
            // The no button starts where the yes button ends plus a gap of 10: 137 + 120 + 10 =
            // 267.
            EXPECT_EQ(box->GetButton(1)->getPosition(), ge::Vec2(c.yesX + 120 + 10, 45));
        }
        EXPECT_FALSE(box->GetButton(2)->isVisible());
        EXPECT_EQ(box->GetPanel()->getContentSize(), ge::Size(504, 318));
        // The point (480, 320) is the middle of the 960 x 640 visible area.
        EXPECT_EQ(box->GetPanel()->getPosition(), ge::Vec2(480, 320));
        EXPECT_EQ(box->GetTitleLabel()->getString(), "我爱墨岚游戏中心");
        EXPECT_EQ(box->GetMessageLabel()->getString(), "message");
        EXPECT_EQ(box->GetMessageLabel()->getTextColor(), ge::Color4B(72, 36, 11, 255));
        EXPECT_EQ(box->getOpacity(), 128);
    }
}

TEST_F(LobbyDialogsTest, messageBoxButtonsReachTheCallbackThenTheBoxGoes) {
    std::vector<int> pressed;
    // The callback gets the pressed button, and its tag says which one it was: 0 for the first
    // button, 1 for the second.
    ShowMessageBox(scene, "question", 16, [&pressed](ge::Node* button) { pressed.push_back(button->getTag()); });
    CPopupLayer* box = overlays<CPopupLayer>(kMessageBoxTag).back();
    tapOn(box->GetButton(1));
    EXPECT_EQ(pressed, (std::vector<int>{1}));
    // The box hides before it is removed, and the pointer stays valid until the ticks below.
    EXPECT_FALSE(box->isVisible());
    removalTicks();
    EXPECT_TRUE(overlays<CPopupLayer>(kMessageBoxTag).empty());

    ShowMessageBox(scene, "question", 16, [&pressed](ge::Node* button) { pressed.push_back(button->getTag()); });
    tapOn(overlays<CPopupLayer>(kMessageBoxTag).back()->GetButton(0));
    EXPECT_EQ(pressed, (std::vector<int>{1, 0}));

    // Without a callback the box still closes; a callback that removes the box is safe.
    ShowMessageBox(scene, "plain", 1, nullptr);
    // No removal ticks are run between these boxes, so the tap has to go to the last one in the
    // list.
    tapOn(overlays<CPopupLayer>(kMessageBoxTag).back()->GetButton(0));
    // The button's parent is the panel and the panel's parent is the box, so the two steps up
    // detach the box while its own button is still being handled.
    ShowMessageBox(scene, "detach", 1, [](ge::Node* button) { button->getParent()->getParent()->removeFromParent(); });
    tapOn(overlays<CPopupLayer>(kMessageBoxTag).back()->GetButton(0));
    removalTicks();
    EXPECT_TRUE(overlays<CPopupLayer>(kMessageBoxTag).empty());
}

TEST_F(LobbyDialogsTest, twoBoxesStackAndOnlyTheTopOneHearsTouches) {
    std::vector<std::string> heard;
    ShowMessageBox(scene, "lower", 1, [&heard](ge::Node*) { heard.push_back("lower"); });
    ShowMessageBox(scene, "upper", 1, [&heard](ge::Node*) { heard.push_back("upper"); });
    std::vector<CPopupLayer*> boxes = overlays<CPopupLayer>(kMessageBoxTag);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1]->GetMessage(), "upper");
    // Both yes buttons sit at the same place: the upper box takes the touch.
    tapOn(boxes[0]->GetButton(0));
    EXPECT_EQ(heard, (std::vector<std::string>{"upper"}));
    removalTicks();
    // By now the upper box is gone and boxes[1] must not be used; the same point reaches the lower
    // box.
    tapOn(boxes[0]->GetButton(0));
    EXPECT_EQ(heard, (std::vector<std::string>{"upper", "lower"}));
}

TEST_F(LobbyDialogsTest, waitingOverlayIsOneAndItsCloseButtonEndsIt) {
    int closes = 0;
    ShowWaittingLayer(scene, "first", nullptr, true);
    ShowWaittingLayer(scene, "正在连接服务器...", [&closes] { ++closes; }, false);
    std::vector<CWaittingLayer*> waits = overlays<CWaittingLayer>(kWaittingLayerTag);
    // The second call replaced the first overlay, so one is left, and it carries the second text
    // and no close button.
    ASSERT_EQ(waits.size(), 1u);
    CWaittingLayer* waiting = waits[0];
    EXPECT_EQ(waiting->GetLabel()->getString(), "正在连接服务器...");
    EXPECT_FALSE(waiting->GetCloseButton()->isVisible());
    const ge::Size text = waiting->GetLabel()->getContentSize();
    // The panel adds 180 to the text's width and 50 to its height. Empty text measures zero, which
    // gives the bare 180 x 50 at the end of this test.
    const ge::Size size(text.width + 180, text.height + 50);
    EXPECT_EQ(waiting->GetPanel()->getContentSize(), size);
    EXPECT_EQ(waiting->GetPanel()->getPosition(), ge::Vec2(480, 320));
    EXPECT_EQ(waiting->GetSpinner()->getPosition(), ge::Vec2(60, size.height / 2));
    EXPECT_EQ(waiting->GetCloseButton()->getPosition(), ge::Vec2(size.width, size.height));

    // One full turn per second.
    tick(0);
    // An action takes its first step as its start, so the tick of zero comes first. A quarter of a
    // second at 360 degrees per second then gives 90.
    tick(0.25f);
    EXPECT_NEAR(waiting->GetSpinner()->getRotation(), 90, 1);

    tapOn(waiting->GetCloseButton());   // hidden: nothing
    EXPECT_EQ(closes, 0);
    // The same tap that did nothing while the button was hidden now runs the callback once and
    // hides the overlay.
    waiting->SetCloseVisible(true);
    tapOn(waiting->GetCloseButton());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(waiting->isVisible());
    removalTicks();
    EXPECT_TRUE(overlays<CWaittingLayer>(kWaittingLayerTag).empty());

    ShowWaittingLayer(scene, "", nullptr, true);
    EXPECT_EQ(overlays<CWaittingLayer>(kWaittingLayerTag)[0]->GetPanel()->getContentSize(), ge::Size(180, 50));
}

TEST_F(LobbyDialogsTest, informationDialogIsSizedByItsLines) {
    int closes = 0;
    ShowInfoLayer(scene, {"第一行", "第二行", "第三行"}, [&closes] { ++closes; });
    CShowInfoLayer* info = overlays<CShowInfoLayer>(kShowInfoLayerTag)[0];
    ASSERT_EQ(info->GetLineLabels().size(), 3u);
    const float h = info->GetLineLabels()[0]->getContentSize().height;
    float widest = 0;
    for (ge::Label* l : info->GetLineLabels()) widest = std::max(widest, l->getContentSize().width);
    const ge::Size size = info->GetPanel()->getContentSize();
    EXPECT_FLOAT_EQ(size.height, static_cast<float>(static_cast<int>(96 + 3 * h + 56)));
    // The widest line sets the width, with 80 added for the sides.
    EXPECT_FLOAT_EQ(size.width, widest + 80);
    EXPECT_EQ(info->GetCloseButton()->getPosition(), ge::Vec2(size.width, size.height));
    EXPECT_EQ(info->GetLineLabels()[0]->getPosition(), ge::Vec2(size.width / 2, size.height - 48));
    EXPECT_EQ(info->GetLineLabels()[1]->getPosition(), ge::Vec2(size.width / 2, size.height - 48 - (h + 28)));
    tapOn(info->GetCloseButton());
    EXPECT_EQ(closes, 1);
    removalTicks();
    EXPECT_TRUE(overlays<CShowInfoLayer>(kShowInfoLayerTag).empty());

    ShowInfoLayer(scene, {}, nullptr);
    // With no lines the width is the bare 80. The number of gaps is one less than the number of
    // lines, here minus one, so the height is 96 - 28 = 68.
    EXPECT_EQ(overlays<CShowInfoLayer>(kShowInfoLayerTag)[0]->GetPanel()->getContentSize(), ge::Size(80, 68));
}

TEST_F(LobbyDialogsTest, tabBarHighlightsOnlyTheSelectedButton) {
    CButtonBar bar;
    std::vector<ge::ui::Button*> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(AddButton(scene, "bt_close1_nor.png", true, "bt_close1_press.png", "", 0));
        // The bar numbers the buttons in the order they are added, so SelectButton(2) means the
        // third.
        bar.AddButton(buttons.back());
    }
    using Style = ge::ui::Widget::BrightStyle;
    bar.SelectButton(2);
    EXPECT_EQ(buttons[0]->getBrightStyle(), Style::NORMAL);
    EXPECT_EQ(buttons[1]->getBrightStyle(), Style::NORMAL);
    EXPECT_EQ(buttons[2]->getBrightStyle(), Style::HIGHLIGHT);
    // An index past the end selects nothing but still clears the old highlight, so all three
    // buttons return to normal.
    bar.SelectButton(5);
    for (ge::ui::Button* b : buttons) EXPECT_EQ(b->getBrightStyle(), Style::NORMAL);
    EXPECT_EQ(buttons[0]->getAnchorPoint(), ge::Vec2(0, 1));
    CButtonBar empty;
    // For an empty bar even index 0 is out of range, and the call has to return without touching a
    // button.
    empty.SelectButton(0);
}

} // namespace
