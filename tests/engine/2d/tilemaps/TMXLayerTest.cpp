// What both TMX layer kinds do alike: tile positions and layer offsets per orientation, flips
// and turns of the tile word (on sprites and in pixels), the vertex-Z and alpha-test properties,
// tile edits and tile sprites, coordinates outside the layer, and the description.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/2d/tilemaps/TMXTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/TextureAtlas.h"
#include "engine/base/StdoutCapture.h"

namespace {

using namespace tmxtest;

template <class Kind>
class TMXLayerKindTest : public TMXKindTest<Kind> {};

using LayerKinds = ::testing::Types<BatchKind, FastKind>;
TYPED_TEST_SUITE(TMXLayerKindTest, LayerKinds);

constexpr uint32_t H = ge::kTMXTileHorizontalFlag;
constexpr uint32_t V = ge::kTMXTileVerticalFlag;
constexpr uint32_t D = ge::kTMXTileDiagonalFlag;

TYPED_TEST(TMXLayerKindTest, tilePositionsAndLayerOffsetsFollowTheOrientation) {
    // 10 x 10 layers offset by (1, 2) tiles. The two kinds agree on orthogonal and isometric
    // layers; hexagonal and staggered ones have a formula each.
    const struct Case {
        const char* orientation;
        int tileW, tileH;
        ge::Vec2 tile;
        ge::Vec2 batchPosition, fastPosition;
        ge::Vec2 batchOffset, fastOffset;
    } cases[] = {
        {"orthogonal", 32, 32, {0, 0}, {0, 288}, {0, 288}, {32, -64}, {32, -64}},
        {"orthogonal", 32, 32, {3, 2}, {96, 224}, {96, 224}, {32, -64}, {32, -64}},
        {"isometric", 32, 16, {0, 0}, {144, 144}, {144, 144}, {-16, -24}, {-16, -24}},
        {"isometric", 32, 16, {3, 2}, {160, 104}, {160, 104}, {-16, -24}, {-16, -24}},
        {"hexagonal", 32, 32, {0, 0}, {0, 288}, {0, 288}, {0, 0}, {0, 0}},
        {"hexagonal", 32, 32, {3, 2}, {72, 208}, {32 * 0.8660254f * 3, 176}, {0, 0}, {0, 0}},
        {"staggered", 32, 16, {0, 0}, {0, 72}, {0, 0}, {32, -16}, {0, 0}},
        {"staggered", 32, 16, {3, 1}, {112, 64}, {3, 1}, {32, -16}, {0, 0}},
    };
    for (const Case& c : cases) {
        const std::string xml =
            tmxDocument(c.orientation, 10, 10, c.tileW, c.tileH,
                   tmxTileset(1) + tmxLayer("L", 10, 10, std::vector<uint32_t>(100, 1), "x=\"1\" y=\"2\""));
        auto* layer = this->layerOf(xml);
        ASSERT_NE(layer, nullptr) << c.orientation;
        const ge::Vec2 expected = TypeParam::kFast ? c.fastPosition : c.batchPosition;
        const ge::Vec2 offset = TypeParam::kFast ? c.fastOffset : c.batchOffset;
        const ge::Vec2 got = layer->getPositionAt(c.tile);
        EXPECT_NEAR(got.x, expected.x, 1e-3) << c.orientation << " " << c.tile.x << "," << c.tile.y;
        EXPECT_NEAR(got.y, expected.y, 1e-3) << c.orientation << " " << c.tile.x << "," << c.tile.y;
        EXPECT_EQ(layer->getPosition(), offset) << c.orientation;
        EXPECT_EQ(layer->getContentSize(), ge::Size(10.0f * c.tileW, 10.0f * c.tileH));
    }
    // Points, not pixels: at content scale 2 everything halves.
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    auto* scaled = this->layerOf(oneLayerMap(10, 10, std::vector<uint32_t>(100, 1)));
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->getPositionAt(ge::Vec2(0, 0)), ge::Vec2(0, 18));
    EXPECT_EQ(scaled->getContentSize(), ge::Size(20, 20));
}

