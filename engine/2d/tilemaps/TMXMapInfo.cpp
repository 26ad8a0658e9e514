// The tile-map reader: element events of a TMX document into layer, tileset and object-group
// records. Main thread only.
#include "2d/tilemaps/TMXMapInfo.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "base/Base64.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/SizeLimit.h"
#include "base/ZipUtils.h"

namespace ge {

namespace {

// A zero-filled array of the layer's words, or null for none.
uint32_t* newTileArray(const Size& size) {
    const size_t words = layerWords(size);
    return words ? static_cast<uint32_t*>(calloc(words, sizeof(uint32_t))) : nullptr;
}

void setTiles(TMXLayerInfo* layer, uint32_t* tiles) {
    if (layer->ownTiles) free(layer->tiles);
    layer->tiles = tiles;
    layer->ownTiles = true;
}

// A repeated attribute keeps its first value.
ValueMap readAttributes(const char** atts) {
    ValueMap map;
    for (size_t i = 0; atts && atts[i] && atts[i + 1]; i += 2) map.emplace(atts[i], Value(atts[i + 1]));
    return map;
}

const Value& attribute(const ValueMap& map, const char* name) {
    auto it = map.find(name);
    return it != map.end() ? it->second : Value::Empty;
}

// A tile word keeps its flag bits: the text is an unsigned 32-bit number, not a saturated int.
uint32_t tileWord(const Value& value) {
    const std::string text = value.asString();
    return static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
}

// The integer part of a float, kept inside the byte (and 0 for NaN).
uint8_t opacityByte(float opacity) {
    const float scaled = 255 * opacity;
    if (!(scaled > 0)) return 0;
    return scaled >= 255 ? 255 : static_cast<uint8_t>(scaled);
}

// Pieces between single spaces, the empty ones (and a trailing one) kept.
std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1)
        pieces.push_back(text.substr(start, space - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

SizeLimit& maxLayerTiles() {
    static SizeLimit limit("GE_MAX_LAYER_TILES", TMXMapInfo::kDefaultMaxLayerTiles);
    return limit;
}

// The integer part of width x height (infinite for huge sizes), or -1 when the size is no count.
double layerProduct(const Size& size) {
    if (!(size.width >= 0) || !(size.height >= 0)) return -1;
    const double product = std::floor(static_cast<double>(size.width) * static_cast<double>(size.height));
    return product >= 0 ? product : -1;  // infinity times 0 is no count
}

// The integer part of a float inside the int range (0 for NaN), for pixel offsets from a file.
int wholePixels(float value) {
    if (!(value == value)) return 0;
    return static_cast<int>(std::max(-2.0e9f, std::min(2.0e9f, value)));
}

// A point coordinate plus the group's offset, saturated rather than overflowing.
Value pointCoordinate(const std::string& text, float offset) {
    const long long sum = static_cast<long long>(atoi(text.c_str())) + wholePixels(offset);
    return Value(static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, sum))));
}

SizeLimit& maxMapTiles() {
    static SizeLimit limit("GE_MAX_MAP_TILES", TMXMapInfo::kDefaultMaxMapTiles);
    return limit;
}

// What an external tileset file may contribute: its tilesets, their tiles and their properties
// (a map's root element passes through, so a map named as a tileset gives its tilesets).

bool isTilesetElement(const std::string& element) {
    return element == "map" || element == "tileset" || element == "tile" || element == "image" ||
           element == "property";
}

} // namespace

size_t TMXMapInfo::getMaxLayerTiles() { return maxLayerTiles().get(); }

void TMXMapInfo::setMaxLayerTiles(size_t tiles) { maxLayerTiles().set(tiles); }

size_t TMXMapInfo::getMaxMapTiles() { return maxMapTiles().get(); }

void TMXMapInfo::setMaxMapTiles(size_t tiles) { maxMapTiles().set(tiles); }

bool layerPassesLimit(const Size& size) {
    const double product = layerProduct(size);
    return product >= 0 && product > static_cast<double>(TMXMapInfo::getMaxLayerTiles());
}

