// GEEAGLView over the host layer's view, layer and GL context. Main thread.
#include "platform/GEEAGLView.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/GEES2Renderer.h"
#include "platform/GLView.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "platform/host/Layer.h"
#include "platform/host/Screen.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/ViewCompositor.h"

namespace {
// The platform's touch calls carry room for this many touches.
constexpr size_t kEAGLViewTouchBatch = 10;
} // namespace

// Shows the engine's GL picture in a host view and feeds touches back to the engine. The factories
// build the view and then its layer settings, renderer and context; layout resizes the surface,
// records its pixel size and draws a scene at once. Presenting resolves multisampling, adds the
// host's own views and hands over the colour buffer, remembering where it was shown so that a
// later move can be noticed. That pixel size also serves the blits and the view-to-surface
// conversions.
std::shared_ptr<GEEAGLView> GEEAGLView::viewWithFrame(const host::Rect& frame) {
    return viewWithFrame(frame, host::kEAGLColorFormat565, 0, false, nullptr, false, 0);
}

std::shared_ptr<GEEAGLView> GEEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format) {
    return viewWithFrame(frame, format, 0, false, nullptr, false, 0);
}

std::shared_ptr<GEEAGLView> GEEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format,
                                                      uint32_t depth) {
    return viewWithFrame(frame, format, depth, false, nullptr, false, 0);
}

std::shared_ptr<GEEAGLView> GEEAGLView::viewWithFrame(const host::Rect& frame, const std::string& format,
                                                      uint32_t depth, bool retained,
                                                      std::shared_ptr<host::ShareGroup> sharegroup,
                                                      bool multisampling, unsigned samples) {
    auto view = std::make_shared<GEEAGLView>(frame);
    // A constructor can't return null, so the setup that may fail runs as a second step; on
    // failure the half-built view is released here.
    if (!view->initWithFormats(format, depth, retained, std::move(sharegroup), multisampling, samples)) return nullptr;
    return view;
}

GEEAGLView::GEEAGLView(const host::Rect& frame) : host::View(frame) {}

GEEAGLView::~GEEAGLView() {
    // The centre knows this observer by its raw pointer, so it is removed before anything else is
    // torn down.
    host::NotificationCenter::defaultCenter().removeObserver(this);
    keyboardShowNotification_.reset();
    // Members are destroyed in reverse order of declaration, which would release context_ before
    // renderer_. The explicit resets turn that round, so the view still holds the context while
    // the renderer goes.
    renderer_.reset();
    context_.reset();
}

std::shared_ptr<host::Layer> GEEAGLView::makeLayer() {
    // The layer has to be an EAGLLayer: setup and layout downcast layer() with an unchecked
    // static_cast.
    return std::make_shared<host::EAGLLayer>();
}

bool GEEAGLView::initWithFormats(const std::string& format, uint32_t depth, bool retained,
                                 std::shared_ptr<host::ShareGroup> sharegroup, bool multisampling,
                                 unsigned samples) {
    // The settings are stored first because setupSurfaceWithSharegroup reads them from the
    // members, not from arguments.
    pixelformat_ = format;
    depthFormat_ = depth;
    multiSampling_ = multisampling;
    requestedSamples_ = samples;
    preserveBackbuffer_ = retained;
    markedText_.reset();
    isUseUITextField_ = true;
    if (!setupSurfaceWithSharegroup(std::move(sharegroup))) return false;
    originalRect_ = frame();
    keyboardShowNotification_.reset();
    if (host::Screen::main().answersScaleQuery()) setContentScaleFactor(host::Screen::main().scale());
    return true;
}

bool GEEAGLView::setupSurfaceWithSharegroup(std::shared_ptr<host::ShareGroup> sharegroup) {
    auto* eaglLayer = static_cast<host::EAGLLayer*>(layer());
    eaglLayer->setOpaque(true);
    host::DrawableProperties properties;
    properties.retainedBacking = preserveBackbuffer_;
    properties.colorFormat = pixelformat_;
    // The layer gets its backing and colour format before the renderer exists, so they are in
    // place when layout sizes the surface from it.
    eaglLayer->setDrawableProperties(properties);

    renderer_ = GEES2Renderer::initWithDepthFormat(depthFormat_, convertPixelFormat(pixelformat_), std::move(sharegroup),
                                                   multiSampling_, requestedSamples_);
    if (!renderer_) {
        ge::logError("OpenGL ES 2.O is required.");
        return false;
    }
    // The renderer creates the context; the view shares ownership of it and uses it for
    // presenting.
    context_ = renderer_->context();
    discardFramebufferSupported_ = true;
    geCheckGLError("-[GEEAGLView setupSurfaceWithSharegroup:]", __LINE__);
    return true;
}

