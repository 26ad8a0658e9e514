// ge::GLStateCache: the GL state the engine last set, which comes with the GL state subsystem; here forgetting it.
// Main thread only.
#pragma once

namespace ge {

class GLStateCache {
public:
    // Forgets all cached GL state.
    static void invalidateStateCache();
};

} // namespace ge