// Tile arrays are indexed with 32-bit integers and their bytes counted in them too.
size_t layerWords(const Size& size) {
    constexpr double kMaxLayerWords = INT32_MAX / 4;
    const double product = layerProduct(size);
    if (product < 0 || product > kMaxLayerWords || layerPassesLimit(size)) return 0;
    return static_cast<size_t>(product);
}

// [SECTION] Records

TMXLayerInfo::~TMXLayerInfo() {
    if (ownTiles) free(tiles);
}

Rect TMXTilesetInfo::getRectForGID(uint32_t gid) const {
    const uint32_t localId = (gid & kTMXFlippedMask) - static_cast<uint32_t>(firstGid);
    const float perRowF = (imageSize.width - 2.0f * static_cast<float>(margin) + static_cast<float>(spacing)) /
                          (tileSize.width + static_cast<float>(spacing));
    // An image narrower than one tile (or a step of 0) gives no whole row: one long row.
    const uint32_t perRow = perRowF >= 1 && perRowF < 4294967296.0f ? static_cast<uint32_t>(perRowF) : 0;
    const uint32_t column = perRow ? localId % perRow : localId;
    const uint32_t row = perRow ? localId / perRow : 0;
    return Rect(static_cast<float>(margin) + static_cast<float>(column) * (tileSize.width + static_cast<float>(spacing)),
                static_cast<float>(margin) + static_cast<float>(row) * (tileSize.height + static_cast<float>(spacing)),
                tileSize.width, tileSize.height);
}

// [SECTION] Parsing

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
    return createAutoreleased(new (std::nothrow) TMXMapInfo(),
                              [&](TMXMapInfo* info) { return info->initWithTMXFile(tmxFile); });
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    return createAutoreleased(new (std::nothrow) TMXMapInfo(),
                              [&](TMXMapInfo* info) { return info->initWithXML(tmxString, resourcePath); });
}

TMXMapInfo::TMXMapInfo() = default;
TMXMapInfo::~TMXMapInfo() = default;

void TMXMapInfo::beginParse(const std::string& tmxFile, const std::string& path) {
    if (!tmxFile.empty()) tmxFileName = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    if (!path.empty()) resourcePath = path;
    objectGroups.reserve(4);
    currentString.clear();
    storingCharacters = false;
    layerAttribs = TMXLayerAttribNone;
    parentElement = TMXPropertyNone;
    currentFirstGID = -1;
    mapTiles = 0;
    skippingLayer = false;
    externalTilesetsRead.clear();
    externalTileGids.clear();
}

std::string TMXMapInfo::sourceName() const { return tmxFileName.empty() ? std::string("(map text)") : tmxFileName; }

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    if (!FileUtils::getInstance()->fileIsThereFor("tile map", tmxFile)) return false;
    beginParse(tmxFile, std::string());
    LoadBudget::Scope load(sourceName());
    return parseXMLFile(tmxFileName) && !load.exceeded();
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& path) {
    beginParse(std::string(), path);
    LoadBudget::Scope load(sourceName());
    return parseXMLString(tmxString) && !load.exceeded();
}

bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    SAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    return parser.parse(FileUtils::getInstance()->fullPathForFilename(xmlFilename));
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString) {
    if (xmlString.empty()) return false;
    SAXParser parser;
    if (!parser.init("UTF-8")) return false;
    parser.setDelegator(this);
    return parser.parse(xmlString.data(), xmlString.size());
}

std::string TMXMapInfo::mapDirectory() const {
    const size_t slash = tmxFileName.rfind('/');
    if (slash != std::string::npos) return tmxFileName.substr(0, slash + 1);
    // Without a resource path a name stays relative (to the search paths), not rooted at "/".
    return resourcePath.empty() ? std::string() : resourcePath + "/";
}

bool TMXMapInfo::isMapFile(const std::string& path) const {
    if (tmxFileName.empty() || path.empty()) return false;
    if (path == tmxFileName) return true;
    std::error_code error;
    return std::filesystem::equivalent(path, tmxFileName, error) && !error;
}

