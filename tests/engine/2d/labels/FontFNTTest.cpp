// Bitmap fonts: the atlas cut from the glyph image, kerning arrays, and the fonts that cannot be made.
#include <gtest/gtest.h>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontFNT.h"
#include "engine/2d/labels/LabelTestSupport.h"

namespace {

// Writes small font descriptions with writeFont, loads them as FontFNT and checks three stages in
// turn: creating the font, cutting the atlas and looking up kerning. Creation fails when a file is
// missing, while a description that loads but cannot fill an atlas fails only in createFontAtlas.
class FontFNTTest : public labeltest::LabelGLTest {};

TEST_F(FontFNTTest, atlasCellsAreInPointsShiftedByTheImageOffset) {
    // The glyph numbers are code, x, y, width, height, x offset, y offset and advance, followed by
    // the line height.
    const std::string file = writeFont("cells.fnt", {{65, 20, 40, 18, 22, -1, 5, 17}, {0x10042, 1, 1, 1, 1, 0, 0, 1}}, 30);
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    ge::FontFNT* font = ge::FontFNT::create(file, ge::Vec2(10, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->getImageOffset().x, 5) << "the requested offset is kept in points";

    ge::FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), 30);
    ASSERT_NE(atlas->getTexture(0), nullptr);
    ge::FontLetterDefinition a;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    // Cell positions and sizes are halved at scale 2 and the offset is added: U is 20 / 2 + 5 =
    // 15, V is 40 / 2 = 20, and 18 by 22 becomes 9 by 11. Offsets, advance and line height keep
    // the numbers of the file.
    EXPECT_FLOAT_EQ(a.U, 15);
    EXPECT_FLOAT_EQ(a.V, 20);
    EXPECT_FLOAT_EQ(a.width, 9);
    EXPECT_FLOAT_EQ(a.height, 11);
    EXPECT_FLOAT_EQ(a.offsetX, -1);
    EXPECT_FLOAT_EQ(a.offsetY, 5);
    EXPECT_EQ(a.xAdvance, 17);
    EXPECT_EQ(a.textureID, 0);
    EXPECT_TRUE(a.validDefinition);
    // a code past U+FFFF must not take the place of the letter its low 16 bits name
    ge::FontLetterDefinition b;
    // The low 16 bits of 0x10042 are 0x42, which is 'B', so cutting the code short would make this
    // lookup succeed.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'B', b));
    atlas->release();
}

TEST_F(FontFNTTest, kerningEntryIsThePairStartingAtEachLetter) {
    // The first pair has two spaces between its fields and must still be read.
    const std::string file =
        writeFont("kern.fnt", {{65, 0, 0, 5, 5, 0, 0, 5}, {86, 5, 0, 5, 5, 0, 0, 5}}, 10,
                  {"kernings count=2", "kerning first=65  second=86  amount=-2", "kerning first=86 second=86 amount=3"});
    ge::FontFNT* font = ge::FontFNT::create(file);
    ASSERT_NE(font, nullptr);
    // Entry i belongs to letters i and i + 1, so the last entry is 0. In "VAV" the pair V, A is
    // not listed and gives 0, then A, V gives -2.
    struct Case {
        std::u16string text;
        std::vector<int> expected;
    } cases[] = {{u"AV", {-2, 0}}, {u"VAV", {0, -2, 0}}, {u"AVV", {-2, 3, 0}}, {u"A", {0}}};
    for (const Case& c : cases) {
        // Starting at -1 shows that the call itself wrote the count.
        int count = -1;
        std::unique_ptr<int[]> kernings = font->getHorizontalKerningForTextUTF16(c.text, count);
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        ASSERT_NE(kernings, nullptr);
        for (int i = 0; i < count; ++i) EXPECT_EQ(kernings[i], c.expected[static_cast<size_t>(i)]) << i;
    }
    int count = -1;
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontFNTTest, noFontWithoutItsFilesOrGlyphs) {
    EXPECT_EQ(ge::FontFNT::create(dir / "missing.fnt"), nullptr);
    ASSERT_TRUE(ge_test::writeFile(dir / "noimage.fnt", "common lineHeight=10\npage id=0 file=\"gone.png\"\n"
                                                         "char id=65 x=0 y=0 width=1 height=1 xadvance=1\n"));
    EXPECT_EQ(ge::FontFNT::create(dir / "noimage.fnt"), nullptr);

    // a font whose description has no glyphs or no line height gives no atlas
    const std::string noGlyphs = writeFont("empty.fnt", {}, 10);
    const std::string noHeight = writeFont("flat.fnt", {{65, 0, 0, 1, 1, 0, 0, 1}}, 0);
    for (const std::string& file : {noGlyphs, noHeight}) {
        ge::FontFNT* font = ge::FontFNT::create(file);
        ASSERT_NE(font, nullptr) << file;
        EXPECT_EQ(font->createFontAtlas(), nullptr) << file;
    }
}

} // namespace
