// ge::experimental::TMXLayer: quads of every tile in one vertex buffer, culled to the window per
// view change, one primitive command per vertex-Z group. Main thread only.
#include "2d/tilemaps/FastTMXLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTileSupport.h"
#include "base/Configuration.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexData.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {
namespace experimental {

namespace {

// 16-bit indices reach quad numbers below this (quad x 4 + 3 < 65,536).
constexpr int64_t kNarrowQuadLimit = 16384;

// Tile, layer and image sizes from the map are in pixels while nodes are placed in points, so
// lengths are divided by this factor: at a factor of 2, a 64-pixel tile is 32 points wide.
float contentScale() { return Director::getInstance()->getContentScaleFactor(); }

// The bounding box of a rectangle carried by a transform.
Rect transformedBounds(const Rect& rect, const Mat4& transform) {
    // All four corners are needed because the transform may rotate or skew, as the isometric one
    // does; two opposite corners would then miss part of the area.
    const Vec3 corners[4] = {{rect.getMinX(), rect.getMinY(), 0}, {rect.getMaxX(), rect.getMinY(), 0},
                             {rect.getMinX(), rect.getMaxY(), 0}, {rect.getMaxX(), rect.getMaxY(), 0}};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        transform.transformPoint(corners[i], &p);
        // The first corner seeds all four limits, so the zeros they start with never count as a
        // point of the box.
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// A float tile bound as a loop bound inside 0..limit.
int64_t clampedBound(float value, int64_t limit) {
    // Written as a negated test so that NaN also ends up at 0. The limit is tested before the cast
    // because converting a float beyond the range of int64_t is undefined. With a limit of 10, 3.7
    // gives 3, -2 gives 0 and 12 gives 10.
    if (!(value > 0)) return 0;
    return value >= static_cast<float>(limit) ? limit : static_cast<int64_t>(value);
}

} // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    return createAutoreleased(new (std::nothrow) TMXLayer(), [&](TMXLayer* layer) {
        return layer->initWithTilesetInfo(tileset, layerInfo, mapInfo);
    });
}

TMXLayer::TMXLayer() = default;

// The commands are allocated with plain new in draw, and the tile array is released with free, so
// it has to come from malloc or its relatives.
TMXLayer::~TMXLayer() {
    for (PrimitiveCommand* command : renderCommands) delete command;
    free(tiles);
}

// Every check that can fail comes before the first member is set. After that the order matters:
// the size, tile size and orientation must be stored before computeTileToNodeTransform reads them.
bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo || !tmx::layerSizeAllowed(layerInfo, "FastTMXLayer")) return false;
    Texture2D* image = tmx::loadTilesetTexture(tileset, layerInfo, "FastTMXLayer");
    if (!image) return false;
    texture = image;

    layerName = layerInfo->name;
    layerSize = layerInfo->layerSize;
    // Takes the pointer, not a copy: later edits write into this same array and the destructor
    // frees it.
    tiles = layerInfo->tiles;
    // Without an array the word count is 0, so wordAt reports every tile as empty instead of
    // reading through null.
    tileWords = tiles ? layerWords(layerSize) : 0;
    quadsDirty = true;
    setOpacity(layerInfo->opacity);
    properties = layerInfo->properties;
    setTileSet(tileset);
    mapTileSize = mapInfo->getTileSize();
    layerOrientation = mapInfo->getOrientation();

    // This kind lays no staggered grid (see computeTileToNodeTransform), so such a layer stays
    // where it is.
    const Vec2 pixels = layerOrientation == TMXMapInfo::TMXOrientationStaggered
                            ? Vec2(0, 0)
                            : tmx::layerOffsetInPixels(layerInfo->offset, mapTileSize, layerOrientation);
    const float scale = contentScale();
    setPosition(Vec2(pixels.x / scale, pixels.y / scale));
    setContentSize(Size(layerSize.width * mapTileSize.width / scale, layerSize.height * mapTileSize.height / scale));
    computeTileToNodeTransform();

    // The plain textured program is the default; setupTiles may replace it when the layer's
    // properties ask for automatic vertex Z.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    useAutomaticVertexZ = false;
    vertexZvalue = 0;
    return true;
}

