// Bitmap-font label wrapper: the inner label as the only child, the wrapper's content size
// following it, a tag read as a letter index, colour and opacity flags forwarded, and fonts
// that do not load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/labels/LabelBMFont.h"
#include "2d/sprites/Sprite.h"
#include "engine/2d/labels/LabelTestSupport.h"

namespace {

// Adds a second, wider font to the shared label fixture, so that a change of font shows up as a
// change of size.
class LabelBMFontTest : public labeltest::LabelGLTest {
protected:
    // Letters advancing 20 instead of the metrics font's 10.
    std::string writeWideFont() {
        std::vector<labeltest::Glyph> glyphs;
        // The letters a to e sit side by side in the image, 20 apart: a at 0, b at 20, up to e at
        // 80.
        for (unsigned c = 'a'; c <= 'e'; ++c) glyphs.push_back({c, static_cast<int>(c - 'a') * 20, 0, 20, 16, 0, 2, 20});
        return writeFont("wide.fnt", glyphs, 30);
    }
};

TEST_F(LabelBMFontTest, unloadableFontGivesNoWrapperAndBareOneHasAnEmptyInnerLabel) {
    EXPECT_EQ(ge::LabelBMFont::create("abc", dir / "none.fnt"), nullptr);
    ge::LabelBMFont* bare = ge::LabelBMFont::create();
    ASSERT_NE(bare, nullptr);
    ge::Label* inner = bare->getInnerLabel();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 1);
    // The inner label hangs on the wrapper with its anchor at the corner, so it fills the
    // wrapper's box from the origin while the wrapper itself is placed by its centre.
    EXPECT_EQ(inner->getParent(), bare);
    EXPECT_EQ(inner->getAnchorPoint(), ge::Vec2(0, 0));
    EXPECT_EQ(bare->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(bare->isCascadeOpacityEnabled());
    EXPECT_FALSE(bare->isCascadeColorEnabled());
    // Unlike create(), a failed init leaves an existing wrapper usable: font file and text stay
    // empty.
    EXPECT_FALSE(bare->initWithString("abc", dir / "none.fnt"));
    EXPECT_EQ(bare->getFntFile(), "");
    EXPECT_EQ(bare->getString(), "");
}

TEST_F(LabelBMFontTest, wrapperTakesTheInnerLabelsSizeOnEveryChange) {
    const std::string font = writeMetricsFont();
    ge::LabelBMFont* wrapper = ge::LabelBMFont::create("abc", font);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getFntFile(), font);
    EXPECT_EQ(wrapper->getInnerLabel()->getLabelType(), ge::Label::LabelType::BMFONT);
    const struct Step {
        const char* name;
        // The steps run in order on one wrapper and build on each other. "abcd ef" is 7 * 10 = 70
        // wide; at a limit of 45, "abcd" takes 40 and "ef" moves to a second line, giving 40 x 40.
        void (*change)(ge::LabelBMFont*);
        float width, height;
    } steps[] = {
        {"initial", [](ge::LabelBMFont*) {}, 30, 20},
        {"longer text", [](ge::LabelBMFont* w) { w->setString("abcd ef"); }, 70, 20},
        {"narrow width wraps", [](ge::LabelBMFont* w) { w->setWidth(45); }, 40, 40},
        {"alignment", [](ge::LabelBMFont* w) { w->setAlignment(ge::TextHAlignment::RIGHT); }, 40, 40},
        // The letters' own layout decides the size here; the wrapper only has to follow it.
        {"break without space", [](ge::LabelBMFont* w) { w->setLineBreakWithoutSpace(true); }, -1, -1},
    };
    for (const Step& s : steps) {
        s.change(wrapper);
        // A width of -1 marks a step without a fixed expected size.
        if (s.width >= 0) {
            // The bounding box is read because it uses the size already stored. getContentSize()
            // on the wrapper would refresh that size and hide a missed update.
            EXPECT_EQ(wrapper->getBoundingBox().size, ge::Size(s.width, s.height)) << s.name;
        }
        EXPECT_EQ(wrapper->getBoundingBox().size, wrapper->getInnerLabel()->getContentSize()) << s.name;
    }
    EXPECT_EQ(wrapper->getInnerLabel()->getTextAlignment(), ge::TextHAlignment::RIGHT);
    EXPECT_EQ(wrapper->getInnerLabel()->getMaxLineWidth(), 45u);
    EXPECT_TRUE(wrapper->getInnerLabel()->isLineBreakWithoutSpace());

    // A new font shows in the size only once someone asks for it.
    wrapper->setWidth(0);
    wrapper->setString("ab");
    const std::string wide = writeWideFont();
    wrapper->setFntFile(wide);
    EXPECT_EQ(wrapper->getFntFile(), wide);
    EXPECT_EQ(wrapper->getBoundingBox().size, ge::Size(20, 20)) << "stale until asked";
    // This call brings the size up to date: two letters of 20 make 40, at the new line height of
    // 30. The stale check has to come before it.
    EXPECT_EQ(wrapper->getContentSize(), ge::Size(40, 30));
    EXPECT_EQ(wrapper->getBoundingBox().size, ge::Size(40, 30));
}

TEST_F(LabelBMFontTest, tagIsALetterIndexAndColourGoesToTheInnerLabel) {
    ge::LabelBMFont* wrapper = ge::LabelBMFont::create("abcd", writeMetricsFont(), 0, ge::TextHAlignment::LEFT);
    ASSERT_NE(wrapper, nullptr);
    // The wrapper's one real child is the inner label, so tag 2 is answered with the third letter
    // instead of a child carrying that tag.
    auto* third = dynamic_cast<ge::Sprite*>(wrapper->getChildByTag(2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third, wrapper->getLetter(2));
    EXPECT_EQ(third, wrapper->getInnerLabel()->getLetter(2));
    EXPECT_FLOAT_EQ(third->getPosition().x, 25) << "the letter c, centred over 20..30";
    EXPECT_EQ(wrapper->getChildByTag(4), nullptr) << "past the last letter";

    wrapper->setColor(ge::Color3B(10, 20, 30));
    EXPECT_EQ(wrapper->getInnerLabel()->getColor(), ge::Color3B(10, 20, 30));
    // The wrapper's own colour stays white, so the colour cannot be read back from it.
    EXPECT_EQ(wrapper->getColor(), ge::Color3B(255, 255, 255));
    // Both values are tried, so at least one of them is a real change whatever the starting state.
    for (bool modify : {true, false}) {
        wrapper->setOpacityModifyRGB(modify);
        EXPECT_EQ(wrapper->getInnerLabel()->isOpacityModifyRGB(), modify);
        EXPECT_EQ(wrapper->isOpacityModifyRGB(), modify);
    }
    const ge::BlendFunc additive = ge::BlendFunc::ADDITIVE;
    wrapper->setBlendFunc(additive);
    EXPECT_EQ(wrapper->getInnerLabel()->getBlendFunc(), additive);
    // The blend function, unlike the colour, can be read back from the wrapper.
    EXPECT_EQ(wrapper->getBlendFunc(), additive);

    wrapper->setTag(9);
    EXPECT_EQ(wrapper->getDescription(), "<LabelBMFont | Tag = 9, Label = 'abcd'>");
}

} // namespace
