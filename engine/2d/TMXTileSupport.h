// What the two TMX layer kinds (the sprite-batch layer and the fast one) and their maps share:
// finding a tile of a layer, choosing a layer's tileset, reading the vertex-Z properties, the
// flips of a tile's sprite, and the fields and look-ups of a map. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "2d/TMXMapInfo.h"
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

// The tile's rectangle in the tileset image, in points.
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

// A copy of the entry, or a null Value.
Value valueOf(const ValueMap& map, const std::string& name);

// Places a tile's sprite at position (its bottom-left corner) and z, with the layer's opacity,
// and shows the flips of the tile word: the diagonal bit turns it about its centre.
void setupTileSprite(Sprite* sprite, const Vec2& position, float z, uint8_t opacity, uint32_t word);

// The fields a tiled map copies from its parsed document, and their look-ups.
class TMXMapContents {
public:
    void copyFrom(TMXMapInfo* info);

    // First object group with that name, or null.
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    Value getProperty(const std::string& name) const { return valueOf(properties, name); }
    // The tile's property map as a Value, or a null Value.
    Value getPropertiesForGID(int gid) const;

    Size mapSize;   // tiles
    Size tileSize;  // pixels
    int orientation = TMXMapInfo::TMXOrientationOrtho;
    Vector<TMXObjectGroup*> objectGroups;
    ValueMap properties;
    ValueMapIntKey tileProperties;
};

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

// One child per visible layer record, with z order and tag counting the layers added from 0;
// the map's content size grows to the largest layer extent in each direction.
template <class CreateLayer>
void addVisibleLayers(Node* map, TMXMapInfo* info, CreateLayer&& createLayerFor) {
    int32_t index = 0;
    for (TMXLayerInfo* record : info->getLayers()) {
        if (!record->visible) continue;
        Node* layer = createLayerFor(record);
        if (!layer) continue;
        map->addChild(layer, index, index);
        const Size& own = map->getContentSize();
        const Size& theirs = layer->getContentSize();
        map->setContentSize(Size(std::max(own.width, theirs.width), std::max(own.height, theirs.height)));
        ++index;
    }
}

} // namespace tmx
} // namespace ge