// Has to run before the first draw: buildQuads divides by the image size recorded here and writes
// the chosen vertex Z into the vertices, and nothing here marks the quads for rebuilding.
void TMXLayer::setupTiles() {
    // A layer made without a tileset (scripts can construct one) has nothing to set up.
    if (!texture) return;
    if (tileSet) tileSet->imageSize = texture->getContentSizeInPixels();
    // Nearest-texel sampling keeps a tile's edge from blending with its neighbour in the image.
    texture->setAliasTexParameters();
    const tmx::VertexZProperties vertexZ = tmx::readVertexZProperties(properties);
    if (!vertexZ.present) return;
    if (vertexZ.automatic) {
        useAutomaticVertexZ = true;
        // When no alpha-test state can be had, the program set at initialisation stays in use.
        if (GLProgramState* state = tmx::alphaTestProgramState(vertexZ.alphaValue)) setGLProgramState(state);
    } else {
        vertexZvalue = vertexZ.value;
    }
}

// Builds the matrix from tile coordinates to the tile's lower-left corner in points. Tile rows
// count downwards and node y upwards, hence the negative y terms and offY. getPositionAt uses it
// forwards and cullTiles inverted, so both follow any change made here.
void TMXLayer::computeTileToNodeTransform() {
    const float scale = contentScale();
    const float w = mapTileSize.width / scale;
    const float h = mapTileSize.height / scale;
    const float offY = (layerSize.height - 1) * h;
    switch (layerOrientation) {
    case TMXMapInfo::TMXOrientationOrtho:
        // With 10 rows of 32 points offY is 288, so row 0 sits at y = 288 and row 9 at y = 0.
        tileToNodeTransform = Mat4(w, 0, 0, 0, 0, -h, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
        break;
    case TMXMapInfo::TMXOrientationIso:
        // One step in x moves half a tile right and down, one step in y half a tile left and down.
        // In a 10 by 10 layer of 64 by 32 tiles, (0,0) lands at (288, 288) and (9,9) at (288, 0).
        tileToNodeTransform =
            Mat4(w / 2, -w / 2, 0, (layerSize.width - 1) * w / 2, -h / 2, -h / 2, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
        break;
    case TMXMapInfo::TMXOrientationHex:
        // Columns are not staggered but sheared: each one starts half a tile height lower than the
        // one before it.
        tileToNodeTransform = Mat4(h * 0.8660254f, 0, 0, 0, -h / 2, -h, 0, offY, 0, 0, 1, 0, 0, 0, 0, 1);
        break;
    default:
        tileToNodeTransform = Mat4();
        break;
    }
}

// The tile array is not resized or rearranged. Words are found as x + y * width, so a new width
// makes the same words fall on other coordinates, and tiles past the end of the array read as
// empty through wordAt.
void TMXLayer::setLayerSize(const Size& size) {
    layerSize = size;
    computeTileToNodeTransform();
    tilesChanged();
}

void TMXLayer::setMapTileSize(const Size& size) {
    mapTileSize = size;
    computeTileToNodeTransform();
    tilesChanged();
}

void TMXLayer::setLayerOrientation(int orientation) {
    layerOrientation = orientation;
    computeTileToNodeTransform();
    tilesChanged();
}

void TMXLayer::setTileSet(TMXTilesetInfo* info) {
    if (info == tileSet) return;
    tileSet = info;
}

Value TMXLayer::getProperty(const std::string& propertyName) const { return tmx::valueOf(properties, propertyName); }

std::string TMXLayer::getDescription() const {
    return formatString("<FastTMXLayer | tag = %d, size = %d,%d>", tag, static_cast<int>(mapTileSize.width),
                        static_cast<int>(mapTileSize.height));
}

// Goes by the length of the array, not by layerSize, because setLayerSize can make the layer
// larger than the array.
uint32_t TMXLayer::wordAt(int64_t tileIndex) const {
    return tileIndex >= 0 && static_cast<size_t>(tileIndex) < tileWords ? tiles[tileIndex] : 0;
}

// Gives the draw group of a tile. buildQuads and cullTiles both call it and must get the same
// answer for the same tile, or indices would be written into another group's slots.
int TMXLayer::vertexZForTile(const Vec2& tileCoordinate) const {
    if (!useAutomaticVertexZ) return vertexZvalue;
    switch (layerOrientation) {
    case TMXMapInfo::TMXOrientationOrtho:
        // Lower rows come nearer the viewer: with 10 rows, row 0 gets -10 and row 9 gets -1.
        return static_cast<int>(-(layerSize.height - tileCoordinate.y));
    case TMXMapInfo::TMXOrientationIso: {
        const float sum = std::floor(layerSize.width + layerSize.height);
        // Tiles on the same diagonal share a value: in a 10 by 10 layer (0,0) gets -20, (9,9) gets
        // -2, and both (1,0) and (0,1) get -19.
        return static_cast<int>(-(sum - (tileCoordinate.x + tileCoordinate.y)));
    }
    default:
        return 0;
    }
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const {
    Vec3 p;
    tileToNodeTransform.transformPoint(Vec3(tileCoordinate.x, tileCoordinate.y, 0), &p);
    return Vec2(p.x, p.y);
}

// [SECTION] Tiles and sprites

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    uint32_t word = 0;
    if (index >= 0) {
        word = tiles[index];
        if (word == 0) {
            // A zero word can also mean that getTileAt turned the tile into a sprite; its GID is
            // then kept beside the sprite, so the tile still counts as present.
            const auto it = spriteContainer.find(index);
            if (it != spriteContainer.end()) word = it->second.second;
        }
    }
    if (flags) *flags = word & kTMXFlippedAll;
    return word & kTMXFlippedMask;
}

// Turns a batched tile into a child sprite on first request and returns that same sprite
// afterwards. If the sprite cannot be made, the tile's word is untouched and it goes on drawing
// from the vertex buffer.
Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    // A layer without a tileset has no image to cut a tile from.
    if (index < 0 || !tileSet) return nullptr;
    const uint32_t gid = getTileGIDAt(tileCoordinate);
    if (gid == 0) return nullptr;
    const auto it = spriteContainer.find(index);
    if (it != spriteContainer.end()) return it->second.first;

    Sprite* sprite = Sprite::createWithTexture(texture, tmx::rectInPoints(tileSet, gid));
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(getPositionAt(tileCoordinate));
    sprite->setPositionZ(static_cast<float>(vertexZForTile(tileCoordinate)));
    sprite->setOpacity(getOpacity());
    // The tile index serves as tag and as local Z order, so sprites stack in tile order: tile
    // (3,2) of a layer 10 wide gets 23. removeChild finds the entry by this tag, so callers must
    // not change it.
    const int32_t childTag = static_cast<int32_t>(index);
    sprite->setTag(childTag);
    addChild(sprite, childTag, childTag);
    spriteContainer[index] = std::make_pair(sprite, gid);
    // From now on the tile draws only as the sprite.
    if (tiles[index] != 0) {
        tiles[index] = 0;
        tilesChanged();
    }
    return sprite;
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate) { setTileGID(gid, tileCoordinate, 0); }

// A tile lives either as a word in the array or as a sprite, and the change goes to whichever
// holds it. The GID is expected without flag bits, since it is compared with a stripped one and
// the flags are merged in separately.
void TMXLayer::setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    if (index < 0) return;
    uint32_t currentFlags = 0;
    const uint32_t currentGid = getTileGIDAt(tileCoordinate, &currentFlags);
    if (currentGid == gid && currentFlags == flags) return;
    // GID 0 means an empty tile, so it goes through removal, which also takes away a sprite; the
    // flags are then ignored.
    if (gid == 0) {
        removeTileAt(tileCoordinate);
        return;
    }
    const uint32_t word = gid | flags;
    const auto it = spriteContainer.find(index);
    if (currentGid != 0 && it != spriteContainer.end()) {
        Sprite* sprite = it->second.first;
        const Rect rect = tmx::rectInPoints(tileSet, gid);
        // A sprite is changed in place, with no tilesChanged call, because its tile has no quad in
        // the buffers.
        sprite->setTextureRect(rect, false, rect.size);
        reorderChild(sprite, static_cast<int32_t>(index));
        if (flags) setupTileSprite(sprite, tileCoordinate, word);
        it->second.second = word;
    } else if (tiles[index] != word) {
        tiles[index] = word;
        tilesChanged();
    }
}

