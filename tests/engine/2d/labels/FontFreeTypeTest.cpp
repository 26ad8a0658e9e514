// The FreeType font on DejaVu Sans: creation failures, the shared font bytes, the library's
// life, metrics and kerning checked against FreeType itself, glyph bitmaps, outlined and
// distance-field atlases, and the distance map on synthetic coverage.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontFreeType.h"
#include "base/Director.h"
#include "engine/base/StdoutCapture.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Rect.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

// Checks FontFreeType against a second FreeType library opened on the same file, so that expected
// metrics come from the face and not from fixed numbers. The first fixture covers fonts, bitmaps,
// kerning and distance maps, and the second adds a GL context for atlases. Fonts of one file share
// its bytes and face, and the content scale, glyph limit and library are shared by the whole
// process, so tests put back what they change. A test releases each font it makes, unless
// createFontAtlas took over that reference; then releasing the atlas is enough.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The face's metrics at a pixel size, straight from FreeType.
struct ReferenceFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is one pixel: 24 pixels are passed
    // as 1536. The checks are EXPECT because gtest's fatal assertions cannot be used in a
    // constructor.
    explicit ReferenceFace(int pixels) {
        EXPECT_EQ(FT_Init_FreeType(&library), 0);
        EXPECT_EQ(FT_New_Face(library, kDejaVu, 0, &face), 0);
        EXPECT_EQ(FT_Set_Char_Size(face, pixels * 64, pixels * 64, 72, 72), 0);
    }
    // The face goes first, because closing the library also destroys the faces still open in it.
    ~ReferenceFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // FT_KERNING_DEFAULT gives grid-fitted distances in 1/64 pixel, so -128 becomes -2. A
    // character the face lacks maps to glyph index 0.
    int kerning(char16_t a, char16_t b) const {
        FT_Vector k{};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT, &k);
        return static_cast<int>(k.x >> 6);
    }
};

// The caller owns the returned font, which may be null. No custom character list is passed, so a
// test of the CUSTOM collection has to call create itself.
ge::FontFreeType* makeFont(int size, bool distanceField = false, int outline = 0,
                           ge::GlyphCollection glyphs = ge::GlyphCollection::DYNAMIC) {
    return ge::FontFreeType::create(kDejaVu, size, glyphs, nullptr, distanceField, outline);
}

class FontFreeTypeTest : public ::testing::Test {
protected:
    // Both settings outlive a test. A glyph limit of 16 left behind would make a later font of
    // size 24 come back null, and a scale of 2 would double the pixel size of each later font.
    // Setting the limit to 0 brings back the usual one of 512.
    void TearDown() override {
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        ge::FontFreeType::setMaxGlyphSize(0);
    }
};

TEST_F(FontFreeTypeTest, unreadableOrRefusedFilesGiveNoFont) {
    const std::string notAFont = testing::TempDir() + "ge_not_a_font.ttf";
    {
        // The inner scope closes the stream, so the text is on disk before a font tries to read
        // it.
        std::ofstream out(notAFont, std::ios::binary);
        out << "this is text, not a face";
    }
    const std::string empty = testing::TempDir() + "ge_empty_font.ttf";
    { std::ofstream out(empty, std::ios::binary); }
    // The three names fail at different points: no file to open, bytes that are not a face, and no
    // bytes at all.
    for (const std::string& name : {std::string("/nonexistent/ge_missing.ttf"), notAFont, empty}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ge::FontFreeType::create(name, 20, ge::GlyphCollection::DYNAMIC, nullptr), nullptr);
        // The failed font dropped its hold on the bytes.
        EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(name), 0);
    }
    // The file itself is good here, so the refusal rests on the size alone: zero, negative, or far
    // past the glyph limit.
    for (int size : {0, -4, 2000000}) {
        EXPECT_EQ(makeFont(size), nullptr) << size;
    }
    std::remove(notAFont.c_str());
    std::remove(empty.c_str());
}

