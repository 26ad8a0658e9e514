// ge::SpriteFrameCache. Main thread only.
#include "2d/SpriteFrameCache.h"

#include <new>

#include "base/StandInTrace.h"

namespace ge {

namespace {
// Holds the one shared sprite frame cache, created on first request and released by
// destroyInstance.
SpriteFrameCache* g_spriteFrameCache = nullptr;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // A failed allocation leaves the pointer null, so the caller gets null and the next call tries
    // again.
    if (!g_spriteFrameCache) g_spriteFrameCache = new (std::nothrow) SpriteFrameCache();
    return g_spriteFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    standin::note("SpriteFrameCache::destroyInstance");
    safeRelease(g_spriteFrameCache);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    standin::note("SpriteFrameCache::removeUnusedSpriteFrames");
}

} // namespace ge
