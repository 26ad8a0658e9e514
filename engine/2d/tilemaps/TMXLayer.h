// ge::TMXLayer: one tile layer of a TMX map as a sprite batch: every tile is a quad of the batch's
// texture atlas, kept in tile order, drawn in one batch command. One reused sprite lays out
// quads; a real sprite child exists only for a tile fetched with getTileAt. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/sprites/SpriteBatchNode.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

struct PlainArray;
class Sprite;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

class TMXLayer : public SpriteBatchNode {
public:
    // Null (logged) without a tileset, when its image does not load or the batch cannot be made.
    // Takes over the record's tile array when it succeeds.
    static TMXLayer* create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    // Scripts construct one with new and initialise it with initWithTilesetInfo.
    TMXLayer();
    ~TMXLayer() override;

    bool initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Lays out a quad for every tile of the tileset, in tile order.
    void setupTiles();

    // Tile coordinates count x to the right and y down from the top row, in whole tiles; one
    // outside the layer, or any after releaseMap, is no tile (0 or null, and set and remove
    // change nothing).
    // The GID without flags (the flags into flags when given).
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags = nullptr);
    // The tile's sprite, made on first request (without the tile's flips); null for an empty tile.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate);
    void setTileGID(uint32_t gid, const Vec2& tileCoordinate, uint32_t flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // The tile's bottom-left corner in points.
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;
    Value getProperty(const std::string& propertyName) const;
    // Frees the tile array and the atlas index array; the quads laid out keep drawing.
    void releaseMap();
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, uint32_t word);

    const std::string& getLayerName() const { return layerName; }
    void setLayerName(const std::string& name) { layerName = name; }
    const Size& getLayerSize() const { return layerSize; }
    void setLayerSize(const Size& size) { layerSize = size; }
    const Size& getMapTileSize() const { return mapTileSize; }
    void setMapTileSize(const Size& size) { mapTileSize = size; }
    TMXTilesetInfo* getTileSet() const { return tileSet; }
    void setTileSet(TMXTilesetInfo* info);
    int getLayerOrientation() const { return layerOrientation; }
    void setLayerOrientation(int orientation) { layerOrientation = orientation; }
    const ValueMap& getProperties() const { return properties; }
    ValueMap& getProperties() { return properties; }
    void setProperties(const ValueMap& map) { properties = map; }
    uint32_t* getTiles() const { return tiles; }
    // Takes over the array (a malloc block, freed with the layer) and frees the one it held;
    // the array must hold a word for every tile of the layer's size.
    void setTiles(uint32_t* words);

    std::string getDescription() const override;
    using SpriteBatchNode::addChild;
    // Does nothing: tiles come and go through the tile operations.
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    using SpriteBatchNode::removeChild;
    void removeChild(Node* child, bool cleanup) override;

protected:

    int vertexZForTile(const Vec2& tileCoordinate) const;
    void readLayerProperties();
    // Whether a GID is one of the tileset's tiles, so it gets a quad.
    bool hasQuad(uint32_t gid) const;
    Sprite* reuseTileSprite(const Rect& rect);
    // Writes the tile's quad into the atlas at index with the reused sprite; false when the
    // atlas has no room left.
    bool insertQuad(uint32_t word, const Vec2& tileCoordinate, int64_t index);
    void appendTile(uint32_t word, const Vec2& tileCoordinate);
    void insertTile(uint32_t word, const Vec2& tileCoordinate);
    void updateTile(uint32_t word, const Vec2& tileCoordinate);
    // Removes the quad of a tile without a sprite child, and its entry.
    void removeQuadOfTile(int64_t tileIndex);
    // The position of the tile's quad in the atlas, or -1 when it has none.
    int64_t atlasIndexOfTile(int64_t tileIndex) const;
    int64_t atlasIndexForNewTile(int64_t tileIndex) const;
    // Moves the atlas index of every sprite child at or after index by delta.
    void shiftChildAtlasIndices(int64_t index, int64_t delta);
    int64_t tileIndexOf(const Vec2& tileCoordinate) const;

    std::string layerName;
    uint8_t tileOpacity = 255;  // given to the tiles' quads and sprites
    int vertexZvalue = 0;
    bool useAutomaticVertexZ = false;
    RefPtr<Sprite> reusedTile;
    PlainArray* atlasIndexArray = nullptr;   // owned: entry i is the tile index of quad i
    float contentScaleFactor = 1.0f;
    Size layerSize;    // tiles
    Size mapTileSize;  // pixels
    uint32_t* tiles = nullptr;  // owned (malloc block taken over from the record)
    size_t tileWords = 0;       // how many words tiles holds
    RefPtr<TMXTilesetInfo> tileSet;
    int layerOrientation = 0;
    ValueMap properties;
    bool warnedFullAtlas = false;
};

} // namespace ge
