// ge::Grabber. Main thread only, GL context current.
#include "2d/effects/Grabber.h"

#include <GLES2/gl2.h>

#include <new>

#include "renderer/Texture2D.h"

namespace ge {

Grabber* Grabber::create() {
    auto* grabber = new (std::nothrow) Grabber();
    if (!grabber) return nullptr;
    // GL leaves the name at 0 when it cannot generate one. The object is then deleted with fbo
    // still 0, so the destructor makes no GL call.
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    if (name == 0) {
        delete grabber;
        return nullptr;
    }
    grabber->fbo = name;
    grabber->autorelease();
    return grabber;
}

Grabber::~Grabber() {
    if (fbo) {
        GLuint name = fbo;
        glDeleteFramebuffers(1, &name);
    }
}

void Grabber::attachTexture(Texture2D* texture) {
    // The binding is saved in the same member that beginCapture uses, so attaching between
    // beginCapture and endCapture would make endCapture bind the wrong framebuffer.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // A null texture passes name 0, which detaches the colour buffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture ? texture->getName() : 0, 0);
    // An incomplete framebuffer is not acted upon: drawing goes on and shows nothing.
    (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
}

void Grabber::beginCapture(Texture2D*) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The clear colour is context-wide state, so it is kept before being overwritten; endCapture
    // relies on both saved values.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldClearColor);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Grabber::endCapture(Texture2D*) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    glClearColor(oldClearColor[0], oldClearColor[1], oldClearColor[2], oldClearColor[3]);
}

} // namespace ge
