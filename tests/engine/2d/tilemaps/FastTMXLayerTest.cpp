// The fast TMX layer's own workings: culling to the window (with the margin for large tileset
// tiles), one primitive command per vertex-Z group, what a tile change or a view change
// uploads again, 32-bit indices for layers past 16,384 tiles, and buffers sized anew with the
// layer.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "2d/tilemaps/TMXTileSupport.h"
#include "base/Create.h"
#include "engine/2d/tilemaps/TMXTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "renderer/Primitive.h"
#include "renderer/VertexIndexBuffer.h"

namespace {

using namespace tmxtest;
using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

constexpr int kArrayBuffer = GL_ARRAY_BUFFER;
constexpr int kElementBuffer = GL_ELEMENT_ARRAY_BUFFER;

// Exposes the buffers and what the last cull chose.
class ProbeLayer : public ge::experimental::TMXLayer {
public:
    static ProbeLayer* create(ge::TMXTilesetInfo* tileset, ge::TMXLayerInfo* record, ge::TMXMapInfo* info) {
        return ge::createAutoreleased(new ProbeLayer(),
                                      [&](ProbeLayer* l) { return l->initWithTilesetInfo(tileset, record, info); });
    }

    // Tiles (x, y) whose indices the drawn ranges hold, by vertex Z.
    std::map<int, std::set<std::pair<int, int>>> drawnTiles() const {
        std::map<int32_t, int64_t> tileOfQuad;
        for (size_t i = 0; i < tileToQuadIndex.size(); ++i)
            if (tileToQuadIndex[i] >= 0) tileOfQuad[tileToQuadIndex[i]] = static_cast<int64_t>(i);
        const int64_t width = static_cast<int64_t>(layerSize.width);
        std::map<int, std::set<std::pair<int, int>>> drawn;
        for (const auto& entry : primitives) {
            const ge::Primitive* p = entry.second;
            for (int i = p->getStart(); i < p->getStart() + p->getCount(); i += 6) {
                const int64_t tile = tileOfQuad.at(static_cast<int32_t>(indices[static_cast<size_t>(i)] / 4));
                drawn[entry.first].insert({static_cast<int>(tile % width), static_cast<int>(tile / width)});
            }
        }
        return drawn;
    }
    std::set<std::pair<int, int>> allDrawnTiles() const {
        std::set<std::pair<int, int>> all;
        for (const auto& group : drawnTiles()) all.insert(group.second.begin(), group.second.end());
        return all;
    }
    ge::IndexBuffer* getIndexBuffer() const { return indexBuffer; }
    ge::VertexBuffer* getVertexBuffer() const { return vertexBuffer; }

protected:
    ProbeLayer() = default;
};

class FastTMXLayerTest : public TMXTest {
protected:
    // The first layer of the document, made the way the map makes it.
    ProbeLayer* probeOf(const std::string& xml) {
        ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, resourcePath());
        if (!info || info->getLayers().empty()) return nullptr;
        return ge::tmx::createLayer<ProbeLayer>(info->getLayers().at(0), info);
    }

    // A draw of the layer with its own position as the transform; the transform counts as
    // changed unless flags say otherwise.
    void drawAt(ProbeLayer* layer, const ge::Vec2& position, uint32_t flags = ge::Node::kFlagTransformDirty) {
        layer->setPosition(position);
        drawNode(layer, flags);
    }

