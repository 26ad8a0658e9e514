// ge::experimental::TMXTiledMap: a tile map built from a TMX document like ge::TMXTiledMap, whose
// layers are the fast ge::experimental::TMXLayer (one vertex buffer a layer, culled to the
// window). Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/TMXTileSupport.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Size.h"

namespace ge {

class TMXLayerInfo;
class TMXMapInfo;
class TMXObjectGroup;
class TMXTilesetInfo;

namespace experimental {

class TMXLayer;

// The map size, tile size, orientation, object groups and properties come with the fields.
class TMXTiledMap : public Node, public tmx::TMXMapFields {
public:
    // Null when the file yields no map information.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Null when the text yields no map information; paths resolve against resourcePath.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXTiledMap() override;

    bool initWithTMXFile(const std::string& tmxFile);

    // The first child layer of that name, or null.
    TMXLayer* getLayer(const std::string& layerName) const;
    // Copies the map's fields and adds a layer child per visible layer.
    void buildWithMapInfo(TMXMapInfo* mapInfo);

    std::string getDescription() const override;

protected:
    TMXTiledMap();

    TMXLayer* createLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
};

} // namespace experimental
} // namespace ge
