// Fuzz target: TMX text as maps and scripts hand it in, built into both tiled-map kinds (the
// sprite-batch map and the fast one) and drawn on a headless GL context; then tiles of every
// layer are fetched, changed and removed, and the maps drawn again, moved and unmoved.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "HeadlessGL.h"
#include "base/FileUtils.h"
#include "renderer/TextureAtlas.h"

namespace {

volatile uint32_t sink;

// Corners, the middle and one step outside of the layer.
template <class Layer>
void editTiles(Layer* layer, uint32_t seed) {
    const ge::Size size = layer->getLayerSize();
    const float w = size.width, h = size.height;
    const ge::Vec2 places[] = {{0, 0}, {w - 1, h - 1}, {w / 2, h / 2}, {w - 1, 0}, {-1, 0}, {w, h}, {0, h}};
    uint32_t sum = 0;
    for (const ge::Vec2& at : places) {
        uint32_t flags = 0;
        sum += layer->getTileGIDAt(at, &flags) + flags;
        if (ge::Sprite* sprite = layer->getTileAt(at)) sum += static_cast<uint32_t>(sprite->getTag());
        sum += layer->getPositionAt(at).x > 0 ? 1u : 0u;
    }
    layer->setTileGID(seed % 9, places[0]);
    layer->setTileGID(seed % 5 + 1, places[2], (seed & 7u) << 29);
    layer->setTileGID(1, places[1], ge::kTMXTileDiagonalFlag);
    layer->removeTileAt(places[3]);
    layer->setTileGID(2, places[4]);
    if (ge::Sprite* sprite = layer->getTileAt(places[2])) layer->removeChild(sprite, true);
    sum += layer->getProperty("ge_vertexz").asString().size();
    sink = sum;
}

template <class Map, class Layer>
void buildAndDraw(const std::string& text, const std::string& resourcePath, uint32_t seed) {
    Map* map = Map::createWithXML(text, resourcePath);
    if (!map) return;
    fuzzgl::drawFrame(map, ge::Node::kFlagTransformDirty);
    for (ge::Node* child : map->getChildren()) {
        if (auto* layer = dynamic_cast<Layer*>(child)) editTiles(layer, seed);
    }
    fuzzgl::drawFrame(map, 0);
    map->setPosition(-static_cast<float>(seed % 97), -static_cast<float>(seed % 31));
    map->setScale(0.5f);
    fuzzgl::drawFrame(map, ge::Node::kFlagTransformDirty);
    sink = static_cast<uint32_t>(map->getDescription().size() + map->getProperties().size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::context();
    // Layers far below the shipped limit keep every run fast; the limit's own refusal is the same.
    ge::TMXMapInfo::setMaxLayerTiles(1 << 16);
    ge::TMXMapInfo::setMaxMapTiles(1 << 18);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzgl::Context& c = fuzzgl::context();
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size && i < 64; ++i) seed = (seed ^ data[i]) * 16777619u;
    const std::string resourcePath = c.folder.substr(0, c.folder.size() - 1);
    buildAndDraw<ge::TMXTiledMap, ge::TMXLayer>(text, resourcePath, seed);
    buildAndDraw<ge::experimental::TMXTiledMap, ge::experimental::TMXLayer>(text, resourcePath, seed);
    fuzzgl::endInput();
    return 0;
}