TYPED_TEST(TMXLayerKindTest, descriptionShowsTheTagAndTheMapTileSize) {
    auto* layer = this->layerOf(tmxDocument("orthogonal", 3, 2, 32, 16, tmxTileset(1) + tmxLayer("L", 3, 2, {1, 0, 0, 0, 0, 0})));
    ASSERT_NE(layer, nullptr);
    layer->setTag(3);
    EXPECT_EQ(layer->getDescription(), std::string("<") + TypeParam::kLayerName + " | tag = 3, size = 32,16>");
}

TYPED_TEST(TMXLayerKindTest, flipBitsMirrorAndTurnTheTile) {
    // Quadrant colours of the drawn tile: its image has white top-left, black top-right and red
    // below. The diagonal bit mirrors it about its main diagonal, before the other two.
    const RGBA W = kWhite, B = kBlack, R = tileColours()[0];
    const struct Case {
        uint32_t flags;
        RGBA tl, tr, bl, br;
        float rotation;
        bool flippedX, flippedY;
    } cases[] = {
        {0, W, B, R, R, 0, false, false},
        {H, B, W, R, R, 0, true, false},
        {V, R, R, W, B, 0, false, true},
        {H | V, R, R, B, W, 0, true, true},
        {D, W, R, B, R, 270, true, false},
        {D | H, R, W, R, B, 90, false, false},
        {D | V, B, R, W, R, 270, false, false},
        {D | H | V, R, B, R, W, 90, true, false},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words(16, 0);
        words[5] = 1 | c.flags;  // tile (1, 1)
        auto* layer = this->layerOf(oneLayerMap(4, 4, words));
        ASSERT_NE(layer, nullptr);
        this->drawNode(layer);
        EXPECT_EQ(this->cellPixel(1, 1, TMXTest::TL), c.tl) << std::hex << c.flags;
        EXPECT_EQ(this->cellPixel(1, 1, TMXTest::TR), c.tr) << std::hex << c.flags;
        EXPECT_EQ(this->cellPixel(1, 1, TMXTest::BL), c.bl) << std::hex << c.flags;
        EXPECT_EQ(this->cellPixel(1, 1, TMXTest::BR), c.br) << std::hex << c.flags;
        EXPECT_EQ(this->cellPixel(0, 1, TMXTest::BR), kNone);
        EXPECT_EQ(this->cellPixel(2, 1, TMXTest::BL), kNone);

        // A sprite set up for the word shows the same turn: about the tile's centre.
        auto* sprite = ge::Sprite::createWithTexture(this->solidTexture(4, 4, 1, 2, 3), ge::Rect(0, 0, 4, 4));
        layer->setupTileSprite(sprite, ge::Vec2(1, 1), 1 | c.flags);
        EXPECT_EQ(sprite->getRotation(), c.rotation) << std::hex << c.flags;
        EXPECT_EQ(sprite->isFlippedX(), c.flippedX) << std::hex << c.flags;
        EXPECT_EQ(sprite->isFlippedY(), c.flippedY) << std::hex << c.flags;
        const bool turned = (c.flags & D) != 0;
        EXPECT_EQ(sprite->getAnchorPoint(), turned ? ge::Vec2(0.5f, 0.5f) : ge::Vec2(0, 0));
        EXPECT_EQ(sprite->getPosition(), turned ? ge::Vec2(6, 10) : ge::Vec2(4, 8)) << std::hex << c.flags;
    }
}

