// GEEAGLView: the device view backed by an EAGL layer: owns the renderer and its context,
// rebuilds the surface on layout, presents frames and forwards the platform's touches (in
// pixels) to the director's GL view. It is also the text-input client of the engine's own
// text fields and follows the keyboard (GEEAGLViewTextInput.cpp). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/NotificationCenter.h"
#include "platform/host/TextInput.h"
#include "platform/host/View.h"

class GEES2Renderer;

namespace host {
class GLContext;
class ShareGroup;
} // namespace host

class GEEAGLView : public host::View, public host::TextInput, public host::AnimationDelegate {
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
    // Draws the host's content views (web pages, movies) over the GL picture in the bound
    // framebuffer: swapBuffers does it before present, a capture before it reads the frame.
    void compositeHostViews();
    // True when what the window shows must be drawn anew whatever the frame holds: the surface
    // was resized, the window exposed, the view moved, or pages and movies over the picture may
    // have changed. Asking forgets it.
    bool takePictureLost();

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

    // [SECTION] First responder: only while the engine asked for text input
    // (GLView::setIMEKeyboardState).
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // [SECTION] Text into the engine's IME dispatcher
    bool hasText() override { return false; }
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text) override;
    void unmarkText() override;
    const std::optional<std::string>& markedText() const { return markedText_; }
    host::Rect caretRect() const { return caretRect_; }
    std::string textInRange() const { return std::string(); }
    int autocapitalizationType() const { return 0; }
    int baseWritingDirection() const { return -1; }
    host::Rect firstRectForRange() const { return host::Rect(); }
    void* inputDelegate() const { return inputDelegate_; }
    void setInputDelegate(void* delegate) { inputDelegate_ = delegate; }

    // [SECTION] Keyboard
    void didMoveToWindow() override;
    void onUIKeyboardNotification(const host::Notification& notification);
    bool isKeyboardShown() const { return isKeyboardShown_; }
    const std::optional<host::Notification>& keyboardShowNotification() const { return keyboardShowNotification_; }
    void setKeyboardShowNotification(const std::optional<host::Notification>& n) { keyboardShowNotification_ = n; }
    // Slides the whole view up by distance (design units) from its home frame; 0 or less
    // brings it home.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Posts the stored will-show notification again, so every edit box re-runs its handling.
    void doAnimationWhenAnotherEditBeClicked();
    // A tap on the surface while the keyboard is up closes an edit box's text field.
    void handleTouchesAfterKeyboardShow();
    void animationDidStop(const std::string& animationId, bool finished) override;
    host::Rect originalRect() const { return originalRect_; }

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
    bool pictureLost_ = true;
    int compositedViews_ = 0;  // drawn over the last presented frame
    bool compositorWarmedUp_ = false;
    host::Rect presentedRect_;
    bool discardFramebufferSupported_ = false;
    unsigned requestedSamples_ = 0;
    bool multiSampling_ = false;

    // Text input: the view takes first responder only while the engine asked for input.
    bool isUseUITextField_ = true;
    std::optional<std::string> markedText_;
    host::Rect caretRect_;
    host::Rect originalRect_;  // the home frame the keyboard slides from
    std::optional<host::Notification> keyboardShowNotification_;
    bool isKeyboardShown_ = false;
    bool observingKeyboard_ = false;
    void* inputDelegate_ = nullptr;   // not retained
};
