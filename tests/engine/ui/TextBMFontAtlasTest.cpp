// TextBMFont and TextAtlas on a real Mesa context with fonts and character maps written by the
// test: text kept until a font exists, unchanged strings skipped, the signed first character of
// a character map, the fitting of the label, cloning and the factory names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/node/Scene.h"
#include "base/ObjectFactory.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "ui/UITextAtlas.h"
#include "ui/UITextBMFont.h"

namespace {

using ge::Size;
using ge::Vec2;
using ge::ui::TextAtlas;
using ge::ui::TextBMFont;

class TextBMFontAtlasTest : public labeltest::LabelGLTest {
protected:
    // Digits 0-9 of the given width and advance, line height 20.
    std::string digitsFont(const std::string& name, int width) {
        std::vector<labeltest::Glyph> glyphs;
        for (unsigned c = '0'; c <= '9'; ++c) {
            glyphs.push_back({c, static_cast<int>(c - '0') * width, 0, width, 16, 0, 2, width});
        }
        return writeFont(name, glyphs, 20);
    }
    // A character map of 16 x 8 cells of 2 x 2 pixels: 128 characters.
    std::string charMap() {
        writePng("map.png", 32, 16);
        return dir / "map.png";
    }
    // Runs the widget's fitting the way a visit does.
    static void fit(ge::ui::Widget* widget) {
        widget->visit(ge::Director::getInstance()->getRenderer(), ge::Mat4::IDENTITY, 0);
    }
};

TEST_F(TextBMFontAtlasTest, textBMFontKeepsTextUntilAFontExistsThenShowsAndSizesIt) {
    TextBMFont* text = TextBMFont::create();
    ASSERT_NE(text, nullptr);
    text->setString("12");
    EXPECT_EQ(text->getString(), "12");
    EXPECT_EQ(text->getLabelRenderer()->getString(), "");
    EXPECT_EQ(text->getContentSize(), Size::ZERO);

    text->setFntFile("");  // ignored
    EXPECT_EQ(text->getFntFile(), "");
    text->setFntFile(digitsFont("narrow.fnt", 10));
    EXPECT_EQ(text->getLabelRenderer()->getString(), "12");
    EXPECT_EQ(text->getStringLength(), 2);
    EXPECT_EQ(text->getContentSize(), Size(20, 20));

    text->setString("345");
    EXPECT_EQ(text->getContentSize(), Size(30, 20));

    TextBMFont* made = TextBMFont::create("7", digitsFont("made.fnt", 10));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getContentSize(), Size(10, 20));
}

TEST_F(TextBMFontAtlasTest, textBMFontSkipsTheStringTheLabelShowsAlsoAfterAFontChange) {
    TextBMFont* text = TextBMFont::create("12", digitsFont("narrow.fnt", 10));
    ASSERT_EQ(text->getContentSize(), Size(20, 20));
    text->setFntFile(digitsFont("wide.fnt", 20));
    EXPECT_EQ(text->getFntFile(), dir / "wide.fnt");
    EXPECT_EQ(text->getLabelRenderer()->getContentSize(), Size(40, 20));
    EXPECT_EQ(text->getContentSize(), Size(20, 20)) << "the same string does not refresh the size";
    text->setString("12");
    EXPECT_EQ(text->getContentSize(), Size(20, 20));
    text->setString("1");
    EXPECT_EQ(text->getContentSize(), Size(20, 20));
}

TEST_F(TextBMFontAtlasTest, textAtlasReadsTheFirstCharacterAsASignedByte) {
    // Cells run from the first code upwards: from -56 they hold codes -56..71, so "0" (48) has a
    // cell and "z" (122) has none. Read unsigned (200) neither would, read as 0 both would.
    struct Case {
        std::string start;
        std::string text;
        float width;
    };
    const Case cases[] = {
        {"\xC8", "0", 2},
        {"\xC8", "z", 0},
        {"0", "0", 2},
        {"0", "z", 2},
        {"0", "/", 0},
    };
    const std::string map = charMap();
    for (const Case& c : cases) {
        TextAtlas* atlas = TextAtlas::create(c.text, map, 2, 2, c.start);
        ASSERT_NE(atlas, nullptr);
        EXPECT_FLOAT_EQ(atlas->getContentSize().width, c.width) << static_cast<int>(c.start[0]) << " " << c.text;
    }
}

