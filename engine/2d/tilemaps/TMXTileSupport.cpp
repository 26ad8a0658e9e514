// What both TMX layer kinds and their maps share. Main thread only.
#include "2d/tilemaps/TMXTileSupport.h"

#include <cmath>

#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureCache.h"

namespace ge {
namespace tmx {

// Turns parsed TMX records into what a layer node needs: a tileset and its texture, an offset, a
// depth setting and sprites that show their flips. When a layer is built, findTilesetForLayer
// picks one tileset for the whole layer, and a null result is carried on to loadTilesetTexture,
// which logs why the layer is left out. The free functions keep no state of their own, though
// alphaTestProgramState changes the current GL program. TMXMapFields answers its look-ups from
// fields that copyFieldsFrom takes from the document.
int64_t tileIndexAt(const Size& layerSize, const uint32_t* tiles, size_t words, const Vec2& coordinate) {
    if (!tiles) return -1;
    // The range test below is a negated "inside" test, so NaN, which fails every comparison, is
    // turned away before the casts to integer.
    const float x = coordinate.x;
    const float y = coordinate.y;
    // Tile coordinates come from scripts: anything but a whole tile inside the layer is no tile.
    if (!(x >= 0 && x < std::floor(layerSize.width) && y >= 0 && y < std::floor(layerSize.height))) return -1;
    if (x != std::floor(x) || y != std::floor(y)) return -1;
    // Row by row in 64 bits: in a layer 10 tiles wide, (3, 2) gives 3 + 2 * 10 = 23.
    const int64_t index = static_cast<int64_t>(x) + static_cast<int64_t>(y) * static_cast<int64_t>(layerSize.width);
    // The array may hold fewer words than the layer size implies, so a place inside the layer can
    // still have no word.
    return static_cast<size_t>(index) < words ? index : -1;
}

// Relies on the tilesets standing in ascending order of first GID. With first GIDs 1 and 101, a
// layer holding GIDs 5 and 120 gets the second tileset because 120 >= 101, while a layer holding
// only 5 falls through to the first. A layer of empty cells gets null.
TMXTilesetInfo* findTilesetForLayer(TMXLayerInfo* layer, TMXMapInfo* info) {
    if (!layer || !info || !layer->tiles) return nullptr;
    const size_t words = layerWords(layer->layerSize);
    const auto& tilesets = info->getTilesets();
    for (size_t i = tilesets.size(); i-- > 0;) {
        TMXTilesetInfo* tileset = tilesets.at(i);
        if (!tileset) continue;
        for (size_t k = 0; k < words; ++k) {
            // The flip flags share the word with the GID; left in, they would make a flipped tile
            // compare as a far greater GID and select too late a tileset. GID 0 is an empty cell
            // and selects nothing.
            const uint32_t gid = layer->tiles[k] & kTMXFlippedMask;
            if (gid != 0 && gid >= static_cast<uint32_t>(tileset->firstGid)) return tileset;
        }
    }
    return nullptr;
}

// Tileset rectangles are in pixels, so each part is divided by the content scale: at scale 2, a
// 64-pixel tile at x = 128 becomes 32 wide at x = 64.
Rect rectInPoints(const TMXTilesetInfo* tileset, uint32_t gid) {
    if (!tileset) return Rect::ZERO;
    const Rect pixels = tileset->getRectForGID(gid);
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(pixels.origin.x / scale, pixels.origin.y / scale, pixels.size.width / scale,
                pixels.size.height / scale);
}

VertexZProperties readVertexZProperties(const ValueMap& properties) {
    VertexZProperties result;
    const auto it = properties.find("ge_vertexz");
    if (it == properties.end() || it->second.isNull()) return result;
    result.present = true;
    // Only this exact text selects automatic depth; anything else is read as an integer.
    if (it->second.asString() == "automatic") {
        result.automatic = true;
        const auto alpha = properties.find("ge_alpha_func");
        result.alphaValue = alpha == properties.end() ? 0.0f : alpha->second.asFloat();
    } else {
        result.value = it->second.asInt();
    }
    return result;
}

GLProgramState* alphaTestProgramState(float alphaValue) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    GLProgram* program = state ? state->getGLProgram() : nullptr;
    if (!program) return nullptr;
    // A GL uniform is set on the program in use, so this has to come first. The threshold is kept
    // by the program and not by the returned state: a later call that gets the same program
    // replaces it.
    program->use();
    program->setUniformLocationWith1f(program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), alphaValue);
    return state;
}

