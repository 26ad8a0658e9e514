// ge::GLProgramCache. Main thread only.
#include "renderer/GLProgramCache.h"

#include "base/StandInTrace.h"

namespace ge {

void GLProgramCache::destroyInstance() {
    standin::note("GLProgramCache::destroyInstance");
}

} // namespace ge
