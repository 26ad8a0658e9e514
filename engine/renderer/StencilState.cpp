// ge::StencilState. Render thread only.
#include "renderer/StencilState.h"

#include <GLES2/gl2.h>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {

// Reads the GL stencil settings into a plain struct, writes such a struct back, and draws a
// viewport-sized quad under whatever stencil settings are in force. A caller takes current()
// before it changes anything and calls restore() on that copy once its own stencil work is done.
// Nothing is kept here between calls: the state lives in the returned struct and in GL itself.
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

// The queries in current() answer for front faces, while these three setters write front and back
// alike, so both faces end up with the front-face values.
void StencilState::restore() const {
    glStencilFunc(func, ref, valueMask);
    glStencilOp(fail, passDepthFail, passDepthPass);
    glStencilMask(writeMask);
    if (!enabled) glDisable(GL_STENCIL_TEST);
}

void StencilState::fillScreenQuad() {
    Director* director = Director::getInstance();
    // With both matrices at identity, the corners at -1 and 1 are already clip coordinates and
    // cover the viewport whatever camera is set.
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadIdentityMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);

    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (program) {
        const GLfloat vertices[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(program->getUniformLocation("u_color"), white, 1);
        // With no buffer bound, GL takes the vertices argument as a memory address; with one bound
        // it would be an offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosition);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        if (Renderer* renderer = director->getRenderer()) renderer->countDraw(4);
    }

    // Popped in the reverse order of the pushes, and outside the program check, so the stacks
    // balance even when nothing was drawn.
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION);
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

} // namespace ge
