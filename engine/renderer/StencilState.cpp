// ge::StencilState. Render thread only.
#include "renderer/StencilState.h"

#include <GLES2/gl2.h>

namespace ge {

namespace {

uint32_t stencilStateRead(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<uint32_t>(value);
}

} // namespace

StencilState StencilState::current() {
    StencilState state;
    state.enabled = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    state.writeMask = stencilStateRead(GL_STENCIL_WRITEMASK);
    state.func = stencilStateRead(GL_STENCIL_FUNC);
    state.ref = static_cast<int32_t>(stencilStateRead(GL_STENCIL_REF));
    state.valueMask = stencilStateRead(GL_STENCIL_VALUE_MASK);
    state.fail = stencilStateRead(GL_STENCIL_FAIL);
    state.passDepthFail = stencilStateRead(GL_STENCIL_PASS_DEPTH_FAIL);
    state.passDepthPass = stencilStateRead(GL_STENCIL_PASS_DEPTH_PASS);
    return state;
}

void StencilState::restore() const {
    glStencilFunc(func, ref, valueMask);
    glStencilOp(fail, passDepthFail, passDepthPass);
    glStencilMask(writeMask);
    if (!enabled) glDisable(GL_STENCIL_TEST);
}

} // namespace ge
