// The font atlas on a real GL context, filled by a scripted FreeType font whose glyph sizes the
// tests choose: cell placement, row and page breaks, the uploaded row bands, the letter records
// and the purge of extra pages.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "2d/labels/Font.h"
#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontFreeType.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/base/StdoutCapture.h"
#include "engine/renderer/GLTestSupport.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

// Runs the font atlas against a font whose glyph sizes, missing letters and memory failures are
// set by each test, so that every cell position can be worked out by hand. A test fills the glyph
// table of ScriptedFont, calls prepareLetterDefinitions and then compares letter records, the
// origin, the page buffer and the recorded texture uploads. Pages are 512 by 512 with one byte per
// pixel; letters are placed left to right with a gap of one pixel, in rows one line height apart.
// The fixture keeps one reference each to the font and the atlas and releases both before the GL
// context is torn down.
struct ScriptedGlyph {
    int width = 0;   // pixels of the glyph and of its bitmap
    int height = 0;
    float bearingX = 0;
    float bearingY = 0;  // rectangle y = minus this
    int advance = 0;
    bool pixels = true;  // false: an empty glyph such as a space
};

// A FreeType font whose glyphs come from a table; the bitmap of glyph c is filled with c's low byte.
class ScriptedFont : public ge::FontFreeType {
public:
    // Line height and ascender come from the test and not from a font file. The atlas is built
    // from them, so they are fixed here, while the glyph table can still be filled later.
    ScriptedFont(int lineHeight, int ascender, bool distanceField = false)
        : FontFreeType(distanceField, 0), lineHeight(lineHeight), ascender(ascender) {}

    std::map<char16_t, ScriptedGlyph> glyphs;
    // Counts each call, including those for unknown letters and those that throw, so a test can
    // tell whether a letter was rendered again.
    int glyphRequests = 0;
    // The initial 0 means that no letter fails, as the tests never ask for code 0.
    char16_t outOfMemory = 0;  // this letter's pixels cannot be had

    int getFontMaxHeight() const override { return lineHeight; }
    int getFontAscender() const override { return ascender; }
    // Has four outcomes: an exception for the letter set to fail, zeroes and null for a letter not
    // in the table, metrics with null for a glyph without pixels, and otherwise metrics with a
    // filled bitmap. The pointer leads into a member that the next call overwrites, so the pixels
    // must be copied before then.
    const unsigned char* getGlyphBitmap(unsigned short c, long& outWidth, long& outHeight, ge::Rect& rect,
                                        int& advance) override {
        ++glyphRequests;
        if (c == outOfMemory) throw std::bad_alloc();
        auto found = glyphs.find(c);
        if (found == glyphs.end()) {
            outWidth = outHeight = 0;
            rect = ge::Rect();
            advance = 0;
            return nullptr;
        }
        const ScriptedGlyph& g = found->second;
        // The bearing counts upwards from the baseline while the rectangle's y counts downwards,
        // so a bearing of 12 gives y = -12.
        rect = ge::Rect(g.bearingX, -g.bearingY, static_cast<float>(g.width), static_cast<float>(g.height));
        advance = g.advance;
        outWidth = g.width;
        outHeight = g.height;
        if (!g.pixels) return nullptr;
        bitmap.assign(static_cast<size_t>(g.width * g.height), static_cast<unsigned char>(c & 0xFF));
        return bitmap.data();
    }

private:
    int lineHeight;
    int ascender;
    std::vector<unsigned char> bitmap;
};

// Derives from Font but not from FontFreeType, so an atlas built on it has no glyph source to
// render from.
class NotFreeTypeFont : public ge::Font {
public:
    ge::FontAtlas* createFontAtlas() override { return nullptr; }
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string&, int& count) const override {
        count = 0;
        return nullptr;
    }
};

// The parts of one texture upload that tests compare: the first row, the number of rows and the
// pixel format. x and width are checked while parsing.
struct Upload {
    int y;
    int height;
    int format;
};

class FontAtlasTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Comes after the base set-up because querying the GPU needs a current GL context.
        gatherGPUInfo();
    }
    // The page ceiling and the content scale are global, so they are put back for the tests that
    // follow. The atlas and font are released while the context still exists, because the pages
    // are GL textures.
    void TearDown() override {
        ge::FontAtlas::setMaxPages(0);
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        if (atlas) atlas->release();
        if (font) font->release();
        GLTest::TearDown();
    }
    // The atlas holds the font; the test keeps its own reference to script it.
    ge::FontAtlas* makeAtlas(int lineHeight, int ascender, bool distanceField = false) {
        font = new ScriptedFont(lineHeight, ascender, distanceField);
        atlas = new ge::FontAtlas(*font);
        return atlas;
    }
    // A letter without a record fails the expectation but still returns a default record, so the
    // caller's further checks run on default values.
    ge::FontLetterDefinition letter(char16_t c) const {
        ge::FontLetterDefinition d;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(c, d)) << int(c);
        return d;
    }
    // The sub-image uploads recorded since recording started.
    static std::vector<Upload> uploads() {
        std::vector<Upload> result;
        for (const std::string& call : GLCallLog::callsOf("glTexSubImage2D")) {
            std::string inner = call.substr(call.find('(') + 1);
            std::replace(inner.begin(), inner.end(), ',', ' ');
            std::istringstream in(inner);
            long long target, level, x, y, w, h, format, type;
            in >> target >> level >> x >> y >> w >> h >> format >> type;
            // Uploads always cover full rows, so only the vertical band differs from one to the
            // next.
            EXPECT_EQ(x, 0);
            EXPECT_EQ(w, 512);
            result.push_back({static_cast<int>(y), static_cast<int>(h), static_cast<int>(format)});
        }
        return result;
    }

    ScriptedFont* font = nullptr;
    ge::FontAtlas* atlas = nullptr;
};

// Letters of 300 pixels fill a page each: at the page ceiling the rest are left out, said once,
// and a letter whose pixels cannot be had ends the filling with a line, not the program.
TEST_F(FontAtlasTest, lettersPastThePageCeilingOrPastMemoryAreLeftOut) {
    // Neither a second letter beside the first (301 + 300) nor a second row below it (300 + 300)
    // stays within 512, so each letter needs its own page.
    makeAtlas(300, 240);
    std::u16string text;
    for (char16_t c = u'A'; c < u'A' + 40; ++c) {
        font->glyphs[c] = {300, 300, 0, 240, 300};
        text += c;
    }
    // With three pages allowed, only the first three of the 40 letters get a record. The call
    // still returns true, since reaching the ceiling is no failure.
    ge::FontAtlas::setMaxPages(3);
    std::string logged = getest::captureStderr([&] { EXPECT_TRUE(atlas->prepareLetterDefinitions(text)); });
    EXPECT_EQ(atlas->getTextures().size(), 3u);
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 3u);
    // 'D' is the fourth letter and the first one left out. The temporary only serves as a place
    // for the result.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'A' + 3, *std::make_unique<ge::FontLetterDefinition>()));
    // The second run's output is appended before comparing, so the expected single line proves
    // that the warning is not repeated.
    logged += getest::captureStderr([&] { EXPECT_TRUE(atlas->prepareLetterDefinitions(text)); });
    EXPECT_EQ(logged, "warning: font " + font->getFontName() +
                          ": its letters fill the 3 pages a font may have (GE_MAX_FONT_PAGES); further letters are left out\n");

    // Drops the extra pages and all records, so that 'A' and 'B' below are rendered anew from an
    // empty page.
    atlas->purgeTexturesAtlas();
    font->outOfMemory = u'B';
    // 'A' is stored before 'B' throws. The exception is turned into a false result, and the count
    // of 1 shows that earlier letters survive.
    logged = getest::captureStderr([&] { EXPECT_FALSE(atlas->prepareLetterDefinitions(u"AB")); });
    EXPECT_EQ(logged, "warning: font " + font->getFontName() + ": its letters do not fit in memory; the rest are left out\n");
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 1u);
}

