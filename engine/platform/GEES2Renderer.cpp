// GEES2Renderer over the host layer's GL context. Main thread.
#include "platform/GEES2Renderer.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdio>

#include "base/Log.h"
#include "platform/host/GLContext.h"
#include "platform/host/Layer.h"

namespace {

// Builds the GL objects a view draws into and sizes them from its layer. initWithDepthFormat makes
// a context current and creates names without storage, so resizeFromLayer has to follow before
// drawing and again after a size change. The resize reads the backing size from the colour
// renderbuffer and gives the multisample and depth buffers the same size. Both work through GL's
// current bindings, which makes the order of the bind calls significant. The mask below is shared
// by all renderers and turns chosen names into 0 to exercise the failure checks.
unsigned g_es2RendererZeroNames = 0;

// Internal-consistency failures are logged; the engine never throws across its API.
void es2RendererCheck(bool ok, const char* message) {
    // A failed check does not stop the caller, which carries on with the name 0.
    if (!ok) ge::logWarning("%s", message);
}

GLuint es2RendererName(GLuint name, unsigned forcedBit) {
    // A mask of 10 (2 + 8) zeroes the colour renderbuffer and the multisample colour buffer and
    // lets the other names through.
    return (g_es2RendererZeroNames & forcedBit) ? 0 : name;
}

} // namespace

void geCheckGLError(const char* where, int line) {
    // glGetError clears the flag it returns, so an error is reported once, at the first check
    // after the call that raised it; the place logged is that of the check.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        ge::logWarning("OpenGL error 0x%04X in %s %d", error, where, line);
        std::fflush(stdout);
    }
}

void GEES2Renderer::forceZeroNamesForTesting(unsigned mask) {
    // Replaces the whole mask, so 0 switches the forcing off. Names already handed out keep their
    // values.
    g_es2RendererZeroNames = mask;
}

std::unique_ptr<GEES2Renderer> GEES2Renderer::initWithDepthFormat(uint32_t depthFormat, uint32_t pixelFormat,
                                                                  std::shared_ptr<host::ShareGroup> sharegroup,
                                                                  bool multiSampling, unsigned requestedSamples) {
    std::unique_ptr<GEES2Renderer> renderer(new GEES2Renderer());
    renderer->context_ = host::GLContext::create(2, std::move(sharegroup));
    // Returning here destroys the renderer while its names are all 0, so the destructor has none
    // to delete. On success the new context stays current after the return.
    if (!renderer->context_ || !host::GLContext::setCurrent(renderer->context_.get())) return nullptr;

    renderer->depthFormat_ = depthFormat;
    renderer->pixelFormat_ = pixelFormat;
    renderer->multiSampling_ = multiSampling;

    GLuint name = 0;
    glGenFramebuffers(1, &name);
    renderer->defaultFramebuffer_ = es2RendererName(name, kZeroDefaultFramebuffer);
    es2RendererCheck(renderer->defaultFramebuffer_ != 0, "Can't create default frame buffer");
    name = 0;
    glGenRenderbuffers(1, &name);
    renderer->colorRenderbuffer_ = es2RendererName(name, kZeroColorRenderbuffer);
    es2RendererCheck(renderer->colorRenderbuffer_ != 0, "Can't create default render buffer");

    // The attach call acts on the bound framebuffer, so the bind comes first. The renderbuffer has
    // no storage yet, which leaves the framebuffer incomplete until resizeFromLayer runs.
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFramebuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderer->colorRenderbuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderer->colorRenderbuffer_);

    if (multiSampling) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        const unsigned allowed = static_cast<unsigned>(maxSamples);
        // The smaller of the two: a limit of 4 with 8 requested gives 4, with 2 requested it gives
        // 2.
        renderer->samplesToUse_ = allowed < requestedSamples ? allowed : requestedSamples;
        name = 0;
        glGenFramebuffers(1, &name);
        renderer->msaaFramebuffer_ = es2RendererName(name, kZeroMsaaFramebuffer);
        es2RendererCheck(renderer->msaaFramebuffer_ != 0, "Can't create default MSAA frame buffer");
        glBindFramebuffer(GL_FRAMEBUFFER, renderer->msaaFramebuffer_);
    }

    geCheckGLError("-[GEES2Renderer initWithDepthFormat:withPixelFormat:withSharegroup:withMultiSampling:withNumberOfSamples:]",
                   __LINE__);
    return renderer;
}

