// The lobby's creation functions: font, colour, wrap width and anchor of labels, frames chosen
// before files, nine-slice sprites, panels (plain and on an image), text fields, loading bars of
// both kinds, the switch and check boxes.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "client/ui/OverlayTestSupport.h"
#include "extensions/controls/ControlSwitch.h"
#include "renderer/TextureCache.h"
#include "ui/UICheckBox.h"
#include "ui/UILayout.h"
#include "ui/UILoadingBar.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UITextField.h"

namespace {

// Each creation function is called with images of distinct sizes, and the size of the result shows
// which image it took. The fixture adds to the overlay fixture a name that is both frame and file,
// a name that is only a frame, the parts of a switch, and a parent node in the scene. The tests
// then read back what a new widget has before anyone changes it: parent, anchor, visibility, font
// and colours. Sprites and labels are anchored at their top left corner, panels, fields and bars
// at their centre, and code that positions them depends on this.
class WidgetHelpersTest : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns only from that function, so without this
        // check the code below would run on a half-made fixture.
        if (HasFatalFailure()) return;
        // The file is 20 x 20 and the frame of the same name 7 x 5, so a content size is enough to
        // tell them apart.
        writePng("both.png", 20, 20);
        writePng("sheet.png", 64, 64);
        ge::Texture2D* sheet = director()->getTextureCache()->addImage(dir / "sheet.png");
        ASSERT_NE(sheet, nullptr);
        // "both.png" is a frame and a file: the frame (7 x 5) must win.
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(ge::SpriteFrame::createWithTexture(sheet, ge::Rect(0, 0, 7, 5)),
                                                            "both.png");
        // This name exists only as a frame, whereas sheet.png exists only as a file. The two serve
        // to check the kind argument, where 1 means frame and 0 means file.
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(sheet, ge::Rect(0, 10, 40, 8)), "bar_frame.png");
        // Mask, on and off images share one size, and the thumb is half as wide.
        for (const char* part : {"sw_mask.png", "sw_on.png", "sw_off.png"}) writePng(part, 60, 30);
        writePng("sw_thumb.png", 30, 30);
        parent = ge::Node::create();
        // The scene keeps the parent alive from here on; the member is a plain pointer that owns
        // nothing.
        scene->addChild(parent);
    }
    ge::Node* parent = nullptr;
};

TEST_F(WidgetHelpersTest, labelsUseTheLobbyFontBlackAndTheirTopLeftCorner) {
    ge::Label* label = CreateLabel(ge::Size::ZERO);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTTFConfig().fontFilePath.find("lanting_hei_gbk.ttf") != std::string::npos, true);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 24);
    EXPECT_EQ(label->getTextColor(), ge::Color4B(0, 0, 0, 255));
    EXPECT_EQ(label->getAnchorPoint(), ge::Vec2(0, 1));
    // Zero means that lines are not limited in width, which the long text below confirms.
    EXPECT_EQ(label->getMaxLineWidth(), 0u);
    EXPECT_EQ(label->getParent(), nullptr);
    label->setString("short");
    // The height of a single line at size 24, used as the measure for both the unwrapped and the
    // wrapped text.
    const float oneLine = label->getContentSize().height;
    std::string text;
    for (int i = 0; i < 80; ++i) text += "word ";
    label->setString(text);
    EXPECT_FLOAT_EQ(label->getContentSize().height, oneLine) << "no wrap width: one line";

    // A width of 200 with height 0 fixes the wrap width and lets the label grow downwards as far
    // as its text needs.
    ge::Label* wrapped = AddLabel(parent, ge::Size(200, 0), false, 30);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->getParent(), parent);
    EXPECT_FALSE(wrapped->isVisible());
    EXPECT_EQ(wrapped->getMaxLineWidth(), 200u);
    EXPECT_FLOAT_EQ(wrapped->getTTFConfig().fontSize, 30);
    wrapped->setString(text);
    // The font grows from 24 to 30, which alone makes a line about 1.25 times as high. The factor
    // 1.5 lies above that, so only a text of several lines passes.
    EXPECT_GT(wrapped->getContentSize().height, oneLine * 1.5f);
    EXPECT_LE(wrapped->getContentSize().width, 200);
}

