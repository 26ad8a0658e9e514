// ge::GLProgramStateCache. Main thread only.
#include "renderer/GLProgramStateCache.h"

#include "base/StandInTrace.h"

namespace ge {

void GLProgramStateCache::destroyInstance() {
    standin::note("GLProgramStateCache::destroyInstance");
}

} // namespace ge