GEES2Renderer::~GEES2Renderer() {
    // Without a context no GL name was ever generated.
    if (!context_) return;
    // The names belong to this context: delete them with it current.
    host::GLContext* previous = host::GLContext::current();
    host::GLContext::setCurrent(context_.get());
    if (defaultFramebuffer_) glDeleteFramebuffers(1, &defaultFramebuffer_);
    if (colorRenderbuffer_) glDeleteRenderbuffers(1, &colorRenderbuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (msaaColorbuffer_) glDeleteRenderbuffers(1, &msaaColorbuffer_);
    if (msaaFramebuffer_) glDeleteFramebuffers(1, &msaaFramebuffer_);
    // If this context was the current one, none is current afterwards; otherwise the caller's
    // context is put back.
    host::GLContext::setCurrent(previous == context_.get() ? nullptr : previous);
    context_.reset();
}

bool GEES2Renderer::resizeFromLayer(host::EAGLLayer* layer) {
    if (!layer || !context_) return false;
    host::GLContext::setCurrent(context_.get());

    // Storage and size queries apply to the bound renderbuffer, so the colour one must be bound
    // before the three calls below.
    glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    // A failure is only logged here; the result of the method rests on the completeness checks
    // further down.
    if (!context_->renderbufferStorageFromDrawable(layer)) ge::logError("failed to call context");
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &backingWidth_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &backingHeight_);

    if (multiSampling_) {
        // The multisample colour buffer is made anew at each resize, whereas the depth buffer
        // keeps its name and only gets new storage.
        if (msaaColorbuffer_) {
            glDeleteRenderbuffers(1, &msaaColorbuffer_);
            msaaColorbuffer_ = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFramebuffer_);
        GLuint name = 0;
        glGenRenderbuffers(1, &name);
        msaaColorbuffer_ = es2RendererName(name, kZeroMsaaColorbuffer);
        // A forced zero hides a name GL did generate, so that name is given back here.
        if (!msaaColorbuffer_ && name) glDeleteRenderbuffers(1, &name);
        es2RendererCheck(msaaColorbuffer_ != 0, "Can't create MSAA color buffer");
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColorbuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samplesToUse_), pixelFormat_,
                                         backingWidth_, backingHeight_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColorbuffer_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            ge::logError("Failed to make complete framebuffer object 0x%X", glCheckFramebufferStatus(GL_FRAMEBUFFER));
            return false;
        }
    }

    geCheckGLError("-[GEES2Renderer resizeFromLayer:]", __LINE__);

    if (depthFormat_) {
        if (!depthBuffer_) {
            GLuint name = 0;
            glGenRenderbuffers(1, &name);
            depthBuffer_ = es2RendererName(name, kZeroDepthBuffer);
            if (!depthBuffer_ && name) glDeleteRenderbuffers(1, &name);
            es2RendererCheck(depthBuffer_ != 0, "Can't create depth buffer");
        }
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        // Attachments of one framebuffer must agree in sample count, so depth storage follows the
        // colour buffer's choice.
        if (multiSampling_) {
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(samplesToUse_), depthFormat_,
                                             backingWidth_, backingHeight_);
        } else {
            glRenderbufferStorage(GL_RENDERBUFFER, depthFormat_, backingWidth_, backingHeight_);
        }
        // Attaches to whichever framebuffer is bound. With multisampling that was bound above;
        // without it nothing here binds one, so the default framebuffer must still be bound from
        // initWithDepthFormat.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        // The packed format holds depth and stencil in one buffer, so the same name is attached at
        // both points.
        if (depthFormat_ == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, colorRenderbuffer_);
    }

    geCheckGLError("-[GEES2Renderer resizeFromLayer:]", __LINE__);
    // Describes the framebuffer bound at this moment, which is the multisample one when
    // multisampling is on.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ge::logError("Failed to make complete framebuffer object 0x%X", status);
        return false;
    }
    return true;
}

std::string GEES2Renderer::description() const {
    char text[128];
    // The cast keeps the low 32 bits of the address: 0x16FD00420 prints as 6FD00420.
    std::snprintf(text, sizeof text, "<%s = %08X | size = %ix%i>", "GEES2Renderer",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)), backingWidth_, backingHeight_);
    return text;
}