TEST_F(FontFreeTypeTest, sizesShareOneReadOfTheFileUntilBothFontsGo) {
    ge::FontFreeType* small = makeFont(20);
    ASSERT_NE(small, nullptr);
    ge::FontFreeType* large = makeFont(30);
    ASSERT_NE(large, nullptr);
    // The count is the number of living fonts on these bytes: two here, three with the respelled
    // path, one after two releases and zero at the end.
    EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(kDejaVu), 2);
    EXPECT_EQ(small->getFontName(), kDejaVu);
    EXPECT_LT(small->getFontMaxHeight(), large->getFontMaxHeight());
    // Another spelling of the file shares the same bytes.
    const std::string spelled = "/usr/share/fonts/truetype//dejavu/./DejaVuSans.ttf";
    ge::FontFreeType* other = ge::FontFreeType::create(spelled, 25, ge::GlyphCollection::DYNAMIC, nullptr, false, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(kDejaVu), 3);
    // Both spellings have to lead to the same entry, so the count is read through each of them.
    EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(spelled), 3);
    other->release();
    small->release();
    EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(kDejaVu), 1);
    // The other face still reads the shared bytes.
    long w = 0, h = 0;
    ge::Rect rect;
    int advance = 0;
    EXPECT_NE(large->getGlyphBitmap(u'W', w, h, rect, advance), nullptr);
    large->release();
    EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(kDejaVu), 0);
}

// The sizes of one file share its face: each use is at its own font's size, whichever size
// was used last.
TEST_F(FontFreeTypeTest, sizesOfOneFileUsedInTurnKeepTheirOwnGlyphsAndKerning) {
    ge::FontFreeType* small = makeFont(20);
    ASSERT_NE(small, nullptr);
    ge::FontFreeType* large = makeFont(40);
    ASSERT_NE(large, nullptr);
    // Each size gets a reference face of its own, so the expected values cannot be disturbed by a
    // size change.
    ReferenceFace reference20(20), reference40(40);
    struct Expected {
        ge::FontFreeType* font;
        ReferenceFace* reference;
    };
    // Over two rounds the sizes run 20, 40, 20, 20, 40, 20. This covers a change in both
    // directions and the same size twice in a row. A font that did not set its size before using
    // the shared face would return the numbers of the other one.
    for (int round = 0; round < 2; ++round) {
        for (const Expected& e : {Expected{small, &reference20}, Expected{large, &reference40}, Expected{small, &reference20}}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", " << (e.font == small ? "20" : "40"));
            // The load flags matter: hinting can change the advance and the number of rows, so the
            // reference must be loaded without the autohinter for the numbers to match.
            ASSERT_EQ(FT_Load_Char(e.reference->face, 'W', FT_LOAD_NO_AUTOHINT | FT_LOAD_RENDER), 0);
            long w = 0, h = 0;
            ge::Rect rect;
            int advance = 0;
            ASSERT_NE(e.font->getGlyphBitmap(u'W', w, h, rect, advance), nullptr);
            EXPECT_EQ(advance, static_cast<int>(e.reference->face->glyph->metrics.horiAdvance >> 6));
            EXPECT_EQ(h, static_cast<long>(e.reference->face->glyph->bitmap.rows));
            // Kerning is asked for as well, because it too depends on the size the face is set to.
            EXPECT_EQ(e.font->getHorizontalKerningForChars(u'A', u'V'), e.reference->kerning(u'A', u'V'));
            EXPECT_EQ(e.font->getFontMaxHeight(), static_cast<int>(e.reference->face->size->metrics.height >> 6));
        }
    }
    small->release();
    // The size left keeps the face.
    long w = 0, h = 0;
    ge::Rect rect;
    int advance = 0;
    EXPECT_NE(large->getGlyphBitmap(u'A', w, h, rect, advance), nullptr);
    large->release();
    EXPECT_EQ(ge::FontFreeType::getFontDataUseCount(kDejaVu), 0);
}