// Clears whichever form the tile has. Only a batched tile needs the quads rebuilt; a sprite leaves
// through removeChild below, which also drops its entry.
void TMXLayer::removeTileAt(const Vec2& tileCoordinate) {
    const int64_t index = tmx::tileIndexAt(layerSize, tiles, tileWords, tileCoordinate);
    if (index < 0 || getTileGIDAt(tileCoordinate) == 0) return;
    if (tiles[index] != 0) {
        tiles[index] = 0;
        tilesChanged();
    }
    const auto it = spriteContainer.find(index);
    if (it != spriteContainer.end()) removeChild(it->second.first, true);
}

// Removing a tile's sprite removes the tile as well: getTileAt has already zeroed its word, so
// once the entry is gone the GID reads 0.
void TMXLayer::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    const auto it = spriteContainer.find(child->getTag());
    // The pointer is compared too, because an unrelated child may carry the same tag number. The
    // entry goes before the base call, which may release the child.
    if (it != spriteContainer.end() && it->second.first == child) spriteContainer.erase(it);
    Node::removeChild(child, cleanup);
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, uint32_t word) {
    if (!sprite) return;
    tmx::setupTileSprite(sprite, getPositionAt(tileCoordinate), static_cast<float>(vertexZForTile(tileCoordinate)),
                         getOpacity(), word);
}

