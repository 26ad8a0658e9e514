// ge::extension::ScrollView: a layer showing a view-sized window onto a larger container node;
// one finger drags it (elastic past the limits, inertia after release), two fingers zoom it,
// and drawing is clipped to the window with the GL scissor. Main thread only; the clipping
// steps run when the renderer executes its queue, within the same frame.
#pragma once

#include <cstdint>
#include <string>

#include "2d/actions/ActionTween.h"
#include "2d/node/Layer.h"
#include "base/EventListenerTouch.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"

namespace ge {

class Touch;

namespace extension {

class ScrollView;

// Not owned by the view.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) { (void)view; }
    virtual void scrollViewDidZoom(ScrollView* view) { (void)view; }
};

class ScrollView : public Layer, public ActionTweenDelegate {
public:
    // NONE only marks "no direction yet" for subclasses.
    enum class Direction : int32_t { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    static constexpr float kAnimationDuration = 0.15f;
    static constexpr float kInsetRatio = 0.2f;
    static constexpr float kDecelerationFactor = 0.95f;
    static constexpr float kStopDistance = 1.0f;
    static constexpr float kOverLimitDragFactor = 0.35f;
    // 7/160 inch, the distance a finger must travel before a drag counts.
    static constexpr float kMoveInches = 7.0f / 160.0f;
    static constexpr size_t kTouchRoom = 15;

    // A 200 by 200 view over a fresh container layer.
    static ScrollView* create();
    // A null container gets a fresh layer.
    static ScrollView* create(const Size& size, Node* container = nullptr);

    // Public for scripts' new; create() is the usual way in.
    ScrollView() = default;
    ~ScrollView() override;

    bool init() override;
    bool initWithViewSize(const Size& size, Node* container = nullptr);

    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset();
    // Moves there over the time, informing the delegate every frame and at the end.
    void setContentOffsetInDuration(const Vec2& offset, float duration);

    // Clamped into [minimum scale, maximum scale]; the point under the zoom centre stays put.
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float scale, float duration);
    // Stored as given; nothing keeps minimum <= maximum.
    void setMinScale(float scale) { minScale = scale; }
    void setMaxScale(float scale) { maxScale = scale; }

    Vec2 minContainerOffset();
    Vec2 maxContainerOffset();
    bool isNodeVisible(Node* node);

    // The sender is ignored.
    void pause(Ref* sender);
    void resume(Ref* sender);
    using Layer::pause;
    using Layer::resume;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return scrollTouchListener != nullptr; }
    bool isDragging() const { return dragging; }
    bool isTouchMoved() const { return touchMoved; }
    bool isBounceable() const { return bounceable; }
    void setBounceable(bool bounceable_) { bounceable = bounceable_; }

    const Size& getViewSize() const { return viewSize; }
    void setViewSize(const Size& size);
    Node* getContainer() { return container; }
    // Null is ignored; the old container stays.
    void setContainer(Node* node);

    Direction getDirection() const { return direction; }
    virtual void setDirection(Direction dir) { direction = dir; }
    ScrollViewDelegate* getDelegate() { return delegate; }
    void setDelegate(ScrollViewDelegate* newDelegate) { delegate = newDelegate; }

    void updateInset();
    bool isClippingToBounds() const { return clippingToBounds; }
    void setClippingToBounds(bool clipping) { clippingToBounds = clipping; }
    // Every ancestor is visible.
    bool hasVisibleParents() const;
    // The view's rectangle in world space, positive even under negative scales.
    Rect getViewRect();

    // The tween's steps of "zoomScale", whatever the key.
    void updateTweenAction(float value, const std::string& key) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The container's content size, and its limits.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Layer::visit;

    // A child other than the container goes into the container.
    using Layer::addChild;
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;

    const Vec2& getTouchPoint() const { return touchPoint; }
    float getTouchLength() const { return touchLength; }
    size_t getTouchCount() const { return touches.size(); }
    const Vec2& getScrollDistance() const { return scrollDistance; }
    const Vec2& getMinInset() const { return minInset; }
    const Vec2& getMaxInset() const { return maxInset; }

protected:
    // Brings the container back within its limits.
    void relocateContainer(bool animated);
    // The per-frame inertia step after a moved drag ends.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    void beforeDraw(Renderer* renderer);
    void onBeforeDraw();
    void afterDraw(Renderer* renderer);
    void onAfterDraw();
    float convertDistanceFromPointToInch(float pointDistance) const;

    ScrollViewDelegate* delegate = nullptr;
    Direction direction = Direction::BOTH;
    bool dragging = false;
    // The view's only own child, also held here: a caller may empty the child list.
    RefPtr<Node> container;
    bool touchMoved = false;
    Vec2 maxInset;
    Vec2 minInset;
    bool bounceable = true;
    bool clippingToBounds = true;
    Vec2 scrollDistance;
    Vec2 touchPoint;
    float touchLength = 0.0f;
    // Retained, so a touch that ends unseen (the view hidden meanwhile) never dangles.
    Vector<Touch*> touches;
    Size viewSize;
    float minScale = 1.0f;
    float maxScale = 1.0f;
    Rect parentScissorRect;
    bool scissorRestored = false;
    // Held: a cleanup of this view drops it from the dispatcher while this still points at it.
    RefPtr<EventListenerTouchOneByOne> scrollTouchListener;
    CustomCommand beforeDrawCommand;
    CustomCommand afterDrawCommand;
};

} // namespace extension
} // namespace ge
