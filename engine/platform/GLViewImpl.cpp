// ge::GLViewImpl: the device view's making and its surface formats. Main thread only.
#include "platform/GLViewImpl.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <new>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GLWorkerContext.h"
#include "platform/host/GLContext.h"
#include "platform/host/Environment.h"
#include "platform/host/Application.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/Keyboard.h"
#include "platform/host/Layer.h"
#include "platform/host/Screen.h"

namespace ge {

namespace {

// A host context of the view's share group, made by the worker's first makeCurrent (on the
// worker: making one costs milliseconds the main thread's frame would pay).
class GLViewImplWorkerContext : public GLWorkerContext {
public:
    // Only the API number and the share group are stored, so constructing this on the main thread
    // costs no context. Holding the group by shared_ptr keeps it alive for the worker even if the
    // view goes first.
    GLViewImplWorkerContext(int api, std::shared_ptr<host::ShareGroup> group) : api_(api), group_(std::move(group)) {}
    bool makeCurrent() override {
        // A context is made once and reused by later calls. A failed creation leaves context_
        // null, so the next call tries again.
        if (!context_) context_ = host::GLContext::createOffscreen(api_, group_);
        return context_ && host::GLContext::setCurrent(context_.get());
    }
    void release() override {
        // Unbinds only if this object's own context is the current one; another context stays
        // bound. context_ itself is kept, so a later makeCurrent binds the same one.
        if (context_ && host::GLContext::current() == context_.get()) host::GLContext::setCurrent(nullptr);
    }

private:
    int api_;
    std::shared_ptr<host::ShareGroup> group_;
    std::shared_ptr<host::GLContext> context_;
};

// The initial values are the state resetSurfaceFormats goes back to: 565 colour and a 16-bit depth
// buffer without stencil.
struct GLViewImplSurfaceFormats {
    std::string pixelFormat = host::kEAGLColorFormat565;
    uint32_t depthFormat = GL_DEPTH_COMPONENT16;
};

GLViewImplSurfaceFormats& glViewImplFormats() {
    // Built on first use and shared by every view, so formats chosen for one view still hold when
    // the next is made.
    static GLViewImplSurfaceFormats formats;
    return formats;
}

// Takes ownership of the view: a failed init deletes it, a successful one leaves it autoreleased,
// so a caller that wants to keep it must retain it. A null from the nothrow new passes through as
// null.
template <class Init>
GLViewImpl* glViewImplMake(GLViewImpl* view, Init init) {
    if (!view) return nullptr;
    if (!init(view)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// Keys of the window or of scripted input, as the phone delivers them: what a keyboard types
// goes to the focused text input; Escape is the back key, raised for the keyboard listeners.
void glViewImplKey(const host::Application::KeyEvent& key) {
    // The keyboard is offered presses but not releases. If it consumes an Escape press, the
    // listeners still get the release that follows.
    if (key.pressed && host::Keyboard::shared().pressKey(key.keyCode, key.text, key.control)) return;
    if (key.keyCode != host::kKeyEscape) return;
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) return;
    EventKeyboard event(EventKeyboard::KEY_BACK, key.pressed);
    dispatcher->dispatchEvent(&event);
}

} // namespace

void GLViewImpl::chooseSurfaceFormats() {
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    GLViewImplSurfaceFormats& formats = glViewImplFormats();
    // Colour and depth are decided separately, and nothing here returns to 565: attributes of 8,
    // 8, 8, 0 after 8, 8, 8, 8 still give RGBA8 until resetSurfaceFormats.
    if (attrs.redBits == 8 && attrs.greenBits == 8 && attrs.blueBits == 8 && attrs.alphaBits == 8) {
        formats.pixelFormat = host::kEAGLColorFormatRGBA8;
    }
    if (attrs.depthBits == 24 && attrs.stencilBits == 8) formats.depthFormat = GL_DEPTH24_STENCIL8_OES;
}

const std::string& GLViewImpl::getPixelFormat() {
    // The reference is to the shared record, so its text changes when the formats are chosen again
    // or reset.
    return glViewImplFormats().pixelFormat;
}

uint32_t GLViewImpl::getDepthFormat() {
    return glViewImplFormats().depthFormat;
}

void GLViewImpl::resetSurfaceFormats() { glViewImplFormats() = GLViewImplSurfaceFormats(); }

GLViewImpl::GLViewImpl() = default;

GLViewImpl::~GLViewImpl() = default;

GLViewImpl* GLViewImpl::createWithEAGLView(const std::shared_ptr<GEEAGLView>& view) {
    return glViewImplMake(new (std::nothrow) GLViewImpl(), [&](GLViewImpl* v) { return v->initWithEAGLView(view); });
}

GLViewImpl* GLViewImpl::create(const std::string& viewName) {
    return createWithFullScreen(viewName);
}

GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect) {
    return glViewImplMake(new (std::nothrow) GLViewImpl(),
                          [&](GLViewImpl* v) { return v->initWithRect(viewName, rect); });
}

GLViewImpl* GLViewImpl::createWithFullScreen(const std::string& viewName) {
    return glViewImplMake(new (std::nothrow) GLViewImpl(),
                          [&](GLViewImpl* v) { return v->initWithFullScreen(viewName); });
}

bool GLViewImpl::initWithEAGLView(const std::shared_ptr<GEEAGLView>& view) {
    if (!view) return false;
    eaglView = view;
    // The handler is a free function that holds no view pointer, so it may stay installed after
    // this view is gone.
    host::Application::shared().setKeyHandler(glViewImplKey);
    designResolutionSize = Size(static_cast<float>(view->getWidth()), static_cast<float>(view->getHeight()));
    frameSize = designResolutionSize;
    return true;
}

bool GLViewImpl::initWithRect(const std::string& /*viewName*/, const Rect& rect) {
    // Has to come before viewWithFrame, which takes the formats settled here as arguments.
    chooseSurfaceFormats();
    const host::Rect frame(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    auto view = GEEAGLView::viewWithFrame(frame, getPixelFormat(), getDepthFormat(), false, nullptr, false, 0);
    if (!view) return false;
    view->setMultipleTouchEnabled(true);
    return initWithEAGLView(view);
}

bool GLViewImpl::initWithFullScreen(const std::string& viewName) {
    const host::Rect bounds = host::Screen::main().bounds();
    return initWithRect(viewName, Rect(static_cast<float>(bounds.origin.x), static_cast<float>(bounds.origin.y),
                                       static_cast<float>(bounds.size.width), static_cast<float>(bounds.size.height)));
}

void GLViewImpl::end() {
    GEDirectorCaller::destroy();
    if (eaglView) eaglView->removeFromSuperview();
    // May delete this object, so it stays the last statement and no member may be touched after
    // it.
    release();
}

bool GLViewImpl::isOpenGLReady() {
    return eaglView != nullptr;
}

std::unique_ptr<GLWorkerContext> GLViewImpl::createWorkerContext() {
    // With no view, or a view without a context, there is no share group to join and the caller
    // gets null.
    host::GLContext* main = eaglView ? eaglView->context() : nullptr;
    if (!main) return nullptr;
    return std::make_unique<GLViewImplWorkerContext>(main->api(), main->shareGroup());
}

bool GLViewImpl::takePictureLost() { return !eaglView || eaglView->takePictureLost(); }

bool GLViewImpl::drawsEveryFrame() const { return host::Environment::current().drawEveryFrame; }
bool GLViewImpl::logsFrameTimes() const { return host::Environment::current().frameTimes; }

void GLViewImpl::swapBuffers() {
    if (eaglView) eaglView->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open) {
    if (!eaglView) return;
    if (open) {
        eaglView->becomeFirstResponder();
    } else {
        eaglView->resignFirstResponder();
    }
}

bool GLViewImpl::setContentScaleFactor(float scaleFactor) {
    // One factor serves both axes. getContentScaleFactor does not return this value but the view's
    // own factor.
    scaleX = scaleY = scaleFactor;
    if (eaglView) eaglView->setNeedsLayout();
    return true;
}

float GLViewImpl::getContentScaleFactor() const {
    return eaglView ? static_cast<float>(eaglView->contentScaleFactor()) : 1.0f;
}

bool GLViewImpl::isRetinaDisplay() const {
    // Exact comparison, since 2 has an exact float form: a factor of 3 answers false, and so does
    // the 1 reported when there is no view.
    return getContentScaleFactor() == 2.0f;
}

} // namespace ge
