// ge::FontAtlasCache: the process-wide table of font atlases shared by labels, one per font
// file, size, glyph style and outline. The table holds no reference of its own: an entry lives
// exactly as long as its atlas has users. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

#include "2d/labels/GlyphCollection.h"
#include "2d/labels/TTFConfig.h"
#include "math/Vec2.h"

namespace ge {

class FontAtlas;
class Texture2D;

class FontAtlasCache {
public:
    // Each getter hands the caller one reference (release it with releaseFontAtlas), or null.
    static FontAtlas* getFontAtlasTTF(const TTFConfig& config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);

    // Drops one reference; the last user's release erases the entry. False for an atlas the
    // cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);
    // Every cached atlas drops its surplus pages; entries stay.
    static void purgeCachedData();

    // The key part naming font, size, collection and distance field.
    static std::string generateFontName(const std::string& fontFileName, int size, GlyphCollection theGlyphs,
                                        bool useDistanceField);
    // The entries, for inspection.
    static const std::unordered_map<std::string, FontAtlas*>& getAtlasMap();
};

} // namespace ge
