// ge::TMXLayer: tile quads in one texture atlas, in tile order, with the atlas index array
// naming the tile of every quad. Main thread only.
#include "2d/tilemaps/TMXLayer.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTileSupport.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/RefArray.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

namespace {

// The array holds tile indices themselves in its pointer slots, so an item is cast back to a
// number and must not be dereferenced.
int64_t entryAt(const PlainArray* array, int64_t i) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(array->items[i]));
}

} // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    return createAutoreleased(new (std::nothrow) TMXLayer(), [&](TMXLayer* layer) {
        return layer->initWithTilesetInfo(tileset, layerInfo, mapInfo);
    });
}

TMXLayer::TMXLayer() = default;

TMXLayer::~TMXLayer() {
    plainArrayFree(atlasIndexArray);
    free(tiles);
}

// The steps that can fail (size check, texture, batch, index array) run before the fields are
// filled, so a false return leaves this class's own fields as they were. The quads are not laid
// out here; that is left to setupTiles.
bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo || !tmx::layerSizeAllowed(layerInfo, "TMXLayer")) return false;
    Texture2D* texture = tmx::loadTilesetTexture(tileset, layerInfo, "TMXLayer");
    if (!texture) return false;
    const Size size = layerInfo->layerSize;
    const double words = static_cast<double>(layerWords(size));
    // The atlas starts at 35 % of the tiles; it never holds more quads than its limit.
    const double wanted = std::floor(words * 0.35 + 1);
    const int64_t most = TextureAtlas::getMaxCapacity();
    // The comparison is made in double, before the cast, so a huge layer is cut to the limit
    // instead of overflowing the integer. With 1000 words the atlas starts at floor(350 + 1) = 351
    // quads; the + 1 keeps the capacity above zero for a tiny layer.
    const ssize_t capacity = wanted > static_cast<double>(most) ? static_cast<ssize_t>(most) : static_cast<ssize_t>(wanted);
    if (!SpriteBatchNode::initWithTexture(texture, capacity)) return false;
    PlainArray* indexArray = plainArrayNew(static_cast<ssize_t>(words));
    if (!indexArray) return false;

    layerName = layerInfo->name;
    layerSize = size;
    tiles = layerInfo->tiles;
    tileWords = tiles ? layerWords(size) : 0;
    tileOpacity = layerInfo->opacity;
    properties = layerInfo->properties;
    contentScaleFactor = Director::getInstance()->getContentScaleFactor();
    setTileSet(tileset);
    mapTileSize = mapInfo->getTileSize();
    layerOrientation = mapInfo->getOrientation();

    const Vec2 offset = tmx::layerOffsetInPixels(layerInfo->offset, mapTileSize, layerOrientation);
    setPosition(Vec2(offset.x / contentScaleFactor, offset.y / contentScaleFactor));
    atlasIndexArray = indexArray;
    // Map sizes are in pixels, node sizes in points: 10 tiles of 64 pixels at a scale factor of 2
    // make a width of 320.
    setContentSize(Size(layerSize.width * mapTileSize.width / contentScaleFactor,
                        layerSize.height * mapTileSize.height / contentScaleFactor));
    // readLayerProperties returns early when the property is missing and does not clear this flag,
    // so both vertex-Z defaults are set here.
    useAutomaticVertexZ = false;
    vertexZvalue = 0;
    return true;
}

// Walks the layer row by row, so tile indices reach appendTile in rising order; that keeps
// atlasIndexArray sorted, which the binary search in atlasIndexOfTile depends on. Call it once on
// a fresh layer: a second pass would append the same tiles again behind the first and break that
// order.
void TMXLayer::setupTiles() {
    Texture2D* texture = getTexture();
    // A layer made without a tileset (scripts can construct one) has nothing to set up.
    if (!texture || !tileSet) return;
    tileSet->imageSize = texture->getContentSizeInPixels();
    // Nearest filtering keeps texels of neighbouring tiles in the image from bleeding in at tile
    // edges. It is set on the texture itself, so it affects whatever else draws with it.
    texture->setAliasTexParameters();
    // Must come before the loop, because the quads take their vertex Z from these settings as they
    // are laid out.
    readLayerProperties();
    const int64_t width = static_cast<int64_t>(layerSize.width);
    const int64_t height = static_cast<int64_t>(layerSize.height);
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const int64_t index = x + y * width;
            // The index rises through both loops, so once it passes the tile array no later tile
            // can be inside it and the whole layout ends.
            if (static_cast<size_t>(index) >= tileWords) return;
            if (tiles[index] != 0) appendTile(tiles[index], Vec2(static_cast<float>(x), static_cast<float>(y)));
        }
    }
}

