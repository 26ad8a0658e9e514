// GEEAGLView: the device view backed by an EAGL layer: owns the renderer and its context,
// rebuilds the surface on layout, presents frames and forwards the platform's touches (in
// pixels) to the director's GL view. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/View.h"

class GEES2Renderer;

namespace host {
class GLContext;
class ShareGroup;
} // namespace host

class GEEAGLView : public host::View {
    HOST_DECLARE_CLASS(GEEAGLView, View)
public:
    // Null when the surface cannot be set up ("OpenGL ES 2.O is required.").
    static std::shared_ptr<GEEAGLView> viewWithFrame(const host::Rect& frame);
    static std::shared_ptr<GEEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format);
    static std::shared_ptr<GEEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format,
                                                     uint32_t depth);
    static std::shared_ptr<GEEAGLView> viewWithFrame(const host::Rect& frame, const std::string& format, uint32_t depth,
                                                     bool retained, std::shared_ptr<host::ShareGroup> sharegroup,
                                                     bool multisampling, unsigned samples);

    explicit GEEAGLView(const host::Rect& frame);
    ~GEEAGLView() override;

    // GL_RGB565 for "EAGLColorFormat565", GL_RGBA8_OES for any other name.
    static uint32_t convertPixelFormat(const std::string& pixelFormat);

    // Bounds width (height) truncated, times the content scale factor, truncated again.
    int getWidth() const;
    int getHeight() const;

    void layoutSubviews() override;
    void swapBuffers();

    host::Size surfaceSize() const { return size_; }
    const std::string& pixelFormat() const { return pixelformat_; }
    uint32_t depthFormat() const { return depthFormat_; }
    host::GLContext* context() const { return context_.get(); }
    GEES2Renderer* renderer() const { return renderer_.get(); }
    bool multiSampling() const { return multiSampling_; }
    void setMultiSampling(bool on) { multiSampling_ = on; }

    host::Point convertPointFromViewToSurface(const host::Point& point) const;
    host::Rect convertRectFromViewToSurface(const host::Rect& rect) const;

    void touchesBegan(const host::TouchSet& touches) override;
    void touchesMoved(const host::TouchSet& touches) override;
    void touchesEnded(const host::TouchSet& touches) override;
    void touchesCancelled(const host::TouchSet& touches) override;

protected:
    std::shared_ptr<host::Layer> makeLayer() override;

private:
    bool initWithFormats(const std::string& format, uint32_t depth, bool retained,
                         std::shared_ptr<host::ShareGroup> sharegroup, bool multisampling, unsigned samples);
    bool setupSurfaceWithSharegroup(std::shared_ptr<host::ShareGroup> sharegroup);
    enum class TouchKind { Began, Moved, Ended, Cancelled };
    void forwardTouches(const host::TouchSet& touches, TouchKind kind);

    std::unique_ptr<GEES2Renderer> renderer_;
    std::shared_ptr<host::GLContext> context_;
    std::string pixelformat_;
    uint32_t depthFormat_ = 0;
    bool preserveBackbuffer_ = false;
    host::Size size_;
    bool discardFramebufferSupported_ = false;
    unsigned requestedSamples_ = 0;
    host::Rect originalRect_;  // the home frame the keyboard slides from
    bool multiSampling_ = false;
};
