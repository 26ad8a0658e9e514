// ge::ui::Text on a real GL context: the stored font records against the label's own font,
// switching between TrueType files and system fonts, fitting the label to the widget, the
// grow-while-pressed look, cloning and creation by class name.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "base/ObjectFactory.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "renderer/Renderer.h"
#include "ui/UIText.h"

namespace {

using Code = ge::EventTouch::EventCode;
using ge::ui::Text;

// Compares a text widget's own records with the label it wraps, which labelOf fetches through the
// virtual renderer. The widget works in two modes: it either follows the label's size or keeps its
// own size and fits the label into it. The fitting happens during a visit, so tests that read a
// fitted scale, position or wrapping area call the fixture's visit first. A font may be a TrueType
// file or a system name, and the label keeps separate settings for the two, which is why the tests
// look at both.
class TextTest : public getest::GLSceneTest {
protected:
    static ge::Label* labelOf(Text* text) { return static_cast<ge::Label*>(text->getVirtualRenderer()); }
    // One visit, which fits the label to the widget.
    static void visit(Text* text) {
        text->visit(ge::Director::getInstance()->getRenderer(), ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    }
};

TEST_F(TextTest, storedFontIsARecordUntilSetAndCreateSetsItAll) {
    Text* plain = Text::create();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getFontName(), "Thonburi");
    EXPECT_EQ(plain->getFontSize(), 10);
    // The defaults of widget and label differ: the record says Thonburi at 10 while the label
    // would draw Helvetica at 12. The record is not pushed to the label until a font is set.
    EXPECT_EQ(labelOf(plain)->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(labelOf(plain)->getSystemFontSize(), 12);
    EXPECT_FALSE(plain->isTouchEnabled());
    // The description is "Label" although the factory knows the class as "Text", so the two
    // strings cannot stand in for each other.
    EXPECT_EQ(plain->getDescription(), "Label");

    Text* text = Text::create("Hello", "Helvetica", 20);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getFontSize(), 20);
    EXPECT_FLOAT_EQ(labelOf(text)->getSystemFontSize(), 20);
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_EQ(text->getStringLength(), 5);
    const ge::Size labelSize = labelOf(text)->getContentSize();
    EXPECT_GT(labelSize.width, 0);
    // The widget follows its label's size by default, so the two match without a visit.
    EXPECT_TRUE(text->getContentSize().equals(labelSize));
    EXPECT_TRUE(text->isIgnoreContentAdaptWithSize());
}

TEST_F(TextTest, trueTypeFileUsesTheStoredSizeAndASystemNameAfterwardsRefreshesTheLabel) {
    Text* text = Text::create("Hello", "Helvetica", 20);
    ASSERT_NE(text, nullptr);
    const float systemWidth = text->getContentSize().width;

    // No size is passed with the file: the label's TrueType setting takes the 20 stored by create.
    text->setFontName(labeltest::dejaVuPath());
    EXPECT_EQ(text->getType(), Text::Type::TTF);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontFilePath, labeltest::dejaVuPath());
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 20);
    EXPECT_EQ(labelOf(text)->getLabelType(), ge::Label::LabelType::TTF);
    text->setFontSize(40);
    EXPECT_EQ(labelOf(text)->getTTFConfig().fontSize, 40);
    EXPECT_GT(text->getContentSize().width, systemWidth);

    // The label's own system font name never changed, so only the refresh request brings the
    // label back from its atlas.
    text->setFontName("Helvetica");
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    // The result is dropped on purpose: asking for the size makes the label carry out the pending
    // refresh, and the type and atlas are read after that.
    labelOf(text)->getContentSize();
    EXPECT_EQ(labelOf(text)->getLabelType(), ge::Label::LabelType::STRING_TEXTURE);
    EXPECT_EQ(labelOf(text)->getFontAtlas(), nullptr);
    // The system size was not re-applied by the name: it is still the last system size.
    EXPECT_FLOAT_EQ(labelOf(text)->getSystemFontSize(), 20);
}

TEST_F(TextTest, fileThatIsNoFontLeavesASystemFontText) {
    const std::string notAFont = dir / "notes.ttf";
    // The file exists and has a font's extension, so it is the content that must decide the type.
    ASSERT_TRUE(ge_test::writeFile(notAFont, "this is not a font"));
    Text* text = Text::create("Hello", "Helvetica", 20);
    ASSERT_NE(text, nullptr);
    text->setFontName(notAFont);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    // The name record keeps the path that failed to load, so it does not tell which kind of font
    // is in use; getType does.
    EXPECT_EQ(text->getFontName(), notAFont);
    // As the type is still SYSTEM, the new size goes to the label's system font size.
    text->setFontSize(30);
    EXPECT_FLOAT_EQ(labelOf(text)->getSystemFontSize(), 30);
    EXPECT_GT(text->getContentSize().width, 0);
}