void TMXMapInfo::onElementStart(void*, const char* name, const char** atts) {
    if (!name) return;
    const ValueMap attributes = readAttributes(atts);
    const std::string element(name);
    // An external tileset that is a whole map must not add its layers, objects or map size.
    if (inExternalTileset && (externalSkipDepth > 0 || !isTilesetElement(element))) {
        ++externalSkipDepth;
        return;
    }
    if (inExternalTileset && element == "map") return;
    if (skippingLayer && (element == "data" || element == "tile" || element == "property")) return;
    if (element == "map") {
        static const char* const kOrientations[] = {"orthogonal", "hexagonal", "isometric", "staggered"};
        const std::string text = attribute(attributes, "orientation").asString();
        for (int code = 0; code < 4; ++code)
            if (text == kOrientations[code]) orientation = code;
        mapSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
        tileSize = Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
        parentElement = TMXPropertyMap;
    } else if (element == "tileset") {
        startTileset(attributes);
    } else if (element == "tile") {
        startTile(attributes);
    } else if (element == "layer") {
        startLayer(attributes);
    } else if (element == "objectgroup") {
        auto group = RefPtr<TMXObjectGroup>::adopt(new (std::nothrow) TMXObjectGroup());
        if (!group) return;
        group->setGroupName(attribute(attributes, "name").asString());
        group->setPositionOffset(Vec2(attribute(attributes, "x").asFloat() * tileSize.width,
                                      attribute(attributes, "y").asFloat() * tileSize.height));
        objectGroups.pushBack(group);
        parentElement = TMXPropertyObjectGroup;
    } else if (element == "image") {
        if (tilesets.empty()) return;
        tilesets.back()->sourceImage = mapDirectory() + attribute(attributes, "source").asString();
    } else if (element == "data") {
        startData(attributes);
    } else if (element == "object") {
        startObject(attributes);
    } else if (element == "property") {
        startProperty(attributes);
    } else if (element == "polygon") {
        startPoints(attributes, "points");
    } else if (element == "polyline") {
        startPoints(attributes, "polylinePoints");
    }
}

void TMXMapInfo::startTileset(const ValueMap& attributes) {
    const std::string source = attribute(attributes, "source").asString();
    // Inside an external tileset file its own source is not followed, so a file naming itself
    // cannot recurse.
    if (!source.empty() && !inExternalTileset) {
        const std::string path = FileUtils::getInstance()->fullPathForFilename(mapDirectory() + source);
        // Read as a tileset, the map would add its own layers and tilesets once more.
        if (isMapFile(path)) {
            logWarning("TMXMapInfo: the tileset source %s is the map itself; it is left out", source.c_str());
            return;
        }
        const int firstGid = std::max(0, attribute(attributes, "firstgid").asInt());
        const std::string key = fileCacheKey(path);
        auto known = externalTilesetsRead.find(key);
        if (known != externalTilesetsRead.end()) {
            repeatExternalTilesets(known->second, firstGid);
            return;
        }
        currentFirstGID = firstGid;
        recordFirstGID = false;
        inExternalTileset = true;
        const int outerParent = parentElement;
        parentElement = TMXPropertyNone;
        externalSkipDepth = 0;
        const size_t tilesetsBefore = tilesets.size();
        externalTileGids.clear();
        parseXMLFile(path);  // a missing file adds no tileset; the map goes on
        parentElement = outerParent;
        inExternalTileset = false;
        // What the file gave, kept for the map naming it again.
        ExternalTilesets& read = externalTilesetsRead[key];
        for (size_t i = tilesetsBefore; i < tilesets.size(); ++i) read.tilesets.emplace_back(tilesets.at(i));
        for (int gid : externalTileGids) {
            auto props = tileProperties.find(gid);
            if (props != tileProperties.end() && props->second.getType() == Value::Type::MAP)
                read.tileProperties.emplace_back(gid - firstGid, props->second.asValueMap());
        }
        externalTileGids.clear();
        return;
    }
    auto tileset = RefPtr<TMXTilesetInfo>::adopt(new (std::nothrow) TMXTilesetInfo());
    if (!tileset) return;
    tileset->name = attribute(attributes, "name").asString();
    if (recordFirstGID) {
        tileset->firstGid = std::max(0, attribute(attributes, "firstgid").asInt());
    } else {
        tileset->firstGid = currentFirstGID;
        currentFirstGID = 0;
    }
    tileset->spacing = attribute(attributes, "spacing").asInt();
    tileset->margin = attribute(attributes, "margin").asInt();
    tileset->tileSize =
        Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
    tilesets.pushBack(tileset);
}

