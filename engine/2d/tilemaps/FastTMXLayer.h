// ge::experimental::TMXLayer: a TMX tile layer for large maps. All its tiles are quads of one GL
// vertex buffer of its own; each draw after a view change culls them to the window and draws
// the visible ones through an index buffer, one command per vertex-Z group. A tile fetched with
// getTileAt leaves the buffer and draws as an ordinary sprite child. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "2d/node/Node.h"
#include "base/Map.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class IndexBuffer;
class Primitive;
class PrimitiveCommand;
class Sprite;
class Texture2D;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;
class VertexBuffer;
class VertexData;

namespace experimental {

class TMXLayer : public Node {
public:
    TMXLayer();
    // Null (logged) without a tileset or when its image does not load: such a layer could draw
    // nothing. Takes over the record's tile array when it succeeds.
    static TMXLayer* create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    ~TMXLayer() override;

    bool initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // The tileset's image size, aliased filtering and the layer's vertex-Z properties.
    void setupTiles();

    // Tile coordinates count x to the right and y down from the top row, in whole tiles; one
    // outside the layer is no tile (0 or null, and set and remove change nothing).
    // The GID without flags (the flags into flags when given); a tile turned into a sprite
    // answers the word kept with its sprite.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags = nullptr);
    // The tile's sprite, made on first request; null for an empty tile.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // The tile's bottom-left corner in points.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    Value getProperty(const std::string& propertyName) const;
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, uint32_t word);

    const std::string& getLayerName() const { return layerName; }
    void setLayerName(const std::string& name) { layerName = name; }
    // A new size, tile size or orientation places the tiles anew at the next draw, which sizes
    // the buffers for a new size; words past the tile array read as empty.
    const Size& getLayerSize() const { return layerSize; }
    void setLayerSize(const Size& size);
    const Size& getMapTileSize() const { return mapTileSize; }
    void setMapTileSize(const Size& size);
    TMXTilesetInfo* getTileSet() const { return tileSet; }
    void setTileSet(TMXTilesetInfo* info);
    int getLayerOrientation() const { return layerOrientation; }
    void setLayerOrientation(int orientation);
    const ValueMap& getProperties() const { return properties; }
    ValueMap& getProperties() { return properties; }
    void setProperties(const ValueMap& map) { properties = map; }

    std::string getDescription() const override;
    using Node::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:

    // The tile word under an index, 0 past the tile array.
    uint32_t wordAt(int64_t tileIndex) const;
    int vertexZForTile(const Vec2& tileCoordinate) const;
    void computeTileToNodeTransform();
    void buildQuads();
    void uploadVertices();
    void uploadIndices();
    void cullTiles(const Rect& visibleRect);
    void updateDrawRanges();
    void tilesChanged() { dirty = quadsDirty = true; }

    std::string layerName;
    Size layerSize;    // tiles
    Size mapTileSize;  // pixels
    uint32_t* tiles = nullptr;  // owned (malloc block taken over from the record)
    size_t tileWords = 0;       // how many words tiles holds
    RefPtr<TMXTilesetInfo> tileSet;
    int layerOrientation = 0;
    ValueMap properties;
    RefPtr<Texture2D> texture;
    // Tiles turned into sprites, by tile index: the sprite (a child) and its tile word.
    std::map<int64_t, std::pair<Sprite*, uint32_t>> spriteContainer;
    int vertexZvalue = 0;
    bool useAutomaticVertexZ = false;
    Mat4 tileToNodeTransform;
    bool quadsDirty = true;
    std::vector<int32_t> tileToQuadIndex;  // -1 for a tile without a quad
    std::vector<TexturedQuad> quads;       // one per tile the layer shows, in tile order
    // 6 per tile; narrowed to 16 bits at upload unless wideIndices.
    std::vector<uint32_t> indices;
    std::map<int, int> vertexZOffsets;            // vertex Z to its first quad position
    std::unordered_map<int, int> vertexZCounts;  // while culling
    std::vector<PrimitiveCommand*> renderCommands;  // owned
    bool dirty = true;
    RefPtr<VertexBuffer> vertexBuffer;
    RefPtr<VertexData> vertexData;
    RefPtr<IndexBuffer> indexBuffer;
    ge::Map<int, Primitive*> primitives;   // by vertex Z
    bool wideIndices = false;  // 32-bit indices, for layers of more tiles than 16 bits number
    bool warnedNarrowIndices = false;
};

} // namespace experimental
} // namespace ge