TYPED_TEST(TMXLayerKindTest, vertexZAndAlphaTestComeFromTheLayerProperties) {
    const std::string alphaTest = ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    const std::string plain = ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
    const struct Case {
        const char* orientation;
        std::string properties;
        int zOrigin, zLast;  // of tiles (0, 0) and (9, 9)
        std::string program;
        float alpha;
    } cases[] = {
        {"isometric", tmxProperty("ge_vertexz", "automatic"), -20, -2, alphaTest, 0.0f},
        {"isometric", tmxProperty("ge_vertexz", "automatic") + tmxProperty("ge_alpha_func", "0.5"), -20, -2, alphaTest, 0.5f},
        {"orthogonal", tmxProperty("ge_vertexz", "automatic"), -10, -1, alphaTest, 0.0f},
        {"isometric", tmxProperty("ge_vertexz", "7"), 7, 7, plain, -1},
        // The alpha function alone selects nothing.
        {"orthogonal", tmxProperty("ge_alpha_func", "0.5"), 0, 0, plain, -1},
        {"orthogonal", "", 0, 0, plain, -1},
    };
    for (const Case& c : cases) {
        auto* layer = this->layerOf(oneLayerMap(10, 10, std::vector<uint32_t>(100, 2), c.orientation, c.properties));
        ASSERT_NE(layer, nullptr) << c.properties;
        ASSERT_NE(layer->getTileAt(ge::Vec2(0, 0)), nullptr);
        EXPECT_EQ(layer->getTileAt(ge::Vec2(0, 0))->getPositionZ(), c.zOrigin) << c.orientation << " " << c.properties;
        EXPECT_EQ(layer->getTileAt(ge::Vec2(9, 9))->getPositionZ(), c.zLast) << c.orientation << " " << c.properties;
        ge::GLProgram* program = ge::GLProgramCache::getInstance()->getGLProgram(c.program);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(layer->getGLProgram(), program) << c.properties;
        if (c.alpha >= 0) {
            EXPECT_EQ(gltest::uniformFloats(program->getProgram(), "GE_alpha_value", 1)[0], c.alpha) << c.properties;
        }
    }
}

TYPED_TEST(TMXLayerKindTest, tileEditsShowAtTheNextDraw) {
    // Row 0: tiles 1, 2, empty, 4.
    std::vector<uint32_t> words(16, 0);
    words[0] = 1;
    words[1] = 2;
    words[3] = 4;
    auto* layer = this->layerOf(oneLayerMap(4, 4, words));
    ASSERT_NE(layer, nullptr);
    this->drawNode(layer);
    EXPECT_EQ(this->cellPixel(1, 0, TMXTest::BL), tileColours()[1]);

    // The current GID and flags again: nothing changes.
    layer->setTileGID(2, ge::Vec2(1, 0));
    uint32_t flags = 7;
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(1, 0), &flags), 2u);
    EXPECT_EQ(flags, 0u);
    // New flags on the same GID are a change.
    layer->setTileGID(2, ge::Vec2(1, 0), H);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(1, 0), &flags), 2u);
    EXPECT_EQ(flags, H);
    // GID 0 removes, a GID on an empty tile adds, another GID replaces.
    layer->setTileGID(0, ge::Vec2(0, 0));
    layer->setTileGID(3, ge::Vec2(2, 0));
    layer->setTileGID(5, ge::Vec2(3, 0));
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 0)), 0u);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(2, 0)), 3u);
    this->drawNode(layer, 0);
    EXPECT_EQ(this->cellPixel(0, 0, TMXTest::BL), kNone);
    EXPECT_EQ(this->cellPixel(1, 0, TMXTest::TL), kBlack);  // mirrored now
    EXPECT_EQ(this->cellPixel(1, 0, TMXTest::TR), kWhite);
    EXPECT_EQ(this->cellPixel(2, 0, TMXTest::BL), tileColours()[2]);
    EXPECT_EQ(this->cellPixel(3, 0, TMXTest::BL), tileColours()[4]);
    layer->removeTileAt(ge::Vec2(3, 0));
    layer->removeTileAt(ge::Vec2(0, 0));  // already empty
    this->drawNode(layer, 0);
    EXPECT_EQ(this->cellPixel(3, 0, TMXTest::BL), kNone);
    EXPECT_EQ(this->cellPixel(2, 0, TMXTest::BL), tileColours()[2]);
    EXPECT_EQ(layer->getChildrenCount(), 0);
}