void TMXMapInfo::startTile(const ValueMap& attributes) {
    if (parentElement == TMXPropertyLayer && !inExternalTileset) {
        if (layers.empty()) return;
        TMXLayerInfo* layer = layers.back();
        if (layer->tiles && xmlTileIndex >= 0 && static_cast<size_t>(xmlTileIndex) < layerWords(layer->layerSize)) {
            layer->tiles[xmlTileIndex] = tileWord(attribute(attributes, "gid"));
            xmlTileIndex++;
        }
        return;
    }
    if (tilesets.empty()) return;
    // GIDs are 29-bit words: a sum past the int range wraps as the words do rather than overflow.
    parentGID = static_cast<int>(static_cast<uint32_t>(tilesets.back()->firstGid) +
                                 static_cast<uint32_t>(attribute(attributes, "id").asInt()));
    tileProperties[parentGID] = Value(ValueMap());
    if (inExternalTileset) externalTileGids.push_back(parentGID);
    // A tile's properties are objects the map builds; a tileset named many times builds them
    // as many times.
    LoadBudget::chargeObjects(1);
    parentElement = TMXPropertyTile;
}

bool TMXMapInfo::repeatExternalTilesets(const ExternalTilesets& read, int firstGid) {
    if (!LoadBudget::chargeObjects(read.tilesets.size() + read.tileProperties.size())) return false;
    bool first = true;
    for (const auto& original : read.tilesets) {
        auto tileset = RefPtr<TMXTilesetInfo>::adopt(new (std::nothrow) TMXTilesetInfo());
        if (!tileset) return false;
        tileset->name = original->name;
        // As a reading gives them: the first tileset of the file takes the map's first GID.
        tileset->firstGid = first ? firstGid : original->firstGid;
        first = false;
        tileset->tileSize = original->tileSize;
        tileset->spacing = original->spacing;
        tileset->margin = original->margin;
        tileset->sourceImage = original->sourceImage;
        tilesets.pushBack(tileset);
    }
    for (const auto& [id, props] : read.tileProperties)
        tileProperties[static_cast<int>(static_cast<uint32_t>(firstGid) + static_cast<uint32_t>(id))] = Value(props);
    return true;
}

void TMXMapInfo::startLayer(const ValueMap& attributes) {
    auto layer = RefPtr<TMXLayerInfo>::adopt(new (std::nothrow) TMXLayerInfo());
    if (!layer) return;
    layer->name = attribute(attributes, "name").asString();
    layer->layerSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
    const Value& visible = attribute(attributes, "visible");
    layer->visible = visible.isNull() ? true : visible.asBool();
    const Value& opacity = attribute(attributes, "opacity");
    layer->opacity = opacity.isNull() ? 255 : opacityByte(opacity.asFloat());
    layer->offset = Vec2(attribute(attributes, "x").asFloat(), attribute(attributes, "y").asFloat());
    // A few bytes of text can name billions of tiles: such a layer gets no tile array.
    if (layerPassesLimit(layer->layerSize)) {
        logWarning("TMXMapInfo: layer %s of %.0f x %.0f tiles passes the limit of %zu tiles a layer may have "
            "(GE_MAX_LAYER_TILES); it gets no tiles",
            layer->name.c_str(), static_cast<double>(layer->layerSize.width),
            static_cast<double>(layer->layerSize.height), getMaxLayerTiles());
    }
    // Each layer node costs its whole size (quads, tile arrays), present tiles or not.
    const double tiles = static_cast<double>(layerWords(layer->layerSize));
    if (mapTiles + tiles > static_cast<double>(getMaxMapTiles())) {
        logWarning("TMXMapInfo: %s: layer %s of %.0f x %.0f tiles takes the map past the limit of %zu tiles a map may have "
            "(GE_MAX_MAP_TILES); it is left out",
            sourceName().c_str(), layer->name.c_str(), static_cast<double>(layer->layerSize.width),
            static_cast<double>(layer->layerSize.height), getMaxMapTiles());
        skippingLayer = true;
        parentElement = TMXPropertyNone;
        return;
    }
    // The map's layers count against the load as they are allocated, so a file naming many maps
    // at the map ceiling cannot multiply it: past the budget no further layer is read.
    if (LoadBudget::exhausted()) {
        skippingLayer = true;
        parentElement = TMXPropertyNone;
        return;
    }
    mapTiles += tiles;
    skippingLayer = false;
    layers.pushBack(layer);
    parentElement = TMXPropertyLayer;
}

