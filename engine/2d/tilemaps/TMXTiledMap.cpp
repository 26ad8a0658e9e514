// ge::TMXTiledMap: its description. Main thread only.
#include "2d/tilemaps/TMXTiledMap.h"

#include "base/Log.h"

namespace ge {

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

std::string TMXTiledMap::getDescription() const {
    return formatString("<TMXTiledMap | Tag = %d, Layers = %d", tag, static_cast<int>(children.size()));
}

} // namespace ge
