// The tile-map reader: ge::TMXMapInfo turns a TMX document (a file, or XML text in memory) into
// records of its layers (ge::TMXLayerInfo), tilesets (ge::TMXTilesetInfo) and object groups,
// with the map's, layers', groups', objects' and tiles' properties. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "2d/tilemaps/TMXObjectGroup.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/SAXParser.h"

namespace ge {

// Flags of a tile word; the low 29 bits are the global tile id (0 = no tile).
enum : uint32_t {
    kTMXTileHorizontalFlag = 0x80000000u,
    kTMXTileVerticalFlag = 0x40000000u,
    kTMXTileDiagonalFlag = 0x20000000u,
    kTMXFlippedAll = kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag,
    kTMXFlippedMask = ~kTMXFlippedAll,
};

// The words of a layer's tile array (integer part of width x height); 0 when the size is no
// usable count or passes the layer limit.
size_t layerWords(const Size& layerSize);
// True when a usable size holds more tiles than a layer may have (TMXMapInfo::getMaxLayerTiles).
bool layerPassesLimit(const Size& layerSize);

// One tile layer. Its tile array, width x height words row after row from the top row, is a
// malloc block freed with the record while it owns it; a layer node that takes it over clears
// ownTiles.
class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    ValueMap& getProperties() { return properties; }
    void setProperties(const ValueMap& map) { properties = map; }

    ValueMap properties;
    std::string name;
    Size layerSize;  // tiles
    uint32_t* tiles = nullptr;
    bool visible = true;
    uint8_t opacity = 255;
    bool ownTiles = true;
    Vec2 offset;  // tiles
};

class TMXTilesetInfo : public Ref {
public:
    TMXTilesetInfo() = default;
    ~TMXTilesetInfo() override = default;

    // The pixel rectangle of the tile in the tileset image (flag bits ignored).
    Rect getRectForGID(uint32_t gid) const;

    std::string name;
    int firstGid = 0;
    Size tileSize;  // pixels
    int spacing = 0;
    int margin = 0;
    std::string sourceImage;
    Size imageSize;  // pixels; zero until a layer sets up its tiles
};

class TMXMapInfo : public Ref, public SAXDelegator {
public:
    enum Orientation { TMXOrientationOrtho = 0, TMXOrientationHex = 1, TMXOrientationIso = 2, TMXOrientationStaggered = 3 };
    // Which record a following "property" element belongs to.
    enum ParentElement {
        TMXPropertyNone = 0,
        TMXPropertyMap = 1,
        TMXPropertyLayer = 2,
        TMXPropertyObjectGroup = 3,
        TMXPropertyObject = 4,
        TMXPropertyTile = 5,
    };
    // How the current layer's data is given, or-ed together.
    enum LayerAttrib {
        TMXLayerAttribNone = 1 << 0,
        TMXLayerAttribBase64 = 1 << 1,
        TMXLayerAttribGzip = 1 << 2,
        TMXLayerAttribZlib = 1 << 3,
    };

    // Null when the file cannot be read or is empty.
    static TMXMapInfo* create(const std::string& tmxFile);
    // Null for empty text; image and tileset paths resolve against resourcePath.
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The most tiles (width x height) one layer may have: past it a layer gets no tile array
    // and no layer node is built for it. Starts from the setting GE_MAX_LAYER_TILES in the
    // environment, else kDefaultMaxLayerTiles; 0 restores that.
    static size_t getMaxLayerTiles();
    static void setMaxLayerTiles(size_t tiles);
    static constexpr size_t kDefaultMaxLayerTiles = size_t(1024) * 1024;
    // The most tiles all layers of one map may have together: a layer that takes the sum past
    // it is left out of the map (no record), so a file cannot repeat a layer its way past the
    // layer limit. Setting GE_MAX_MAP_TILES; 0 restores kDefaultMaxMapTiles.
    static size_t getMaxMapTiles();
    static void setMaxMapTiles(size_t tiles);
    static constexpr size_t kDefaultMaxMapTiles = size_t(2) * 1024 * 1024;