void TMXMapInfo::startData(const ValueMap& attributes) {
    // Each data element says its own encoding: flags of an earlier layer do not carry over.
    layerAttribs = 0;
    xmlTileIndex = 0;
    const std::string encoding = attribute(attributes, "encoding").asString();
    const std::string compression = attribute(attributes, "compression").asString();
    if (encoding.empty()) {
        layerAttribs |= TMXLayerAttribNone;
        if (!layers.empty()) setTiles(layers.back(), newTileArray(layers.back()->layerSize));
    } else if (encoding == "base64") {
        layerAttribs |= TMXLayerAttribBase64;
        storingCharacters = true;
        currentString.clear();
        if (compression == "gzip") layerAttribs |= TMXLayerAttribGzip;
        else if (compression == "zlib") layerAttribs |= TMXLayerAttribZlib;
    } else {
        logWarning("TMXMapInfo: %s: layer %s's tile data is encoded as \"%s\", which is not read (tile data is read "
                   "as <tile> elements or as base64, plain, gzip or zlib); the layer gets no tiles",
                   sourceName().c_str(), layers.empty() ? "?" : layers.back()->name.c_str(), encoding.c_str());
    }
}

void TMXMapInfo::startObject(const ValueMap& attributes) {
    if (objectGroups.empty()) return;
    TMXObjectGroup* group = objectGroups.back();
    const Vec2 offset = group->getPositionOffset();
    ValueMap object;
    for (const char* key : {"name", "type", "width", "height", "gid"}) object[key] = attribute(attributes, key);
    const int x = attribute(attributes, "x").asInt();
    const int y = attribute(attributes, "y").asInt();
    const int w = attribute(attributes, "width").asInt();
    const int h = attribute(attributes, "height").asInt();
    // TMX counts y down from the map's top; the node tree counts it up from the bottom.
    const float px = static_cast<float>(x) + offset.x;
    const float py = mapSize.height * tileSize.height - static_cast<float>(y) - offset.y - static_cast<float>(h);
    const float scale = Director::getInstance()->getContentScaleFactor();
    object["x"] = Value(px / scale);
    object["y"] = Value(py / scale);
    object["width"] = Value(static_cast<float>(w) / scale);
    object["height"] = Value(static_cast<float>(h) / scale);
    group->getObjects().push_back(Value(std::move(object)));
    parentElement = TMXPropertyObject;
}

void TMXMapInfo::startProperty(const ValueMap& attributes) {
    const std::string name = attribute(attributes, "name").asString();
    const Value& value = attribute(attributes, "value");
    switch (parentElement) {
    case TMXPropertyMap:
        properties.emplace(name, value);
        break;
    case TMXPropertyLayer:
        if (!layers.empty()) layers.back()->properties.emplace(name, value);
        break;
    case TMXPropertyObjectGroup:
        if (!objectGroups.empty()) objectGroups.back()->getProperties().emplace(name, value);
        break;
    case TMXPropertyObject:
        if (!objectGroups.empty() && !objectGroups.back()->getObjects().empty())
            objectGroups.back()->getObjects().back().asValueMap()[name] = value;
        break;
    case TMXPropertyTile:
        tileProperties[parentGID].asValueMap()[name] = value;
        break;
    default:
        break;
    }
}