void TMXLayer::readLayerProperties() {
    const tmx::VertexZProperties vertexZ = tmx::readVertexZProperties(properties);
    if (!vertexZ.present) return;
    if (vertexZ.automatic) {
        useAutomaticVertexZ = true;
        // Without a state from the helper the layer keeps the program state it has; automatic
        // vertex Z stays on either way.
        if (GLProgramState* state = tmx::alphaTestProgramState(vertexZ.alphaValue)) setGLProgramState(state);
    } else {
        vertexZvalue = vertexZ.value;
    }
}

// Works in pixels and converts to points at the end. Rows count down from the top while node y
// grows upwards, hence the height minus y in the formulas. The coordinate is not checked against
// the layer.
Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const {
    const float x = tileCoordinate.x;
    const float y = tileCoordinate.y;
    const float w = layerSize.width;
    const float h = layerSize.height;
    const float tw = mapTileSize.width;
    const float th = mapTileSize.height;
    Vec2 pixels;
    switch (layerOrientation) {
    case TMXMapInfo::TMXOrientationOrtho:
        // In a layer 10 rows high with 32-pixel tiles, tile (2, 3) lands at (64, (10 - 3 - 1) *
        // 32) = (64, 192).
        pixels = Vec2(x * tw, (h - y - 1) * th);
        break;
    case TMXMapInfo::TMXOrientationIso:
        // Going one tile in x moves half a tile right and down, one in y half a tile left and
        // down. For 10 x 10 tiles of 64 x 32 pixels, tile (0, 0) is at (288, 288) and tile (9, 9)
        // at (288, 0).
        pixels = Vec2(tw / 2 * (w + x - y - 1), th / 2 * (2 * h - x - y - 2));
        break;
    case TMXMapInfo::TMXOrientationHex: {
        // Odd columns sit half a tile lower, and columns are three quarters of a tile width apart.
        // Testing for != 0 also catches negative odd columns, whose remainder is -1.
        const float d = static_cast<int64_t>(x) % 2 != 0 ? -th / 2 : 0;
        pixels = Vec2(x * tw * 3 / 4, (h - y - 1) * th + d);
        break;
    }
    case TMXMapInfo::TMXOrientationStaggered: {
        // Odd rows shift half a tile to the right, and rows are half a tile height apart, so
        // neighbouring rows interlock.
        const float d = static_cast<int64_t>(y) % 2 != 0 ? tw / 2 : 0;
        pixels = Vec2(x * tw + d, (h - y - 1) * th / 2);
        break;
    }
    default:
        break;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Vec2(pixels.x / scale, pixels.y / scale);
}

// In automatic mode, Z rises towards the bottom of the map, so lower tiles come out in front. With
// 10 rows, row 0 gets -10 and row 9 gets -1; in a 10 x 10 isometric layer tile (0, 0) gets -20 and
// tile (9, 9) gets -2. Hexagonal layers fall to the default and get 0.
int TMXLayer::vertexZForTile(const Vec2& tileCoordinate) const {
    if (!useAutomaticVertexZ) return vertexZvalue;
    switch (layerOrientation) {
    case TMXMapInfo::TMXOrientationOrtho:
    case TMXMapInfo::TMXOrientationStaggered:
        return static_cast<int>(-(layerSize.height - tileCoordinate.y));
    case TMXMapInfo::TMXOrientationIso: {
        const float sum = std::floor(layerSize.width + layerSize.height);
        return static_cast<int>(-(sum - (tileCoordinate.x + tileCoordinate.y)));
    }
    default:
        return 0;
    }
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, uint32_t word) {
    if (!sprite) return;
    tmx::setupTileSprite(sprite, getPositionAt(tileCoordinate), static_cast<float>(vertexZForTile(tileCoordinate)),
                         tileOpacity, word);
}

// Quads already laid out and the batch's texture stay as they are; the new tileset counts for
// tiles laid out or changed afterwards.
void TMXLayer::setTileSet(TMXTilesetInfo* info) {
    if (info == tileSet) return;
    tileSet = info;
}

void TMXLayer::setTiles(uint32_t* words) {
    // Passing the array already held must not free it, since it stays in use.
    if (words != tiles) free(tiles);
    tiles = words;
    // The word count comes from the current layer size, and setLayerSize does not update it, so
    // set the size before the array. The quads are not laid out again.
    tileWords = words ? layerWords(layerSize) : 0;
}

Value TMXLayer::getProperty(const std::string& propertyName) const { return tmx::valueOf(properties, propertyName); }

std::string TMXLayer::getDescription() const {
    return formatString("<TMXLayer | tag = %d, size = %d,%d>", tag, static_cast<int>(mapTileSize.width),
                        static_cast<int>(mapTileSize.height));
}

void TMXLayer::releaseMap() {
    free(tiles);
    tiles = nullptr;
    tileWords = 0;
    plainArrayFree(atlasIndexArray);
}

// [SECTION] Laying out quads

bool TMXLayer::hasQuad(uint32_t gid) const {
    // The GID must come with its flip flags masked off, or the high bits would make it pass. With
    // firstGid 101, GID 100 gets no quad and 101 does.
    return tileSet && gid != 0 && gid >= static_cast<uint32_t>(tileSet->firstGid);
}

// One sprite serves as the pen for all quads and keeps the state of the last tile, so callers
// follow up with setupTileSprite. It is not a child of the layer, and its atlas index means
// nothing between uses.
Sprite* TMXLayer::reuseTileSprite(const Rect& rect) {
    if (!reusedTile) {
        reusedTile = Sprite::createWithTexture(getTexture(), rect);
        if (!reusedTile) return nullptr;
        reusedTile->setBatchNode(this);
        return reusedTile;
    }
    // Out of the batch while its rectangle changes, so no quad of the atlas is touched.
    reusedTile->setBatchNode(nullptr);
    reusedTile->setTextureRect(rect, false, rect.size);
    reusedTile->setBatchNode(this);
    return reusedTile;
}

// Success is judged by the atlas's quad count having grown. The caller adds the matching
// atlasIndexArray entry after a true return, so that entry i keeps naming quad i; after false it
// must add none.
bool TMXLayer::insertQuad(uint32_t word, const Vec2& tileCoordinate, int64_t index) {
    const int64_t before = textureAtlas->getTotalQuads();
    if (before < TextureAtlas::getMaxCapacity()) {
        Sprite* sprite = reuseTileSprite(tmx::rectInPoints(tileSet, word));
        if (!sprite) return false;
        setupTileSprite(sprite, tileCoordinate, word);
        insertQuadFromSprite(sprite, static_cast<ssize_t>(index));
        if (textureAtlas->getTotalQuads() > before) return true;
    }
    // Logged once a layer, since a large map could otherwise repeat it for thousands of tiles.
    if (!warnedFullAtlas) {
        warnedFullAtlas = true;
        logWarning("TMXLayer: layer %s: the batch holds at most %lld tiles (GE_MAX_ATLAS_QUADS); the others are not drawn",
            layerName.c_str(), static_cast<long long>(TextureAtlas::getMaxCapacity()));
    }
    return false;
}

// Adds at the end without searching for the place, so it is right only when the tile index is
// higher than those already entered.
void TMXLayer::appendTile(uint32_t word, const Vec2& tileCoordinate) {
    if (!hasQuad(word & kTMXFlippedMask) || !atlasIndexArray) return;
    const int64_t index = atlasIndexArray->count;
    if (!insertQuad(word, tileCoordinate, index)) return;
    plainArrayInsertValueAtIndex(atlasIndexArray, reinterpret_cast<void*>(static_cast<intptr_t>(tileIndexOf(tileCoordinate))),
                                 static_cast<ssize_t>(index));
}

// The caller must have checked the coordinate, as the word is written without a range check. It is
// stored even when the tile gets no quad, so getTileGIDAt can answer a GID that is not drawn.
void TMXLayer::insertTile(uint32_t word, const Vec2& tileCoordinate) {
    const int64_t tileIndex = tileIndexOf(tileCoordinate);
    if (hasQuad(word & kTMXFlippedMask) && atlasIndexArray) {
        const int64_t index = atlasIndexForNewTile(tileIndex);
        if (insertQuad(word, tileCoordinate, index)) {
            plainArrayInsertValueAtIndex(atlasIndexArray, reinterpret_cast<void*>(static_cast<intptr_t>(tileIndex)),
                                         static_cast<ssize_t>(index));
            // The quads from index on moved up one place, so sprite children that own them must
            // follow or they would write into a neighbour's quad.
            shiftChildAtlasIndices(index, +1);
        }
    }
    tiles[tileIndex] = word;
}

void TMXLayer::updateTile(uint32_t word, const Vec2& tileCoordinate) {
    const int64_t tileIndex = tileIndexOf(tileCoordinate);
    const int64_t atlasIndex = atlasIndexOfTile(tileIndex);
    if (atlasIndex < 0) {
        // The old GID had no quad (it lay below the tileset): the new one is placed afresh.
        insertTile(word, tileCoordinate);
        return;
    }
    // The new GID lies below the tileset: the quad goes, but the word is kept, as insertTile does.
    if (!hasQuad(word & kTMXFlippedMask)) {
        removeQuadOfTile(tileIndex);
        tiles[tileIndex] = word;
        return;
    }
    Sprite* sprite = reuseTileSprite(tmx::rectInPoints(tileSet, word));
    if (!sprite) return;
    setupTileSprite(sprite, tileCoordinate, word);
    // The quad is rewritten in place, so the order of the array does not change. The atlas index
    // and the dirty flag go in before updateTransform, which needs them to write the right quad.
    sprite->setAtlasIndex(static_cast<ssize_t>(atlasIndex));
    sprite->setDirty(true);
    sprite->updateTransform();
    tiles[tileIndex] = word;
}

// Entry, quad and child indices change together; leaving one out would pair the later quads with
// the wrong tiles. The position is looked up first, while the entry still exists.
void TMXLayer::removeQuadOfTile(int64_t tileIndex) {
    const int64_t atlasIndex = atlasIndexOfTile(tileIndex);
    if (atlasIndex < 0) return;
    plainArrayRemoveValueAtIndex(atlasIndexArray, static_cast<ssize_t>(atlasIndex));
    textureAtlas->removeQuadAtIndex(atlasIndex);
    shiftChildAtlasIndices(atlasIndex, -1);
}

// Binary search over the rising tile indices. With entries 2, 5, 9, tile 5 is found at position 1;
// tile 7 moves on to 9, then low passes high and the answer is -1. An empty array starts with high
// at -1 and gives -1 at once.
int64_t TMXLayer::atlasIndexOfTile(int64_t tileIndex) const {
    if (!atlasIndexArray) return -1;
    int64_t low = 0, high = atlasIndexArray->count - 1;
    while (low <= high) {
        const int64_t middle = low + (high - low) / 2;
        const int64_t entry = entryAt(atlasIndexArray, middle);
        if (entry == tileIndex) return middle;
        if (entry < tileIndex) low = middle + 1;
        else high = middle - 1;
    }
    return -1;
}

// Finds the first entry above tileIndex, or the end if there is none, which keeps the array
// sorted. With entries 2, 5, 9, tile 7 goes to position 2 and 9 moves to 3. The array must not be
// null; insertTile checks that.
int64_t TMXLayer::atlasIndexForNewTile(int64_t tileIndex) const {
    int64_t i = 0;
    while (i < atlasIndexArray->count && entryAt(atlasIndexArray, i) <= tileIndex) ++i;
    return i;
}

void TMXLayer::shiftChildAtlasIndices(int64_t index, int64_t delta) {
    for (Node* child : children) {
        auto* sprite = dynamic_cast<Sprite*>(child);
        if (sprite && sprite->getAtlasIndex() >= index) sprite->setAtlasIndex(sprite->getAtlasIndex() + delta);
    }
}

// Row by row from the top: with a width of 10, tile (3, 2) is 2 * 10 + 3 = 23. There is no range
// check here; the public operations get that from tmx::tileIndexAt first.
int64_t TMXLayer::tileIndexOf(const Vec2& tileCoordinate) const {
    return static_cast<int64_t>(tileCoordinate.x) +
           static_cast<int64_t>(tileCoordinate.y) * static_cast<int64_t>(layerSize.width);
}

// [SECTION] Tiles and sprites

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    const uint32_t word = index >= 0 ? tiles[index] : 0;
    if (flags) *flags = word & kTMXFlippedAll;
    return word & kTMXFlippedMask;
}

Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    // A layer without a tileset has no image to cut a tile from.
    if (index < 0 || !tileSet) return nullptr;
    const uint32_t gid = getTileGIDAt(tileCoordinate);
    if (gid == 0) return nullptr;
    // The tile index doubles as the child's tag. setTileGID and removeTileAt find the sprite by it
    // too, so changing the tag of a tile sprite cuts it off from its tile.
    const int32_t childTag = static_cast<int32_t>(index);
    if (auto* existing = dynamic_cast<Sprite*>(getChildByTag(childTag))) return existing;
    // A tile without a quad (its GID below the tileset, or no room in the atlas) has no sprite.
    const int64_t atlasIndex = atlasIndexOfTile(index);
    if (atlasIndex < 0) return nullptr;

    Sprite* sprite = Sprite::createWithTexture(getTexture(), tmx::rectInPoints(tileSet, gid));
    if (!sprite) return nullptr;
    sprite->setBatchNode(this);
    sprite->setPosition(getPositionAt(tileCoordinate));
    sprite->setPositionZ(static_cast<float>(vertexZForTile(tileCoordinate)));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setOpacity(tileOpacity);
    // The sprite takes over the tile's quad.
    addSpriteWithoutQuad(sprite, static_cast<int32_t>(atlasIndex), childTag);
    return sprite;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate) { setTileGID(gid, tileCoordinate, 0); }