TEST_F(FontFreeTypeTest, shutdownReleasesTheLibraryAndTheNextFontStartsItAgain) {
    ge::FontFreeType* before = makeFont(20);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(ge::FontFreeType::isFreeTypeInitialized());
    // The library is closed on purpose while a font made from it is still alive.
    ge::FontFreeType::shutdownFreeType();
    EXPECT_FALSE(ge::FontFreeType::isFreeTypeInitialized());
    // A font that outlived the library has no face left, and says so rather than crashing.
    long w = 0, h = 0;
    ge::Rect rect;
    // A starting value of 5 shows that the failed call writes 0 and does not just leave the
    // argument alone.
    int advance = 5;
    EXPECT_EQ(before->getGlyphBitmap(u'A', w, h, rect, advance), nullptr);
    EXPECT_EQ(advance, 0);
    int count = -1;
    EXPECT_EQ(before->getHorizontalKerningForTextUTF16(u"AV", count), nullptr);
    // This release comes after the face went with the library, so it must not close the face
    // again.
    before->release();

    // Nothing restarts the library by hand; creating a font does it.
    ge::FontFreeType* after = makeFont(20);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(ge::FontFreeType::isFreeTypeInitialized());
    EXPECT_NE(after->getGlyphBitmap(u'A', w, h, rect, advance), nullptr);
    after->release();
    ge::FontFreeType::shutdownFreeType();
    ge::FontFreeType::shutdownFreeType();  // twice is harmless
}

TEST_F(FontFreeTypeTest, lineHeightAndAscenderAreTheFaceMetricsFloored) {
    for (const float scale : {1.0f, 2.0f}) {
        ge::Director::getInstance()->setContentScaleFactor(scale);
        for (int size : {12, 24, 37}) {
            SCOPED_TRACE(testing::Message() << size << " at scale " << scale);
            // The font is made in points but its metrics stay in pixels: size 37 at scale 2 is
            // compared with a 74 pixel face, and the result is not divided back.
            const int pixels = static_cast<int>(size * scale);
            ReferenceFace reference(pixels);
            ge::FontFreeType* font = makeFont(size);
            ASSERT_NE(font, nullptr);
            // FreeType gives these metrics in 1/64 pixel, and the shift drops the fraction: 1830,
            // about 28.6 pixels, would give 28.
            EXPECT_EQ(font->getFontMaxHeight(), static_cast<int>(reference.face->size->metrics.height >> 6));
            EXPECT_EQ(font->getFontAscender(), static_cast<int>(reference.face->size->metrics.ascender >> 6));
            font->release();
        }
    }
}

TEST_F(FontFreeTypeTest, kerningIsZeroFirstThenThePairAmounts) {
    for (int size : {24, 30}) {
        SCOPED_TRACE(size);
        ReferenceFace reference(size);
        const int av = reference.kerning(u'A', u'V');
        // Without a pair that really kerns, the comparisons below would pass on zeros alone.
        ASSERT_LT(av, 0);  // the pair DejaVu kerns
        ge::FontFreeType* font = makeFont(size);
        ASSERT_NE(font, nullptr);
        int count = -1;
        std::unique_ptr<int[]> one = font->getHorizontalKerningForTextUTF16(u"A", count);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(one[0], 0);
        // Entry i belongs to letters i - 1 and i, so the first is always 0: "AVA" gives 0, then A
        // with V, then V with A. FontFNT places each amount one entry earlier, at the first letter
        // of the pair.
        std::unique_ptr<int[]> three = font->getHorizontalKerningForTextUTF16(u"AVA", count);
        ASSERT_NE(three, nullptr);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(three[0], 0);
        EXPECT_EQ(three[1], av);
        EXPECT_EQ(three[2], reference.kerning(u'V', u'A'));
        EXPECT_EQ(font->getHorizontalKerningForChars(u'A', u'V'), av);
        // A code unit the font lacks kerns nothing.
        EXPECT_EQ(font->getHorizontalKerningForChars(u'A', 0xFFFF), 0);
        // The count still holds 3 from the call before, so the 0 has to be written by this one.
        EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
        EXPECT_EQ(count, 0);
        font->release();
    }
}