TEST_F(WidgetHelpersTest, imagesAreFramesFirstThenFilesAnchoredAtTheTopLeft) {
    ge::Sprite* sprite = AddSprite(parent, "both.png", true);
    ASSERT_NE(sprite, nullptr);
    // The frame's size; 20 x 20 would mean that the file was taken.
    EXPECT_EQ(sprite->getContentSize(), ge::Size(7, 5));
    EXPECT_EQ(sprite->getAnchorPoint(), ge::Vec2(0, 1));
    EXPECT_EQ(sprite->getParent(), parent);
    ge::Sprite* file = CreateSprite("fill1.png", false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), ge::Size(60, 60));
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(CreateSprite("missing.png", true), nullptr);

    // The insets must fit the image they belong to: this small rectangle lies within the 7 x 5
    // frame, and the one at (20, 20) below within a 60 x 60 file.
    ge::ui::Scale9Sprite* framed = AddScale9Sprite(parent, ge::Rect(1, 1, 2, 2), "both.png");
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getOriginalSize(), ge::Size(7, 5));
    EXPECT_TRUE(framed->getCapInsets().equals(ge::Rect(1, 1, 2, 2)));
    EXPECT_EQ(framed->getAnchorPoint(), ge::Vec2(0, 1));
    ge::ui::Scale9Sprite* filed = AddScale9Sprite(parent, ge::Rect(20, 20, 2, 2), "fill1.png");
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->getOriginalSize(), ge::Size(60, 60));
    EXPECT_TRUE(filed->getCapInsets().equals(ge::Rect(20, 20, 2, 2)));
    ge::ui::Scale9Sprite* plain = CreateScale9Sprite("fill1.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getParent(), nullptr);
    // A missing image gives an empty nine-slice sprite that draws nothing.
    ge::ui::Scale9Sprite* missing = AddScale9Sprite(parent, ge::Rect::ZERO, "missing.png");
    ASSERT_NE(missing, nullptr);
    // Unlike CreateSprite, which returns null for a missing image, this returns a usable node, so
    // a caller has to look at getSprite to notice that the image is absent.
    EXPECT_EQ(missing->getSprite(), nullptr);
}

TEST_F(WidgetHelpersTest, panelsAreTouchableAndCentred) {
    // Panels take touches without further setup, so one laid over other widgets can keep touches
    // from them.
    ge::ui::Layout* panel = AddLayout(parent, ge::Size(300, 200));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(panel->getContentSize(), ge::Size(300, 200));
    EXPECT_EQ(panel->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getParent(), parent);
    EXPECT_EQ(CreateLayout(ge::Size(1, 1))->getParent(), nullptr);
}

TEST_F(WidgetHelpersTest, imageLayoutsTakeTheirImagesSizeFromFramesOrFiles) {
    ge::ui::Layout* framed = AddImageLayout(parent, "bar_frame.png", 1);
    ASSERT_NE(framed, nullptr);
    // The panel has no size argument and takes the 40 x 8 of its image.
    EXPECT_EQ(framed->getContentSize(), ge::Size(40, 8));
    EXPECT_EQ(framed->getBackGroundImageTextureSize(), ge::Size(40, 8));
    EXPECT_TRUE(framed->isTouchEnabled());
    EXPECT_EQ(framed->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(framed->getParent(), parent);
    // Half of 40 x 8, so the image covers the panel exactly.
    EXPECT_EQ(framed->getBackGroundImageNode()->getPosition(), ge::Vec2(20, 4)) << "image centred on the panel";

    ge::ui::Layout* filed = AddImageLayout(parent, "sheet.png", 0);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->getContentSize(), ge::Size(64, 64));

    // Kind 1 does not fall back to a file of that name; a missing image leaves an empty panel.
    ge::ui::Layout* missing = AddImageLayout(parent, "sheet.png", 1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), ge::Size::ZERO);
    EXPECT_EQ(missing->getParent(), parent);
}

TEST_F(WidgetHelpersTest, textFieldsUseTheLobbyFontAndPlaceholderColour) {
    ge::ui::UIGETextField* field = AddTextField(parent, ge::Size(240, 271), "hint", false, 22);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getParent(), parent);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(field->getPlaceHolder(), "hint");
    EXPECT_EQ(field->getSystemFontName(), "lanting_hei_gbk.ttf");
    EXPECT_FLOAT_EQ(field->getSystemFontSize(), 22);
    // The size is given both to the text area and to the widget, so text wraps and aligns within
    // the same 240 x 271 box that the layout sees.
    EXPECT_EQ(field->getDimensions(), ge::Size(240, 271));
    EXPECT_EQ(field->getContentSize(), ge::Size(240, 271));
    EXPECT_EQ(field->getPlaceHolderColor(), ge::Color4B(120, 81, 55, 255));
    // Has to be read while the field is still without text, because the text colour changes over
    // as soon as a string is set.
    EXPECT_EQ(field->getTextColor(), ge::Color4B(120, 81, 55, 255)) << "the placeholder shows in its colour";
    field->setString("typed");
    EXPECT_EQ(field->getTextColor(), ge::Color4B(0, 0, 0, 255)) << "typed text is black";
    EXPECT_EQ(field->getHorizontalAlignment(), ge::TextHAlignment::LEFT);
    EXPECT_EQ(field->getVerticalAlignment(), ge::TextVAlignment::TOP);
    EXPECT_EQ(field->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
}