// Chooses by what is there now: GID 0 removes the tile, an empty tile gets a new quad, a tile
// without a sprite has its quad rewritten, and a sprite child is changed directly so that pointers
// to it stay valid.
void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    if (index < 0 || !atlasIndexArray) return;
    uint32_t currentFlags = 0;
    const uint32_t currentGid = getTileGIDAt(tileCoordinate, &currentFlags);
    // Both parts must match, so a change of flips alone still goes through.
    if (currentGid == gid && currentFlags == flags) return;
    const uint32_t word = gid | flags;
    if (gid == 0) {
        removeTileAt(tileCoordinate);
        return;
    }
    if (currentGid == 0) {
        insertTile(word, tileCoordinate);
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(getChildByTag(static_cast<int32_t>(index)));
    if (!sprite) {
        updateTile(word, tileCoordinate);
        return;
    }
    const Rect rect = tmx::rectInPoints(tileSet, gid);
    sprite->setTextureRect(rect, false, rect.size);
    if (flags) setupTileSprite(sprite, tileCoordinate, word);
    tiles[index] = word;
}

void TMXLayer::removeTileAt(const Vec2& tileCoordinate) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    if (index < 0 || !atlasIndexArray || getTileGIDAt(tileCoordinate) == 0) return;
    tiles[index] = 0;
    auto* sprite = dynamic_cast<Sprite*>(getChildByTag(static_cast<int32_t>(index)));
    if (!sprite) {
        removeQuadOfTile(index);
        return;
    }
    const int64_t atlasIndex = atlasIndexOfTile(index);
    // The base class's removeChild is called by name below to pass by this class's override. With
    // the entry already gone, the override would find the next tile's entry at the sprite's atlas
    // index and empty that tile too.
    if (atlasIndex >= 0) plainArrayRemoveValueAtIndex(atlasIndexArray, static_cast<ssize_t>(atlasIndex));
    // Takes the sprite's quad with it and renumbers the sprites after it.
    SpriteBatchNode::removeChild(sprite, true);
}