TEST_F(TextBMFontAtlasTest, textAtlasAppliesEveryPropertyAndSkipsAnUnchangedString) {
    TextAtlas* atlas = TextAtlas::create();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLabelRenderer()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    const std::string map = charMap();
    atlas->setProperty("012", map, 2, 2, "0");
    EXPECT_EQ(atlas->getString(), "012");
    EXPECT_EQ(atlas->getStringLength(), 3);
    EXPECT_EQ(atlas->getCharMapFile(), map);
    EXPECT_EQ(atlas->getItemWidth(), 2);
    EXPECT_EQ(atlas->getItemHeight(), 2);
    EXPECT_EQ(atlas->getStartCharMap(), "0");
    EXPECT_EQ(atlas->getContentSize(), Size(6, 2));

    atlas->setString("4");
    EXPECT_EQ(atlas->getContentSize(), Size(2, 2));
    // The same string again, with a wider map behind it: setString skips, setProperty applies.
    atlas->getLabelRenderer()->setCharMap(map, 4, 2, '0');
    atlas->setString("4");
    EXPECT_EQ(atlas->getContentSize(), Size(2, 2));
    atlas->setProperty("4", map, 2, 2, "0");
    EXPECT_EQ(atlas->getContentSize(), Size(2, 2));
    atlas->setProperty("4", map, 4, 2, "0");
    EXPECT_EQ(atlas->getContentSize(), Size(4, 2));
}

TEST_F(TextBMFontAtlasTest, bothStretchTheirLabelToTheWidgetOrKeepScaleOne) {
    TextBMFont* text = TextBMFont::create("12", digitsFont("narrow.fnt", 10));
    TextAtlas* atlas = TextAtlas::create("01", charMap(), 2, 2, "0");
    TextBMFont* empty = TextBMFont::create();
    struct Case {
        ge::ui::Widget* widget;
        ge::Node* label;
        float scaleX, scaleY;
        Vec2 position;
    };
    // 80 x 40 widgets: the 20 x 20 text, the 4 x 2 map and an empty label.
    const Case cases[] = {
        {text, text->getLabelRenderer(), 4, 2, Vec2(40, 20)},
        {atlas, atlas->getLabelRenderer(), 20, 20, Vec2(40, 20)},
        {empty, empty->getLabelRenderer(), 1, 1, Vec2(7, 7)},  // nothing to measure: left in place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget->getDescription());
        c.label->setPosition(Vec2(7, 7));
        c.widget->ignoreContentAdaptWithSize(false);
        c.widget->setContentSize(Size(80, 40));
        fit(c.widget);
        EXPECT_FLOAT_EQ(c.label->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(c.label->getScaleY(), c.scaleY);
        EXPECT_EQ(c.label->getPosition(), c.position);

        c.widget->ignoreContentAdaptWithSize(true);
        fit(c.widget);
        EXPECT_FLOAT_EQ(c.label->getScaleX(), 1);
    }
}

TEST_F(TextBMFontAtlasTest, clonesCarryTheTextAndBothAreMadeByName) {
    TextBMFont* text = TextBMFont::create("12", digitsFont("narrow.fnt", 10));
    auto* textCopy = dynamic_cast<TextBMFont*>(text->clone());
    ASSERT_NE(textCopy, nullptr);
    EXPECT_EQ(textCopy->getFntFile(), text->getFntFile());
    EXPECT_EQ(textCopy->getLabelRenderer()->getString(), "12");
    EXPECT_EQ(textCopy->getContentSize(), Size(20, 20));

    TextAtlas* atlas = TextAtlas::create("01", charMap(), 2, 2, "0");
    auto* atlasCopy = dynamic_cast<TextAtlas*>(atlas->clone());
    ASSERT_NE(atlasCopy, nullptr);
    EXPECT_EQ(atlasCopy->getString(), "01");
    EXPECT_EQ(atlasCopy->getStartCharMap(), "0");
    EXPECT_EQ(atlasCopy->getContentSize(), Size(4, 2));

    for (const char* name : {"TextBMFont", "TextAtlas"}) {
        ge::Ref* made = ge::ObjectFactory::getInstance()->createObject(name);
        auto* widget = dynamic_cast<ge::ui::Widget*>(made);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->getDescription(), name);
        EXPECT_EQ(widget->getVirtualRenderer()->getLocalZOrder(), -1);
        EXPECT_EQ(widget->getVirtualRenderer()->getTag(), -1);
    }
}

} // namespace
