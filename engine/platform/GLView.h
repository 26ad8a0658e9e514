// ge::GLView: the engine's platform-neutral view of the drawing surface, held by the director:
// frame size, design resolution and its policies (scales and viewport), viewport and scissor
// boxes given in design units, and the GL context attributes of every view. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/GLWorkerContext.h"

class GEEAGLView;

namespace ge {

class Touch;

// Resolution policies as callers and scripts pass them.
enum class ResolutionPolicy : int {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// Bits of the drawing surface, shared by every view.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

class GLView : public Ref {
public:
    ~GLView() override;

    // Ends the view and the program's drawing.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // True when the next frame must be drawn whatever it holds (the window showed something
    // else meanwhile); asking forgets it.
    virtual bool takePictureLost() { return false; }
    // Every frame drawn, even one that cannot look different from the last (a setting).
    virtual bool drawsEveryFrame() const { return false; }
    // Whether each frame's main-thread CPU time is logged (a benchmark reads the lines).
    virtual bool logsFrameTimes() const { return false; }
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    virtual void pollEvents() {}
    virtual const Size& getFrameSize() const { return frameSize; }
    // Sets the frame size and the design resolution size alike; nothing is recomputed.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float /*zoomFactor*/) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float /*scaleFactor*/) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    // The native view; null in the base.
    virtual GEEAGLView* getEAGLView() const { return nullptr; }
    // A context for a worker thread that shares this view's textures; none where there is none.
    virtual std::unique_ptr<GLWorkerContext> createWorkerContext() { return nullptr; }

    // With no border (policy 1) the part of the design area that is on screen.
    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;
    // Ignored when width or height is 0; otherwise stores the size and the policy and applies it.
    virtual void setDesignResolutionSize(float width, float height, int resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return designResolutionSize; }

    // GL's viewport (scissor box) for a box in design points: scaled by the view's scales and
    // offset by the viewport's origin, each product truncated.
    virtual void setViewPortInPoints(float x, float y, float width, float height);
    virtual void setScissorInPoints(float x, float y, float width, float height);
    virtual bool isScissorEnabled();
    // The GL scissor box mapped back to design points.
    virtual Rect getScissorRect();
    virtual void setViewName(const std::string& name) { viewName = name; }

    // Platform touches as parallel arrays of num entries, in surface pixels (top-left origin).
    // Positions become design points: minus the viewport origin, divided by the scales. Began
    // takes the lowest free of 15 slots (a touch finding none is dropped) and ignores live ids;
    // the others skip unknown ids. Ended and cancelled release the touches after the dispatch.
    virtual void handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]);
    // The live touches in slot order.
    std::vector<Touch*> getAllTouches() const;

    const std::string& getViewName() const { return viewName; }
    const Rect& getViewPortRect() const { return viewPortRect; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    int getResolutionPolicy() const { return resolutionPolicy; }

    static void setGLContextAttrs(GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();
    // Back to the attributes a process starts with (565, depth 16), as before a new run.
    static void resetGLContextAttrs();

protected:
    GLView();

    // Scales, viewport and the director's window size from frame, design size and policy.
    void applyResolutionPolicy();
    // Common body of ended (code 2) and cancelled (code 3).
    void handleTouchesOfEndOrCancel(int eventCode, int num, const intptr_t ids[], const float xs[], const float ys[]);

    Size frameSize;
    Size designResolutionSize;
    Rect viewPortRect;
    std::string viewName;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int resolutionPolicy = 5;  // none set
};

} // namespace ge