TEST_F(FontFreeTypeTest, glyphBitmapCarriesBearingsSizeAndAdvance) {
    ReferenceFace reference(24);
    ge::FontFreeType* font = makeFont(24);
    ASSERT_NE(font, nullptr);
    // The letter 'g' reaches below the baseline, so its height and its upward bearing differ and
    // cannot be mixed up unnoticed.
    ASSERT_EQ(FT_Load_Char(reference.face, 'g', FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT), 0);
    const FT_Glyph_Metrics& m = reference.face->glyph->metrics;

    long w = 0, h = 0;
    ge::Rect rect;
    int advance = 0;
    const unsigned char* pixels = font->getGlyphBitmap(u'g', w, h, rect, advance);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, static_cast<long>(reference.face->glyph->bitmap.width));
    EXPECT_EQ(h, static_cast<long>(reference.face->glyph->bitmap.rows));
    EXPECT_EQ(rect.origin.x, static_cast<float>(m.horiBearingX >> 6));
    // FreeType measures the bearing upwards and the rectangle runs downwards, hence the sign. The
    // shift comes before the negation: a bearing of 850 gives 13 and then -13, while negating
    // first would floor to -14.
    EXPECT_EQ(rect.origin.y, static_cast<float>(-(m.horiBearingY >> 6)));
    EXPECT_EQ(rect.size.width, static_cast<float>(m.width >> 6));
    EXPECT_EQ(rect.size.height, static_cast<float>(m.height >> 6));
    EXPECT_EQ(advance, static_cast<int>(m.horiAdvance >> 6));
    int inked = 0;
    // Reading w * h bytes in one run relies on rows that follow each other without padding.
    for (long i = 0; i < w * h; ++i) inked += pixels[i] > 128;
    EXPECT_GT(inked, 10);

    // A space has no pixels but its advance; a code unit without a glyph has neither.
    EXPECT_EQ(font->getGlyphBitmap(u' ', w, h, rect, advance), nullptr);
    EXPECT_GT(advance, 0);
    // A missing character is refused instead of being drawn as the face's substitute glyph. The
    // advance and rectangle still hold values from earlier calls, so the zeros below must be
    // written by this call.
    EXPECT_EQ(font->getGlyphBitmap(0xFFFF, w, h, rect, advance), nullptr);
    EXPECT_EQ(advance, 0);
    EXPECT_EQ(rect.size.width, 0.0f);
    EXPECT_EQ(rect.size.height, 0.0f);
    font->release();
}