TEST_F(FontAtlasTest, freeTypeAtlasStartsWithOneZeroedA8Page) {
    makeAtlas(20, 16);
    EXPECT_EQ(atlas->getCommonLineHeight(), 20.0f);
    EXPECT_EQ(atlas->getFontAscender(), 16);
    EXPECT_EQ(atlas->getCellMargin(), 0.0f);
    // The first page exists as soon as the atlas is built, before any letter is requested.
    ASSERT_EQ(atlas->getTextures().size(), 1u);
    ge::Texture2D* page = atlas->getTexture(0);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->getName(), 0u);
    EXPECT_EQ(page->getPixelFormat(), ge::Texture2D::PixelFormat::A8);
    EXPECT_EQ(page->getPixelsWide(), 512);
    EXPECT_EQ(page->getPixelsHigh(), 512);
    EXPECT_TRUE(page->isAntiAliasEnabled());
    // 512 * 512 pixels at one byte each. It is an assertion because the scan below relies on this
    // size.
    ASSERT_EQ(atlas->getPageBufferSize(), 262144);
    const unsigned char* buffer = atlas->getPageBuffer();
    EXPECT_EQ(std::count(buffer, buffer + 262144, 0), 262144);
    // A page index that is not in use gives null.
    EXPECT_EQ(atlas->getTexture(1), nullptr);
    EXPECT_EQ(atlas->getFont(), font);
}

TEST_F(FontAtlasTest, otherFontsGetNoPagesAndPrepareNothing) {
    auto* plain = new NotFreeTypeFont();
    // Built directly, since this font's own createFontAtlas returns null.
    auto* bare = new ge::FontAtlas(*plain);
    EXPECT_TRUE(bare->getTextures().empty());
    EXPECT_EQ(bare->getCommonLineHeight(), 0.0f);
    EXPECT_FALSE(bare->prepareLetterDefinitions(u"abc"));
    EXPECT_EQ(bare->getLetterDefinitionCount(), 0u);
    // The atlas keeps the font alive until it goes.
    EXPECT_EQ(plain->getReferenceCount(), 2u);
    bare->release();
    EXPECT_EQ(plain->getReferenceCount(), 1u);
    plain->release();
}

TEST_F(FontAtlasTest, repeatedLetterIsRenderedOnceAndMovesTheOriginOnce) {
    makeAtlas(20, 16);
    font->glyphs[u'a'] = {10, 12, 1, 12, 11};
    // All three letters are new when the call starts, so repeats have to be recognised within one
    // text as well as between calls.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"aaa"));
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 1u);
    EXPECT_EQ(font->glyphRequests, 1);
    // The origin moves by the glyph width of 10 plus the one-pixel gap, once and not three times.
    EXPECT_EQ(atlas->getCurrentOriginX(), 11.0f);
    // Letters already defined are not rendered again by later calls either.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"a"));
    EXPECT_EQ(font->glyphRequests, 1);
}

