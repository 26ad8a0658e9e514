// ge::TMXTiledMap: a tile map built from a TMX document, with one ge::TMXLayer child (a sprite
// batch) per visible layer, and the map's size, tile size, orientation, object groups and
// properties. Main thread only.
#pragma once

#include <string>

#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMapOf.h"

namespace ge {

class TMXTiledMap : public tmx::TMXTiledMapOf<TMXTiledMap, TMXLayer> {
public:
    ~TMXTiledMap() override;

    std::string getDescription() const override;

protected:
    friend class tmx::TMXTiledMapOf<TMXTiledMap, TMXLayer>;
    TMXTiledMap();

    void buildFromMapInfo(TMXMapInfo* mapInfo) { buildMap(mapInfo); }
};

} // namespace ge