TYPED_TEST(TMXLayerKindTest, fetchedTilesBecomeSpriteChildrenUntilRemoved) {
    std::vector<uint32_t> words(16, 0);
    words[4] = 3 | H;  // tile (0, 1)
    words[6] = 6;      // tile (2, 1)
    auto* layer = this->layerOf(oneLayerMap(4, 4, words));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTileAt(ge::Vec2(1, 1)), nullptr);  // empty

    ge::Sprite* sprite = layer->getTileAt(ge::Vec2(0, 1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(layer->getTileAt(ge::Vec2(0, 1)), sprite);
    EXPECT_EQ(sprite->getParent(), layer);
    EXPECT_EQ(sprite->getTag(), 4);
    EXPECT_EQ(sprite->getPosition(), layer->getPositionAt(ge::Vec2(0, 1)));
    EXPECT_EQ(sprite->getAnchorPoint(), ge::Vec2(0, 0));
    EXPECT_TRUE(sprite->getTextureRect().equals(ge::Rect(11, 1, 4, 4)));  // tile 2 of the image, in points
    // The batch layer keeps the word in its tile array; the fast one keeps the GID alone with
    // the sprite.
    uint32_t flags = 0;
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 1), &flags), 3u);
    EXPECT_EQ(flags, TypeParam::kFast ? 0u : H);
    // The sprite draws the tile, without its flips, and can be moved like any node.
    this->drawNode(layer);
    EXPECT_EQ(this->cellPixel(0, 1, TMXTest::TL), kWhite);
    EXPECT_EQ(this->cellPixel(0, 1, TMXTest::BR), tileColours()[2]);
    sprite->setPosition(sprite->getPosition() + ge::Vec2(4, 0));
    this->drawNode(layer);
    EXPECT_EQ(this->cellPixel(0, 1, TMXTest::BL), kNone);
    EXPECT_EQ(this->cellPixel(1, 1, TMXTest::BL), tileColours()[2]);

    // A new GID goes to the sprite.
    layer->setTileGID(8, ge::Vec2(0, 1));
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 1)), 8u);
    EXPECT_TRUE(sprite->getTextureRect().equals(ge::Rect(16, 6, 4, 4)));
    this->drawNode(layer);
    EXPECT_EQ(this->cellPixel(1, 1, TMXTest::BL), tileColours()[7]);

    layer->removeTileAt(ge::Vec2(0, 1));
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 1)), 0u);
    EXPECT_EQ(layer->getTileAt(ge::Vec2(0, 1)), nullptr);
    this->drawNode(layer);
    EXPECT_EQ(this->cellPixel(1, 1, TMXTest::BL), kNone);
    EXPECT_EQ(this->cellPixel(2, 1, TMXTest::BL), tileColours()[5]);

    // A sprite taken away by hand is forgotten too.
    ge::Sprite* other = layer->getTileAt(ge::Vec2(2, 1));
    ASSERT_NE(other, nullptr);
    layer->removeChild(other, true);
    EXPECT_EQ(layer->getChildrenCount(), 0);
}

TYPED_TEST(TMXLayerKindTest, coordinatesOutsideTheLayerAreNoTiles) {
    auto* layer = this->layerOf(oneLayerMap(3, 2, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(layer, nullptr);
    const ge::Vec2 outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {0.5f, 1}, {1, 1e9f}, {NAN, 0}, {2, INFINITY}};
    for (const ge::Vec2& at : outside) {
        uint32_t flags = 9;
        EXPECT_EQ(layer->getTileGIDAt(at, &flags), 0u) << at.x << "," << at.y;
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(layer->getTileAt(at), nullptr);
        layer->setTileGID(7, at);
        layer->setTileGID(0, at);
        layer->removeTileAt(at);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(static_cast<float>(i % 3), static_cast<float>(i / 3))),
                  static_cast<uint32_t>(i + 1));
    EXPECT_EQ(layer->getChildrenCount(), 0);
}

