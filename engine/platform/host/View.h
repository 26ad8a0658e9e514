// host::View: frame and bounds in points, content scale, flags, ordered subviews, the layout
// pass (layoutSubviews on the next run-loop pass after it is shown in a window, after a frame
// or bounds change, or on setNeedsLayout) and block-free view animations. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/host/Geometry.h"
#include "platform/host/Layer.h"
#include "platform/host/Responder.h"

namespace host {

class ViewController;

// Told when a committed animation has run its duration.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStop(const std::string& animationId, bool finished) = 0;
};

class View : public Responder {
    HOST_DECLARE_CLASS(View, Responder)
public:
    static std::shared_ptr<View> create(const Rect& frame = Rect());
    explicit View(const Rect& frame = Rect());
    ~View() override;

    Rect frame() const { return frame_; }
    // Inside beginAnimations/commitAnimations the change waits for the commit.
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    double contentScaleFactor() const { return contentScale_; }
    virtual void setContentScaleFactor(double scale);

    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden) { hidden_ = hidden; }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque);
    bool isUserInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool on) { userInteraction_ = on; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool on) { multipleTouch_ = on; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    // Moves the view from its old superview, if any, to the end of this one's subviews.
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void removeFromSuperview();
    bool isDescendantOf(const View* ancestor) const;
    // The window this view is in (a window is in itself), or null.
    Window* window() const;

    // The controller whose root view this is, or null.
    ViewController* viewController() const { return controller_; }
    // The controller for a controller's root view, else the superview.
    Responder* nextResponder() const override;
    Window* responderWindow() const override { return window(); }

    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view and its subviews now when they need it.
    void layoutIfNeeded();
    virtual void didMoveToWindow() {}
    virtual void didMoveToSuperview() {}

    Point convertPointToView(const Point& p, const View* other) const;  // null: to the window
    Point convertPointFromView(const Point& p, const View* other) const;
    // The deepest visible, interaction-enabled view under p (p in this view's coordinates).
    View* hitTest(const Point& p);

    // The backing layer, made on first use by makeLayer.
    Layer* layer();

    // View animations: frame changes between begin and commit are applied at the commit;
    // the delegate hears animationDidStop once the duration has passed on the run loop's clock.
    static void beginAnimations(const std::string& animationId = "");
    static void setAnimationDuration(double seconds);
    static void setAnimationBeginsFromCurrentState(bool on);
    static void setAnimationDelegate(AnimationDelegate* delegate);
    static void commitAnimations();
    static bool isInsideAnimationBlock();
    static double lastCommittedAnimationDuration();
    static bool lastCommittedAnimationBeganFromCurrentState();
    static int committedAnimationCount();
    static void resetAnimations();

    // Views of a shown window that wait for layout (pass observer of the application).
    static bool runPendingLayouts(const std::vector<std::shared_ptr<View>>& roots);

protected:
    virtual std::shared_ptr<Layer> makeLayer();
    void applyFrame(const Rect& frame);
    void syncLayer();

private:
    friend class ViewController;
    void windowChanged(Window* oldWindow, Window* newWindow);
    void markSubtreeForLayout();
    bool layoutTree();
    Point toWindow(Point p) const;
    Point fromWindow(Point p) const;

    Rect frame_;
    Rect bounds_;
    double contentScale_;
    bool hidden_ = false;
    bool opaque_ = true;
    bool userInteraction_ = true;
    bool multipleTouch_ = false;
    int tag_ = 0;
    bool needsLayout_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    ViewController* controller_ = nullptr;
    std::shared_ptr<Layer> layer_;
};

} // namespace host
