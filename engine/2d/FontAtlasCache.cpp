// ge::FontAtlasCache. Main thread only.
#include "2d/FontAtlasCache.h"

#include "base/StandInTrace.h"

namespace ge {

void FontAtlasCache::purgeCachedData() {
    standin::note("FontAtlasCache::purgeCachedData");
}

} // namespace ge