// A child added from outside would bring a quad without an atlasIndexArray entry and put later
// quads out of step; getTileAt uses addSpriteWithoutQuad instead.
void TMXLayer::addChild(Node*, int32_t, int32_t) {
    logWarning("TMXLayer: tiles are added with setTileGID, not addChild");
}

void TMXLayer::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto* sprite = dynamic_cast<Sprite*>(child);
    // A tile sprite leaves its tile empty; its quad goes with it.
    if (sprite && child->getParent() == this && atlasIndexArray) {
        // Read before the base class removes the sprite, because the atlas index is the way back
        // to the tile here, not the tag.
        const int64_t atlasIndex = sprite->getAtlasIndex();
        if (atlasIndex >= 0 && atlasIndex < atlasIndexArray->count) {
            const int64_t tileIndex = entryAt(atlasIndexArray, atlasIndex);
            // The tile array can be gone after releaseMap, or shorter than the index, so both are
            // checked before the word is cleared.
            if (tiles && tileIndex >= 0 && static_cast<size_t>(tileIndex) < tileWords) tiles[tileIndex] = 0;
            plainArrayRemoveValueAtIndex(atlasIndexArray, static_cast<ssize_t>(atlasIndex));
        }
    }
    SpriteBatchNode::removeChild(child, cleanup);
}

} // namespace ge