// The limit applies to size times scale and is inclusive: 512 at scale 1 and 256 at scale 2 both
// come to 512 pixels and pass, while 300 at scale 2 comes to 600 and fails.
TEST_F(FontFreeTypeTest, sizesPastTheGlyphLimitGiveNoFont) {
    const struct Case {
        int size;
        float scale;
        bool made;
    } cases[] = {{512, 1, true}, {513, 1, false}, {20000, 1, false}, {32000, 1, false},
                 {65535, 1, false}, {256, 2, true}, {300, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ge::Director::getInstance()->setContentScaleFactor(c.scale);
        ge::FontFreeType* font = nullptr;
        // The font is made inside the capture so that its error text can be checked, and it is
        // handed out through the captured variable.
        const std::string logged = getest::captureStderr([&] { font = makeFont(c.size); });
        EXPECT_EQ(font != nullptr, c.made);
        if (font) font->release();
        if (!c.made) {
            // The message names the size that was asked for, so the last case reports 300 and not
            // 600.
            EXPECT_NE(logged.find(std::string(kDejaVu) + ": font size " + std::to_string(c.size)), std::string::npos)
                << logged;
            EXPECT_NE(logged.find("passes the limit of 512 pixels a glyph may have (GE_MAX_GLYPH_SIZE)"),
                      std::string::npos)
                << logged;
        }
    }
    // A larger setting is still bounded by the atlas page.
    ge::Director::getInstance()->setContentScaleFactor(1.0f);
    // A limit of 100000 would admit 513, so the refusal below comes from the page, which is 512
    // pixels wide.
    ge::FontFreeType::setMaxGlyphSize(100000);
    ge::FontFreeType* past = nullptr;
    getest::captureStderr([&] { past = makeFont(513); });
    EXPECT_EQ(past, nullptr);
}

TEST_F(FontFreeTypeTest, aGlyphPastTheGlyphLimitIsLeftOutBeforeItIsDrawn) {
    // The limit lowered to the em: glyphs that reach past it (the per-ten-thousand sign is 27
    // pixels wide at 16) are refused, in plain, outlined and distance-field fonts alike; glyphs inside it stay.
    constexpr int kSize = 16;
    ReferenceFace reference(kSize);
    const char16_t wide = 0x2031;
    ASSERT_EQ(FT_Load_Char(reference.face, wide, FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT), 0);
    // This guards the test itself: if the reference glyph were no wider than 16 pixels, the
    // refusals below would prove nothing.
    ASSERT_GT(reference.face->glyph->bitmap.width, static_cast<unsigned>(kSize));
    ge::FontFreeType::setMaxGlyphSize(kSize);
    // Each pair holds the distance-field flag and the outline size, so the three passes are plain,
    // outline of 1 and distance field.
    for (const auto& style : {std::make_pair(false, 0), std::make_pair(false, 1), std::make_pair(true, 0)}) {
        SCOPED_TRACE(style.first ? "distance field" : style.second ? "outline" : "plain");
        ge::FontFreeType* font = makeFont(kSize, style.first, style.second);
        // The font's size equals the limit and is accepted; only single glyphs can go past it.
        ASSERT_NE(font, nullptr);
        long w = 0, h = 0;
        ge::Rect rect;
        int advance = 0;
        const unsigned char* pixels = nullptr;
        const std::string logged =
            getest::captureStderr([&] { pixels = font->getGlyphBitmap(wide, w, h, rect, advance); });
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        // A refused glyph also has no advance, so it takes up no room in a line.
        EXPECT_EQ(advance, 0);
        EXPECT_NE(logged.find(": glyph U+2031 of "), std::string::npos) << logged;
        EXPECT_NE(logged.find("passes the limit of 16 pixels a glyph may have (GE_MAX_GLYPH_SIZE)"), std::string::npos)
            << logged;
        // The refusal must not spoil the font: a small glyph asked for next is still drawn.
        EXPECT_NE(font->getGlyphBitmap(u'.', w, h, rect, advance), nullptr);
        EXPECT_GT(advance, 0);
        font->release();
    }
}

TEST_F(FontFreeTypeTest, cjkFaceOfTheResourceFontRendersHanCharacters) {
    // The face the resource tree copies as "lanting_hei_gbk.ttf".
    ge::FontFreeType* font = ge::FontFreeType::create("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 24,
                                                      ge::GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    long w = 0, h = 0;
    ge::Rect rect;
    int advance = 0;
    EXPECT_NE(font->getGlyphBitmap(0x4E2D, w, h, rect, advance), nullptr);  // U+4E2D
    // The bounds are loose on purpose. A Han character nearly fills its square, so at size 24 the
    // advance is close to 24, and no exact hinted width is fixed here.
    EXPECT_GT(w, 10);
    EXPECT_GE(advance, 20);
    font->release();
}

TEST_F(FontFreeTypeTest, outlinedGlyphHoldsOutlineThenGlyphCoverage) {
    ge::FontFreeType* plain = makeFont(24);
    ge::FontFreeType* outlined = makeFont(24, false, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(outlined->getOutlineSize(), 2.0f);
    long pw = 0, ph = 0, ow = 0, oh = 0;
    ge::Rect plainRect, outlinedRect;
    int plainAdvance = 0, outlinedAdvance = 0;
    const unsigned char* plainPixels = plain->getGlyphBitmap(u'o', pw, ph, plainRect, plainAdvance);
    ASSERT_NE(plainPixels, nullptr);
    // The buffer belongs to the font, and the next call draws with the face both fonts share, so
    // the plain pixels are copied before the outlined glyph is asked for.
    const std::vector<unsigned char> glyph(plainPixels, plainPixels + pw * ph);
    const unsigned char* pixels = outlined->getGlyphBitmap(u'o', ow, oh, outlinedRect, outlinedAdvance);
    ASSERT_NE(pixels, nullptr);
    // The cell has to grow by at least one pixel on each side, which also gives the row above the
    // glyph that is read further down.
    EXPECT_GE(ow, pw + 2);
    EXPECT_GE(oh, ph + 2);
    EXPECT_EQ(outlinedRect.size.width, static_cast<float>(ow));
    EXPECT_EQ(outlinedRect.size.height, static_cast<float>(oh));
    EXPECT_EQ(outlinedRect.origin.x, plainRect.origin.x);
    // The outline of 2 widens the advance on both sides: 2 * 2 = 4.
    EXPECT_EQ(outlinedAdvance, plainAdvance + 4);
    // The glyph's own coverage sits centred in the second bytes.
    const long gx = (ow - pw) / 2;
    const long gy = (oh - ph) / 2;
    long same = 0;
    for (long y = 0; y < ph; ++y) {
        // Each pixel is two bytes, outline first and glyph second. With ow = 18 and gx = gy = 2,
        // the glyph's first pixel is number 2 * 18 + 2 = 38, and its coverage is byte 38 * 2 + 1 =
        // 77.
        for (long x = 0; x < pw; ++x) same += pixels[((gy + y) * ow + gx + x) * 2 + 1] == glyph[y * pw + x];
    }
    EXPECT_EQ(same, pw * ph);
    // The outline reaches the corners' neighbourhood where the glyph has nothing: its first byte
    // is inked on the row above the glyph's top.
    int outlineAbove = 0;
    // The row gy - 1 lies just above the glyph, and the even bytes are those of the outline.
    for (long x = 0; x < ow; ++x) outlineAbove += pixels[((gy - 1) * ow + x) * 2] > 0;
    EXPECT_GT(outlineAbove, 0);

    // A space gets a cell of no pixels and its advance plus both outline sides.
    long sw = 0, sh = 0;
    ge::Rect spaceRect;
    int plainSpace = 0, outlinedSpace = 0;
    plain->getGlyphBitmap(u' ', sw, sh, spaceRect, plainSpace);
    // An outlined space returns a non-null pointer with an area of zero, unlike the plain font,
    // which returns null for it.
    EXPECT_NE(outlined->getGlyphBitmap(u' ', sw, sh, spaceRect, outlinedSpace), nullptr);
    EXPECT_EQ(outlinedSpace, plainSpace + 4);
    EXPECT_EQ(sw * sh, 0);
    plain->release();
    outlined->release();
}

TEST_F(FontFreeTypeTest, distanceMapPutsTheGlyphAtTheTopBetweenThreeEmptyColumns) {
    const int w = 10, h = 12;
    const std::vector<unsigned char> solid(w * h, 255);
    const std::vector<unsigned char> map = ge::FontFreeType::makeDistanceMap(solid.data(), w, h);
    // The map is 6 larger each way, 10 + 6 = 16 by 12 + 6 = 18. The columns are split three and
    // three, but all six extra rows lie below the glyph.
    ASSERT_EQ(map.size(), static_cast<size_t>(16 * 18));
    auto at = [&](int x, int y) { return static_cast<int>(map[y * 16 + x]); };
    // Values above 128 are inside the glyph and values below it are outside. Glyph columns 0 to 9
    // land in map columns 3 to 12.
    for (int x = 3; x < 13; ++x) {
        EXPECT_GT(at(x, 0), 128) << x;   // inside from the very first row
        EXPECT_GT(at(x, 11), 128) << x;  // the glyph's last row
        EXPECT_LT(at(x, 12), 128) << x;  // the empty rows are all below
    }
    for (int y = 0; y < 12; ++y) {
        EXPECT_LT(at(2, y), 128) << y;
        EXPECT_GT(at(3, y), 128) << y;
        EXPECT_GT(at(12, y), 128) << y;
        EXPECT_LT(at(13, y), 128) << y;
    }
    // Far outside is clamped: 3 pixels away comes to 128 - 48 or less.
    EXPECT_LE(at(0, 17), 80);
    // Without any width the result is an empty vector and not a map made of margins alone.
    EXPECT_TRUE(ge::FontFreeType::makeDistanceMap(solid.data(), 0, h).empty());
}

TEST_F(FontFreeTypeTest, distanceMapMapsTheEdgeTo128AndOnePixelTo16) {
    // A vertical edge at column 5 of 10, half covered.
    const int w = 10, h = 12;
    std::vector<unsigned char> coverage(w * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 5; ++x) coverage[y * w + x] = 255;
        // Half coverage puts the edge through the middle of this column, which makes its distance
        // zero.
        coverage[y * w + 5] = 128;
    }
    const std::vector<unsigned char> map = ge::FontFreeType::makeDistanceMap(coverage.data(), w, h);
    ASSERT_EQ(map.size(), static_cast<size_t>(16 * 18));
    const int row = 5;  // away from the field's top and the glyph's bottom
    // Three margin columns come before the glyph's own column 5.
    const int edge = 3 + 5;
    // The value is 128 minus 16 for each pixel outwards: one pixel out gives 112 and two give 96,
    // while one pixel in gives 144 and two give 160.
    EXPECT_EQ(map[row * 16 + edge], 128);
    EXPECT_EQ(map[row * 16 + edge + 1], 112);
    EXPECT_EQ(map[row * 16 + edge - 1], 144);
    EXPECT_EQ(map[row * 16 + edge + 2], 96);
    EXPECT_EQ(map[row * 16 + edge - 2], 160);
}

// This fixture puts back only the content scale, as none of its tests changes the glyph limit.
class FontFreeTypeAtlasTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gatherGPUInfo();
    }
    void TearDown() override {
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        GLTest::TearDown();
    }
};

