// Bitmap-font descriptions: the text and binary readers, their bounds, and the cache by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "2d/labels/BMFontConfiguration.h"
#include "2d/labels/FontFNT.h"
#include "base/AutoreleasePool.h"
#include "base/FileUtils.h"
#include "engine/platform/FileTestSupport.h"

namespace {

// Loads bitmap-font descriptions from files written into a temporary directory and checks what the
// text reader, the binary reader and the cache by name make of them. The fixture gives each test a
// fresh FileUtils rooted at that directory, so a bare file name is enough to reach a file. Text
// fonts are plain strings, while binary ones are put together byte by byte with the put helpers
// and charRecord. Both go through parse, whose result is a borrowed pointer that stays usable
// until teardown empties the cache and the autorelease pool.
class BMFontConfigurationTest : public ::testing::Test {
protected:
    // The old singleton is destroyed first so that paths set by an earlier test cannot decide
    // where this test's files are found.
    void SetUp() override {
        ge::FileUtils::destroyInstance();
        files = ge::FileUtils::getInstance();
        ASSERT_NE(files, nullptr);
        files->setDefaultResourceRootPath(dir.path());
    }
    // The cache and the pool give up their configurations before FileUtils goes. Pointers obtained
    // from parse must not be used after this.
    void TearDown() override {
        ge::FNTConfigRemoveCache();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::FileUtils::destroyInstance();
    }

    // Returns null when the reader refuses the file. The caller does not own the result and must
    // retain it to keep it past a pool clear. A subdirectory in the name has to exist already.
    ge::BMFontConfiguration* parse(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(ge_test::writeFile(dir / name, bytes));
        return ge::BMFontConfiguration::create(name);
    }

    ge_test::TempDir dir;
    ge::FileUtils* files = nullptr;
};

// Little-endian writers for the binary form.
void putU8(std::string& out, unsigned v) { out.push_back(static_cast<char>(v & 0xff)); }
// Low byte first: 0x1234 is stored as 34 12. Higher bits are dropped by the mask in putU8.
void putU16(std::string& out, unsigned v) {
    putU8(out, v);
    putU8(out, v >> 8);
}
// Low half first: 0x10041 is stored as 41 00 01 00.
void putU32(std::string& out, uint32_t v) {
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}
// The size field counts the data alone, not the five bytes of type and size before it. Tests that
// need a false size write those two fields by hand instead.
void putBlock(std::string& out, unsigned type, const std::string& data) {
    putU8(out, type);
    putU32(out, static_cast<uint32_t>(data.size()));
    out += data;
}
// One record is 20 bytes: a four-byte code, seven two-byte fields and two single bytes. The reader
// has to step by exactly this length.
std::string charRecord(uint32_t id, unsigned x, unsigned y, unsigned w, unsigned h, int xo, int yo, int adv) {
    std::string r;
    putU32(r, id);
    putU16(r, x);
    putU16(r, y);
    putU16(r, w);
    putU16(r, h);
    // The cast wraps a negative offset to its 16-bit pattern, so -1 is stored as FF FF and must
    // come back as -1, not 65535.
    putU16(r, static_cast<uint16_t>(xo));
    putU16(r, static_cast<uint16_t>(yo));
    putU16(r, static_cast<uint16_t>(adv));
    putU8(r, 0);
    putU8(r, 15);
    return r;
}

// Mixes the variations a reader meets: one page line ends in a carriage return and line feed, the
// first char line pads its columns with several spaces, and the second uses single ones.
const char* const kTextFont =
    "info face=\"Arial\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=37 base=29 scaleW=256 scaleH=256 pages=2 packed=0\n"
    "page id=0 file=\"first.png\"\n"
    "page id=1 file=\"second.png\"\r\n"
    "chars count=2\n"
    "char id=65   x=20    y=40    width=18    height=21    xoffset=-1    yoffset=5     xadvance=17    page=0  chnl=15\n"
    "char id=86 x=1 y=2 width=3 height=4 xoffset=0 yoffset=-2 xadvance=9 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65  second=86  amount=-2";  // the last line has no line feed

TEST_F(BMFontConfigurationTest, readsTheTextFormLineByLine) {
    EXPECT_EQ(parse("empty.fnt", ""), nullptr) << "an empty file is no font";
    EXPECT_EQ(ge::BMFontConfiguration::create("absent.fnt"), nullptr);

    // The subdirectory shows that the atlas name is joined to the folder of the .fnt file and not
    // to the resource root.
    ge::FileUtils::getInstance()->createDirectory(dir / "fonts");
    auto* config = parse("fonts/arial.fnt", kTextFont);
    ASSERT_NE(config, nullptr);

    EXPECT_EQ(config->getCommonHeight(), 37);
    // The four padding numbers stand for top, right, bottom and left. They all differ, so a
    // swapped pair would show.
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().right, 2);
    EXPECT_EQ(config->getPadding().bottom, 3);
    EXPECT_EQ(config->getPadding().left, 4);
    // the second page line replaces the first; the name is relative to the .fnt file
    EXPECT_EQ(config->getAtlasName(), dir / "fonts/second.png");

