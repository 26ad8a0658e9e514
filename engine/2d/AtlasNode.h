// ge::AtlasNode: a node that draws cells of one texture, the base of the character-map label.
// For now the texture, the cell size and the content-scale switch; the quads and their drawing
// come with the atlas subsystem. Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"

namespace ge {

class Texture2D;

class AtlasNode : public Node {
public:
    ~AtlasNode() override;

    // Cells of itemWidth x itemHeight pixels; false without a texture or with an empty cell.
    virtual bool initWithTexture(Texture2D* texture, int itemWidth, int itemHeight, int itemsToRender);

    Texture2D* getTexture() const { return texture; }
    int getItemWidth() const { return itemWidth; }
    int getItemHeight() const { return itemHeight; }
    int getItemsPerRow() const { return itemsPerRow; }
    int getItemsPerColumn() const { return itemsPerColumn; }
    int getQuantityOfItemsToRender() const { return quantityOfItemsToRender; }

    // Draws the cells at their pixel size, whatever the content scale factor.
    void setIgnoreContentScaleFactor(bool ignore) { ignoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return ignoreContentScaleFactor; }

protected:
    AtlasNode();

    Texture2D* texture = nullptr;  // retained
    int itemWidth = 0;
    int itemHeight = 0;
    int itemsPerRow = 0;
    int itemsPerColumn = 0;
    int quantityOfItemsToRender = 0;
    bool ignoreContentScaleFactor = false;
};

} // namespace ge
