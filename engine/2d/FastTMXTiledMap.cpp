// ge::experimental::TMXTiledMap: the factories and the build from parsed map information.
// Main thread only.
#include "2d/FastTMXTiledMap.h"

#include <new>

#include "2d/FastTMXLayer.h"
#include "2d/TMXMapInfo.h"
#include "base/Create.h"
#include "base/Log.h"

namespace ge {
namespace experimental {

// Builds a tile map from a TMX file or from XML text. Both ways zero the content size, obtain the
// parsed information and meet in buildWithMapInfo, which copies the map's fields and has a layer
// made for each visible layer record. If there is no parsed information, initialisation reports
// false before anything is built.
TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    return createAutoreleased(new (std::nothrow) TMXTiledMap(),
                              [&](TMXTiledMap* map) { return map->initWithTMXFile(tmxFile); });
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    // The XML way has no init method of its own; this callback does the work of initWithTMXFile.
    return createAutoreleased(new (std::nothrow) TMXTiledMap(), [&](TMXTiledMap* map) {
        map->setContentSize(Size(0, 0));
        TMXMapInfo* info = TMXMapInfo::createWithXML(tmxString, resourcePath);
        if (!info) return false;
        map->buildWithMapInfo(info);
        return true;
    });
}

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    setContentSize(Size(0, 0));
    TMXMapInfo* info = TMXMapInfo::create(tmxFile);
    if (!info) return false;
    buildWithMapInfo(info);
    return true;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
    copyFieldsFrom(mapInfo);
    // Layer creation is passed in as a callback, so the shared helper need not know which layer
    // class this map uses.
    tmx::addVisibleLayers(this, mapInfo, [&](TMXLayerInfo* record) { return createLayer(record, mapInfo); });
}

TMXLayer* TMXTiledMap::createLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    return tmx::createLayer<TMXLayer>(layerInfo, mapInfo);
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    return tmx::findLayer<TMXLayer>(children, layerName);
}

std::string TMXTiledMap::getDescription() const {
    // The layer figure counts all children, including other nodes added to the map.
    return formatString("<FastTMXTiledMap | Tag = %d, Layers = %d", tag, static_cast<int>(children.size()));
}

} // namespace experimental
} // namespace ge
