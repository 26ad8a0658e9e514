// ge::FontFNT: the bitmap-font font and its cache of parsed font configurations, which come with the labels subsystem; here the cache's purge.
// Main thread only.
#pragma once

namespace ge {

class FontFNT {
public:
    // Releases every cached bitmap-font configuration.
    static void purgeCachedData();
};

} // namespace ge
