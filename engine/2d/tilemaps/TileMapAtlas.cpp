// ge::TileMapAtlas: the TGA map's reading, its cells' quads and their changes. Main thread only.
#include "2d/tilemaps/TileMapAtlas.h"

#include <cmath>
#include <new>

#include "base/Create.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "platform/TgaImage.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TexturedQuad.h"

namespace ge {

namespace {

// Draws a tile map whose cells are the pixels of a TGA image: the red byte picks the item in the
// tile image, and red 0 marks an empty cell. Set-up runs in a fixed order: read the map, count the
// filled cells, create the atlas for that many quads, then write the quads and record each one's
// number under an "x,y" key. setTile uses that key to rewrite a single quad in place. After
// releaseMap the quads remain, but cells can no longer be read or changed.
std::string cellKey(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

TileMapAtlas::TileMapAtlas() = default;

TileMapAtlas::~TileMapAtlas() {
    tgaFreeImage(tgaInfo);
}

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                   int tileHeight) {
    return createAutoreleased(new (std::nothrow) TileMapAtlas(), [&](TileMapAtlas* atlas) {
        return atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight);
    });
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight) {
    loadTgaMap(mapFile);
    // Every cell is read as 3 bytes: another depth, or a record the loader could not fill,
    // would be read past its pixels.
    if (!tgaInfo || tgaInfo->status != TGA_OK || tgaInfo->pixelDepth != 24 || !tgaInfo->pixels) {
        logWarning("TileMapAtlas: %s is not a decoded 24-bit TGA", mapFile.c_str());
        return false;
    }
    // The count is the capacity handed to the atlas, so it must come before initWithImageFile; the
    // quads need the texture and item sizes that call sets up, so they come after it.
    countItemsToRender();
    if (!AtlasNode::initWithImageFile(tile, tileWidth, tileHeight, itemsToRender)) return false;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(tgaInfo->width) * static_cast<float>(itemWidth),
                        static_cast<float>(tgaInfo->height) * static_cast<float>(itemHeight)));
    return true;
}

void TileMapAtlas::loadTgaMap(const std::string& file) {
    // The old map is freed before its pointer is overwritten, so loading again does not leak it.
    tgaFreeImage(tgaInfo);
    tgaInfo = tgaLoadFile(FileUtils::getInstance()->fullPathForFilename(file));
}

// Reads the map without a null check and so depends on the test in initWithTileFile having passed.
void TileMapAtlas::countItemsToRender() {
    itemsToRender = 0;
    for (int x = 0; x < tgaInfo->width; ++x)
        for (int y = 0; y < tgaInfo->height; ++y)
            if (tgaInfo->pixels[(x + y * tgaInfo->width) * 3] != 0) ++itemsToRender;
}

unsigned char* TileMapAtlas::cellPixel(const Vec2& position) const {
    if (!tgaInfo) return nullptr;
    const float x = position.x, y = position.y;
    // Scripts reach these: only whole cells inside the map name a pixel.
    if (!(x >= 0 && y >= 0 && x < tgaInfo->width && y < tgaInfo->height)) return nullptr;
    if (std::floor(x) != x || std::floor(y) != y) return nullptr;
    // Three bytes per cell, row by row: in a map 10 wide, cell (3, 2) starts at byte (3 + 2 * 10)
    // * 3 = 69. The pointer leads into the map's own pixels and is good only until the map is
    // released or loaded again.
    return tgaInfo->pixels + (static_cast<int>(x) + static_cast<int>(y) * tgaInfo->width) * 3;
}

// Black is also the answer for a place with no cell, so a caller cannot tell that from a black
// pixel.
Color3B TileMapAtlas::getTileAt(const Vec2& position) const {
    const unsigned char* p = cellPixel(position);
    return p ? Color3B(p[0], p[1], p[2]) : Color3B(0, 0, 0);
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position) {
    unsigned char* p = cellPixel(position);
    // An empty cell has no quad to rewrite.
    if (!p || p[0] == 0) return;
    // The map is changed along with the quad, so getTileAt reports the new value.
    p[0] = tile.r;
    p[1] = tile.g;
    p[2] = tile.b;
    auto it = posToAtlasIndex.find(cellKey(static_cast<int>(position.x), static_cast<int>(position.y)));
    if (it == posToAtlasIndex.end()) return;
    writeQuadForTile(position, tile, it->second.asInt());
}