    static std::set<std::pair<int, int>> tileBlock(int x0, int x1, int y0, int y1) {
        std::set<std::pair<int, int>> tiles;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) tiles.insert({x, y});
        return tiles;
    }

    static int subDataCalls(int target) {
        int n = 0;
        for (const std::string& call : GLCallLog::callsOf("glBufferSubData"))
            if (call.find("(" + std::to_string(target) + ",") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(FastTMXLayerTest, cullsToTheWindowWithAMarginForLargeTilesetTiles) {
    // 100 x 100 tiles of 32 points seen through a window of 20 x 15 tiles.
    setWindow(640, 480);
    const struct Case {
        const char* name;
        int tilesetTile;
        ge::Vec2 position;
        std::set<std::pair<int, int>> tiles;
    } cases[] = {
        {"window on the bottom-left corner", 32, {0, 0}, tileBlock(0, 19, 85, 99)},
        {"shifted by half a tile", 32, {-16, -16}, tileBlock(0, 20, 84, 99)},
        {"tileset tiles twice the map's", 64, {-320, -1600}, tileBlock(9, 30, 34, 50)},
        {"the same window without the margin", 32, {-320, -1600}, tileBlock(10, 29, 35, 49)},
        {"past the layer", 32, {-4000, 0}, {}},
    };
    for (const Case& c : cases) {
        const std::string xml = tmxDocument("orthogonal", 100, 100, 32, 32,
                                       tmxTileset(1, "tiles.png", c.tilesetTile, c.tilesetTile) +
                                           tmxLayer("L", 100, 100, std::vector<uint32_t>(10000, 1)));
        ProbeLayer* layer = probeOf(xml);
        ASSERT_NE(layer, nullptr) << c.name;
        drawAt(layer, c.position);
        EXPECT_EQ(layer->allDrawnTiles(), c.tiles) << c.name;
    }
    EXPECT_EQ(tileBlock(0, 19, 85, 99).size(), 300u);
}

TEST_F(FastTMXLayerTest, automaticVertexZDrawsOneCommandPerLineInOrderOfVertexZ) {
    // An isometric 4 x 4 layer of 4 x 2-point tiles, all inside the window.
    const std::string xml = tmxDocument("isometric", 4, 4, 4, 2,
                                   tmxTileset(1) + tmxLayer("L", 4, 4, std::vector<uint32_t>(16, 1), "",
                                                            tmxProperty("ge_vertexz", "automatic")));
    ProbeLayer* layer = probeOf(xml);
    ASSERT_NE(layer, nullptr);
    ScopedGLCallLog log;
    drawAt(layer, ge::Vec2(0, 0));
    const auto groups = layer->drawnTiles();
    ASSERT_EQ(groups.size(), 7u);
    for (const auto& group : groups) {
        // Vertex Z -(8 - (x + y)): the line x + y = 8 + z.
        for (const auto& tile : group.second) EXPECT_EQ(tile.first + tile.second, 8 + group.first);
    }
    EXPECT_EQ(groups.begin()->first, -8);
    EXPECT_EQ(groups.rbegin()->first, -2);
    // Drawn from the lowest vertex Z up, each line's range after the lines below it.
    const std::vector<std::string> expected{
        "glDrawElements(4, 6, 5123, 0)",    "glDrawElements(4, 12, 5123, 12)",  "glDrawElements(4, 18, 5123, 36)",
        "glDrawElements(4, 24, 5123, 72)",  "glDrawElements(4, 18, 5123, 120)", "glDrawElements(4, 12, 5123, 156)",
        "glDrawElements(4, 6, 5123, 180)",
    };
    EXPECT_EQ(GLCallLog::callsOf("glDrawElements"), expected);
}

TEST_F(FastTMXLayerTest, tileChangesUploadTheQuadsAgainAndViewChangesOnlyTheIndices) {
    std::vector<uint32_t> words(16, 1);
    ProbeLayer* layer = probeOf(oneLayerMap(4, 4, words));
    ASSERT_NE(layer, nullptr);
    const struct Step {
        const char* name;
        std::function<void()> change;
        uint32_t flags;
        int vertexUploads, indexUploads;
    } steps[] = {
        {"first draw", [] {}, 0, 1, 1},
        {"nothing changed", [] {}, 0, 0, 0},
        {"moved", [&] { layer->setPosition(ge::Vec2(4, 0)); }, ge::Node::kFlagTransformDirty, 0, 1},
        {"tile changed", [&] { layer->setTileGID(2, ge::Vec2(0, 0)); }, 0, 1, 1},
        {"same tile again", [&] { layer->setTileGID(2, ge::Vec2(0, 0)); }, 0, 0, 0},
        {"tile fetched", [&] { layer->getTileAt(ge::Vec2(1, 1)); }, 0, 1, 1},
        {"tile removed", [&] { layer->removeTileAt(ge::Vec2(2, 2)); }, 0, 1, 1},
    };
    for (const Step& s : steps) {
        s.change();
        ScopedGLCallLog log;
        drawNode(layer, s.flags);
        EXPECT_EQ(subDataCalls(kArrayBuffer), s.vertexUploads) << s.name;
        EXPECT_EQ(subDataCalls(kElementBuffer), s.indexUploads) << s.name;
    }
    // The fetched tile's word is 0 in the layer, yet the layer still answers its GID. Moved one
    // tile to the right, the window shows columns 0 to 2.
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(1, 1)), 1u);
    std::set<std::pair<int, int>> expected = tileBlock(0, 2, 0, 3);
    expected.erase({1, 1});
    expected.erase({2, 2});
    EXPECT_EQ(layer->allDrawnTiles(), expected);
    // A group that leaves the window draws nothing, not its last range.
    drawAt(layer, ge::Vec2(100, 0));
    EXPECT_TRUE(layer->allDrawnTiles().empty());
}

