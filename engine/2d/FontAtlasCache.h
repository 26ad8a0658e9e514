// ge::FontAtlasCache: the font atlases by font and size, which come with the labels subsystem; here the purge.
// Main thread only.
#pragma once

namespace ge {

class FontAtlasCache {
public:
    // Purges every cached font atlas.
    static void purgeCachedData();
};

} // namespace ge
