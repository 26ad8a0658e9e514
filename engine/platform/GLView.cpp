// ge::GLView. Main thread only.
#include "platform/GLView.h"

#include <GLES2/gl2.h>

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

void GLView::setViewPortInPoints(float x, float y, float width, float height) {
    glViewport(static_cast<GLint>(x * scaleX + viewPortRect.origin.x), static_cast<GLint>(y * scaleY + viewPortRect.origin.y),
               static_cast<GLsizei>(width * scaleX), static_cast<GLsizei>(height * scaleY));
}

} // namespace ge