TEST_F(FontAtlasTest, letterRecordFollowsTheGlyphRectangleMarginAndScale) {
    struct Case {
        bool distanceField;
        float scale;
    };
    for (const Case c : {Case{false, 1.0f}, Case{false, 2.0f}, Case{true, 1.0f}, Case{true, 2.0f}}) {
        SCOPED_TRACE(testing::Message() << "distance field " << c.distanceField << " scale " << c.scale);
        // Set before the atlas is made, so that page and records are built under the same scale.
        ge::Director::getInstance()->setContentScaleFactor(c.scale);
        if (atlas) atlas->release();
        if (font) font->release();
        makeAtlas(30, 24, c.distanceField);
        // A distance field adds 6 pixels to each cell's width and height, and half of that shifts
        // the glyph on each side.
        const float p = c.distanceField ? 6.0f : 0.0f;
        EXPECT_EQ(atlas->getCellMargin(), p);
        // 'x' goes first only to push 'g' away from the left edge, so that U is not zero and the
        // scale shows in it.
        font->glyphs[u'x'] = {40, 14, 2, 10, 13};
        font->glyphs[u'g'] = {10, 12, -1, 9, 12};
        ASSERT_TRUE(atlas->prepareLetterDefinitions(u"xg"));
        const ge::FontLetterDefinition g = letter(u'g');
        EXPECT_TRUE(g.validDefinition);
        EXPECT_EQ(g.letterCharUTF16, u'g');
        // Texture coordinates and sizes are divided by the scale; offsets and advance are not.
        // With a distance field at scale 2, U is 47 / 2 = 23.5 and the width 16 / 2 = 8, while
        // offsetX is -1 + 3 = 2.
        EXPECT_FLOAT_EQ(g.U, (40 + p + 1) / c.scale);
        EXPECT_FLOAT_EQ(g.V, 0.0f);
        EXPECT_FLOAT_EQ(g.width, (10 + p) / c.scale);
        EXPECT_FLOAT_EQ(g.height, (12 + p) / c.scale);
        EXPECT_FLOAT_EQ(g.offsetX, -1 + p / 2);
        EXPECT_FLOAT_EQ(g.offsetY, 24 - 9 - p / 2);
        // bottom = 30 - 24 = 6; clip = int(6 - (12 + p + (-9) + p / 2))
        EXPECT_EQ(g.clipBottom, static_cast<int>(6 - (12 + p - 9 + p / 2)));
        EXPECT_EQ(g.textureID, 0);
        EXPECT_EQ(g.xAdvance, 12);
        // The origin stays in page pixels whatever the scale: 41 + 11 = 52 without the margin, 47
        // + 17 = 64 with it.
        EXPECT_FLOAT_EQ(atlas->getCurrentOriginX(), (40 + p + 1) + (10 + p + 1));
    }
}

TEST_F(FontAtlasTest, cellEndingAtThePageEdgeStaysOnTheRowOneMorePixelWraps) {
    // The four letters before take 101 pixels each, which puts the fifth at x = 404. It may end at
    // 512 exactly, but not at 513.
    for (const int lastWidth : {108, 109}) {
        SCOPED_TRACE(lastWidth);
        if (atlas) atlas->release();
        if (font) font->release();
        makeAtlas(20, 16);
        font->glyphs[u'a'] = {100, 10, 0, 10, 100};
        font->glyphs[u'b'] = {100, 10, 0, 10, 100};
        font->glyphs[u'c'] = {100, 10, 0, 10, 100};
        font->glyphs[u'd'] = {100, 10, 0, 10, 100};
        font->glyphs[u'e'] = {lastWidth, 10, 0, 10, 100};
        ASSERT_TRUE(atlas->prepareLetterDefinitions(u"abcde"));
        const ge::FontLetterDefinition e = letter(u'e');
        const bool wraps = lastWidth == 109;  // 404 + 108 = 512 exactly
        EXPECT_EQ(e.U, wraps ? 0.0f : 404.0f);
        EXPECT_EQ(e.V, wraps ? 20.0f : 0.0f);
        EXPECT_EQ(atlas->getCurrentOriginY(), wraps ? 20.0f : 0.0f);
        // After the exact fit the origin is 404 + 108 + 1 = 513, already past the edge, so the
        // following letter would wrap. After a wrap it is 0 + 109 + 1 = 110.
        EXPECT_EQ(atlas->getCurrentOriginX(), wraps ? 110.0f : 513.0f);
    }
}

