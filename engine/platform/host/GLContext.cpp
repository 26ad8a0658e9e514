// GL contexts on the backend, renderbuffer storage from a layer, present and capture.
#include "platform/host/GLContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "platform/host/Backend.h"
#include "platform/host/Environment.h"
#include "platform/host/Layer.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Screen.h"
#include "platform/host/ViewCompositor.h"

namespace host {

namespace {
// Wraps the backend's contexts and carries a frame from the view's renderbuffer to the capture and
// the window. This pointer, one per thread and not owning, records the context setCurrent last
// made current; methods that issue GL calls on a context compare it with this first and give up on
// a mismatch, since the calls would reach another context. A frame runs in order: drawing into
// storage taken from the layer, compositeViews, then presentRenderbuffer.
thread_local GLContext* tCurrentContext = nullptr;
using BlitFramebufferFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                   GLbitfield, GLenum);
} // namespace

std::shared_ptr<GLContext> GLContext::create(int api, std::shared_ptr<ShareGroup> group) {
    return make(api, std::move(group), false);
}

std::shared_ptr<GLContext> GLContext::createOffscreen(int api, std::shared_ptr<ShareGroup> group) {
    return make(api, std::move(group), true);
}

std::shared_ptr<GLContext> GLContext::make(int api, std::shared_ptr<ShareGroup> group, bool offscreen) {
    // An offscreen context may be made on its worker: it shares with a live context of the
    // group, on that context's backend, and writes nothing of the main thread's.
    std::shared_ptr<GLContext> anchor = group ? group->anchor_.lock() : nullptr;
    if (offscreen && !anchor) return nullptr;
    std::shared_ptr<Backend> backend = offscreen ? anchor->backend_ : Backend::current();
    if (!backend) return nullptr;
    if (api < 2) api = 2;
    // Sharing stays within one backend: an anchor made on another one is passed over, and the new
    // context shares nothing with it.
    NativeContext* share = anchor && anchor->backend_ == backend ? anchor->native_ : nullptr;
    NativeContext* native = offscreen ? backend->createOffscreenContext(api, share) : backend->createContext(api, share);
    if (!native) return nullptr;
    std::shared_ptr<GLContext> ctx(new GLContext());
    ctx->api_ = api;
    ctx->backend_ = backend;
    ctx->native_ = native;
    ctx->group_ = group ? group : std::make_shared<ShareGroup>();
    // A group with no live context takes the new one as its anchor. The link is weak because the
    // context owns the group, and a strong one would keep both alive for ever.
    if (!anchor) ctx->group_->anchor_ = ctx;
    ctx->capture_ = !offscreen && Environment::current().capture;
    return ctx;
}

// The compositor goes while the native context still exists. When this context is not current,
// abandon() comes first, because GL calls made now would reach another context or none. A current
// context is released before it is destroyed, so this thread's pointer does not dangle.
GLContext::~GLContext() {
    if (compositor_ && tCurrentContext != this) compositor_->abandon();
    compositor_.reset();
    if (tCurrentContext == this) {
        backend_->makeCurrent(nullptr);
        tCurrentContext = nullptr;
    }
    backend_->destroyContext(native_);
}

bool GLContext::setCurrent(GLContext* context) {
    if (!context) {
        if (tCurrentContext) tCurrentContext->backend_->makeCurrent(nullptr);
        tCurrentContext = nullptr;
        return true;
    }
    // On refusal tCurrentContext keeps its old value.
    if (!context->backend_->makeCurrent(context->native_)) {
        ge::logError("host: cannot make the GL context current");
        return false;
    }
    tCurrentContext = context;
    return true;
}

GLContext* GLContext::current() { return tCurrentContext; }

bool GLContext::renderbufferStorageFromDrawable(const EAGLLayer* layer) {
    if (!layer || tCurrentContext != this) return false;
    const GLenum format = layer->drawableProperties().colorFormat == kEAGLColorFormat565
                              ? GL_RGB565
                              : GL_RGBA8_OES;
    const Rect& b = layer->bounds();
    // Points become pixels: 320 x 480 points at scale 2 give 640 x 960. An empty layer is refused
    // before GL is asked.
    const GLsizei w = static_cast<GLsizei>(std::lround(b.size.width * layer->contentsScale()));
    const GLsizei h = static_cast<GLsizei>(std::lround(b.size.height * layer->contentsScale()));
    if (w <= 0 || h <= 0) return false;
    // GL keeps errors until they are read; draining old ones lets the check after the allocation
    // speak for that allocation alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return glGetError() == GL_NO_ERROR;
}

