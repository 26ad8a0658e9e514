// ge::AnimationCache. Main thread only.
#include "2d/AnimationCache.h"

#include "base/StandInTrace.h"

namespace ge {

void AnimationCache::destroyInstance() {
    standin::note("AnimationCache::destroyInstance");
}

} // namespace ge