TEST_F(TextTest, fixedTextAreaWrapsAtItsWidthAndKeepsScaleOne) {
    // A TrueType text, whose lines the label itself lays out and counts.
    Text* text = Text::create("one two three four five six seven eight nine ten", labeltest::dejaVuPath(), 20);
    ASSERT_NE(text, nullptr);
    // Must be off before the visit: while the widget ignores its size, a fit resets the text area,
    // as the next test shows.
    text->ignoreContentAdaptWithSize(false);
    text->setTextAreaSize(ge::Size(200, 60));
    visit(text);
    EXPECT_TRUE(text->getCustomSize().equals(ge::Size(200, 60)));
    EXPECT_TRUE(text->getContentSize().equals(ge::Size(200, 60)));
    EXPECT_TRUE(labelOf(text)->getDimensions().equals(ge::Size(200, 60)));
    EXPECT_TRUE(text->getTextAreaSize().equals(ge::Size(200, 60)));
    EXPECT_GT(labelOf(text)->getStringNumLines(), 1);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 1);
    // The label sits in the middle of the 200 x 60 widget, at (100, 30).
    EXPECT_FLOAT_EQ(labelOf(text)->getPositionX(), 100);
    EXPECT_FLOAT_EQ(labelOf(text)->getPositionY(), 30);
}

TEST_F(TextTest, ignoringTheSizeUndoesTheTextAreaAtTheNextFit) {
    Text* text = Text::create("one two three four five six seven eight nine ten", labeltest::dejaVuPath(), 20);
    ASSERT_NE(text, nullptr);
    // The widget still ignores its size, the default after create. The area reaches the label at
    // once, and the widget takes over the resulting 200 x 60.
    text->setTextAreaSize(ge::Size(200, 60));
    EXPECT_TRUE(text->getContentSize().equals(ge::Size(200, 60)));  // the label's size then
    EXPECT_GT(labelOf(text)->getStringNumLines(), 1);
    // The fit clears the label's dimensions, so the text runs on in one line wider than 200, while
    // the widget's size is not measured again.
    visit(text);
    EXPECT_TRUE(labelOf(text)->getDimensions().equals(ge::Size::ZERO));
    EXPECT_EQ(labelOf(text)->getStringNumLines(), 1);
    EXPECT_GT(labelOf(text)->getContentSize().width, 200);
    EXPECT_TRUE(text->getContentSize().equals(ge::Size(200, 60)));  // until the size is measured again
    // Half of the widget's unchanged 200, not half of the now wider label.
    EXPECT_FLOAT_EQ(labelOf(text)->getPositionX(), 100);
}

TEST_F(TextTest, unignoredSizeScalesTheLabelToFillIt) {
    Text* text = Text::create("Hi", "Helvetica", 20);
    ASSERT_NE(text, nullptr);
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(ge::Size(300, 90));
    visit(text);
    const ge::Size labelSize = labelOf(text)->getContentSize();
    // Guards the division below. The glyph widths depend on the system font, so the expected
    // scales are worked out from the measured label: one 30 wide would need a scale of 10 to fill
    // 300.
    ASSERT_GT(labelSize.width, 0);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 300 / labelSize.width);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 90 / labelSize.height);

    // An empty text has nothing to divide by: scale 1.
    text->setString("");
    text->setContentSize(ge::Size(100, 50));
    visit(text);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 1);
}

TEST_F(TextTest, pressedTextGrowsByHalfOnlyWithTouchScaleChange) {
    for (bool scaleChange : {true, false}) {
        Text* text = Text::create("Press me", "Helvetica", 20);
        ASSERT_NE(text, nullptr);
        // With the anchor at the lower left, the text starts at (100, 100), so the touch at (110,
        // 105) lands 10 right and 5 up inside it.
        text->setAnchorPoint(ge::Vec2::ZERO);
        text->setPosition(ge::Vec2(100, 100));
        text->setTouchEnabled(true);
        text->setTouchScaleChangeEnabled(scaleChange);
        scene->addChild(text);
        // Fits the label before the press, so the scale starts from 1.
        visit(text);
        const ge::Vec2 inside(110, 105);

        finger(Code::kBegan, inside.x, inside.y);
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), scaleChange ? 1.5f : 1.0f) << scaleChange;
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), scaleChange ? 1.5f : 1.0f) << scaleChange;
        // Letting go brings back scale 1 without another visit.
        finger(Code::kEnded, inside.x, inside.y);
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 1.0f);
        // The next pass puts its text at the same place, so this one must leave the scene or it
        // could take the touch. The pointer is not used after this.
        text->removeFromParent();
    }
}

