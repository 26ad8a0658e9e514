// bench_tilemap: frames per second of a 256 x 256 map of 32 x 32 tiles scrolled every frame
// through a 960 x 640 off-screen surface, with each layer kind: the sprite-batch layer (a batch
// holds at most 16,384 tiles, so the map is four layers of 256 x 64 tiles) and the fast layer
// (the same four layers, and the map as one 256 x 256 layer). Each case runs in a process of its
// own; a case whose last frame covers too little of the surface fails, named.
// Usage: bench_tilemap [seconds per case] [one case, run in this process].
#include <GLES2/gl2.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../raw_quads/EngineBench.h"
#include "../raw_quads/RawQuads.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "base/AutoreleasePool.h"
#include "base/Base64.h"
#include "base/Director.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"

namespace {

constexpr int kMapTiles = 256;
constexpr int kTile = 32;
constexpr int kTilesetColumns = 8;  // an 8 x 8 tileset of 256 x 256 pixels

enum Case { kBatchFourLayers = 0, kFastFourLayers = 1, kFastOneLayer = 2 };
const char* const kCaseNames[] = {"sprite-batch layers, 4 of 256 x 64", "fast layers, 4 of 256 x 64",
                                  "fast layer, 1 of 256 x 256"};

// The tileset image: every tile its own shade, with a checker so sampling is real work.
bool writeTileset(const std::string& path) {
    const int size = kTilesetColumns * kTile;
    std::vector<unsigned char> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int tile = (y / kTile) * kTilesetColumns + x / kTile;
            const unsigned char c = ((x / 4 + y / 4) % 2) ? 255 : 96;
            rgba.insert(rgba.end(), {static_cast<unsigned char>(64 + tile * 3), c, static_cast<unsigned char>(255 - tile * 2), 255});
        }
    auto* image = new ge::Image();
    const bool ok = image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), size, size, 8) &&
                    image->saveToFile(path, false);
    image->release();
    return ok;
}

// A layer of w x h tiles whose GIDs walk the tileset, first row at tile row rowOffset.
std::string layerXml(int index, int w, int h, int rowOffset) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t gid = 1 + static_cast<uint32_t>((x * 7 + (y + rowOffset) * 3) % (kTilesetColumns * kTilesetColumns));
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(gid >> (8 * i)));
        }
    return "<layer name=\"L" + std::to_string(index) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" y=\"" + std::to_string(rowOffset) + "\"><data encoding=\"base64\">" +
           ge::base64Encode(bytes.data(), bytes.size()) + "</data></layer>";
}

std::string mapXml(int layers) {
    std::string xml = "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"256\" "
                      "height=\"256\" tilewidth=\"32\" tileheight=\"32\"><tileset firstgid=\"1\" name=\"t\" "
                      "tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\"/></tileset>";
    const int rows = kMapTiles / layers;
    for (int i = 0; i < layers; ++i) xml += layerXml(i, kMapTiles, rows, i * rows);
    return xml + "</map>";
}

// Where the map sits in frame f: it drifts right and up across the whole map and back, never
// leaving the window uncovered. The layers stack downwards from the top of the map.
ge::Vec2 scrollPosition(int frame, int layers) {
    const float spanX = static_cast<float>(kMapTiles * kTile - rawquads::kWidth);
    const float spanY = static_cast<float>(kMapTiles * kTile - rawquads::kHeight);
    const float t = static_cast<float>(frame) * 13.0f;
    const float x = std::fabs(std::fmod(t, 2 * spanX) - spanX);
    const float y = std::fabs(std::fmod(t * 0.7f, 2 * spanY) - spanY);
    // The top layer's bottom edge lies at 0; the ones below it reach down the rest of the map.
    const float top = static_cast<float>(kMapTiles / layers * kTile);
    return ge::Vec2(-x, -(top - rawquads::kHeight) + y);
}

int runCase(int which, double seconds) {
    char folder[] = "/tmp/bench-tilemap-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string dir(folder);
    rawquads::Surface surface;
    if (!enginebench::openEngine(surface)) return 1;
    ge::Director* director = ge::Director::getInstance();
    director->setProjection(ge::Director::Projection::_2D);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glViewport(0, 0, rawquads::kWidth, rawquads::kHeight);
    ge::Renderer* renderer = director->getRenderer();

    int status = 1;
    const int layers = which == kFastOneLayer ? 1 : 4;
    ge::Node* map = nullptr;
    if (writeTileset(dir + "/tiles.png")) {
        const std::string xml = mapXml(layers);
        if (which == kBatchFourLayers) map = ge::TMXTiledMap::createWithXML(xml, dir);
        else map = ge::experimental::TMXTiledMap::createWithXML(xml, dir);
    }
    if (map && map->getChildrenCount() == layers) {
        map->retain();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        const double fps = rawquads::framesPerSecond(
            [&](int frame) {
                map->setPosition(scrollPosition(frame, layers));
                glClear(GL_COLOR_BUFFER_BIT);
                map->visit(renderer, ge::Mat4::IDENTITY, 0);
                renderer->render();
                glFinish();
            },
            seconds);
        const double lit = rawquads::litFraction();
        std::printf("%-36s %8.1f fps  lit %5.1f %%\n", kCaseNames[which], fps, lit * 100);
        std::fflush(stdout);
        status = rawquads::coverageHolds(kCaseNames[which], kMapTiles * kMapTiles, lit) ? 0 : 1;
        map->release();
    } else {
        std::fprintf(stderr, "%s: the map was not built\n", kCaseNames[which]);
    }
    enginebench::closeEngine(surface);
    unlink((dir + "/tiles.png").c_str());
    rmdir(folder);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (argc > 2) return runCase(std::atoi(argv[2]), seconds);
    return enginebench::eachInOwnProcess({kBatchFourLayers, kFastFourLayers, kFastOneLayer},
                                         [&](int c) { return runCase(c, seconds); })
               ? 0
               : 1;
}
