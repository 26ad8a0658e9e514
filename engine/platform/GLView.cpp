// ge::GLView. Main thread only.
#include "platform/GLView.h"

namespace ge {

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) {
    frameSize = Size(width, height);
    designResolutionSize = frameSize;
}

void GLView::setDesignResolutionSize(float width, float height, int policy) {
    if (width == 0.0f || height == 0.0f) return;
    designResolutionSize = Size(width, height);
    resolutionPolicy = policy;
}

} // namespace ge