uint32_t GEEAGLView::convertPixelFormat(const std::string& pixelFormat) {
    return pixelFormat == host::kEAGLColorFormat565 ? GL_RGB565 : GL_RGBA8_OES;
}

int GEEAGLView::getWidth() const {
    // The fraction is dropped before scaling: a width of 100.7 at scale 1.5 gives 150, not 151.
    return static_cast<int>(static_cast<int>(bounds().size.width) * contentScaleFactor());
}

int GEEAGLView::getHeight() const {
    return static_cast<int>(static_cast<int>(bounds().size.height) * contentScaleFactor());
}

void GEEAGLView::layoutSubviews() {
    // A layout that arrives before setup has made the renderer does nothing.
    if (!renderer_) return;
    renderer_->resizeFromLayer(static_cast<host::EAGLLayer*>(layer()));
    size_ = renderer_->backingSize();
    pictureLost_ = true;
    // A page's first showing then finds the compositor's blits built, and the screens their
    // draw states (the director's warm-up tree, drawn at the first layout that has one); the
    // scene drawn next clears what they left.
    ge::Director* director = ge::Director::getInstance();
    // The warm-up issues GL work, so it waits for a layout where this view's context is current
    // and the surface has a width.
    if (context_ && host::GLContext::current() == context_.get() && size_.width > 0) {
        if (!compositorWarmedUp_) {
            // The compositor is warmed up once per view, whereas drawWarmUp is called again on
            // every layout that gets this far.
            compositorWarmedUp_ = true;
            context_->warmUpCompositor(renderer_->defaultFramebuffer());
        }
        if (director) director->drawWarmUp();
    }
    // Show the new size now rather than at the next display-link call.
    if (director) director->drawScene();
}

void GEEAGLView::swapBuffers() {
    if (!renderer_ || !context_) return;
    // Another context may have been made current since the last frame, and the GL calls below act
    // on the current one.
    host::GLContext::setCurrent(context_.get());
    const GLuint msaaFramebuffer = renderer_->msaaFramebuffer();
    const GLuint defaultFramebuffer = renderer_->defaultFramebuffer();
    const GLint width = static_cast<GLint>(size_.width);
    const GLint height = static_cast<GLint>(size_.height);
    if (multiSampling_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebuffer);
        // A multisample resolve needs source and target rectangles of the same size. Only colour
        // is copied, as depth isn't shown.
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (discardFramebufferSupported_) {
        if (multiSampling_) {
            GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
            // The samples may be dropped only after the resolve has copied them. The count leaves
            // out the depth attachment when the view has no depth format.
            glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, depthFormat_ ? 2 : 1, attachments);
            glBindRenderbuffer(GL_RENDERBUFFER, renderer_->colorRenderbuffer());
        } else if (depthFormat_) {
            GLenum attachments[1] = {GL_DEPTH_ATTACHMENT};
            // Without multisampling the colour attachment is the picture about to be presented, so
            // only depth is discarded.
            glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, attachments);
        }
    }
    // The frame is read (capture, window blit) from the resolved framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderer_->colorRenderbuffer());
    // Host views are drawn after the resolve, which would otherwise paint over them, and before
    // the present.
    compositeHostViews();
    // A null target view gives the origin in window coordinates. The rectangle kept here is what
    // takePictureLost compares against.
    const host::Point origin = convertPointToView(bounds().origin, nullptr);
    presentedRect_ = host::Rect(origin.x, origin.y, bounds().size.width, bounds().size.height);
    context_->setPresentationRect(presentedRect_);
    if (!context_->presentRenderbuffer()) ge::logWarning("GEEAGLView: failed to swap renderbuffer");
    // The next frame must draw into the multisample framebuffer again, if there is one, and not
    // into the resolved one.
    glBindFramebuffer(GL_FRAMEBUFFER, multiSampling_ ? msaaFramebuffer : defaultFramebuffer);
    geCheckGLError("-[GEEAGLView swapBuffers]", __LINE__);
}

