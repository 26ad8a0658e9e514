// ge::TileMapAtlas: quads numbered column by column from a TGA map, their texture rectangles,
// the cells read and changed at run time (inside the map only), maps refused by depth or
// status, and the pixels drawn on a real Mesa context. Images are written by the tests.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "2d/tilemaps/TileMapAtlas.h"
#include "base/Create.h"
#include "base/Director.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/2d/sprites/QuadCornerCheck.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace {

using getest::Bytes;

// Exposes the cell-to-quad map.
class ProbeTileMapAtlas : public ge::TileMapAtlas {
public:
    static ProbeTileMapAtlas* create(const std::string& tiles, const std::string& map, int w, int h) {
        return ge::createAutoreleased(new ProbeTileMapAtlas(),
                                      [&](ProbeTileMapAtlas* a) { return a->initWithTileFile(tiles, map, w, h); });
    }
    const ge::ValueMap& quadNumbers() const { return posToAtlasIndex; }
};

// Item colours of the 4 x 2 tile atlas, row by row from the image's top.
const std::array<std::array<unsigned char, 3>, 8> kItemColours{{
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}, {128, 0, 0},
}};

class TileMapAtlasTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        // Four items a row and two rows of 4 x 4 pixels.
        Bytes rgba;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const auto& c = kItemColours[(y / 4) * 4 + x / 4];
                rgba.insert(rgba.end(), {c[0], c[1], c[2], 255});
            }
        ASSERT_TRUE(ge_test::writeFile(dir / "tiles.png", bytesText(getest::makeRgbaPng(16, 8, rgba))));
    }
    void TearDown() override {
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        gltest::GLTest::TearDown();
    }
    static std::string bytesText(const Bytes& b) { return std::string(b.begin(), b.end()); }

    // A 24-bit map of w x h cells, red values given bottom row first; green is 10 x the cell index.
    std::string writeMap(const std::string& name, int w, int h, const std::vector<int>& reds, int type = 2,
                         int depth = 24) {
        Bytes pixels;
        for (size_t i = 0; i < reds.size(); ++i) {
            if (depth == 24) pixels.insert(pixels.end(), {7, static_cast<unsigned char>(10 * i), static_cast<unsigned char>(reds[i])});
            else pixels.push_back(static_cast<unsigned char>(reds[i]));
        }
        EXPECT_TRUE(ge_test::writeFile(dir / name, bytesText(getest::makeTga(type, w, h, depth, 0, pixels))));
        return dir / name;
    }

    ge_test::TempDir dir;
    ge::Renderer* renderer = nullptr;
};

TEST_F(TileMapAtlasTest, nonEmptyCellsBecomeQuadsColumnByColumn) {
    // Bottom row red 0, 5, 0; top row 1, 0, 2.
    ProbeTileMapAtlas* atlas =
        ProbeTileMapAtlas::create(dir / "tiles.png", writeMap("map.tga", 3, 2, {0, 5, 0, 1, 0, 2}), 4, 4);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTextureAtlas()->getCapacity(), 3);
    EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3);
    EXPECT_EQ(atlas->getQuadsToDraw(), 3);
    EXPECT_EQ(atlas->getItemsPerRow(), 4);
    const ge::ValueMap& numbers = atlas->quadNumbers();
    ASSERT_EQ(numbers.size(), 3u);
    EXPECT_EQ(numbers.at("0,1").asInt(), 0);
    EXPECT_EQ(numbers.at("1,0").asInt(), 1);
    EXPECT_EQ(numbers.at("2,1").asInt(), 2);

    const ge::TexturedQuad* quads = atlas->getTextureAtlas()->getQuads();
    getest::expectCorners({
        // Cell (0,1), red 1: column 1 of row 0.
        {quads[0].bl, 0, 4, 0.25f, 0.5f}, {quads[0].tr, 4, 8, 0.5f, 0.0f},
        // Cell (1,0), red 5 with four items a row: column 1 of row 1.
        {quads[1].bl, 4, 0, 0.25f, 1.0f}, {quads[1].tl, 4, 4, 0.25f, 0.5f}, {quads[1].br, 8, 0, 0.5f, 1.0f},
        // Cell (2,1), red 2.
        {quads[2].bl, 8, 4, 0.5f, 0.5f}, {quads[2].tr, 12, 8, 0.75f, 0.0f},
    });
    EXPECT_EQ(quads[0].tl.colors, ge::Color4B(255, 255, 255, 255));
    // Green and blue travel with the cell.
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(1, 0)), ge::Color3B(5, 10, 7));
}

TEST_F(TileMapAtlasTest, contentSizeIsTheMapInItems) {
    std::vector<int> reds(80, 0);
    reds[79] = 3;
    ProbeTileMapAtlas* atlas = ProbeTileMapAtlas::create(dir / "tiles.png", writeMap("big.tga", 10, 8, reds), 16, 16);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getContentSize(), ge::Size(160, 128));
    EXPECT_EQ(atlas->getQuadsToDraw(), 1);
    EXPECT_EQ(atlas->quadNumbers().count("9,7"), 1u);
}