// [SECTION] Buffers and culling

void TMXLayer::buildQuads() {
    const float scale = contentScale();
    const float tileW = tileSet->tileSize.width / scale;
    const float tileH = tileSet->tileSize.height / scale;
    const float imageW = tileSet->imageSize.width;
    const float imageH = tileSet->imageSize.height;
    const size_t count = layerWords(layerSize);
    const int64_t width = count ? static_cast<int64_t>(layerSize.width) : 0;
    const int64_t height = count ? static_cast<int64_t>(layerSize.height) : 0;
    // Never below 1, so the empty word 0 is skipped even if the tileset claims a first GID of 0 or
    // less.
    const uint32_t firstGid = std::max<uint32_t>(1, static_cast<uint32_t>(std::max(0, tileSet->firstGid)));

    // The buffers hold the tiles there are, not the layer's area: a large layer with few tiles
    // costs few quads.
    size_t drawable = 0;
    for (size_t i = 0; i < count; ++i)
        if ((wordAt(static_cast<int64_t>(i)) & kTMXFlippedMask) >= firstGid) ++drawable;
    // Up to 16,384 quads the indices fit 16 bits; past that they need 32-bit indices.
    wideIndices = static_cast<int64_t>(drawable) > kNarrowQuadLimit &&
                  Configuration::getInstance()->checkForGLExtension("GL_OES_element_index_uint");
    // Cleared before the allocations, so if they fail no groups from an earlier build remain for
    // cullTiles to use.
    vertexZOffsets.clear();
    try {
        // Maps each tile of the layer to its quad number, with -1 for a tile that has none.
        tileToQuadIndex.assign(count, -1);
        quads.assign(drawable, TexturedQuad());
        quads.shrink_to_fit();
        indices.assign(6 * drawable, 0);
        indices.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // The layer limit keeps real maps far below this; one raised past the memory draws nothing.
        logWarning("FastTMXLayer: layer %s: no memory for the quads of %zu tiles; it draws nothing", layerName.c_str(),
                   drawable);
        tileToQuadIndex.clear();
        quads.clear();
        indices.clear();
        quads.shrink_to_fit();
        indices.shrink_to_fit();
        tileToQuadIndex.shrink_to_fit();
        // Counts as built although nothing was, so the allocation and the warning are not repeated
        // on every draw; the next tile change tries again. The empty tileToQuadIndex makes
        // cullTiles stop early.
        quadsDirty = false;
        return;
    }

    int32_t quad = 0;
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const int64_t tileIndex = x + y * width;
            const uint32_t word = wordAt(tileIndex);
            // A GID below the tileset is none of its tiles: its rectangle would lie outside the image.
            if ((word & kTMXFlippedMask) < firstGid) continue;
            tileToQuadIndex[static_cast<size_t>(tileIndex)] = quad;

            const Vec2 coordinate(static_cast<float>(x), static_cast<float>(y));
            const Vec2 p = getPositionAt(coordinate);
            const int z = vertexZForTile(coordinate);
            // For now this holds the number of quads per Z; the loop after the tiles turns the
            // numbers into start positions.
            vertexZOffsets[z] += 1;

            const bool diagonal = (word & kTMXTileDiagonalFlag) != 0;
            // A diagonal flip exchanges the axes, so the quad's sides swap: a tile 32 wide and 48
            // high covers 48 by 32.
            const float dx = diagonal ? tileH : tileW;
            const float dy = diagonal ? tileW : tileH;
            // Node y grows upwards, so "bottom" is in fact the upper edge on screen. The bl and br
            // corners use it and are given t0, the rectangle's origin row, which is what keeps the
            // image upright.
            float left = p.x, right = p.x + dx, top = p.y, bottom = p.y + dy;
            // Swapping the edges while the texture coordinates stay fixed mirrors the image. With
            // a diagonal flip as well, the mirroring applies to the already transposed tile.
            if (word & kTMXTileVerticalFlag) std::swap(top, bottom);
            if (word & kTMXTileHorizontalFlag) std::swap(left, right);

            TexturedQuad& q = quads[static_cast<size_t>(quad)];
            const float zf = static_cast<float>(z);
            if (diagonal) {
                // Transposes the image: its s axis now runs down the screen and its t axis to the
                // right, so the bl and tr corners keep their places while br and tl trade theirs.
                q.bl.vertices = Vec3(left, bottom, zf);
                q.br.vertices = Vec3(left, top, zf);
                q.tl.vertices = Vec3(right, bottom, zf);
                q.tr.vertices = Vec3(right, top, zf);
            } else {
                q.bl.vertices = Vec3(left, bottom, zf);
                q.br.vertices = Vec3(right, bottom, zf);
                q.tl.vertices = Vec3(left, top, zf);
                q.tr.vertices = Vec3(right, top, zf);
            }

            const Rect r = tileSet->getRectForGID(word);
            // The rectangle and the image size are both in pixels, so no content scale applies: a
            // 32-pixel tile at x = 64 in an image 256 wide spans 0.25 to 0.375.
            const float s0 = r.origin.x / imageW;
            const float s1 = s0 + r.size.width / imageW;
            const float t0 = r.origin.y / imageH;
            const float t1 = t0 + r.size.height / imageH;
            q.bl.texCoords = {s0, t0};
            q.br.texCoords = {s1, t0};
            q.tl.texCoords = {s0, t1};
            q.tr.texCoords = {s1, t1};

            const Color4B white(255, 255, 255, 255);
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = white;
            ++quad;
        }
    }

    // Running sum that gives each Z group its own block of quad slots, large enough for all its
    // tiles: counts of 10, 4 and 7 become starts of 0, 10 and 14.
    int before = 0;
    for (auto& entry : vertexZOffsets) {
        const int countOfZ = entry.second;
        entry.second = before;
        before += countOfZ;
    }

    uploadVertices();
    quadsDirty = false;
}

