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

class TMXTiledMap : public Node {
public:
    // Null when the file yields no map information.
    static TMXTiledMap* create(const std::string& tmxFile);
    // Null when the text yields no map information; paths resolve against resourcePath.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    ~TMXTiledMap() override;

    bool initWithTMXFile(const std::string& tmxFile);

    // The first child layer of that name, or null.
    TMXLayer* getLayer(const std::string& layerName) const;
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const { return contents.getObjectGroup(groupName); }
    Value getProperty(const std::string& propertyName) const { return contents.getProperty(propertyName); }
    Value getPropertiesForGID(int gid) const { return contents.getPropertiesForGID(gid); }

    const Size& getMapSize() const { return contents.mapSize; }
    void setMapSize(const Size& size) { contents.mapSize = size; }
    const Size& getTileSize() const { return contents.tileSize; }
    void setTileSize(const Size& size) { contents.tileSize = size; }
    int getMapOrientation() const { return contents.orientation; }
    void setMapOrientation(int orientation) { contents.orientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return contents.objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return contents.objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { contents.objectGroups = groups; }
    const ValueMap& getProperties() const { return contents.properties; }
    void setProperties(const ValueMap& map) { contents.properties = map; }

    std::string getDescription() const override;

protected:
    TMXTiledMap();

    // Copies the map's fields and adds a layer child per visible layer.
    void buildWithMapInfo(TMXMapInfo* mapInfo);
    TMXLayer* createLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    tmx::TMXMapContents contents;
};

} // namespace experimental
} // namespace ge