TEST_F(FastTMXLayerTest, layersPastSixteenThousandTilesDrawThroughWideIndices) {
    // 130 x 130 tiles: the last quads are numbered past what 16-bit indices reach.
    std::vector<uint32_t> words;
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 130; ++x) words.push_back(1 + static_cast<uint32_t>((x + y) % 8));
    const std::string xml = oneLayerMap(130, 130, words);
    const auto expectCorner = [&](ProbeLayer* layer, bool drawn) {
        // The window shows the bottom-right 4 x 4 tiles, columns and rows 126 to 129.
        drawAt(layer, ge::Vec2(-504, 0));
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(cellPixel(col, row, BL), drawn ? tileColours()[static_cast<size_t>((252 + col + row) % 8)] : kNone)
                    << col << "," << row;
        // The first rows draw either way.
        drawAt(layer, ge::Vec2(0, -504));
        EXPECT_EQ(cellPixel(1, 0, BL), tileColours()[1]);
    };

    ProbeLayer* wide = probeOf(xml);
    ASSERT_NE(wide, nullptr);
    expectCorner(wide, true);
    ASSERT_NE(wide->getIndexBuffer(), nullptr);
    EXPECT_EQ(wide->getIndexBuffer()->getType(), ge::IndexBuffer::IndexType::INDEX_TYPE_UINT_32);

    // A GL without 32-bit indices draws what 16 bits number and says so.
    GLCallLog::overrideExtensions("", {"GL_OES_element_index_uint"});
    gatherGPUInfo();
    ProbeLayer* narrow = probeOf(xml);
    ASSERT_NE(narrow, nullptr);
    const std::string logged = getest::captureStderr([&] { expectCorner(narrow, false); });
    EXPECT_NE(logged.find("need 32-bit indices"), std::string::npos) << logged;
    EXPECT_EQ(narrow->getIndexBuffer()->getType(), ge::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);

    // Small layers keep 16-bit indices.
    GLCallLog::clearExtensionOverride();
    gatherGPUInfo();
    ProbeLayer* small = probeOf(oneLayerMap(4, 4, std::vector<uint32_t>(16, 1)));
    drawNode(small);
    EXPECT_EQ(small->getIndexBuffer()->getType(), ge::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16);
}

TEST_F(FastTMXLayerTest, theBuffersHoldTheTilesTheLayerShowsWhateverItsSize) {
    std::vector<uint32_t> words(16, 0);
    for (uint32_t i = 0; i < 4; ++i) words[i] = i + 1;  // the top row: tiles 1 to 4
    ProbeLayer* layer = probeOf(oneLayerMap(4, 4, words));
    ASSERT_NE(layer, nullptr);
    drawNode(layer);
    ASSERT_NE(layer->getVertexBuffer(), nullptr);
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 16) << "four tiles, not the sixteen of the area";
    EXPECT_EQ(layer->getIndexBuffer()->getIndexNumber(), 24);

    // 2 x 2: the first four words are its tiles now, its top row one tile below the window's
    // middle; four tiles still, so the buffers stay.
    layer->setLayerSize(ge::Size(2, 2));
    {
        ScopedGLCallLog log;
        drawNode(layer, 0);
        EXPECT_TRUE(GLCallLog::callsOf("glBufferData").empty());
    }
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 16);
    EXPECT_EQ(cellPixel(0, 2, BL), tileColours()[0]);
    EXPECT_EQ(cellPixel(1, 2, BL), tileColours()[1]);
    EXPECT_EQ(cellPixel(0, 3, BL), tileColours()[2]);
    EXPECT_EQ(cellPixel(1, 3, BL), tileColours()[3]);
    EXPECT_EQ(cellPixel(0, 0, BL), kNone);

    // Larger than the tile array: the words past it are empty and cannot be set.
    layer->setLayerSize(ge::Size(5, 5));
    layer->setTileGID(3, ge::Vec2(4, 4));
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(4, 4)), 0u);
    drawAt(layer, ge::Vec2(0, -4));  // the top four rows in view
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 16);
    EXPECT_EQ(layer->allDrawnTiles().size(), 4u);

    // A tile set later is a quad more.
    layer->setTileGID(2, ge::Vec2(4, 0));
    drawAt(layer, ge::Vec2(0, -4));
    EXPECT_EQ(layer->getTileGIDAt(ge::Vec2(4, 0)), 2u);
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 20);
}

// A large layer of one tile costs one quad, not the area's.
TEST_F(FastTMXLayerTest, aLargeLayerOfOneTileHasBuffersForOneTile) {
    std::vector<uint32_t> words(512 * 512, 0);
    words[0] = 3;
    ProbeLayer* layer = probeOf(oneLayerMap(512, 512, words));
    ASSERT_NE(layer, nullptr);
    drawAt(layer, ge::Vec2(0, -512 * 4 + 16));  // the top rows in view
    ASSERT_NE(layer->getVertexBuffer(), nullptr);
    EXPECT_EQ(layer->getVertexBuffer()->getVertexNumber(), 4);
    EXPECT_EQ(layer->getIndexBuffer()->getIndexNumber(), 6);
    EXPECT_EQ(layer->allDrawnTiles(), (std::set<std::pair<int, int>>{{0, 0}}));
}

} // namespace