// A script may take a layer's tileset away: its tiles keep their GIDs but have no sprite, and
// the layer still takes edits and draws (nothing).
TYPED_TEST(TMXLayerKindTest, aLayerWithoutTilesetGivesNoTileSprites) {
    auto* layer = this->layerOf(oneLayerMap(3, 2, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getTileAt(ge::Vec2(1, 0)), nullptr);
    layer->setTileSet(nullptr);
    EXPECT_EQ(layer->getTileAt(ge::Vec2(0, 0)), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 0)), 1u);
    // The sprite made before keeps its tile; giving it another GID cuts nothing from no image.
    layer->setTileGID(5, ge::Vec2(1, 0));
    layer->setTileGID(6, ge::Vec2(2, 1));
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(1, 0)), 5u);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(2, 1)), 6u);
    this->drawNode(layer);
}

} // namespace

namespace {

using namespace tmxtest;

// The batch layer's own bookkeeping: quads in tile order, sprite atlas indices kept in step.
class TMXBatchLayerTest : public TMXKindTest<BatchKind> {
protected:
    static float quadU(ge::TMXLayer* layer, int quad) {
        return layer->getTextureAtlas()->getQuads()[quad].bl.texCoords.u;
    }
    // The u of the left edge of tile gid's rectangle in the test image.
    static float tileU(uint32_t gid) { return (1.0f + 5.0f * static_cast<float>((gid - 1) % 4)) / kImageW; }
};

TEST_F(TMXBatchLayerTest, quadsStayInTileOrderAsTilesComeAndGo) {
    // Tiles 0, 2, 5 and 7 of a 4 x 2 layer.
    ge::TMXLayer* layer = layerOf(oneLayerMap(4, 2, {1, 0, 2, 0, 0, 3, 0, 4}));
    ASSERT_NE(layer, nullptr);
    ge::TextureAtlas* atlas = layer->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 4);
    ge::Sprite* five = layer->getTileAt(ge::Vec2(1, 1));
    ge::Sprite* seven = layer->getTileAt(ge::Vec2(3, 1));
    ASSERT_NE(five, nullptr);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(five->getAtlasIndex(), 2);
    EXPECT_EQ(seven->getAtlasIndex(), 3);
    EXPECT_EQ(atlas->getTotalQuads(), 4);  // the sprites took the tiles' quads over

    // A tile placed on empty tile 1 goes between tiles 0 and 2; the sprites after it move on.
    layer->setTileGID(2, ge::Vec2(1, 0));
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_FLOAT_EQ(quadU(layer, 1), tileU(2));
    EXPECT_EQ(five->getAtlasIndex(), 3);
    EXPECT_EQ(seven->getAtlasIndex(), 4);
    // Tile 2 has no sprite: its quad goes and the sprites after it move back.
    layer->removeTileAt(ge::Vec2(2, 0));
    EXPECT_EQ(atlas->getTotalQuads(), 4);
    EXPECT_EQ(five->getAtlasIndex(), 2);
    EXPECT_EQ(seven->getAtlasIndex(), 3);
    // Tile 5 has one: the sprite goes with its quad.
    five->retain();
    layer->removeTileAt(ge::Vec2(1, 1));
    EXPECT_EQ(five->getParent(), nullptr);
    five->release();
    EXPECT_EQ(atlas->getTotalQuads(), 3);
    EXPECT_EQ(seven->getAtlasIndex(), 2);
    // A tile without a sprite changes its quad in place.
    layer->setTileGID(3, ge::Vec2(0, 0));
    EXPECT_FLOAT_EQ(quadU(layer, 0), tileU(3));

    drawNode(layer);
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(cellPixel(0, 2, BL), tileColours()[2]);
    EXPECT_EQ(cellPixel(1, 2, BL), tileColours()[1]);
    EXPECT_EQ(cellPixel(2, 2, BL), kNone);
    EXPECT_EQ(cellPixel(1, 3, BL), kNone);
    EXPECT_EQ(cellPixel(3, 3, BL), tileColours()[3]);
}