TEST_F(FontFreeTypeAtlasTest, distanceFieldAtlasHasMarginSixAndAlphaPages) {
    ge::FontFreeType* font = makeFont(50, true);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->isDistanceFieldEnabled());
    long w = 0, h = 0;
    ge::Rect rect;
    int advance = 0;
    const unsigned char* coverage = font->getGlyphBitmap(u'H', w, h, rect, advance);
    ASSERT_NE(coverage, nullptr);
    // The expected map is built from the font's own bitmap before the atlas exists, so it can be
    // compared byte by byte with what the atlas stores.
    const std::vector<unsigned char> map = ge::FontFreeType::makeDistanceMap(coverage, int(w), int(h));
    ASSERT_EQ(map.size(), static_cast<size_t>((w + 6) * (h + 6)));
    // The log starts just before the atlas is made, so the one glTexImage2D call it finds is the
    // one for the atlas page.
    ScopedGLCallLog log;
    ge::FontAtlas* atlas = font->createFontAtlas();  // takes over the font's reference
    ASSERT_NE(atlas, nullptr);
    // The count stays at one because the atlas now holds the reference the test had. Releasing the
    // font here as well would drop it too early.
    EXPECT_EQ(font->getReferenceCount(), 1u);
    EXPECT_EQ(atlas->getCellMargin(), 6.0f);
    // One byte per pixel: 512 * 512 = 262144.
    EXPECT_EQ(atlas->getPageBufferSize(), 262144);
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), ge::Texture2D::PixelFormat::A8);
    const std::vector<std::string> images = GLCallLog::callsOf("glTexImage2D");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_NE(images[0].find(", " + std::to_string(GL_ALPHA) + ", "), std::string::npos) << images[0];

    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"H"));
    ge::FontLetterDefinition letter;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'H', letter));
    // The letter covers the whole map and not just the glyph, hence the extra 6 in both
    // directions.
    EXPECT_EQ(letter.width, rect.size.width + 6);
    EXPECT_EQ(letter.height, rect.size.height + 6);
    EXPECT_EQ(letter.offsetX, rect.origin.x + 3);
    // The whole map is copied to the cell, from the cell's top row; nothing beside or below it.
    const unsigned char* page = atlas->getPageBuffer();
    long same = 0;
    for (long y = 0; y < h + 6; ++y) {
        // The page steps 512 bytes from row to row and the map only w + 6. The letter is the first
        // one, so its cell starts at the page's first byte.
        for (long x = 0; x < w + 6; ++x) same += page[y * 512 + x] == map[y * (w + 6) + x];
    }
    EXPECT_EQ(same, (w + 6) * (h + 6));
    // These two bytes are the first one below the cell and the first one to its right.
    EXPECT_EQ(page[(h + 6) * 512], 0);
    EXPECT_EQ(page[w + 6], 0);
    int insideOnTopRows = 0;
    // The glyph starts at the top of its cell, so one of the first two rows must already hold a
    // value from inside it.
    for (long x = 0; x < w + 6; ++x) insideOnTopRows += page[x] > 128 || page[512 + x] > 128;
    EXPECT_GT(insideOnTopRows, 0);
    atlas->release();
}