TEST_F(TextTest, alignmentSettersKeepTheOtherAxis) {
    Text* text = Text::create("A", "Helvetica", 20);
    ASSERT_NE(text, nullptr);
    text->setTextVerticalAlignment(ge::TextVAlignment::BOTTOM);
    // Setting one axis must hand on the present value of the other: BOTTOM has to survive this
    // call, and RIGHT the change to CENTER below.
    text->setTextHorizontalAlignment(ge::TextHAlignment::RIGHT);
    EXPECT_EQ(text->getTextHorizontalAlignment(), ge::TextHAlignment::RIGHT);
    EXPECT_EQ(text->getTextVerticalAlignment(), ge::TextVAlignment::BOTTOM);
    text->setTextVerticalAlignment(ge::TextVAlignment::CENTER);
    EXPECT_EQ(text->getTextHorizontalAlignment(), ge::TextHAlignment::RIGHT);

    text->setTextColor(ge::Color4B(10, 20, 30, 40));
    EXPECT_EQ(text->getTextColor(), ge::Color4B(10, 20, 30, 40));
}

TEST_F(TextTest, effectsReachTheLabelAndGlowOnlyATrueTypeText) {
    Text* system = Text::create("Glow", "Helvetica", 20);
    ASSERT_NE(system, nullptr);
    // On a system font the request is ignored without an error and the effect stays NORMAL; the
    // same call on the TrueType text below gives GLOW.
    system->enableGlow(ge::Color4B(255, 0, 0, 255));
    EXPECT_EQ(labelOf(system)->getLabelEffectType(), ge::Label::LabelEffect::NORMAL);
    system->enableShadow(ge::Color4B::BLACK, ge::Size(3, -3));
    EXPECT_TRUE(labelOf(system)->isShadowEnabled());
    // The shadow is a flag of its own beside the effect type, so disableEffect has two things to
    // undo: the outline and the shadow.
    system->enableOutline(ge::Color4B::BLACK, 2);
    EXPECT_EQ(labelOf(system)->getLabelEffectType(), ge::Label::LabelEffect::OUTLINE);
    system->disableEffect();
    EXPECT_EQ(labelOf(system)->getLabelEffectType(), ge::Label::LabelEffect::NORMAL);
    EXPECT_FALSE(labelOf(system)->isShadowEnabled());

    Text* trueType = Text::create("Glow", labeltest::dejaVuPath(), 20);
    ASSERT_NE(trueType, nullptr);
    trueType->enableGlow(ge::Color4B(255, 0, 0, 255));
    EXPECT_EQ(labelOf(trueType)->getLabelEffectType(), ge::Label::LabelEffect::GLOW);
}

TEST_F(TextTest, cloneCarriesFontTextAreaAlignmentAndTouchScale) {
    Text* model = Text::create("Cloned text", labeltest::dejaVuPath(), 24);
    ASSERT_NE(model, nullptr);
    model->setTouchScaleChangeEnabled(true);
    model->setTextHorizontalAlignment(ge::TextHAlignment::CENTER);
    model->setTextVerticalAlignment(ge::TextVAlignment::BOTTOM);
    // Switched off before the area is set, so the 150 x 80 is a size the widget keeps rather than
    // one it takes from the label.
    model->ignoreContentAdaptWithSize(false);
    model->setTextAreaSize(ge::Size(150, 80));

    auto* copy = dynamic_cast<Text*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_EQ(copy->getFontName(), labeltest::dejaVuPath());
    EXPECT_EQ(copy->getFontSize(), 24);
    // Asks the copy's label too, since the widget's records could match while the label still used
    // another font.
    EXPECT_EQ(labelOf(copy)->getTTFConfig().fontSize, 24);
    EXPECT_EQ(copy->getString(), "Cloned text");
    EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
    EXPECT_EQ(copy->getTextHorizontalAlignment(), ge::TextHAlignment::CENTER);
    EXPECT_EQ(copy->getTextVerticalAlignment(), ge::TextVAlignment::BOTTOM);
    EXPECT_TRUE(copy->getTextAreaSize().equals(ge::Size(150, 80)));
    EXPECT_TRUE(copy->getContentSize().equals(ge::Size(150, 80)));
}

TEST_F(TextTest, factoryMakesTextsByClassName) {
    // The creator hands out an autoreleased widget, as create does.
    auto* text = dynamic_cast<Text*>(ge::ObjectFactory::getInstance()->createObject("Text"));
    ASSERT_NE(text, nullptr);
    // A text made by name starts with the same recorded size of 10 as one from create without
    // arguments.
    EXPECT_EQ(text->getFontSize(), 10);
}

} // namespace