TEST_F(TileMapAtlasTest, onlyNonEmptyCellsInsideTheMapChange) {
    ProbeTileMapAtlas* atlas =
        ProbeTileMapAtlas::create(dir / "tiles.png", writeMap("map.tga", 3, 2, {0, 5, 0, 1, 0, 2}), 4, 4);
    ASSERT_NE(atlas, nullptr);
    const ge::TexturedQuad* quads = atlas->getTextureAtlas()->getQuads();

    // An empty cell stays empty and no quad moves.
    atlas->setTile(ge::Color3B(3, 0, 0), ge::Vec2(0, 0));
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(0, 0)).r, 0);
    EXPECT_FLOAT_EQ(quads[0].bl.texCoords.u, 0.25f);
    // A non-empty one takes the tile into its own quad.
    atlas->setTile(ge::Color3B(3, 1, 2), ge::Vec2(2, 1));
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(2, 1)), ge::Color3B(3, 1, 2));
    EXPECT_FLOAT_EQ(quads[2].bl.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(quads[2].bl.vertices.x, 8);
    // Red 0 empties the stored cell; its quad shows tile 0.
    atlas->setTile(ge::Color3B(0, 0, 0), ge::Vec2(1, 0));
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(1, 0)).r, 0);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.v, 0.5f);
    atlas->setTile(ge::Color3B(2, 0, 0), ge::Vec2(1, 0));
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.u, 0.0f);

    // Outside the map, or between cells: black, and nothing written.
    const ge::Vec2 outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {0.5f, 1}, {2, 1e9f}, {NAN, 0}};
    for (const ge::Vec2& cell : outside) {
        EXPECT_EQ(atlas->getTileAt(cell), ge::Color3B(0, 0, 0)) << cell.x << "," << cell.y;
        atlas->setTile(ge::Color3B(1, 1, 1), cell);
    }
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(0, 1)), ge::Color3B(1, 30, 7));
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(2, 1)), ge::Color3B(3, 1, 2));
    EXPECT_EQ(atlas->quadNumbers().size(), 3u);

    // Without the map every call is a no-op, and the quads still draw.
    atlas->releaseMap();
    EXPECT_EQ(atlas->getTileAt(ge::Vec2(0, 1)), ge::Color3B(0, 0, 0));
    atlas->setTile(ge::Color3B(1, 0, 0), ge::Vec2(2, 1));
    atlas->updateAtlasValues();
    EXPECT_FLOAT_EQ(quads[2].bl.texCoords.u, 0.75f);
    renderer->resetDrawCounters();
    atlas->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawnVertexCount(), 3 * 6);
}

TEST_F(TileMapAtlasTest, mapsOtherThanDecoded24BitImagesAreRefused) {
    const std::string tiles = dir / "tiles.png";
    EXPECT_NE(ProbeTileMapAtlas::create(tiles, writeMap("ok.tga", 2, 1, {1, 0}), 4, 4), nullptr);
    EXPECT_EQ(ProbeTileMapAtlas::create(tiles, writeMap("grey.tga", 2, 1, {1, 1}, 3, 8), 4, 4), nullptr);
    // Pixels cut short: the loader's status is not success.
    ASSERT_TRUE(ge_test::writeFile(dir / "short.tga", bytesText(getest::makeTga(2, 4, 4, 24, 0, Bytes(9, 1)))));
    EXPECT_EQ(ProbeTileMapAtlas::create(tiles, dir / "short.tga", 4, 4), nullptr);
    EXPECT_EQ(ProbeTileMapAtlas::create(tiles, dir / "none.tga", 4, 4), nullptr);
    EXPECT_EQ(ge::TileMapAtlas::create(dir / "none.png", writeMap("ok2.tga", 2, 1, {1, 0}), 4, 4), nullptr);
    EXPECT_EQ(ge::TileMapAtlas::create(tiles, writeMap("ok3.tga", 2, 1, {1, 0}), 0, 4), nullptr);
    // A map of empty cells makes an atlas with nothing to draw.
    ProbeTileMapAtlas* empty = ProbeTileMapAtlas::create(tiles, writeMap("empty.tga", 2, 2, {0, 0, 0, 0}), 4, 4);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getQuadsToDraw(), 0);
    EXPECT_EQ(empty->getContentSize(), ge::Size(8, 8));
}

TEST_F(TileMapAtlasTest, drawsEachCellsItem) {
    ProbeTileMapAtlas* atlas =
        ProbeTileMapAtlas::create(dir / "tiles.png", writeMap("map.tga", 3, 2, {0, 5, 0, 1, 0, 2}), 4, 4);
    ASSERT_NE(atlas, nullptr);
    atlas->visit(renderer, pointsToPixels(), 0);
    renderer->render();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    const struct Probe {
        int x, y;
        std::array<int, 4> rgba;
    } probes[] = {
        {1, 5, {0, 255, 0, 255}},    // cell (0,1): item 1
        {5, 2, {0, 255, 255, 255}},  // cell (1,0): item 5
        {10, 6, {0, 0, 255, 255}},   // cell (2,1): item 2
        {1, 1, {0, 0, 0, 0}},        // empty cell (0,0)
        {13, 2, {0, 0, 0, 0}},       // past the map
    };
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.rgba) << p.x << "," << p.y;
}

} // namespace
