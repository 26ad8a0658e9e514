// ge::ui::ScrollView: a clipping layout whose content, an inner container, is dragged under the
// clip, keeps gliding after release, may overshoot its edges and spring back, and scrolls or jumps
// on command; presses on child widgets turn into scrolls past a short drag. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "ui/UILayout.h"

namespace ge {
namespace ui {

class ScrollView : public Layout {
public:
    enum class Direction : int32_t { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType : int32_t {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    static ScrollView* create();
    static Ref* createInstance();
    ~ScrollView() override;

    std::string getDescription() const override;
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // Stored only; the content is not moved.
    virtual void setDirection(Direction dir) { direction = dir; }
    Direction getDirection() const { return direction; }

    Layout* getInnerContainer() const { return innerContainer; }
    // Raised to the view's size per axis; the visible content stays where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;

    void setBounceEnabled(bool enabled) { bounceEnabled = enabled; }
    bool isBounceEnabled() const { return bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return inertiaScrollEnabled; }

    // Replaces the listener; an empty function removes it.
    virtual void addEventListener(const ccScrollViewCallback& callback) { eventCallback = callback; }

    // Seconds; a time of zero or less jumps straight to the destination. Corners and both-axes
    // forms act only on a view scrolling both ways.
    void scrollToBottom(float time, bool attenuated);
    void scrollToTop(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToTopRight(float time, bool attenuated);
    void scrollToBottomLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    // Percent 0 shows the top (left) end, 100 the bottom (right) end.
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);

    void jumpToBottom();
    void jumpToTop();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);

    // Children live in the inner container, which is never among them.
    void addChild(Node* child) override;
    void addChild(Node* child, int32_t localZOrder) override;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    Node* getChildByTag(int32_t tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // The inner container arranges the content.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // Public for scripts' new; create() is the usual way in.
    ScrollView();

protected:
    // False when a limit cut the step.
    virtual bool scrollInnerContainerBy(float dx, float dy);
    virtual void finishSlide();
    virtual void handlePress(Touch* touch);
    virtual void handleMove(Touch* touch);
    virtual void handleRelease(Touch* touch);

    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void dispatchScrollEvent(EventType type);

    RefPtr<Layout> innerContainer;
    Direction direction = Direction::VERTICAL;
    Vec2 autoScrollDirection;
    float topBoundary = 0, bottomBoundary = 0, leftBoundary = 0, rightBoundary = 0;
    float bounceTopBoundary = 0, bounceBottomBoundary = 0, bounceLeftBoundary = 0, bounceRightBoundary = 0;
    bool autoScrolling = false;
    float autoScrollElapsed = 0;
    float autoScrollSpeed = 0;
    float autoScrollAcceleration = -1000;
    bool autoScrollAttenuated = false;
    bool autoScrollChecksDestination = false;
    Vec2 autoScrollDestination;
    bool pressed = false;
    float slideTime = 0;
    Vec2 lastContainerPosition;
    float childTouchCancelDistance = 5.0f;
    bool leftBounceNeeded = false, topBounceNeeded = false, rightBounceNeeded = false, bottomBounceNeeded = false;
    bool bounceEnabled = false;
    bool bouncing = false;
    Vec2 bounceDirection;
    float bounceSpeed = 0;
    bool inertiaScrollEnabled = true;
    ccScrollViewCallback eventCallback;

private:
    bool scrollVerticalBy(float dy);
    bool scrollHorizontalBy(float dx);
    bool scrollBothBy(float dx, float dy);
    void moveInnerContainer(float dx, float dy);
    void startAutoScroll(const Vec2& dir, float speed, bool attenuated, float acceleration);
    void startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated);
    void stopAutoScroll();
    void stepAutoScroll(float dt);
    bool clipToAutoScrollDestination(float* x, float* y);
    void jumpInnerContainerTo(const Vec2& destination);
    bool startBounceIfNeeded();
    bool checkBounceEdges();
    void stopBounce();
    void stepBounce(float dt);
    bool moveBouncingContainer(float dx, float dy);
    bool scrollsBoth() const { return direction == Direction::BOTH; }
};

} // namespace ui
} // namespace ge