bool GLContext::presentRenderbuffer() {
    if (tCurrentContext != this) return false;
    glFinish();
    ++presentedFrames_;
    GLint renderbuffer = 0, framebuffer = 0, w = 0, h = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // With no renderbuffer bound, w and h stay 0, which skips capture and blit, though the frame
    // is still counted.
    if (renderbuffer) {
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    }
    if (capture_ && w > 0 && h > 0) {
        lastFrame_.width = w;
        lastFrame_.height = h;
        lastFrame_.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        GLint pack = 4;
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        // The image has no padding between rows. An alignment of 8 would stretch a 3-pixel row
        // from 12 to 16 bytes and write past the buffer; the caller's value is put back
        // afterwards.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame_.rgba.data());
        glPixelStorei(GL_PACK_ALIGNMENT, pack);
        lastFrame_.flipVertically();
    }
    if (backend_->hasWindow() && framebuffer != 0 && w > 0 && h > 0) {
        // The view draws into its own framebuffer; the window shows a scaled copy of it.
        auto blit = reinterpret_cast<BlitFramebufferFn>(procAddress("glBlitFramebuffer"));
        const Size win = backend_->windowPixelSize();
        if (blit) {
            const Rect screen = Screen::main().bounds();
            const Rect shown = presentationRect_.size.width > 0 && presentationRect_.size.height > 0
                                   ? presentationRect_
                                   : Rect(0, 0, screen.size.width, screen.size.height);
            const double sx = screen.size.width > 0 ? win.width / screen.size.width : 1.0;
            const double sy = screen.size.height > 0 ? win.height / screen.size.height : 1.0;
            const auto winH = static_cast<GLint>(win.height);
            const auto x0 = static_cast<GLint>(std::lround(shown.origin.x * sx));
            const auto x1 = static_cast<GLint>(std::lround((shown.origin.x + shown.size.width) * sx));
            const auto top = static_cast<GLint>(std::lround(shown.origin.y * sy));
            const auto bottom = static_cast<GLint>(std::lround((shown.origin.y + shown.size.height) * sy));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // The scissor test would clip both the clear and the blit, so it is off for them and
            // restored after.
            const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
            if (scissor) glDisable(GL_SCISSOR_TEST);
            if (x0 > 0 || top > 0 || x1 < static_cast<GLint>(win.width) || bottom < winH) {
                // What the moved picture uncovers is black, as around a slid view on a device.
                GLfloat clear[4];
                glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glClearColor(clear[0], clear[1], clear[2], clear[3]);
            }
            // GL counts window rows from the bottom, points from the top, so both edges are
            // subtracted from the height. On a 480-point screen in a 960-pixel window, a view from
            // y 40 to 480 has top 80 and bottom 960 and lands in rows 0 to 880.
            blit(0, 0, w, h, x0, winH - bottom, x1, winH - top, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            if (scissor) glEnable(GL_SCISSOR_TEST);
            backend_->swapWindow(native_);
            // GL_FRAMEBUFFER sets the read and draw bindings together, so later drawing goes to
            // the view's framebuffer again and not to the window.
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        }
    } else if (backend_->hasWindow() && framebuffer == 0) {
        backend_->swapWindow(native_);
    }
    return true;
}

int GLContext::compositeViews(const View& root, int pixelWidth, int pixelHeight) {
    if (tCurrentContext != this) return 0;
    if (!compositor_) compositor_ = std::make_unique<ViewCompositor>();
    return compositor_->composite(root, pixelWidth, pixelHeight);
}

void GLContext::warmUpCompositor(unsigned framebuffer) {
    if (tCurrentContext != this) return;
    if (!compositor_) compositor_ = std::make_unique<ViewCompositor>();
    compositor_->warmUp(framebuffer);
}

bool GLContext::hasExtension(const char* name) const {
    if (tCurrentContext != this || !name) return false;
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!ext) return false;
    const size_t n = std::strlen(name);
    // A match must be a whole word of the space-separated list: GL_OES_texture_float also occurs
    // inside GL_OES_texture_float_linear, where the next character is an underscore and the search
    // goes on.
    for (const char* p = std::strstr(ext, name); p; p = std::strstr(p + 1, name))
        if ((p == ext || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

void* GLContext::procAddress(const char* name) const { return backend_->procAddress(name); }

} // namespace host
