// ge::TMXTiledMap: a tile map built from a TMX document, with one ge::TMXLayer child (a sprite
// batch) per visible layer, and the map's size, tile size, orientation, object groups and
// properties. Main thread only.
#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/TMXTileSupport.h"

namespace ge {

class TMXLayer;
class TMXLayerInfo;
class TMXMapInfo;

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

    std::string getDescription() const override;

protected:
    TMXTiledMap();

    // Copies the map's fields and adds a layer child per visible layer.
    void buildFromMapInfo(TMXMapInfo* mapInfo);
    TMXLayer* createLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
};

} // namespace ge
