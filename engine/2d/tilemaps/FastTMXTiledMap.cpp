// ge::experimental::TMXTiledMap: its description.
// Main thread only.
#include "2d/tilemaps/FastTMXTiledMap.h"

#include "base/Log.h"

namespace ge {
namespace experimental {

TMXTiledMap::TMXTiledMap() = default;
TMXTiledMap::~TMXTiledMap() = default;

std::string TMXTiledMap::getDescription() const {
    return formatString("<FastTMXTiledMap | Tag = %d, Layers = %d", tag, static_cast<int>(children.size()));
}

} // namespace experimental
} // namespace ge