void TMXLayer::uploadVertices() {
    // Index buffer bindings are recorded in whichever vertex array object is bound, so none is
    // left bound while buffers are handled.
    GLStateCache::bindVAO(0);
    const int vertexCount = static_cast<int>(4 * quads.size());
    if (vertexCount == 0) return;
    // A layer resized since the buffers were made needs buffers of its new size.
    if (vertexBuffer && vertexBuffer->getVertexNumber() != vertexCount) {
        // The primitives were created on the old vertex data, so they go together with it;
        // updateDrawRanges makes new ones.
        primitives.clear();
        vertexData = nullptr;
        vertexBuffer = nullptr;
    }
    if (!vertexBuffer) {
        vertexBuffer = VertexBuffer::create(static_cast<int>(sizeof(TexturedVertex)), vertexCount);
        vertexData = VertexData::create();
        if (!vertexBuffer || !vertexData) {
            logWarning("FastTMXLayer: layer %s: no vertex buffer for %d vertices", layerName.c_str(), vertexCount);
            // Both are reset together, so updateDrawRanges sees no vertex data and returns, and
            // the next rebuild tries again.
            vertexBuffer = nullptr;
            vertexData = nullptr;
            return;
        }
        // The three streams describe one interleaved TexturedVertex. Types and sizes must match
        // that struct: three floats, four bytes normalised from 0..255 to 0..1, and two floats.
        StreamAttribute position;
        position.semantic = GLProgram::VERTEX_ATTRIB_POSITION;
        position.type = GL_FLOAT;
        position.size = 3;
        position.offset = static_cast<int>(offsetof(TexturedVertex, vertices));
        StreamAttribute colour;
        colour.semantic = GLProgram::VERTEX_ATTRIB_COLOR;
        colour.type = GL_UNSIGNED_BYTE;
        colour.size = 4;
        colour.normalize = true;
        colour.offset = static_cast<int>(offsetof(TexturedVertex, colors));
        StreamAttribute texCoord;
        texCoord.semantic = GLProgram::VERTEX_ATTRIB_TEX_COORD;
        texCoord.type = GL_FLOAT;
        texCoord.size = 2;
        texCoord.offset = static_cast<int>(offsetof(TexturedVertex, texCoords));
        vertexData->setStream(vertexBuffer, position);
        vertexData->setStream(vertexBuffer, colour);
        vertexData->setStream(vertexBuffer, texCoord);
    }
    vertexBuffer->updateVertices(quads.data(), vertexCount, 0);
}