    ASSERT_NE(config->getCharacterSet(), nullptr);
    // "chars count=2" also begins with "char". Taken for a glyph line it would add code 0, as the
    // bare "char" line does in the next test.
    EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned>{65, 86})) << "the count line is no glyph";
    const auto& defs = config->getFontDefDictionary();
    ASSERT_EQ(defs.size(), 2u);
    const ge::BMFontDef& a = defs.at(65);
    EXPECT_FLOAT_EQ(a.rect.origin.x, 20);
    EXPECT_FLOAT_EQ(a.rect.origin.y, 40);
    EXPECT_FLOAT_EQ(a.rect.size.width, 18);
    EXPECT_FLOAT_EQ(a.rect.size.height, 21);
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.yOffset, 5);
    EXPECT_EQ(a.xAdvance, 17);
    EXPECT_EQ(defs.at(86).yOffset, -2);

    EXPECT_EQ(config->getKerningDictionary().size(), 1u);
    // The first code sits in the high 16 bits and the second in the low ones: 65 * 65536 + 86 =
    // 4259926.
    EXPECT_EQ(config->getKerningDictionary().at((65 << 16) | 86), -2);
    // Kerning depends on the order of the pair; the reversed pair has no entry and gives 0.
    EXPECT_EQ(config->kerningAmount(86, 65), 0);
}

TEST_F(BMFontConfigurationTest, textLinesWithoutTheirKeysReadAsZero) {
    // Each line lacks a value the reader looks for: no padding, an empty line height, a file name
    // without quotes, and char and kerning lines without most of their keys.
    auto* config = parse("bare.fnt",
                         "info face=\"x\" size=3\n"
                         "common lineHeight=\n"
                         "page id=0 file=unquoted.png\n"
                         "char id=66\n"
                         "char\n"
                         "kerning first=1\n");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getPadding().top, 0);
    EXPECT_EQ(config->getCommonHeight(), 0);
    EXPECT_EQ(config->getAtlasName(), "");
    // Code 0 comes from the line that holds nothing but "char"; 66 comes from the line with an id
    // and no other key.
    EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned>{0, 66}));
    EXPECT_EQ(config->getFontDefDictionary().at(66).xAdvance, 0);
    // at() throws for an absent key, so this also proves that the pair was stored, with a missing
    // second code read as 0.
    EXPECT_EQ(config->getKerningDictionary().at(1 << 16), 0);
}

TEST_F(BMFontConfigurationTest, readsTheBinaryForm) {
    std::string bytes = "BMF\x03";
    // Fourteen bytes reach past the padding, which lies at offsets 7 to 10 in the order top,
    // right, bottom, left.
    std::string info(14, '\0');
    info[7] = 1;
    info[8] = 2;
    info[9] = 3;
    info[10] = 4;
    putBlock(bytes, 1, info);
    std::string common;
    putU16(common, 42);
    putU16(common, 30);
    putBlock(bytes, 2, common);
    // The explicit length of 20 keeps both zero bytes; without it the string would end at the
    // first one. The first name is the one used here, whereas in the text form the last page line
    // wins.
    putBlock(bytes, 3, std::string("sheet.png\0other.png\0", 20));
    // 0x10041 has the same low 16 bits as 65 (0x41), so the two stay separate glyphs only if the
    // full 32-bit code is kept.
    putBlock(bytes, 4, charRecord(65, 20, 40, 18, 21, -1, 5, 17) + charRecord(0x10041, 1, 2, 3, 4, 0, 0, 9) +
                           std::string(5, 'x'));  // 45 bytes: two records and a remainder
    std::string kerning;
    putU32(kerning, 65);
    putU32(kerning, 0x10056);  // only the low 16 bits of the second code count
    putU16(kerning, static_cast<uint16_t>(-2));
    putBlock(bytes, 5, kerning);
    // A block type without a meaning to the reader must neither fail the load nor disturb what the
    // earlier blocks set.
    putBlock(bytes, 9, "unknown block");

    auto* config = parse("bin.fnt", bytes);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getCommonHeight(), 42);
    EXPECT_EQ(config->getPadding().top, 1);
    EXPECT_EQ(config->getPadding().left, 4);
    EXPECT_EQ(config->getAtlasName(), dir / "sheet.png");
    EXPECT_EQ(*config->getCharacterSet(), (std::set<unsigned>{65, 0x10041}));
    const ge::BMFontDef& a = config->getFontDefDictionary().at(65);
    EXPECT_FLOAT_EQ(a.rect.origin.y, 40);
    EXPECT_FLOAT_EQ(a.rect.size.width, 18);
    EXPECT_EQ(a.xOffset, -1);
    EXPECT_EQ(a.xAdvance, 17);
    // 0x10056 cut to 16 bits is 0x56, which is 86, so the pair is found under (65, 86).
    EXPECT_EQ(config->kerningAmount(65, 86), -2);
}

