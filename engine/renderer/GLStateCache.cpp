// ge::GLStateCache. Main thread only.
#include "renderer/GLStateCache.h"

#include "base/StandInTrace.h"

namespace ge {

void GLStateCache::invalidateStateCache() {
    standin::note("GLStateCache::invalidateStateCache");
}

} // namespace ge