// Uploads the whole index array, visible or not, so the buffer keeps its size while the view moves
// and only the primitives' ranges change.
void TMXLayer::uploadIndices() {
    const int indexCount = static_cast<int>(indices.size());
    if (indexCount == 0) return;
    // Up to 16,384 quads the indices fit 16 bits; past that they need 32-bit indices.
    const IndexBuffer::IndexType type =
        wideIndices ? IndexBuffer::IndexType::INDEX_TYPE_UINT_32 : IndexBuffer::IndexType::INDEX_TYPE_SHORT_16;
    if (indexBuffer && (indexBuffer->getIndexNumber() != indexCount || indexBuffer->getType() != type)) {
        // Existing primitives refer to the old index buffer and would go on drawing from it.
        primitives.clear();
        indexBuffer = nullptr;
    }
    if (!indexBuffer) {
        indexBuffer = IndexBuffer::create(type, indexCount);
        if (!indexBuffer) {
            logWarning("FastTMXLayer: layer %s: no index buffer for %d indices", layerName.c_str(), indexCount);
            return;
        }
    }
    if (wideIndices) {
        indexBuffer->updateIndices(indices.data(), indexCount, 0);
        return;
    }
    // No value is cut off by the narrowing: without wide indices cullTiles skips quads from 16,384
    // on, and the last one allowed ends at 16,383 * 4 + 3 = 65,535.
    std::vector<uint16_t> narrow(indices.begin(), indices.end());
    indexBuffer->updateIndices(narrow.data(), indexCount, 0);
}

