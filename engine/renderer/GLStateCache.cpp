// ge::GLStateCache. Main thread only.
#include "renderer/GLStateCache.h"

#include <GLES2/gl2.h>

#include "base/StandInTrace.h"

namespace ge {

namespace {
// GL_ONE, GL_ZERO is GL's own start state; the invalid pair forces the first call through.
unsigned int glStateBlendSource = 0xFFFFFFFFu;
unsigned int glStateBlendDestination = 0xFFFFFFFFu;
} // namespace

void GLStateCache::invalidateStateCache() {
    standin::note("GLStateCache::invalidateStateCache");
    glStateBlendSource = 0xFFFFFFFFu;
    glStateBlendDestination = 0xFFFFFFFFu;
}

void GLStateCache::blendFunc(unsigned int sourceFactor, unsigned int destinationFactor) {
    if (sourceFactor == glStateBlendSource && destinationFactor == glStateBlendDestination) return;
    glStateBlendSource = sourceFactor;
    glStateBlendDestination = destinationFactor;
    if (sourceFactor == GL_ONE && destinationFactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sourceFactor, destinationFactor);
    }
}

} // namespace ge