void TileMapAtlas::releaseMap() {
    tgaFreeImage(tgaInfo);
    // cellPixel and updateAtlasValues test this pointer, and the destructor frees it again, so it
    // must not be left pointing at freed memory.
    tgaInfo = nullptr;
}

void TileMapAtlas::updateAtlasValues() {
    if (!tgaInfo || !textureAtlas) return;
    int n = 0;
    // Quads go column by column, each from the bottom up.
    for (int x = 0; x < tgaInfo->width; ++x) {
        for (int y = 0; y < tgaInfo->height; ++y) {
            // Keeps quad numbers within the count the atlas was created for.
            if (n >= itemsToRender) return;
            const unsigned char* p = tgaInfo->pixels + (x + y * tgaInfo->width) * 3;
            if (p[0] == 0) continue;
            writeQuadForTile(Vec2(static_cast<float>(x), static_cast<float>(y)), Color3B(p[0], p[1], p[2]), n);
            // Empty cells take no number: in a 2 x 2 map with only (0, 1) empty, the cells (0, 0),
            // (1, 0) and (1, 1) get quads 0, 1 and 2.
            posToAtlasIndex[cellKey(x, y)] = Value(n);
            ++n;
        }
    }
}

void TileMapAtlas::writeQuadForTile(const Vec2& position, const Color3B& tile, int quadNumber) {
    Texture2D* texture = getTexture();
    if (!textureAtlas || !texture || quadNumber < 0 || quadNumber >= textureAtlas->getCapacity()) return;
    const int x = static_cast<int>(position.x), y = static_cast<int>(position.y);
    const int iw = itemWidth, ih = itemHeight;
    const int perRow = itemsPerRow;
    // Only red selects the item: with 16 items per row, red 35 is column 3, row 2. The test for 0
    // keeps the division valid when no item fits in a row.
    const int column = perRow ? tile.r % perRow : tile.r;
    const int row = perRow ? tile.r / perRow : 0;

    const float scale = Director::getInstance()->getContentScaleFactor();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Item sizes are in points and the texture's in pixels, hence the scale. A 32-point item at
    // scale 2 is 64 pixels; in a texture 512 wide, column 3 runs from 192 / 512 = 0.375 to 0.5.
    const float pw = static_cast<float>(iw) * scale, ph = static_cast<float>(ih) * scale;
    // The borders of the item exactly, without a half-texel inset.
    const float left = static_cast<float>(column) * pw / textureWide;
    const float right = left + pw / textureWide;
    const float top = static_cast<float>(row) * ph / textureHigh;
    const float bottom = top + ph / textureHigh;

    TexturedQuad quad;
    // Texture rows count downwards while node positions count upwards, so the upper vertices take
    // the smaller vertical coordinate.
    quad.tl.texCoords = {left, top};
    quad.tr.texCoords = {right, top};
    quad.bl.texCoords = {left, bottom};
    quad.br.texCoords = {right, bottom};
    quad.bl.vertices = Vec3(static_cast<float>(x * iw), static_cast<float>(y * ih), 0);
    quad.br.vertices = Vec3(static_cast<float>(x * iw + iw), static_cast<float>(y * ih), 0);
    quad.tl.vertices = Vec3(static_cast<float>(x * iw), static_cast<float>(y * ih + ih), 0);
    quad.tr.vertices = Vec3(static_cast<float>(x * iw + iw), static_cast<float>(y * ih + ih), 0);
    const Color4B color(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = color;
    textureAtlas->updateQuad(quad, quadNumber);
}

} // namespace ge
