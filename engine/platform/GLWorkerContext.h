// ge::GLWorkerContext: a GL context that shares the view's textures, made on the main thread for
// one worker thread, which makes it current for its work and releases it before it ends.
#pragma once

namespace ge {

class GLWorkerContext {
public:
    virtual ~GLWorkerContext() = default;
    // Current on the calling thread; false when the driver refuses.
    virtual bool makeCurrent() = 0;
    // No context current on the calling thread any more.
    virtual void release() = 0;
};

} // namespace ge
