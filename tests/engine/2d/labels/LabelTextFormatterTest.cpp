// Label text layout through a bitmap font of known metrics: pen start by height and vertical
// alignment, line shifts, content width, and wrapping by words, CJK and single letters.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "engine/2d/labels/LabelTestSupport.h"

namespace {

// Letters are 10 wide advancing 10 with y offset 2, the CJK characters 20 wide; lines are 20.
class LabelTextFormatterTest : public labeltest::LabelGLTest {
protected:
    // A failed ASSERT in the base SetUp returns from that function alone, so this check keeps a
    // font from being written for a test whose setup did not finish.
    void SetUp() override {
        labeltest::LabelGLTest::SetUp();
        if (HasFatalFailure()) return;
        font = writeMetricsFont();
    }
    // May return null: gtest's ASSERT macros need a void function, so the helper only records the
    // failure and callers repeat the check before they touch the label.
    ge::Label* label(const std::string& text, ge::TextHAlignment h = ge::TextHAlignment::LEFT) {
        ge::Label* l = ge::Label::createWithBMFont(font, text, h);
        EXPECT_NE(l, nullptr);
        return l;
    }
    std::string font;
};

// A letter's top lies 2 below its pen. Three free lines of 20 give 60, so the first top is 60 - 2
// = 58. With 40 of text in 100, centring leaves 30 above, 100 - 30 - 2 = 68, while bottom puts the
// pen at 40 and the top at 38.
TEST_F(LabelTextFormatterTest, labelHeightCutsWholeLinesAndPlacesThePen) {
    struct Case {
        const char* what;
        const char* text;
        unsigned height;
        ge::TextVAlignment v;
        // Newlines have entries too: "a\nb\nc" shows 5, and the single line that fits in height 30
        // shows 2, the a and its newline.
        int shown;
        float firstTop;  // y of the first letter's top edge (pen y minus the y offset)
        float contentHeight;
    } cases[] = {
        {"free height", "a\nb\nc", 0, ge::TextVAlignment::TOP, 5, 58, 60},
        {"height 30 keeps one line of three", "a\nb\nc", 30, ge::TextVAlignment::TOP, 2, 28, 30},
        {"centre of 100 with 40 of text", "a\nb", 100, ge::TextVAlignment::CENTER, 3, 68, 100},
        {"bottom of 100", "a\nb", 100, ge::TextVAlignment::BOTTOM, 3, 38, 100},
        {"top of 100", "a\nb", 100, ge::TextVAlignment::TOP, 3, 98, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ge::Label* l = label(c.text);
        ASSERT_NE(l, nullptr);
        l->setDimensions(0, c.height);
        l->setVerticalAlignment(c.v);
        // The size is asked for first because that brings the layout up to date; the count and the
        // positions read below are its results.
        EXPECT_FLOAT_EQ(l->getContentSize().height, c.contentHeight);
        EXPECT_EQ(l->getShowCount(), c.shown);
        EXPECT_FLOAT_EQ(l->getLettersInfo()[0].position.y, c.firstTop);
    }
}

// A line shifts by its free width, or by half of it when centred. In 200 the lines of 150 and 50
// leave 50 and 150, so centring gives 25 and 75. With width 0 the longest line is the frame, and
// the second moves by (150 - 50) / 2 = 50.
TEST_F(LabelTextFormatterTest, linesShiftByAlignment) {
    struct Case {
        const char* what;
        ge::TextHAlignment h;
        unsigned width;
        float firstX;      // first letter of "abcdefghijklmno" (150 wide)
        float secondLineX; // first letter of "abcde" on the second line
    } cases[] = {
        {"right in 200", ge::TextHAlignment::RIGHT, 200, 50, 150},
        {"centre in 200", ge::TextHAlignment::CENTER, 200, 25, 75},
        {"left in 200", ge::TextHAlignment::LEFT, 200, 0, 0},
        {"centre of the longest line", ge::TextHAlignment::CENTER, 0, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ge::Label* l = label("abcdefghijklmno\nabcde", c.h);
        ASSERT_NE(l, nullptr);
        l->setDimensions(c.width, 0);
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width ? static_cast<float>(c.width) : 150.0f);
        const auto& letters = l->getLettersInfo();
        EXPECT_FLOAT_EQ(letters[0].position.x, c.firstX);
        // Entry 15 is the newline, so the second line starts at 16.
        EXPECT_FLOAT_EQ(letters[16].position.x, c.secondLineX);
    }
}

TEST_F(LabelTextFormatterTest, contentWidthFollowsTheLastLetter) {
    // The glyphs all advance 10, but W's image is 14 wide and n's is 6. In "aW" the W starts at 10
    // and reaches 24; in "an" the image ends at 16 and the pen's 20 stands. '#' is not in this
    // font.
    const std::string wide = writeFont("wide.fnt", {{'a', 0, 0, 10, 16, 0, 2, 10}, {'W', 10, 0, 14, 16, 0, 2, 10},
                                                    {'n', 30, 0, 6, 16, 0, 2, 10}},
                                       20);
    struct Case {
        const char* text;
        float width;
    } cases[] = {
        {"aW", 24},   // the last image is wider than its advance
        {"an", 20},   // narrower: the advance counts
        {"aW#", 20},  // a missing last letter corrects nothing
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ge::Label* l = ge::Label::createWithBMFont(wide, c.text);
        ASSERT_NE(l, nullptr);
        // gtest allows one stdout capture at a time, so each pass has to end its own before the
        // next begins.
        testing::internal::CaptureStdout();
        EXPECT_FLOAT_EQ(l->getContentSize().width, c.width);
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(LabelTextFormatterTest, kerningAndAdditionalKerningMoveThePen) {
    // 65 and 86 are A and V in that order; V followed by A has no entry, so the second step is a
    // plain advance.
    const std::string kerned = writeFont("kerned.fnt", {{'A', 0, 0, 10, 16, 0, 2, 10}, {'V', 10, 0, 10, 16, 0, 2, 10}},
                                         20, {"kerning first=65 second=86 amount=-2"});
    ge::Label* l = ge::Label::createWithBMFont(kerned, "AVA");
    ASSERT_NE(l, nullptr);
    l->getContentSize();
    // entry 0 (-2) moves A itself and the pen after it
    EXPECT_FLOAT_EQ(l->getLettersInfo()[0].position.x, -2);
    // 0 - 2 + 10 = 8 for V, and another 10 puts the last A at 18.
    EXPECT_FLOAT_EQ(l->getLettersInfo()[1].position.x, 8);
    EXPECT_FLOAT_EQ(l->getLettersInfo()[2].position.x, 18);
    l->setAdditionalKerning(5);
    // Lays the text out again with the new spacing. It adds 5 for each letter passed: 8 + 5 = 13,
    // then 18 + 10 = 28.
    l->getContentSize();
    EXPECT_FLOAT_EQ(l->getLettersInfo()[1].position.x, 13);
    EXPECT_FLOAT_EQ(l->getLettersInfo()[2].position.x, 28);
}

TEST_F(LabelTextFormatterTest, kerningAtTheTopOfTheIntRangeMovesThePenWithoutWrapping) {
    const std::string kerned = writeFont("far.fnt", {{'A', 0, 0, 10, 16, 0, 2, 10}, {'V', 10, 0, 10, 16, 0, 2, 10}},
                                         20, {"kerning first=65 second=86 amount=2147483647"});
    ge::Label* l = ge::Label::createWithBMFont(kerned, "AV");
    ASSERT_NE(l, nullptr);
    l->getContentSize();
    // A pen kept in a 32-bit int would wrap at the next advance, to about -2147483639. Both
    // expected values round to the float 2147483648, so the check is on sign and magnitude, not on
    // the last ten units.
    EXPECT_FLOAT_EQ(l->getLettersInfo()[0].position.x, 2147483647.0f);
    EXPECT_FLOAT_EQ(l->getLettersInfo()[1].position.x, 2147483657.0f);
}

TEST_F(LabelTextFormatterTest, wrapsAtTheMaximumWidth) {
    struct Case {
        const char* what;
        // UTF-8 source. The literal before "abc" is split because a hex escape would run on
        // through a, b and c, which are hex digits too.
        std::string text;
        unsigned width;
        bool withoutSpaces;
        // Breaks as the layout stores them. "first " fills 60 and "second" needs 60 more, so the
        // space becomes the break. Two CJK characters take 40 of 50 and a third would need 60.
        std::u16string wrapped;
    } cases[] = {
        {"at the space, which is trimmed", "first second", 60, false, u"first\nsecond"},
        {"a word wider than the line stays whole", "abcdefgh ij", 50, false, u"abcdefgh\nij"},
        {"every CJK character may break", "\xe4\xb8\x80\xe4\xb8\x81\xe4\xb8\x82\xe4\xb8\x83", 50, false,
         u"\u4e00\u4e01\n\u4e02\u4e03"},
        {"Latin after CJK starts a word", "\xe4\xb8\x80\xe4\xb8\x81" "abc", 50, false, u"\u4e00\u4e01\nabc"},
        {"without spaces at any letter", "abcd", 25, true, u"ab\ncd"},
        {"without spaces, one letter a line when narrower", "abc", 5, true, u"a\nb\nc\n"},
        {"a line feed starts over", "ab\ncd ef", 45, false, u"ab\ncd\nef"},
        {"fits: untouched", "ab cd", 100, false, u"ab cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ge::Label* l = label(c.text);
        ASSERT_NE(l, nullptr);
        l->setLineBreakWithoutSpace(c.withoutSpaces);
        l->setMaxLineWidth(c.width);
        l->getContentSize();
        EXPECT_EQ(l->getUTF16String(), c.wrapped);
        EXPECT_EQ(l->getString(), c.text) << "the source string stays";
        int lines = 1;
        // Stops before the last character, so the trailing newline of "a\nb\nc\n" opens no fourth
        // line: 1 + 2 = 3.
        for (size_t i = 0; i + 1 < c.wrapped.size(); ++i) lines += c.wrapped[i] == u'\n';
        EXPECT_EQ(l->getStringNumLines(), lines);
    }
}

TEST_F(LabelTextFormatterTest, wrappedTextIsLaidOutAgain) {
    ge::Label* l = label("first second");
    ASSERT_NE(l, nullptr);
    l->setMaxLineWidth(60);
    // "second" is the wider line at 60, and two lines of 20 make 40.
    EXPECT_EQ(l->getContentSize(), ge::Size(60, 40));
    const auto& letters = l->getLettersInfo();
    // "second" starts the second line
    EXPECT_FLOAT_EQ(letters[6].position.x, 0);
    // The newline replaced the space at entry 5, so "second" still begins at 6. Its line starts at
    // 20, less the offset of 2.
    EXPECT_FLOAT_EQ(letters[6].position.y, 18);
    EXPECT_FLOAT_EQ(letters[0].position.y, 38);
}

} // namespace