void GEEAGLView::compositeHostViews() {
    // When this context isn't current nothing is drawn, and compositedViews_ keeps the count from
    // the last time.
    if (!context_ || host::GLContext::current() != context_.get()) return;
    compositedViews_ = context_->compositeViews(*this, static_cast<int>(size_.width), static_cast<int>(size_.height));
}

bool GEEAGLView::takePictureLost() {
    // Pages and movies draw into the presented frame: they may show something new at any time,
    // and the frame after they went must be drawn without them.
    bool lost = pictureLost_ || compositedViews_ > 0 || host::ViewCompositor::hasVisibleContent(*this);
    pictureLost_ = false;
    // The backend is asked even when lost is already true, so its own report is taken in the same
    // call.
    if (context_ && context_->backend() && context_->backend()->takePictureLost()) lost = true;
    const host::Point origin = convertPointToView(bounds().origin, nullptr);
    // Asking doesn't update presentedRect_, so a moved or resized view keeps answering true until
    // swapBuffers records the new place.
    if (origin.x != presentedRect_.origin.x || origin.y != presentedRect_.origin.y ||
        bounds().size.width != presentedRect_.size.width || bounds().size.height != presentedRect_.size.height)
        lost = true;
    return lost;
}

host::Point GEEAGLView::convertPointFromViewToSurface(const host::Point& point) const {
    const host::Rect b = bounds();
    // Scales by the ratio of surface to bounds: with bounds 320 wide at origin 0 and a surface 640
    // wide, x 80 becomes 160. The bounds must not be empty, as their size is the divisor.
    return host::Point{(point.x - b.origin.x) / b.size.width * size_.width,
                       (point.y - b.origin.y) / b.size.height * size_.height};
}

host::Rect GEEAGLView::convertRectFromViewToSurface(const host::Rect& rect) const {
    const host::Rect b = bounds();
    host::Rect out;
    out.origin = convertPointFromViewToSurface(rect.origin);
    // A size is only scaled; the bounds origin is subtracted for positions alone.
    out.size.width = rect.size.width * size_.width / b.size.width;
    out.size.height = rect.size.height * size_.height / b.size.height;
    return out;
}

void GEEAGLView::touchesBegan(const host::TouchSet& touches) {
    // The keyboard is dealt with first, and the same touch still goes on to the engine.
    if (isKeyboardShown_) handleTouchesAfterKeyboardShow();
    forwardTouches(touches, TouchKind::Began);
}

void GEEAGLView::touchesMoved(const host::TouchSet& touches) {
    forwardTouches(touches, TouchKind::Moved);
}

void GEEAGLView::touchesEnded(const host::TouchSet& touches) {
    forwardTouches(touches, TouchKind::Ended);
}

void GEEAGLView::touchesCancelled(const host::TouchSet& touches) {
    forwardTouches(touches, TouchKind::Cancelled);
}

void GEEAGLView::forwardTouches(const host::TouchSet& touches, TouchKind kind) {
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* glview = director ? director->getOpenGLView() : nullptr;
    // With no GL view to receive them, the touches are dropped.
    if (!glview) return;
    const double scale = contentScaleFactor();
    // More than ten touches go on in further calls: the arrays never grow past ten.
    for (size_t start = 0; start < touches.size(); start += kEAGLViewTouchBatch) {
        intptr_t ids[kEAGLViewTouchBatch] = {0};
        float xs[kEAGLViewTouchBatch] = {0.0f};
        float ys[kEAGLViewTouchBatch] = {0.0f};
        // 23 touches make batches of 10, 10 and 3, each with its own call below.
        const size_t count = std::min(kEAGLViewTouchBatch, touches.size() - start);
        for (size_t i = 0; i < count; ++i) {
            const host::Touch& touch = *touches[start + i];
            const host::Point location = touch.locationInView(this);
            ids[i] = static_cast<intptr_t>(touch.identity());
            // Locations come in view points; the scale factor turns them into pixels, so x 50 at
            // scale 2 is sent as 100.
            xs[i] = static_cast<float>(location.x * scale);
            ys[i] = static_cast<float>(location.y * scale);
        }
        const int num = static_cast<int>(count);
        switch (kind) {
        case TouchKind::Began: glview->handleTouchesBegin(num, ids, xs, ys); break;
        case TouchKind::Moved: glview->handleTouchesMove(num, ids, xs, ys); break;
        case TouchKind::Ended: glview->handleTouchesEnd(num, ids, xs, ys); break;
        case TouchKind::Cancelled: glview->handleTouchesCancel(num, ids, xs, ys); break;
        }
    }
}
