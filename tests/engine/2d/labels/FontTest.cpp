// The font base: the fixed glyph sets and how the glyph collection keeps a custom string.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "2d/labels/Font.h"
#include "base/Utf8.h"

namespace {

class PlainFont : public ge::Font {
public:
    ge::FontAtlas* createFontAtlas() override { return nullptr; }
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string&, int& count) const override {
        // The count goes to zero together with the null array, so a caller looping over it reads
        // nothing.
        count = 0;
        return nullptr;
    }
};

std::u16string decoded(const char* utf8) {
    std::u16string out;
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed
    // conversion is recorded and the text so far is still returned.
    EXPECT_TRUE(ge::utf8ToUtf16(utf8, out));
    return out;
}

TEST(FontTest, neheSetIsThePrintableCharactersThenTheSpace) {
    PlainFont* font = new PlainFont();
    font->setCurrentGlyphCollection(ge::GlyphCollection::NEHE);
    const std::u16string set = decoded(font->getCurrentGlyphCollection());
    // 0x21 to 0x7E is 94 characters, and the space makes 95. ASSERT stops here on a shorter set,
    // before the loop indexes past its end.
    ASSERT_EQ(set.size(), 95u);
    for (size_t i = 0; i < 94; ++i) EXPECT_EQ(set[i], char16_t(0x21 + i)) << i;
    EXPECT_EQ(set[94], u' ');
    font->release();
}

TEST(FontTest, asciiSetStartsWithTheQuotationMarkAndSkipsNoBreakSpaceAndYDiaeresis) {
    PlainFont* font = new PlainFont();  // a new font starts with ASCII
    EXPECT_EQ(font->getGlyphCollection(), ge::GlyphCollection::ASCII);
    const std::u16string set = decoded(font->getCurrentGlyphCollection());
    // 2 + 92 + 94 + 1: the two leading characters, 0x23 to 0x7E, 0xA1 to 0xFE, and the space.
    ASSERT_EQ(set.size(), 189u);
    std::u16string expected = u"\"!";
    for (char16_t c = 0x23; c <= 0x7E; ++c) expected += c;
    for (char16_t c = 0xA1; c <= 0xFE; ++c) expected += c;
    expected += u' ';
    EXPECT_EQ(set, expected);
    EXPECT_EQ(set.find(u'\u00A0'), std::u16string::npos);
    EXPECT_EQ(set.find(u'\u00FF'), std::u16string::npos);
    font->release();
}

TEST(FontTest, customStringIsKeptOnlyForDynamicAndCustom) {
    struct Case {
        ge::GlyphCollection collection;
        const char* custom;
        const char* expected;  // null: no string
    };
    // Copied into strings that outlive the loop, since the table below keeps only their c_str()
    // pointers.
    const std::string nehe = ge::Font::glyphsNehe();
    const std::string ascii = ge::Font::glyphsAscii();
    const Case cases[] = {
        {ge::GlyphCollection::CUSTOM, "abc", "abc"},
        {ge::GlyphCollection::DYNAMIC, "xyz", "xyz"},
        {ge::GlyphCollection::CUSTOM, nullptr, nullptr},
        {ge::GlyphCollection::DYNAMIC, nullptr, nullptr},
        {ge::GlyphCollection::NEHE, "abc", nehe.c_str()},
        {ge::GlyphCollection::ASCII, "abc", ascii.c_str()},
    };
    PlainFont* font = new PlainFont();
    for (const Case& c : cases) {
        std::string given = c.custom ? c.custom : "";
        // Without this earlier string, a null or ignored custom text could pass even if the old
        // one were left in place.
        font->setCurrentGlyphCollection(ge::GlyphCollection::CUSTOM, "previous");  // replaced each time
        font->setCurrentGlyphCollection(c.collection, c.custom ? given.c_str() : nullptr);
        EXPECT_EQ(font->getGlyphCollection(), c.collection);
        const char* held = font->getCurrentGlyphCollection();
        if (!c.expected) {
            EXPECT_EQ(held, nullptr);
            continue;
        }
        ASSERT_NE(held, nullptr);
        EXPECT_STREQ(held, c.expected);
        if (c.custom && c.expected == std::string(c.custom)) {
            // A copy: the caller's string may go away.
            EXPECT_NE(held, given.c_str());
            // Same length, so the characters are overwritten in the existing buffer; a font that
            // had kept the pointer would now read '#'.
            given.assign(given.size(), '#');
            EXPECT_STREQ(font->getCurrentGlyphCollection(), c.expected);
        }
    }
    EXPECT_EQ(font->getFontMaxHeight(), 0);
    font->release();
}

} // namespace
