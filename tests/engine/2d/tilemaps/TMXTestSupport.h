// Fixture for the TMX tile maps and layers: a real GL context behind a director window of
// chosen size (2D projection), a tileset PNG written by the test, TMX text built from tile
// words, and the two map and layer kinds (sprite batch and fast) as test parameters.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/AutoreleasePool.h"
#include "base/Base64.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace tmxtest {

using getest::Bytes;
using RGBA = std::array<int, 4>;

// The two kinds of map and layer, with the names their descriptions use.
struct BatchKind {
    using Map = ge::TMXTiledMap;
    using Layer = ge::TMXLayer;
    static constexpr const char* kMapName = "TMXTiledMap";
    static constexpr const char* kLayerName = "TMXLayer";
    static constexpr bool kFast = false;
};
struct FastKind {
    using Map = ge::experimental::TMXTiledMap;
    using Layer = ge::experimental::TMXLayer;
    static constexpr const char* kMapName = "FastTMXTiledMap";
    static constexpr const char* kLayerName = "FastTMXLayer";
    static constexpr bool kFast = true;
};

// The tileset image: 4 x 2 tiles of 4 x 4 pixels with a 1-pixel margin and spacing (magenta, so
// a wrong tile rectangle shows). In every tile the top-left 2 x 2 quadrant is white, the
// top-right one black and the bottom half the tile's own colour, so flips and turns show too.
constexpr int kTile = 4;
constexpr int kImageW = 2 * 1 + 4 * kTile + 3 * 1;  // 21
constexpr int kImageH = 2 * 1 + 2 * kTile + 1 * 1;  // 11
const RGBA kWhite{255, 255, 255, 255};
const RGBA kBlack{0, 0, 0, 255};
const RGBA kNone{0, 0, 0, 0};
inline const std::array<RGBA, 8>& tileColours() {
    static const std::array<RGBA, 8> colours{{{255, 0, 0, 255},
                                              {0, 255, 0, 255},
                                              {0, 0, 255, 255},
                                              {255, 255, 0, 255},
                                              {0, 255, 255, 255},
                                              {128, 0, 0, 255},
                                              {0, 128, 0, 255},
                                              {0, 0, 128, 255}}};
    return colours;
}

inline Bytes tilesetPixels() {
    Bytes rgba;
    for (int y = 0; y < kImageH; ++y)
        for (int x = 0; x < kImageW; ++x) {
            RGBA c{255, 0, 255, 255};
            const int col = (x - 1) / (kTile + 1), inX = (x - 1) % (kTile + 1);
            const int row = (y - 1) / (kTile + 1), inY = (y - 1) % (kTile + 1);
            if (x >= 1 && y >= 1 && col < 4 && row < 2 && inX < kTile && inY < kTile) {
                if (inY >= kTile / 2) c = tileColours()[static_cast<size_t>(row * 4 + col)];
                else c = inX < kTile / 2 ? kWhite : kBlack;
            }
            rgba.insert(rgba.end(), {static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                     static_cast<unsigned char>(c[2]), static_cast<unsigned char>(c[3])});
        }
    return rgba;
}

// Layer data as uncompressed base64 of little-endian words.
inline std::string tmxLayer(const std::string& name, int w, int h, const std::vector<uint32_t>& words,
                            const std::string& attributes = "", const std::string& properties = "") {
    Bytes bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(word >> (8 * i)));
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" " +
           attributes + ">" + (properties.empty() ? "" : "<properties>" + properties + "</properties>") +
           "<data encoding=\"base64\">" + ge::base64Encode(bytes.data(), bytes.size()) + "</data></layer>";
}

inline std::string tmxProperty(const std::string& name, const std::string& value) {
    return "<property name=\"" + name + "\" value=\"" + value + "\"/>";
}

// A tileset of the test image (or another image) with first GID firstGid.
inline std::string tmxTileset(int firstGid, const std::string& image = "tiles.png", int tileW = kTile,
                              int tileH = kTile) {
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"t" + std::to_string(firstGid) +
           "\" tilewidth=\"" + std::to_string(tileW) + "\" tileheight=\"" + std::to_string(tileH) +
           "\" margin=\"1\" spacing=\"1\"><image source=\"" + image + "\" width=\"" + std::to_string(kImageW) +
           "\" height=\"" + std::to_string(kImageH) + "\"/></tileset>";
}

inline std::string tmxDocument(const std::string& orientation, int w, int h, int tileW, int tileH,
                          const std::string& inner) {
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"" + orientation + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" + std::to_string(tileW) +
           "\" tileheight=\"" + std::to_string(tileH) + "\">" + inner + "</map>";
}

// An orthogonal map of one layer "L" of w x h tiles of the test tileset.
inline std::string oneLayerMap(int w, int h, const std::vector<uint32_t>& words, const std::string& orientation = "orthogonal",
                               const std::string& properties = "") {
    return tmxDocument(orientation, w, h, kTile, kTile, tmxTileset(1) + tmxLayer("L", w, h, words, "", properties));
}

class TMXTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        ASSERT_TRUE(ge_test::writeFile(dir / "tiles.png", text(getest::makeRgbaPng(kImageW, kImageH, tilesetPixels()))));
        setWindow(16, 16);
    }
    void TearDown() override {
        ge::TMXMapInfo::setMaxLayerTiles(0);
        ge::TextureAtlas::setMaxCapacity(0);
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        gltest::GLTest::TearDown();
    }
    static std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
    // The test folder without its trailing "/", as maps name their resource path.
    std::string resourcePath() const { return dir.path().substr(0, dir.path().size() - 1); }

    // The director's window in points, drawn with the 2D projection into the framebuffer.
    void setWindow(float w, float h) {
        getest::director()->setOpenGLView(getest::FakeGLView::create(w, h));
        getest::director()->setProjection(ge::Director::Projection::_2D);
        glViewport(0, 0, kSize, kSize);
    }

    // One frame of the node alone, its transform taken as changed.
    void drawNode(ge::Node* node, uint32_t flags = ge::Node::kFlagTransformDirty) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer->resetDrawCounters();
        node->visit(renderer, ge::Mat4(), flags);
        renderer->render();
    }

    // The pixel at the given quadrant of the 4 x 4-pixel tile cell (col, row), rows counted
    // down from the top of the 16 x 16 framebuffer.
    enum Quadrant { TL, TR, BL, BR };
    RGBA cellPixel(int col, int row, Quadrant q) const {
        const int x = col * kTile + (q == TR || q == BR ? 3 : 0);
        const int y = kSize - row * kTile - (q == BL || q == BR ? kTile : 1);
        return pixel(x, y);
    }

    ge_test::TempDir dir;
    ge::Renderer* renderer = nullptr;
};

template <class Kind>
class TMXKindTest : public TMXTest {
protected:
    using Map = typename Kind::Map;
    using Layer = typename Kind::Layer;

    Map* mapOf(const std::string& xml) { return Map::createWithXML(xml, resourcePath()); }
    // The first layer of a one-layer map.
    Layer* layerOf(const std::string& xml) {
        Map* map = mapOf(xml);
        if (!map || map->getChildren().empty()) return nullptr;
        return dynamic_cast<Layer*>(map->getChildren().at(0));
    }
};

} // namespace tmxtest