TEST_F(WidgetHelpersTest, checkBoxesLoadOnlyTheNamedImagesAndKeepTheirOwnTag) {
    // The last argument is the image kind and applies to all the names at once; 1 looks them up as
    // frames.
    ge::ui::CheckBox* box = AddCheckBox(parent, "both.png", "both.png", "bar_frame.png", "", "", 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), parent);
    EXPECT_EQ(box->getLocalZOrder(), 0);
    EXPECT_EQ(box->getTag(), -1) << "no tag given";
    EXPECT_EQ(box->getContentSize(), ge::Size(7, 5)) << "the background frame, not the file";
    EXPECT_FALSE(box->isSelected());

    // A null parent is allowed: the box is made but not attached, and the caller has to add it
    // before it is released.
    ge::ui::CheckBox* filed = AddCheckBox(nullptr, "sheet.png", "", "", "", "", 0);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->getParent(), nullptr);
    EXPECT_EQ(filed->getContentSize(), ge::Size(64, 64));
}

TEST_F(WidgetHelpersTest, loadingBarsOfBothKinds) {
    // The starting percentage depends on the kind: a bar from a frame starts full at 100, one from
    // a file starts empty at 0. Code that shows a bar before setting its percentage sees this
    // difference.
    ge::ui::LoadingBar* framed = AddLoadingBar(parent, "bar_frame.png", 1);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->getRenderBarTexType(), ge::ui::Widget::TextureResType::PLIST);
    EXPECT_FLOAT_EQ(framed->getPercent(), 100);
    EXPECT_EQ(framed->getContentSize(), ge::Size(40, 8));
    EXPECT_EQ(framed->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(framed->getParent(), parent);

    ge::ui::LoadingBar* filed = AddLoadingBar(parent, "fill1.png", 0);
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->getRenderBarTexType(), ge::ui::Widget::TextureResType::LOCAL);
    EXPECT_FLOAT_EQ(filed->getPercent(), 0);
    // At 0 percent the visible part of the image is cut to no width, so the bar is really empty on
    // screen and not merely reporting 0.
    EXPECT_FLOAT_EQ(filed->getBarRenderer()->getSprite()->getTextureRect().size.width, 0);
}

TEST_F(WidgetHelpersTest, switchesAreMadeOfCentredSpritesAndEmptyLabels) {
    ge::extension::ControlSwitch* control =
        AddControlSwitch(parent, "sw_mask.png", "sw_on.png", "sw_off.png", "sw_thumb.png", false);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getParent(), parent);
    EXPECT_FALSE(control->isVisible());
    ge::extension::ControlSwitchSprite* sprite = control->getSwitchSprite();
    for (ge::Sprite* part : {sprite->getMaskSprite(), sprite->getOnSprite(), sprite->getOffSprite(),
                             sprite->getThumbSprite()}) {
        // Sprites from CreateSprite are anchored at the top left, but the switch places its parts
        // by their centres, so each of the four needs the centre anchor.
        EXPECT_EQ(part->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    }
    // The switch is given label objects for both sides even though they show no text, so code that
    // reaches for them does not meet a null pointer.
    ASSERT_NE(sprite->getOnSideLabel(), nullptr);
    ASSERT_NE(sprite->getOffSideLabel(), nullptr);
    EXPECT_EQ(sprite->getOnSideLabel()->getString(), "");
    // The control takes the size of its mask, 60 x 30.
    EXPECT_EQ(control->getContentSize(), ge::Size(60, 30));
    // One missing image is enough to get no switch at all, although the other three exist, so
    // callers must check for null.
    EXPECT_EQ(AddControlSwitch(parent, "sw_mask.png", "sw_on.png", "missing.png", "sw_thumb.png", true), nullptr);
}

} // namespace