// Takes the window in node points, finds the tiles it touches and writes their indices packed at
// the front of each Z group's block. vertexZCounts ends up with the number of visible quads per
// group, which updateDrawRanges needs.
void TMXLayer::cullTiles(const Rect& visibleRect) {
    const float scale = contentScale();
    const Size mapTile(mapTileSize.width / scale, mapTileSize.height / scale);
    const Size tile(tileSet->tileSize.width / scale, tileSet->tileSize.height / scale);
    const Mat4 nodeToTile = tileToNodeTransform.getInversed();
    Rect rect = transformedBounds(visibleRect, nodeToTile);

    // A tile's position is its lower edge, so in tile space row r spans r - 1 to r; the shift
    // makes it r to r + 1. With 10 rows of 32 points and a window from y = 0 to 320, the range
    // -1..9 becomes 0..10, which is rows 0 to 9.
    rect.origin.y += 1;
    // The sizes are rounded outwards while the origin is still fractional, so the origin must be
    // floored last. From x = 1.5 with width 3 this gives 5 - 1 = 4 columns, starting at 1.
    rect.size.width = std::ceil(rect.origin.x + rect.size.width) - std::floor(rect.origin.x);
    rect.size.height = std::ceil(rect.origin.y + rect.size.height) - std::floor(rect.origin.y);
    rect.origin = Vec2(std::floor(rect.origin.x), std::floor(rect.origin.y));

    // Tileset tiles larger than the map's reach into the window from tiles outside it.
    float overX = 0, overY = 0;
    // The longer side is used for both axes because a diagonal flip can turn it either way.
    const float m = std::max(tile.width, tile.height);
    if (layerOrientation == TMXMapInfo::TMXOrientationOrtho) {
        // Number of extra tiles to take in on each side: 64-point tiles on a 32-point grid give
        // ceil(2) - 1 = 1, and tiles that fit the grid give 0.
        overX = std::max(0.0f, std::ceil(m / mapTile.width) - 1);
        overY = std::max(0.0f, std::ceil(m / mapTile.height) - 1);
    } else if (layerOrientation == TMXMapInfo::TMXOrientationIso) {
        // Only the part that sticks out past the map tile is carried into tile space, and only the
        // extent of the result is used, since its position means nothing here.
        const Rect extra(0, 0, std::max(0.0f, m - mapTile.width), std::max(0.0f, m - mapTile.height));
        const Rect over = transformedBounds(extra, nodeToTile);
        overX = std::ceil(over.origin.x + over.size.width) - std::floor(over.origin.x);
        overY = std::ceil(over.origin.y + over.size.height) - std::floor(over.origin.y);
    }

    // Emptied before the early return, so that updateDrawRanges then sets every range to zero.
    vertexZCounts.clear();
    // Without quads (no usable size, or no memory for them) there is nothing to cull.
    if (tileToQuadIndex.empty()) return;
    // Each count begins as the group's first slot and serves as a write cursor in the loop below.
    for (const auto& entry : vertexZOffsets) vertexZCounts[entry.first] = entry.second;

    const int64_t width = static_cast<int64_t>(layerSize.width);
    const int64_t height = static_cast<int64_t>(layerSize.height);
    const int64_t yBegin = clampedBound(rect.origin.y - overY, height);
    const int64_t yEnd = clampedBound(std::min(rect.origin.y + rect.size.height + overY, static_cast<float>(height)), height);
    const int64_t xBegin = clampedBound(rect.origin.x - overX, width);
    const int64_t xEnd = clampedBound(std::min(rect.origin.x + rect.size.width + overX, static_cast<float>(width)), width);

    bool dropped = false;
    for (int64_t y = yBegin; y < yEnd; ++y) {
        for (int64_t x = xBegin; x < xEnd; ++x) {
            const int64_t tileIndex = x + y * width;
            const int32_t q = tileToQuadIndex[static_cast<size_t>(tileIndex)];
            if (q < 0) continue;
            // Without 32-bit indices a quad number past 16 bits cannot be drawn at all.
            if (!wideIndices && q >= kNarrowQuadLimit) {
                dropped = true;
                continue;
            }
            const int z = vertexZForTile(Vec2(static_cast<float>(x), static_cast<float>(y)));
            // The cursor cannot run into the next group, since buildQuads reserved a slot for
            // every tile with this Z.
            const int k = vertexZCounts[z]++;
            uint32_t* out = &indices[6 * static_cast<size_t>(k)];
            // Two triangles that share corners 1 and 2: quad 5 becomes 20, 21, 22 and 23, 22, 21.
            const uint32_t base = static_cast<uint32_t>(q) * 4;
            out[0] = base;
            out[1] = base + 1;
            out[2] = base + 2;
            out[3] = base + 3;
            out[4] = base + 2;
            out[5] = base + 1;
        }
    }
    if (dropped && !warnedNarrowIndices) {
        // Culling repeats whenever the view changes, so the warning is given once per layer.
        warnedNarrowIndices = true;
        logWarning("FastTMXLayer: layer %s: tiles past the first %lld need 32-bit indices, which this GL lacks; they are "
            "not drawn",
            layerName.c_str(), static_cast<long long>(kNarrowQuadLimit));
    }

    for (const auto& entry : vertexZOffsets) {
        auto it = vertexZCounts.find(entry.first);
        if (it == vertexZCounts.end()) continue;
        // Taking the start off the cursor leaves the visible count: a group starting at 10 whose
        // cursor reached 13 has 3 quads. Groups with none are erased.
        it->second -= entry.second;
        if (it->second == 0) vertexZCounts.erase(it);
    }
}