TEST_F(TMXBatchLayerTest, theAtlasStartsWithRoomForAThirdOfTheTiles) {
    std::vector<uint32_t> words(100, 0);
    words[42] = 1;
    ge::TMXLayer* layer = layerOf(oneLayerMap(10, 10, words));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getCapacity(), 36);  // 35 % of 100 tiles, plus one
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 1);
}

TEST_F(TMXBatchLayerTest, releaseMapEndsTheTileOperationsButTheQuadsStillDraw) {
    ge::TMXLayer* layer = layerOf(oneLayerMap(2, 2, {1, 2, 3, 4}));
    ASSERT_NE(layer, nullptr);
    ge::Sprite* sprite = layer->getTileAt(ge::Vec2(1, 1));
    ASSERT_NE(sprite, nullptr);
    layer->releaseMap();
    EXPECT_EQ(layer->getTiles(), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 0)), 0u);
    EXPECT_EQ(layer->getTileAt(ge::Vec2(0, 0)), nullptr);
    layer->setTileGID(5, ge::Vec2(0, 0));
    layer->removeTileAt(ge::Vec2(1, 0));
    layer->removeChild(sprite, true);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 3);
    drawNode(layer);
    EXPECT_EQ(cellPixel(0, 2, BL), tileColours()[0]);
    EXPECT_EQ(cellPixel(1, 2, BL), tileColours()[1]);
    EXPECT_EQ(cellPixel(0, 3, BL), tileColours()[2]);
}

TEST_F(TMXBatchLayerTest, childrenComeOnlyThroughTheTileOperations) {
    ge::TMXLayer* layer = layerOf(oneLayerMap(2, 2, {1, 2, 3, 4}));
    ASSERT_NE(layer, nullptr);
    layer->addChild(ge::Sprite::createWithTexture(layer->getTexture()), 0, 9);
    EXPECT_EQ(layer->getChildrenCount(), 0);
    // Taking a tile sprite away by hand empties its tile.
    ge::Sprite* sprite = layer->getTileAt(ge::Vec2(0, 1));
    ASSERT_NE(sprite, nullptr);
    layer->removeChild(sprite, true);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(0, 1)), 0u);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 3);
    layer->setTileGID(4, ge::Vec2(0, 1));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4);
}

TEST_F(TMXBatchLayerTest, everyTileOfALayerPastSixteenThousandTilesIsDrawn) {
    // 200 x 100 tiles, each a quad; the last one (past 16,384 quads) shows in the view.
    ge::TMXLayer* layer = layerOf(oneLayerMap(200, 100, std::vector<uint32_t>(20000, 1)));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 20000);
    layer->setPosition(-199 * kTile, 0);
    drawNode(layer);
    EXPECT_EQ(cellPixel(0, 3, BL), tileColours()[0]) << "tile (199, 99)";
    EXPECT_NE(layer->getTileAt(ge::Vec2(199, 99)), nullptr);
}

TEST_F(TMXBatchLayerTest, aBatchHoldsAtMostTheAtlasLimitAndSaysSo) {
    ge::TextureAtlas::setMaxCapacity(100);
    ge::TMXLayer* layer = nullptr;
    const std::string logged =
        getest::captureStderr([&] { layer = layerOf(oneLayerMap(13, 10, std::vector<uint32_t>(130, 1))); });
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 100);
    EXPECT_NE(logged.find("holds at most 100 tiles"), std::string::npos) << logged;
    // Tiles past the limit have no quad: no sprite, and removing them touches no quad.
    EXPECT_NE(layer->getTileAt(ge::Vec2(3, 7)), nullptr);
    EXPECT_EQ(layer->getTileAt(ge::Vec2(12, 9)), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(12, 9)), 1u);
    layer->removeTileAt(ge::Vec2(12, 9));
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(12, 9)), 0u);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 100);
}

} // namespace
