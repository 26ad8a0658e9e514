// ge::GLStateCache: the GL state the engine last set, so that unchanged state is not sent to
// GL again. The rest of the cache comes with the GL state subsystem. Main thread only.
#pragma once

namespace ge {

class GLStateCache {
public:
    // Forgets all cached GL state.
    static void invalidateStateCache();
    // Nothing when the pair is the cached one; (GL_ONE, GL_ZERO) disables blending.
    static void blendFunc(unsigned int sourceFactor, unsigned int destinationFactor);
    // The projection changed; nothing to do on this platform.
    static void markProjectionDirty() {}
};

} // namespace ge