TEST_F(BMFontConfigurationTest, binaryBlocksNeverReadPastTheData) {
    // Every case must still give a configuration; glyphs and lineHeight tell how much of the
    // damaged data may be used.
    struct Case {
        const char* what;
        std::string bytes;
        size_t glyphs;
        int lineHeight;
    };
    std::string headerOnly = "BMF\x03";
    std::string overlong = headerOnly;
    std::string common;
    putU16(common, 12);
    putBlock(overlong, 2, common);
    putU8(overlong, 4);
    // The block's data starts at offset 16: 4 header bytes, 7 for the common block and 5 for this
    // type and size. 16 + 0xFFFFFFF0 is 2^32, which wraps to 0 in 32-bit arithmetic, so an end
    // computed that way would seem to lie inside the file.
    putU32(overlong, 0xFFFFFFF0u);  // chars block claiming far more than the file holds
    // The record is complete, yet the expected glyph count is 0: a block with an impossible size
    // is dropped whole, while the line height of 12 read before it stays.
    overlong += charRecord(65, 0, 0, 1, 1, 0, 0, 1);
    std::string cutHeader = headerOnly;
    putU8(cutHeader, 4);
    putU16(cutHeader, 20);  // block size cut short
    std::string shortBlocks = headerOnly;
    // The filler is 9, not 0, so that a field read from a block too short for it would not look
    // like an untouched one.
    putBlock(shortBlocks, 1, std::string(3, '\x09'));  // info too short for the padding bytes
    putBlock(shortBlocks, 2, std::string(1, '\x09'));  // common too short for the line height
    putBlock(shortBlocks, 3, "no-terminator.png");
    const Case cases[] = {
        {"only the header", headerOnly, 0, 0},
        {"a block longer than the file", overlong, 0, 12},
        {"a block header cut short", cutHeader, 0, 0},
        {"blocks too short for their fields", shortBlocks, 0, 0},
        {"three bytes of magic", std::string("BMF"), 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case its own file name, so no case can pick up the bytes of
        // another.
        auto* config = parse("case" + std::to_string(n++) + ".fnt", c.bytes);
        ASSERT_NE(config, nullptr);
        ASSERT_NE(config->getCharacterSet(), nullptr);
        EXPECT_EQ(config->getCharacterSet()->size(), c.glyphs);
        EXPECT_EQ(config->getFontDefDictionary().size(), c.glyphs);
        EXPECT_EQ(config->getCommonHeight(), c.lineHeight);
    }
}

TEST_F(BMFontConfigurationTest, cachesConfigurationsByTheNameGiven) {
    ASSERT_TRUE(ge_test::writeFile(dir / "cached.fnt", kTextFont));
    ge::BMFontConfiguration* first = ge::FNTConfigLoadFile("cached.fnt");
    ASSERT_NE(first, nullptr);
    // This reference keeps the object alive through the purge. It also keeps its address occupied,
    // so the later comparison with the newly parsed object cannot match by chance.
    first->retain();
    EXPECT_EQ(ge::FNTConfigLoadFile("cached.fnt"), first);
    EXPECT_EQ(ge::FNTConfigLoadFile("missing.fnt"), nullptr);

    // The cache's reference goes here and the pool's on the next line, which leaves only the one
    // taken above.
    ge::FontFNT::purgeCachedData();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the holder's reference outlives the cache";
    ge::BMFontConfiguration* again = ge::FNTConfigLoadFile("cached.fnt");
    EXPECT_NE(again, nullptr);
    EXPECT_NE(again, first) << "after a purge the file is parsed again";
    first->release();
}

} // namespace