Vec2 layerOffsetInPixels(const Vec2& offset, const Size& tileSize, int orientation) {
    const float tw = tileSize.width;
    const float th = tileSize.height;
    switch (orientation) {
    case TMXMapInfo::TMXOrientationOrtho:
        return Vec2(offset.x * tw, -(offset.y * th));
    case TMXMapInfo::TMXOrientationIso:
        // With 64 x 32 tiles, offset (2, 1) gives x = 32 * (2 - 1) = 32 and y = -3 * 32 / 2 = -48.
        return Vec2(tw / 2 * (offset.x - offset.y), (-offset.x - offset.y) * th / 2);
    case TMXMapInfo::TMXOrientationStaggered: {
        // Compared with 0 and not 1, because the remainder of a negative odd row is -1 in C++.
        // With 64 x 32 tiles, offset (1, 3) is on an odd row and gives (64 + 32, -48).
        const float d = static_cast<int64_t>(offset.y) % 2 != 0 ? tw / 2 : 0;
        return Vec2(offset.x * tw + d, offset.y * th * -0.5f);
    }
    default:
        return Vec2(0, 0);
    }
}

Value valueOf(const ValueMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it != map.end() ? it->second : Value();
}

// Anchor, flips and rotation are reset before the word is looked at, so a sprite that showed
// another tile before carries nothing over.
void setupTileSprite(Sprite* sprite, const Vec2& position, float z, uint8_t opacity, uint32_t word) {
    sprite->setPosition(position);
    sprite->setPositionZ(z);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setOpacity(opacity);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    sprite->setRotation(0.0f);
    if (word & kTMXTileDiagonalFlag) {
        // Turned about its centre, so the anchor moves there and the position with it.
        const Size& size = sprite->getContentSize();
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Width and height change places because a quarter turn swaps them: a 32 x 16 tile placed
        // at (0, 0) has its centre at (8, 16) and covers 16 x 32.
        sprite->setPosition(Vec2(position.x + size.height / 2, position.y + size.width / 2));
        // Each flag acts as one mirroring. The diagonal with one other flag makes two, which equal
        // a plain quarter turn; the diagonal alone or with both others makes an odd number, which
        // no turn can show, so those cases flip in x as well.
        const uint32_t flips = word & (kTMXTileHorizontalFlag | kTMXTileVerticalFlag);
        if (flips == kTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flips == kTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flips == (kTMXTileHorizontalFlag | kTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlippedX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlippedX(true);
        }
    } else {
        sprite->setFlippedX((word & kTMXTileHorizontalFlag) != 0);
        sprite->setFlippedY((word & kTMXTileVerticalFlag) != 0);
    }
}

bool layerSizeAllowed(const TMXLayerInfo* record, const char* kind) {
    if (!layerPassesLimit(record->layerSize)) return true;
    logWarning("%s: layer %s of %.0f x %.0f tiles passes the limit of %zu tiles a layer may have (GE_MAX_LAYER_TILES); "
        "it is left out",
        kind, record->name.c_str(), static_cast<double>(record->layerSize.width),
        static_cast<double>(record->layerSize.height), TMXMapInfo::getMaxLayerTiles());
    return false;
}

Texture2D* loadTilesetTexture(TMXTilesetInfo* tileset, const TMXLayerInfo* record, const char* kind) {
    // findTilesetForLayer gives null both for a missing tile array and for tiles that match no
    // tileset, so the record is asked which it was. A layer with only empty cells also ends here.
    if (!tileset) {
        // A layer whose data was never read (an encoding the reader does not read) names that.
        if (!record->tiles)
            logWarning("%s: layer %s has no tile data read; it is left out", kind, record->name.c_str());
        else
            logWarning("%s: layer %s has no tileset for its tiles; it is left out", kind, record->name.c_str());
        return nullptr;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(tileset->sourceImage);
    // A picture refused by its load's budget was said so, naming the load.
    if (!texture && !LoadBudget::exhausted())
        logWarning("%s: layer %s: tileset image %s does not load; the layer is left out", kind, record->name.c_str(),
            tileset->sourceImage.c_str());
    return texture;
}

// [SECTION] Map fields

void TMXMapFields::copyFieldsFrom(TMXMapInfo* info) {
    mapSize = info->getMapSize();
    tileSize = info->getTileSize();
    mapOrientation = info->getOrientation();
    objectGroups = info->getObjectGroups();
    properties = info->getProperties();
    tileProperties = info->getTileProperties();
}

TMXObjectGroup* TMXMapFields::getObjectGroup(const std::string& name) const {
    for (TMXObjectGroup* group : objectGroups)
        if (group && group->getGroupName() == name) return group;
    return nullptr;
}

// The GID is used as the key just as given; flip flags are not masked off here as they are in
// findTilesetForLayer.
Value TMXMapFields::getPropertiesForGID(int gid) const {
    const auto it = tileProperties.find(gid);
    return it != tileProperties.end() ? it->second : Value();
}

} // namespace tmx
} // namespace ge