void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key) {
    if (objectGroups.empty() || objectGroups.back()->getObjects().empty()) return;
    TMXObjectGroup* group = objectGroups.back();
    const std::string text = attribute(attributes, "points").asString();
    if (text.empty()) return;
    const Vec2 offset = group->getPositionOffset();
    ValueVector points;
    points.reserve(10);
    for (const std::string& piece : splitAtSpaces(text)) {
        ValueMap point;
        std::stringstream parts(piece);
        std::string part;
        if (std::getline(parts, part, ',')) point["x"] = pointCoordinate(part, offset.x);
        if (std::getline(parts, part, ',')) point["y"] = pointCoordinate(part, offset.y);
        points.push_back(Value(std::move(point)));
    }
    group->getObjects().back().asValueMap()[key] = Value(std::move(points));
}

void TMXMapInfo::onElementEnd(void*, const char* name) {
    if (!name) return;
    const std::string element(name);
    if (inExternalTileset && externalSkipDepth > 0) {
        --externalSkipDepth;
        return;
    }
    if (inExternalTileset && element == "map") return;
    if (element == "data") {
        if (!skippingLayer) endData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        if (element == "layer") skippingLayer = false;
        parentElement = TMXPropertyNone;
    } else if (element == "tileset") {
        recordFirstGID = true;
    }
}

void TMXMapInfo::endData() {
    if (!(layerAttribs & TMXLayerAttribBase64)) {
        if (layerAttribs & TMXLayerAttribNone) xmlTileIndex = 0;
        return;
    }
    storingCharacters = false;
    if (layers.empty() || currentString.size() > UINT_MAX) return;
    TMXLayerInfo* layer = layers.back();
    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(currentString.data()),
                                           static_cast<unsigned int>(currentString.size()), &decoded);
    if (!decoded) return;
    const size_t words = layerWords(layer->layerSize);
    // A layer without words (no size, or past the limit, logged at its start) keeps no data.
    if (!words) {
        free(decoded);
        currentString.clear();
        return;
    }
    unsigned char* bytes = decoded;
    size_t length = decodedLength > 0 ? static_cast<size_t>(decodedLength) : 0;
    if (layerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
        // The layer's own size bounds the output, so a small text cannot inflate without end;
        // the process-wide inflate limit may be the lower of the two.
        const size_t layerBytes = words * 4;
        const size_t processLimit = ZipUtils::getMaxInflateSize();
        unsigned char* inflated = nullptr;
        const ssize_t inflatedLength = ZipUtils::inflateMemoryWithHint(
            decoded, static_cast<ssize_t>(length), &inflated, static_cast<ssize_t>(layerBytes), layerBytes);
        free(decoded);
        if (!inflated) {
            if (processLimit < layerBytes) {
                logWarning("TMXMapInfo: layer %s: the tile data does not inflate to at most %zu bytes (the inflate limit, "
                    "GE_MAX_INFLATE_SIZE)",
                    layer->name.c_str(), processLimit);
            } else {
                logWarning("TMXMapInfo: layer %s: the tile data does not inflate to at most %zu bytes (the layer's %zu tiles)",
                    layer->name.c_str(), layerBytes, words);
            }
            return;
        }
        bytes = inflated;
        length = static_cast<size_t>(inflatedLength);
    }
    // Short data is padded with empty tiles, so every word of the layer can be read.
    uint32_t* tiles = newTileArray(layer->layerSize);
    if (tiles) memcpy(tiles, bytes, std::min(length, words * sizeof(uint32_t)));
    free(bytes);
    setTiles(layer, tiles);
    currentString.clear();
}

void TMXMapInfo::onText(void*, const char* text, int len) {
    if (storingCharacters && text && len > 0) currentString.append(text, static_cast<size_t>(len));
}

} // namespace ge
