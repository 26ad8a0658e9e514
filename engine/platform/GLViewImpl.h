// ge::GLViewImpl: the device GL view around one GEEAGLView, with the surface formats chosen
// from the GL context attributes. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/GLView.h"
#include "platform/host/Geometry.h"

namespace ge {

class GLViewImpl : public GLView {
public:
    // Frame and design size from the view's pixel size; autoreleased.
    static GLViewImpl* createWithEAGLView(const std::shared_ptr<GEEAGLView>& eaglView);
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);

    // RGBA8 when red, green, blue and alpha are all 8; GL_DEPTH24_STENCIL8_OES when depth is 24
    // and stencil 8; other attributes keep the previous formats.
    static void chooseSurfaceFormats();
    static const std::string& getPixelFormat();
    static uint32_t getDepthFormat();
    // Back to the formats a process starts with (tests: the choice outlives the views).
    static void resetSurfaceFormats();

    ~GLViewImpl() override;

    bool initWithEAGLView(const std::shared_ptr<GEEAGLView>& eaglView);
    bool initWithRect(const std::string& viewName, const Rect& rect);
    bool initWithFullScreen(const std::string& viewName);

    // Destroys the frame driver, takes the view off screen and releases this GL view.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    bool takePictureLost() override;
    bool drawsEveryFrame() const override;
    bool logsFrameTimes() const override;
    void setIMEKeyboardState(bool open) override;
    bool setContentScaleFactor(float scaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override;
    GEEAGLView* getEAGLView() const override { return eaglView.get(); }
    // An offscreen context in the view context's share group.
    std::unique_ptr<GLWorkerContext> createWorkerContext() override;

protected:
    GLViewImpl();

    // Kept alive here too: a view made by initWithRect is in no hierarchy yet.
    std::shared_ptr<GEEAGLView> eaglView;
};

} // namespace ge
