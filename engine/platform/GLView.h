// ge::GLView: the engine's platform-neutral view of the drawing surface, held by the director.
// This holds the sizes the director reads; the resolution policies, viewport and scissor
// helpers and the touch table come with the application and GL view subsystem.
// Main thread only.
#pragma once

#include <string>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class GLView : public Ref {
public:
    ~GLView() override;

    // Ends the view and the program's drawing.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    virtual void pollEvents() {}
    virtual const Size& getFrameSize() const { return frameSize; }
    // Sets the frame size and the design resolution size alike.
    virtual void setFrameSize(float width, float height);

    virtual Size getVisibleSize() const { return designResolutionSize; }
    virtual Vec2 getVisibleOrigin() const { return Vec2(); }
    // Ignored when width or height is 0; otherwise stores the size and the policy.
    virtual void setDesignResolutionSize(float width, float height, int resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return designResolutionSize; }

    // GL's viewport for a box in design points: scaled by the view's scales and offset by the
    // viewport's origin.
    virtual void setViewPortInPoints(float x, float y, float width, float height);
    const Rect& getViewPortRect() const { return viewPortRect; }

    int getResolutionPolicy() const { return resolutionPolicy; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    const std::string& getViewName() const { return viewName; }
    void setViewName(const std::string& name) { viewName = name; }

protected:
    GLView();

    Size frameSize;
    Size designResolutionSize;
    Rect viewPortRect;
    std::string viewName;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int resolutionPolicy = 5;  // none set
};

} // namespace ge
