// ge::experimental::TMXTiledMap: a tile map built from a TMX document like ge::TMXTiledMap, whose
// layers are the fast ge::experimental::TMXLayer (one vertex buffer a layer, culled to the
// window). Main thread only.
#pragma once

#include <string>

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/TMXTiledMapOf.h"

namespace ge {
namespace experimental {

class TMXTiledMap : public tmx::TMXTiledMapOf<TMXTiledMap, TMXLayer> {
public:
    // Copies the map's fields and adds a layer child per visible layer.
    void buildWithMapInfo(TMXMapInfo* mapInfo) { buildMap(mapInfo); }

    ~TMXTiledMap() override;

    std::string getDescription() const override;

protected:
    friend class tmx::TMXTiledMapOf<TMXTiledMap, TMXLayer>;
    TMXTiledMap();
};

} // namespace experimental
} // namespace ge

