// host::GLContext: the OpenGL ES context of the GL view (the device's context object): made on
// the current backend, made current per thread, storage for the view's colour renderbuffer
// from its layer, and present (finish, count, optional capture, window blit). Main thread; an
// offscreen context is made there and then used by the one worker thread it was made for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/Geometry.h"
#include "platform/host/Image.h"

namespace host {

class Backend;
class EAGLLayer;
class View;
class ViewCompositor;
struct NativeContext;
class GLContext;

// Contexts made with the same group share textures, buffers and programs.
class ShareGroup {
public:
    ShareGroup() = default;

private:
    friend class GLContext;
    std::weak_ptr<GLContext> anchor_;  // a live context of the group to share with
};

class GLContext : public std::enable_shared_from_this<GLContext> {
public:
    // An OpenGL ES context (api 2 asks for ES 2; Mesa gives a newer compatible one) in the
    // group, or in a new group when none is given. Null when there is no driver or display.
    static std::shared_ptr<GLContext> create(int api = 2, std::shared_ptr<ShareGroup> group = nullptr);
    // A context sharing with the group's live context (on its backend) for a worker thread,
    // which may make it and makes it current there: it draws into no surface of the main
    // thread's. Null when the group has no live context or the backend has none to give.
    static std::shared_ptr<GLContext> createOffscreen(int api, std::shared_ptr<ShareGroup> group);
    ~GLContext();

    int api() const { return api_; }
    const std::shared_ptr<ShareGroup>& shareGroup() const { return group_; }
    const std::shared_ptr<Backend>& backend() const { return backend_; }

    // Makes the context current on this thread (null: none); false when the backend refuses.
    static bool setCurrent(GLContext* context);
    static GLContext* current();

    // Gives the bound GL_RENDERBUFFER storage for the layer: RGBA8 (0x8058) for
    // "EAGLColorFormatRGBA8", RGB565 (0x8D62) for "EAGLColorFormat565", of the layer's bounds
    // times its contents scale, rounded. The context must be current.
    bool renderbufferStorageFromDrawable(const EAGLLayer* layer);
    // glFinish, count the frame, capture the bound framebuffer when capture is on, and show it
    // in the window when there is one.
    bool presentRenderbuffer();
    // Draws root's visible content views (web pages, movies) into the bound framebuffer of that
    // pixel size, which shows root's bounds; before present and before any capture of the frame.
    // The context must be current. Returns the number of views drawn.
    int compositeViews(const View& root, int pixelWidth, int pixelHeight);
    // The compositor's blits made ready into that framebuffer (ViewCompositor::warmUp); the
    // context must be current.
    void warmUpCompositor(unsigned framebuffer);
    uint64_t presentedFrames() const { return presentedFrames_; }
    // Where the window shows the presented frame: the view's frame in screen points, so that
    // whatever moves the view moves its picture with its touches. Empty: the whole window.
    void setPresentationRect(const Rect& screenPoints) { presentationRect_ = screenPoints; }

    void setCaptureEnabled(bool on) { capture_ = on; }
    bool captureEnabled() const { return capture_; }
    // The last captured frame, top-left origin (empty before the first capture).
    const Image& lastFrame() const { return lastFrame_; }

    // GL extension query on this context ("GL_EXT_discard_framebuffer"); needs it current.
    bool hasExtension(const char* name) const;
    void* procAddress(const char* name) const;

private:
    GLContext() = default;
    static std::shared_ptr<GLContext> make(int api, std::shared_ptr<ShareGroup> group, bool offscreen);
    int api_ = 2;
    std::shared_ptr<Backend> backend_;
    NativeContext* native_ = nullptr;
    std::shared_ptr<ShareGroup> group_;
    uint64_t presentedFrames_ = 0;
    bool capture_ = false;
    Image lastFrame_;
    std::unique_ptr<ViewCompositor> compositor_;
    Rect presentationRect_;
};

} // namespace host
