// Character maps: cells counted row by row from the top left, sizes from property lists, and
// maps that hold no letter.
#include <gtest/gtest.h>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontCharMap.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "renderer/Texture2D.h"

namespace {

// Builds character-map fonts from generated PNGs and checks the letters their atlases hand back.
// Each test writes its files into the fixture's directory and creates a font from a texture, a
// property list or an image path. It then asks the atlas for letter definitions by code unit.
// Letter positions and widths are in points while advances are in pixels, so the two agree at
// scale 1 and part at scale 2. The tests release the atlas and not the font.
class FontCharMapTest : public labeltest::LabelGLTest {
protected:
    ge::Texture2D* image(const std::string& name, int w, int h) {
        writePng(name, w, h);
        return ge::Director::getInstance()->getTextureCache()->addImage(dir / name);
    }
};

TEST_F(FontCharMapTest, cellsFollowTheImageRowByRow) {
    struct Cell {
        char16_t code;
        bool present;
        float u, v;
    };
    // The expected U and V follow from the index code - first: with 2 columns of 32, 'C' has index
    // 2, so column 0 and row 1, which is (0, 32). A 160 pixel row of 16 pixel cells ends at '9',
    // so ':' just after it and '/' just before it are absent. An image of 8 pixels holds no whole
    // 16 pixel cell, and a cell width of 0 must not be divided by. In the last case the codes keep
    // their low 16 bits, so the cell after 0xFFFF is 0x0000.
    struct Case {
        const char* what;
        int w, h, itemW, itemH, first;
        std::vector<Cell> cells;
    } cases[] = {
        {"digits", 160, 32, 16, 32, '0', {{'0', true, 0, 0}, {'9', true, 144, 0}, {':', false, 0, 0}, {'/', false, 0, 0}}},
        {"two rows", 64, 64, 32, 32, 'A', {{'A', true, 0, 0}, {'B', true, 32, 0}, {'C', true, 0, 32}, {'D', true, 32, 32}, {'E', false, 0, 0}}},
        {"narrower than a cell", 8, 32, 16, 32, '0', {{'0', false, 0, 0}}},
        {"an empty cell", 32, 32, 0, 32, '0', {{'0', false, 0, 0}}},
        {"a first character at the top of the int range", 64, 32, 32, 32, 2147483647,
         {{0xFFFF, true, 0, 0}, {0x0000, true, 32, 0}}},
    };
    // A new file name for each case keeps it from sharing a texture cache path with the one
    // before.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ge::Texture2D* texture = image("map" + std::to_string(n++) + ".png", c.w, c.h);
        ASSERT_NE(texture, nullptr);
        ge::FontCharMap* font = ge::FontCharMap::create(texture, c.itemW, c.itemH, c.first);
        ASSERT_NE(font, nullptr);
        ge::FontAtlas* atlas = font->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getTexture(0), texture);
        EXPECT_FLOAT_EQ(atlas->getCommonLineHeight(), static_cast<float>(c.itemH));
        for (const Cell& cell : c.cells) {
            ge::FontLetterDefinition def;
            ASSERT_EQ(atlas->getLetterDefinitionForChar(cell.code, def), cell.present) << static_cast<int>(cell.code);
            if (!cell.present) continue;
            EXPECT_FLOAT_EQ(def.U, cell.u);
            EXPECT_FLOAT_EQ(def.V, cell.v);
            EXPECT_FLOAT_EQ(def.width, static_cast<float>(c.itemW));
            EXPECT_EQ(def.xAdvance, c.itemW);
            EXPECT_TRUE(def.validDefinition);
        }
        atlas->release();
    }
}

TEST_F(FontCharMapTest, propertyListSizesArePixelsAndAdvancesStayPixels) {
    ge::FileUtils::getInstance()->createDirectory(dir / "maps");
    writePng("maps/digits.png", 320, 64);
    // The image is named without its folder, though it lies in maps/ beside the list.
    ASSERT_TRUE(ge_test::writeFile(dir / "maps/digits.plist",
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>version</key><integer>1</integer>"
                                   "<key>textureFilename</key><string>digits.png</string>"
                                   "<key>itemWidth</key><integer>32</integer>"
                                   "<key>itemHeight</key><integer>64</integer>"
                                   "<key>firstChar</key><integer>48</integer></dict></plist>\n"));
    // Set before the list is read, as the item sizes come back divided by it: 32 / 2 = 16 and 64 /
    // 2 = 32.
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    ge::FontCharMap* font = ge::FontCharMap::create(dir / "maps/digits.plist");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getItemWidth(), 16);
    EXPECT_EQ(font->getItemHeight(), 32);
    EXPECT_EQ(font->getMapStartChar(), 48);
    ge::FontAtlas* atlas = font->createFontAtlas();
    ASSERT_NE(atlas, nullptr);
    ge::FontLetterDefinition nine;
    // '9' is cell 9, so U is 9 * 16 = 144 points, while its advance is still the full 32 pixels.
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'9', nine));
    EXPECT_FLOAT_EQ(nine.width, 16);
    EXPECT_EQ(nine.xAdvance, 32);
    EXPECT_FLOAT_EQ(nine.U, 144);
    atlas->release();

    int count = 0;
    // One entry comes back for each code unit, and all are zero.
    std::unique_ptr<int[]> kernings = font->getHorizontalKerningForTextUTF16(u"123", count);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i) EXPECT_EQ(kernings[i], 0);
}

TEST_F(FontCharMapTest, missingFilesGiveNoFont) {
    EXPECT_EQ(ge::FontCharMap::create(dir / "none.plist"), nullptr);
    // This list can be read, so the failure has to come from the image it names.
    ASSERT_TRUE(ge_test::writeFile(dir / "orphan.plist",
                                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>textureFilename</key>"
                                   "<string>absent.png</string></dict></plist>"));
    EXPECT_EQ(ge::FontCharMap::create(dir / "orphan.plist"), nullptr);
    EXPECT_EQ(ge::FontCharMap::create(dir / "absent.png", 8, 8, 32), nullptr);
}

} // namespace