TEST_F(FontFreeTypeAtlasTest, outlineAtlasHasTwoBytePagesAndATallerLine) {
    ge::FontFreeType* plain = makeFont(24);
    ASSERT_NE(plain, nullptr);
    const int plainHeight = plain->getFontMaxHeight();
    plain->release();
    ge::FontFreeType* font = makeFont(24, false, 3);
    ASSERT_NE(font, nullptr);
    ScopedGLCallLog log;
    ge::FontAtlas* atlas = font->createFontAtlas();
    // The outline adds its 3 pixels above and below, 6 in all.
    EXPECT_EQ(atlas->getCommonLineHeight(), static_cast<float>(plainHeight + 6));
    // Outline and glyph take a byte each: 512 * 512 * 2 = 524288.
    EXPECT_EQ(atlas->getPageBufferSize(), 524288);
    EXPECT_EQ(atlas->getTexture(0)->getPixelFormat(), ge::Texture2D::PixelFormat::AI88);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"Ao "));
    const std::vector<std::string> subImages = GLCallLog::callsOf("glTexSubImage2D");
    // Three letters prepared in one call reach the texture in a single upload.
    ASSERT_EQ(subImages.size(), 1u);
    EXPECT_NE(subImages[0].find(", " + std::to_string(GL_LUMINANCE_ALPHA) + ", "), std::string::npos)
        << subImages[0];
    ge::FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    // A space counts as a valid letter although it has no width, which sets it apart from a
    // character the font cannot supply.
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.width, 0.0f);
    atlas->release();
}

