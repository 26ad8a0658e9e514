// gltest::Framebuffer: a framebuffer on a texture, for tests that read back what was drawn.
#pragma once

#include <GLES2/gl2.h>

namespace gltest {

// A framebuffer on a texture of the size, made and bound by the constructor (frames then draw
// into it), deleted by the destructor; the context must be current for both.
class Framebuffer {
public:
    Framebuffer(int width, int height) {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &name_);
        glBindFramebuffer(GL_FRAMEBUFFER, name_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    }
    ~Framebuffer() {
        glDeleteFramebuffers(1, &name_);
        glDeleteTextures(1, &texture_);
    }
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    GLuint name() const { return name_; }
    bool complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

private:
    GLuint name_ = 0;
    GLuint texture_ = 0;
};

} // namespace gltest