// Points one primitive per Z group at its packed indices, reusing those from earlier draws. It
// must follow cullTiles and uploadIndices, which supply the counts and the buffer.
void TMXLayer::updateDrawRanges() {
    if (!vertexData || !indexBuffer) return;
    // A group with nothing in view draws nothing: its old range would name quads rebuilt since.
    for (auto& entry : primitives) entry.second->setCount(0);
    for (const auto& entry : vertexZCounts) {
        const int z = entry.first;
        // Starts and counts are kept in quads, and each quad has six indices: a group starting at
        // 10 with 3 visible quads draws 18 indices from index 60.
        const int start = vertexZOffsets.at(z) * 6;
        const int count = entry.second * 6;
        auto it = primitives.find(z);
        if (it != primitives.end()) {
            it->second->setCount(count);
            it->second->setStart(start);
            continue;
        }
        Primitive* primitive = Primitive::create(vertexData, indexBuffer, GL_TRIANGLES);
        if (!primitive) continue;
        primitive->setCount(count);
        primitive->setStart(start);
        primitives.insert(z, primitive);
    }
}

// Rebuilds quads only after tile changes, and culls again only when the flags or the layer's own
// state call for it. The steps inside depend on each other: culling needs the quad table, the
// upload needs the culled indices, and the ranges need both.
void TMXLayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || !tileSet || !texture) return;
    if (quadsDirty) buildQuads();
    if (flags != 0 || dirty || quadsDirty) {
        const Size window = Director::getInstance()->getWinSize();
        // The window is carried back through the inverse transform, so culling works in the
        // layer's own points however the layer is moved, scaled or rotated.
        const Rect visible = transformedBounds(Rect(0, 0, window.width, window.height), transform.getInversed());
        cullTiles(visible);
        uploadIndices();
        updateDrawRanges();
        dirty = false;
    }
    while (renderCommands.size() < primitives.size()) renderCommands.push_back(new PrimitiveCommand());
    size_t next = 0;
    for (const auto& entry : primitives) {
        Primitive* primitive = entry.second;
        if (primitive->getCount() < 1) continue;
        // Commands are reused from draw to draw and filled in afresh each time, because the
        // transform and the set of groups in view may have changed.
        PrimitiveCommand* command = renderCommands[next++];
        command->init(static_cast<float>(entry.first), texture->getName(), getGLProgramState(),
                      BlendFunc::ALPHA_NON_PREMULTIPLIED, primitive, transform);
        renderer->addCommand(command);
    }
}

} // namespace experimental
} // namespace ge