TEST_F(FontFreeTypeAtlasTest, fixedCollectionsArePreparedWhenTheAtlasIsMade) {
    struct Case {
        ge::GlyphCollection glyphs;
        size_t letters;
    };
    // A DYNAMIC atlas starts empty and gains letters only through prepareLetterDefinitions, while
    // the other collections are filled by createFontAtlas.
    for (const Case c : {Case{ge::GlyphCollection::NEHE, 95}, Case{ge::GlyphCollection::ASCII, 189},
                         Case{ge::GlyphCollection::DYNAMIC, 0}}) {
        ge::FontFreeType* font = makeFont(16, false, 0, c.glyphs);
        ASSERT_NE(font, nullptr);
        ge::FontAtlas* atlas = font->createFontAtlas();
        EXPECT_EQ(atlas->getLetterDefinitionCount(), c.letters);
        atlas->release();
    }
    ge::FontFreeType* custom =
        ge::FontFreeType::create(kDejaVu, 16, ge::GlyphCollection::CUSTOM, "xyzx", false, 0);
    ASSERT_NE(custom, nullptr);
    ge::FontAtlas* atlas = custom->createFontAtlas();
    // The x stands twice in "xyzx" but gets one definition, which leaves x, y and z.
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 3u);
    atlas->release();
}

TEST_F(FontFreeTypeAtlasTest, characterOutsideTheBasicPlaneGivesTwoInvalidLetters) {
    ge::FontFreeType* font = makeFont(20);
    ASSERT_NE(font, nullptr);
    ge::FontAtlas* atlas = font->createFontAtlas();
    // In UTF-16 this character is a surrogate pair, 0xD83D and 0xDE00, and letters are looked up
    // by single code units.
    const std::u16string text = u"\U0001F600";
    ASSERT_EQ(text.size(), 2u);
    // Preparing succeeds even so. Both units get an entry marked invalid with no advance, so a
    // later lookup finds an answer.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    for (char16_t unit : text) {
        ge::FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(unit, d));
        EXPECT_FALSE(d.validDefinition);
        EXPECT_EQ(d.xAdvance, 0);
    }
    // The atlas's writing position stands at 2 afterwards, although neither unit brought any
    // pixels.
    EXPECT_EQ(atlas->getCurrentOriginX(), 2.0f);
    atlas->release();
}

} // namespace
