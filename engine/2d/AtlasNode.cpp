// ge::AtlasNode. Main thread only.
#include "2d/AtlasNode.h"

#include "base/Log.h"
#include "renderer/Texture2D.h"

namespace ge {

// Keeps one retained texture and works out from its pixel size how many whole cells fit across and
// down.
AtlasNode::AtlasNode() = default;

AtlasNode::~AtlasNode() {
    safeRelease(texture);
}

bool AtlasNode::initWithTexture(Texture2D* tex, int width, int height, int itemsToRender) {
    if (!tex || width <= 0 || height <= 0) {
        log("AtlasNode: needs a texture and a cell of at least 1 x 1 pixels");
        return false;
    }
    safeAssign(texture, tex);
    itemWidth = width;
    itemHeight = height;
    // Integer division drops a partial cell: a texture 100 pixels wide with 32 pixel cells gives 3
    // per row.
    itemsPerRow = texture->getPixelsWide() / itemWidth;
    itemsPerColumn = texture->getPixelsHigh() / itemHeight;
    quantityOfItemsToRender = itemsToRender;
    return true;
}

} // namespace ge