TEST_F(FontAtlasTest, rowReachingTheBottomOpensTheNextPageAfterUploadingTheRest) {
    makeAtlas(128, 100);
    // Each letter fills a row: rows start at 0, 128 and 256; the next would end at 512.
    for (char16_t c : std::u16string(u"abcd")) font->glyphs[c] = {500, 100, 0, 100, 500};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"a"));
    // Recording begins after 'a', so the upload made for it is not among those examined below.
    ScopedGLCallLog log;
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"bcd"));

    EXPECT_EQ(letter(u'b').V, 128.0f);
    EXPECT_EQ(letter(u'c').V, 256.0f);
    const ge::FontLetterDefinition d = letter(u'd');
    // The row for 'd' would start at 384 and end at 384 + 128 = 512. Reaching the bottom edge
    // already counts as full, so the letter moves to page 1.
    EXPECT_EQ(d.textureID, 1);
    EXPECT_EQ(d.V, 0.0f);
    EXPECT_EQ(d.U, 0.0f);
    EXPECT_EQ(atlas->getCurrentPage(), 1);
    ASSERT_EQ(atlas->getTextures().size(), 2u);
    ASSERT_NE(atlas->getTexture(1), nullptr);
    EXPECT_EQ(atlas->getTexture(1)->getPixelFormat(), ge::Texture2D::PixelFormat::A8);

    // Page 0 from the row this call started on (0: 'a' left the origin on row 0) to its
    // bottom, then page 1's first row.
    const std::vector<Upload> sent = uploads();
    // The old page has to be sent before the buffer is cleared for the new one, because both pages
    // share that single buffer. Otherwise 'b' and 'c' would never reach their texture.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].y, 0);
    EXPECT_EQ(sent[0].height, 512);
    EXPECT_EQ(sent[0].format, GL_ALPHA);
    EXPECT_EQ(sent[1].y, 0);
    EXPECT_EQ(sent[1].height, 128);
    // The new page's buffer starts zeroed and holds only 'd'.
    const unsigned char* buffer = atlas->getPageBuffer();
    EXPECT_EQ(buffer[0], 'd');
    // The last pixel of a glyph 500 wide and 100 high. The next two checks look one row below it
    // and one column beside it, which must be empty.
    EXPECT_EQ(buffer[99 * 512 + 499], 'd');
    EXPECT_EQ(buffer[100 * 512], 0);
    EXPECT_EQ(buffer[500], 0);
}

TEST_F(FontAtlasTest, eachCallUploadsOnlyTheBandItCouldChange) {
    makeAtlas(20, 16);
    font->glyphs[u'a'] = {300, 10, 0, 10, 300};
    font->glyphs[u'b'] = {300, 10, 0, 10, 300};
    font->glyphs[u'c'] = {300, 10, 0, 10, 300};
    ScopedGLCallLog log;
    // Two letters of 300 do not fit side by side, so this call fills the rows at 0 and 20: one
    // upload of 40 pixel rows from the top.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"ab"));  // 'b' starts row 1
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"c"));   // row 2
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"abc")); // nothing new, nothing sent
    const std::vector<Upload> sent = uploads();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].y, 0);
    EXPECT_EQ(sent[0].height, 40);
    // The band starts at the row where the previous call stopped, since that row could still have
    // taken letters, and runs to the end of the new row: 20 to 60.
    EXPECT_EQ(sent[1].y, 20);
    EXPECT_EQ(sent[1].height, 40);
}

TEST_F(FontAtlasTest, glyphPixelsLandAtTheCellInThePageBuffer) {
    makeAtlas(20, 16);
    font->glyphs[u'a'] = {3, 2, 0, 2, 4};
    font->glyphs[u'b'] = {2, 3, 0, 3, 4};
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"ab"));
    const unsigned char* buffer = atlas->getPageBuffer();
    // 'a' is 3 wide, then comes the gap, then 'b' starts at x = 4. The zeroes around them show
    // that nothing spills out of a cell.
    const unsigned char row0[] = {'a', 'a', 'a', 0, 'b', 'b', 0};
    // 'a' is only two rows high, so its columns are empty here, while 'b' still has its third row.
    const unsigned char row2[] = {0, 0, 0, 0, 'b', 'b', 0};
    EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + 7), std::vector<unsigned char>(row0, row0 + 7));
    EXPECT_EQ(std::vector<unsigned char>(buffer + 2 * 512, buffer + 2 * 512 + 7),
              std::vector<unsigned char>(row2, row2 + 7));
}