    TMXMapInfo();
    ~TMXMapInfo() override;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    int getOrientation() const { return orientation; }
    void setOrientation(int value) { orientation = value; }
    const Size& getMapSize() const { return mapSize; }
    void setMapSize(const Size& size) { mapSize = size; }
    const Size& getTileSize() const { return tileSize; }
    void setTileSize(const Size& size) { tileSize = size; }
    Vector<TMXLayerInfo*>& getLayers() { return layers; }
    void setLayers(const Vector<TMXLayerInfo*>& list) { layers = list; }
    Vector<TMXTilesetInfo*>& getTilesets() { return tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& list) { tilesets = list; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& list) { objectGroups = list; }
    int getParentElement() const { return parentElement; }
    void setParentElement(int element) { parentElement = element; }
    int getParentGID() const { return parentGID; }
    void setParentGID(int gid) { parentGID = gid; }
    int getLayerAttribs() const { return layerAttribs; }
    void setLayerAttribs(int attribs) { layerAttribs = attribs; }
    bool isStoringCharacters() const { return storingCharacters; }
    void setStoringCharacters(bool storing) { storingCharacters = storing; }
    ValueMap& getProperties() { return properties; }
    void setProperties(const ValueMap& map) { properties = map; }
    ValueMapIntKey& getTileProperties() { return tileProperties; }
    void setTileProperties(const ValueMapIntKey& map) { tileProperties = map; }
    const std::string& getCurrentString() const { return currentString; }
    void setCurrentString(const std::string& text) { currentString = text; }
    const std::string& getTMXFileName() const { return tmxFileName; }
    void setTMXFileName(const std::string& fileName) { tmxFileName = fileName; }

    void onElementStart(void* ctx, const char* name, const char** atts) override;
    void onElementEnd(void* ctx, const char* name) override;
    void onText(void* ctx, const char* text, int len) override;

private:
    void beginParse(const std::string& tmxFile, const std::string& resourcePath);
    // The directory images and external tilesets resolve against, with its trailing "/".
    std::string mapDirectory() const;
    // Whether the path names the map file being read.
    bool isMapFile(const std::string& path) const;
    void startTileset(const ValueMap& attributes);
    void startTile(const ValueMap& attributes);
    void startLayer(const ValueMap& attributes);
    void startData(const ValueMap& attributes);
    void startObject(const ValueMap& attributes);
    void startProperty(const ValueMap& attributes);
    void startPoints(const ValueMap& attributes, const char* key);
    void endData();
    // The map file's name for log lines, or what stands in for it when the map came as text.
    std::string sourceName() const;

    int orientation = TMXOrientationOrtho;
    Size mapSize;
    Size tileSize;
    Vector<TMXLayerInfo*> layers;
    Vector<TMXTilesetInfo*> tilesets;
    Vector<TMXObjectGroup*> objectGroups;
    int parentElement = TMXPropertyNone;
    int parentGID = 0;
    int layerAttribs = 0;
    bool storingCharacters = false;
    ValueMap properties;
    int xmlTileIndex = 0;
    std::string tmxFileName;
    std::string resourcePath;
    std::string currentString;
    ValueMapIntKey tileProperties;
    int currentFirstGID = -1;
    bool recordFirstGID = true;
    // Inside an external tileset file: its own "source" is not followed (no recursion).
    bool inExternalTileset = false;
    // Open elements of the external file that are not its tilesets' (their content is skipped).
    int externalSkipDepth = 0;
    // An external tileset file is read once per map, whatever its spelling: a map naming it
    // again gets a copy of what it gave, at its new first GID.
    struct ExternalTilesets {
        std::vector<RefPtr<TMXTilesetInfo>> tilesets;
        std::vector<std::pair<int, ValueMap>> tileProperties;  // by the tile's id in its tileset
    };
    std::map<std::string, ExternalTilesets> externalTilesetsRead;
    std::vector<int> externalTileGids;  // the tiles given properties by the file being read
    bool repeatExternalTilesets(const ExternalTilesets& read, int firstGid);
    // Tiles of the layers kept so far, and whether the layer being read was left out for them.
    double mapTiles = 0;
    bool skippingLayer = false;
};

} // namespace ge
