// What the two TMX layer kinds (the sprite-batch layer and the fast one) and their maps share:
// finding a tile of a layer, choosing a layer's tileset, its offset, the vertex-Z properties, the
// flips of a tile's sprite, and the fields and look-ups of a map. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/tilemaps/TMXMapInfo.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class GLProgramState;
class Sprite;
class Texture2D;

namespace tmx {

// The tile index (x + y x width) of a whole coordinate inside a layer whose tile array holds
// `words` words; -1 outside the layer or the array, between tiles, or without an array.
int64_t tileIndexAt(const Size& layerSize, const uint32_t* tiles, size_t words, const Vec2& coordinate);

// The tileset of the layer's greatest GID: searched from the last tileset to the first, the
// first tile word at or above a tileset's first GID selects it. Null when none does.
TMXTilesetInfo* findTilesetForLayer(TMXLayerInfo* layer, TMXMapInfo* info);

// The tile's rectangle in the tileset image, in points; empty without a tileset.
Rect rectInPoints(const TMXTilesetInfo* tileset, uint32_t gid);

// "ge_vertexz" and "ge_alpha_func" of a layer.
struct VertexZProperties {
    bool present = false;    // "ge_vertexz" given
    bool automatic = false;  // its value is "automatic"
    int value = 0;           // else its value as a number
    float alphaValue = 0;    // "ge_alpha_func" (0 when absent), for automatic layers only
};
VertexZProperties readVertexZProperties(const ValueMap& properties);

// Makes the alpha-test program current with its threshold set; the program's state, or null
// when the program is missing.
GLProgramState* alphaTestProgramState(float alphaValue);

// Where a layer's offset (in tiles) puts it, in pixels, for the map's orientation: ortho and
// iso as their grids run, staggered by half a tile on odd rows, nothing for the others.
Vec2 layerOffsetInPixels(const Vec2& offset, const Size& tileSize, int orientation);

// A copy of the entry, or a null Value.
Value valueOf(const ValueMap& map, const std::string& name);

// Places a tile's sprite at position (its bottom-left corner) and z, with the layer's opacity,
// and shows the flips of the tile word: the diagonal bit turns it about its centre.
void setupTileSprite(Sprite* sprite, const Vec2& position, float z, uint8_t opacity, uint32_t word);

// The fields both tiled-map kinds copy from their parsed document, with their accessors and
// look-ups: a mix-in beside ge::Node.
class TMXMapFields {
public:
    // First object group with that name, or null.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    // A copy of the map property, or a null Value.
    Value getProperty(const std::string& propertyName) const { return valueOf(properties, propertyName); }
    // The tile's property map as a Value, or a null Value.
    Value getPropertiesForGID(int gid) const;

    const Size& getMapSize() const { return mapSize; }
    void setMapSize(const Size& size) { mapSize = size; }
    const Size& getTileSize() const { return tileSize; }
    void setTileSize(const Size& size) { tileSize = size; }
    int getMapOrientation() const { return mapOrientation; }
    void setMapOrientation(int orientation) { mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { objectGroups = groups; }
    const ValueMap& getProperties() const { return properties; }
    ValueMap& getProperties() { return properties; }
    void setProperties(const ValueMap& map) { properties = map; }

protected:
    // Map size, tile size, orientation, object groups (the same groups, retained again) and
    // copies of the properties and tile properties.
    void copyFieldsFrom(TMXMapInfo* info);

    Size mapSize;   // tiles
    Size tileSize;  // pixels
    int mapOrientation = TMXMapInfo::TMXOrientationOrtho;
    Vector<TMXObjectGroup*> objectGroups;
    ValueMap properties;
    ValueMapIntKey tileProperties;
};

// False, logged with the layer kind in front, when the record's size passes the limit of tiles
// a layer may have: no layer node is built for it.
bool layerSizeAllowed(const TMXLayerInfo* record, const char* kind);

// The texture of a layer's tileset image from the director's texture cache. Null, logged with
// the layer kind in front, without a tileset or when the image does not load: such a layer
// could draw nothing and is not built.
Texture2D* loadTilesetTexture(TMXTilesetInfo* tileset, const TMXLayerInfo* record, const char* kind);

// A layer node for a visible record: Layer::create with the record's tileset, which takes over
// the tile array, then setupTiles. Null when the layer cannot be made.
template <class Layer>
Layer* createLayer(TMXLayerInfo* record, TMXMapInfo* info) {
    Layer* layer = Layer::create(findTilesetForLayer(record, info), record, info);
    if (!layer) return nullptr;
    record->ownTiles = false;
    layer->setupTiles();
    return layer;
}

} // namespace tmx
} // namespace ge