TEST_F(FontAtlasTest, spaceIsValidWithItsAdvanceMissingGlyphIsInvalid) {
    makeAtlas(20, 16);
    font->glyphs[u' '] = {0, 0, 0, 0, 7, false};
    // Neither character yields a bitmap. They differ in the advance, 7 for the space and 0 for the
    // character missing from the table.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u" \u4E00"));
    const ge::FontLetterDefinition space = letter(u' ');
    EXPECT_TRUE(space.validDefinition);
    EXPECT_EQ(space.xAdvance, 7);
    EXPECT_EQ(space.width, 0.0f);
    EXPECT_EQ(space.U, 0.0f);
    // A missing glyph still gets a record: the lookup's return value tells whether a record
    // exists, validDefinition whether it stands for a real glyph.
    const ge::FontLetterDefinition missing = letter(u'\u4E00');
    EXPECT_FALSE(missing.validDefinition);
    EXPECT_EQ(missing.xAdvance, 0);
    // Both still move the origin by one pixel.
    EXPECT_EQ(atlas->getCurrentOriginX(), 2.0f);
}

TEST_F(FontAtlasTest, missedLookupTouchesOnlyTheValidFlag) {
    makeAtlas(20, 16);
    // Filled with recognisable values first, so that any field a failed lookup overwrites would
    // show.
    ge::FontLetterDefinition out;
    out.letterCharUTF16 = 'q';
    out.U = 3;
    out.xAdvance = 9;
    out.validDefinition = true;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'z', out));
    EXPECT_FALSE(out.validDefinition);
    EXPECT_EQ(out.letterCharUTF16, 'q');
    EXPECT_EQ(out.U, 3.0f);
    EXPECT_EQ(out.xAdvance, 9);
    // addLetterDefinition replaces what is stored under the code unit.
    ge::FontLetterDefinition added;
    added.letterCharUTF16 = u'z';
    added.xAdvance = 1;
    atlas->addLetterDefinition(added);
    added.xAdvance = 2;
    added.validDefinition = true;
    // The same code with another advance: the count stays at 1 and the later record wins.
    atlas->addLetterDefinition(added);
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 1u);
    EXPECT_EQ(letter(u'z').xAdvance, 2);
}

