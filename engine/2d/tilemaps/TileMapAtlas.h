// ge::TileMapAtlas: a tile map laid out by a 24-bit TGA image, one pixel a cell, whose red value
// names the tile (0 = empty cell); every non-empty cell is one quad of the atlas node, drawn in
// one batch. Cells are read and changed at run time. Main thread only.
#pragma once

#include <string>

#include "2d/sprites/AtlasNode.h"
#include "base/Value.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {

struct TgaImage;

class TileMapAtlas : public AtlasNode {
public:
    TileMapAtlas();
    // Null when the map image is not a decoded 24-bit TGA or the tile atlas does not load.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    ~TileMapAtlas() override;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);

    // The cell's value (x right, y up from the bottom-left cell); black for a cell outside the
    // map, a coordinate that is not whole, or after releaseMap.
    Color3B getTileAt(const Vec2& position) const;
    // Rewrites a non-empty cell and its quad; an empty cell, a cell outside the map and any call
    // after releaseMap change nothing.
    void setTile(const Color3B& tile, const Vec2& position);
    // Frees the map image; the quads already written keep drawing.
    void releaseMap();

    void updateAtlasValues() override;

protected:

    void loadTgaMap(const std::string& file);
    void countItemsToRender();
    // The pixel of a whole cell inside the map, or null.
    unsigned char* cellPixel(const Vec2& position) const;
    void writeQuadForTile(const Vec2& position, const Color3B& tile, int quadNumber);

    ValueMap posToAtlasIndex;  // "x,y" of a cell to its quad number
    int itemsToRender = 0;
    TgaImage* tgaInfo = nullptr;  // owned
};

} // namespace ge