TEST_F(FontAtlasTest, addTextureRetainsAndReplaces) {
    makeAtlas(20, 16);
    auto* first = new ge::Texture2D();
    auto* second = new ge::Texture2D();
    // The slot number need not follow on from the existing page; slot 0 is the only one used
    // before this.
    atlas->addTexture(first, 5);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    atlas->addTexture(second, 5);
    // Replacing a slot gives back the atlas's reference to the old texture, leaving only the
    // creator's.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(atlas->getTexture(5), second);
    first->release();
    atlas->release();
    // Already released here; clearing the pointer keeps teardown from releasing it a second time.
    atlas = nullptr;
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

TEST_F(FontAtlasTest, purgeKeepsPageZeroAndTellsTheLabels) {
    makeAtlas(128, 100);
    for (char16_t c : std::u16string(u"abcde")) font->glyphs[c] = {500, 100, 0, 100, 500};
    std::vector<void*> seen;
    auto* listener = ge::EventListenerCustom::create(ge::FontAtlas::CMD_PURGE_FONTATLAS,
                                                     [&](ge::EventCustom* e) { seen.push_back(e->getUserData()); });
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);  // as it is once the director has a view
    dispatcher->addEventListenerWithFixedPriority(listener, 1);

    // The rows start at 0 and 128, so both letters fit on page 0.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"ab"));
    atlas->purgeTexturesAtlas();  // one page: nothing happens
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 2u);
    EXPECT_EQ(atlas->getCurrentOriginY(), 128.0f);

    // 'c' takes the last usable row at 256, and 'd' and 'e' open page 1.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"cde"));
    ASSERT_EQ(atlas->getTextures().size(), 2u);
    ge::Texture2D* page0 = atlas->getTexture(0);
    ge::Texture2D* page1 = atlas->getTexture(1);
    // Keeps the texture alive past the purge, so that its count can be read afterwards.
    page1->retain();
    atlas->purgeTexturesAtlas();
    // One purge sends exactly one event, with the atlas itself as user data, so that listeners can
    // tell which atlas lost its letters.
    EXPECT_EQ(seen, std::vector<void*>{atlas});
    ASSERT_EQ(atlas->getTextures().size(), 1u);
    // The first page stays the same texture object; only its contents and the records are started
    // over.
    EXPECT_EQ(atlas->getTexture(0), page0);
    EXPECT_EQ(page1->getReferenceCount(), 1u);  // the atlas let go of it
    page1->release();
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 0u);
    EXPECT_EQ(atlas->getCurrentPage(), 0);
    EXPECT_EQ(atlas->getCurrentOriginX(), 0.0f);
    EXPECT_EQ(atlas->getCurrentOriginY(), 0.0f);
    const unsigned char* buffer = atlas->getPageBuffer();
    EXPECT_EQ(std::count(buffer, buffer + atlas->getPageBufferSize(), 0), atlas->getPageBufferSize());

    // Letters come back on page 0 from the top.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"e"));
    EXPECT_EQ(letter(u'e').textureID, 0);
    EXPECT_EQ(letter(u'e').V, 0.0f);
    dispatcher->removeEventListener(listener);
}

// Sizes that cannot fit a 512-pixel page: a line and glyph that are too high, a glyph that is too
// wide, and a glyph too large both ways on a line exactly as high as the page.
TEST_F(FontAtlasTest, oversizedGlyphsAndLinesStayInsideThePage) {
    struct Case {
        int lineHeight;
        int glyphWidth;
        int glyphHeight;
    };
    for (const Case c : {Case{600, 100, 580}, Case{40, 700, 30}, Case{512, 600, 600}}) {
        SCOPED_TRACE(testing::Message() << c.lineHeight << " " << c.glyphWidth << "x" << c.glyphHeight);
        if (atlas) atlas->release();
        if (font) font->release();
        makeAtlas(c.lineHeight, c.lineHeight - 5);
        for (char16_t ch : std::u16string(u"abcdef")) font->glyphs[ch] = {c.glyphWidth, c.glyphHeight, 0, 10, 50};
        ScopedGLCallLog log;
        ASSERT_TRUE(atlas->prepareLetterDefinitions(u"abcdef"));
        // Letters that do not fit the page are still recorded as valid, not dropped.
        EXPECT_EQ(atlas->getLetterDefinitionCount(), 6u);
        EXPECT_TRUE(letter(u'f').validDefinition);
        // Each band must be non-empty and lie within the page, since GL rejects a sub-image that
        // reaches outside its texture.
        for (const Upload& u : uploads()) {
            EXPECT_GE(u.y, 0);
            EXPECT_GT(u.height, 0);
            EXPECT_LE(u.y + u.height, 512);
        }
        EXPECT_EQ(atlas->getPageBufferSize(), 262144);
        // Pages are numbered from 0 without gaps, so there is one more texture than the index of
        // the current page.
        EXPECT_EQ(atlas->getTextures().size(), static_cast<size_t>(atlas->getCurrentPage() + 1));
    }
}

} // namespace
