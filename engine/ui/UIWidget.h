// ge::ui::Widget: the base of every UI widget: single-touch handling with highlight and
// propagation to parent widgets, the bright/pressed/disabled look hooks, focus, size and
// position types against the parent, mirroring, layout parameters and cloning. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/node/ProtectedNode.h"
#include "base/EventListenerTouch.h"
#include "base/Map.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"
#include "ui/UILayoutParameter.h"

namespace ge {

class Event;
class EventDispatcher;
class EventListenerKeyboard;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType : int32_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    // 0 an image file found through the search paths, 1 a sprite-frame name.
    enum class TextureResType : int32_t { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle : int32_t { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using WidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using WidgetClickCallback = std::function<void(Ref*)>;
    using WidgetEventCallback = std::function<void(Ref*, int)>;

    // Moves the focused widget with the directional-pad keys; at most one exists.
    class FocusNavigationController;

    static Widget* create();
    ~Widget() override;

    // [SECTION] Touch and looks
    // Stores the flag only; a disabled widget (or one below a disabled widget) takes no touch.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled; }
    void setBright(bool bright);
    bool isBright() const { return bright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return brightStyle; }
    void setHighlighted(bool highlight);
    bool isHighlighted() const { return highlight; }

    // A listener exists exactly while touch is enabled; each enable swallows afresh.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled; }
    // Nothing without a listener: a value set before setTouchEnabled(true) is lost.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    void setPropagateTouchEvents(bool propagate) { propagateTouchEvents = propagate; }
    bool isPropagateTouchEvents() const { return propagateTouchEvents; }

    // Each replaces the stored callback; an empty function clears it.
    void addTouchEventListener(const WidgetTouchCallback& callback) { touchEventCallback = callback; }
    void addClickEventListener(const WidgetClickCallback& callback) { clickEventCallback = callback; }
    virtual void addGESEventListener(const WidgetEventCallback& callback) { gesEventCallback = callback; }

    // World point inside the content rectangle, all four edges included.
    virtual bool hitTest(const Vec2& worldPoint);
    // Every clipping layout up the unbroken chain of widget parents contains the point.
    bool isClippingParentContainsPoint(const Vec2& worldPoint);

    const Vec2& getTouchBeganPosition() const { return touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition; }

    // The parent node when it is a widget, else null.
    Widget* getWidgetParent();

    // A child's touch phase seen by its ancestors; the base hands it on to its own parent.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Hands a touch on to the parent widget, which stays alive while its handlers run.
    void passTouchToParent(TouchEventType event, Widget* sender, Touch* touch);

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void setActionTag(int32_t tag) { actionTag = tag; }
    int32_t getActionTag() const { return actionTag; }
    // Stored for the editor readers, which bind a named handler by type "Touch", "Click" or "Event".
    void setCallbackName(const std::string& name) { callbackName = name; }
    const std::string& getCallbackName() const { return callbackName; }
    void setCallbackType(const std::string& type) { callbackType = type; }
    const std::string& getCallbackType() const { return callbackType; }

    // [SECTION] Node overrides
    std::string getDescription() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using ProtectedNode::visit;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // [SECTION] Focus
    // True also makes this the focused widget (and the navigation's start); false only
    // clears the flag.
    void setFocused(bool focus);
    bool isFocused() const { return focused; }
    void setFocusEnabled(bool enable) { focusEnabled = enable; }
    bool isFocusEnabled() const { return focusEnabled; }
    static Widget* getCurrentFocusedWidget();
    void requestFocus();
    // A lost widget that is not focused is replaced by the focused widget; both callbacks
    // run (gained first), then the focus event goes to the "__ge_focus_event" listeners.
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    static void enableDpadNavigation(bool enable);

    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

    // [SECTION] Geometry
    void setSizeType(SizeType type) { sizeType = type; }
    SizeType getSizeType() const { return sizeType; }
    void setPositionType(PositionType type) { positionType = type; }
    PositionType getPositionType() const { return positionType; }

    void setContentSize(const Size& size) override;
    virtual void setSize(const Size& size);
    const Size& getCustomSize() const { return customSize; }
    virtual Size getLayoutSize();
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return sizePercent; }

    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return positionPercent; }

    // Without a parent the no-argument form does nothing.
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);

    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize; }
    // Takes effect at the next content-size computation.
    void setUnifySizeEnabled(bool enable) { unifySize = enable; }
    bool isUnifySizeEnabled() const { return unifySize; }
    virtual Node* getVirtualRenderer();
    virtual Size getVirtualRendererSize() const;

    // Re-applies colour and opacity so renderers made after they were set take them over.
    void updateChildrenDisplayedRGBA();

    // The user-visible scale stays positive; the node's scale carries the mirror's sign.
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return flippedY; }
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;

    // Edges from the unscaled content size, the position and the anchor.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;
    Vec2 getWorldPosition() const;

    // Null is ignored. One parameter per layout type; the last set one is active.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutParameter* getLayoutParameter(LayoutParameter::Type type) const;

    // A new autoreleased widget of the same class with this one's properties and cloned
    // widget children (not its plain-node children).
    Widget* clone();
    void copyProperties(Widget* model);

    // Public for scripts' new; create() is the usual way in.
    Widget() = default;

protected:
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);

    // For subclasses after their renderer changed size.
    void updateContentSizeWithTextureSize(const Size& size);
    // Stretches a renderer from its own content size to this widget's and centres it; scale 1
    // while the widget ignores its size. An empty renderer gets scale 1 and stays where it is.
    void scaleRendererToContentSize(Node* renderer);
    // The handler init binds to onFocusChanged.
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);

    // The nearest ancestor that is a widget, skipping plain nodes; null at the root.
    Widget* getAncestorWidget(Node* node);
    bool isAncestorsEnabled();
    bool isAncestorsVisible(Node* node);
    // The parent's content size (a widget parent's or a plain node's).
    Size getParentContentSize() const;
    // Sends one event to the touch callback (and, for a release, the click callback)
    // while holding the widget alive.
    void deliverTouchEvent(TouchEventType type, bool click);
    // For nine-slice capable widgets: slicing sizes the widget by its content size, and the
    // ignore-size choice made before slicing comes back when slicing ends.
    void adaptIgnoreSizeToScale9(bool scale9);

    bool unifySize = false;
    bool enabled = true;
    bool bright = true;
    bool touchEnabled = false;
    bool highlight = false;
    bool ignoreSize = false;
    bool prevIgnoreSize = true;  // kept by the nine-slice capable widgets
    bool propagateTouchEvents = true;
    BrightStyle brightStyle = BrightStyle::NONE;
    SizeType sizeType = SizeType::ABSOLUTE;
    PositionType positionType = PositionType::ABSOLUTE;
    int32_t actionTag = 0;
    Size customSize;
    Vec2 sizePercent;
    Vec2 positionPercent;
    bool hitted = false;
    RefPtr<EventListenerTouchOneByOne> touchListener;
    Vec2 touchBeganPosition;
    Vec2 touchMovePosition;
    Vec2 touchEndPosition;
    bool flippedX = false;
    bool flippedY = false;
    Map<int32_t, LayoutParameter*> layoutParameterDictionary;
    LayoutParameter::Type layoutParameterType = LayoutParameter::Type::NONE;
    bool focused = false;
    bool focusEnabled = true;
    WidgetTouchCallback touchEventCallback;
    WidgetClickCallback clickEventCallback;
    WidgetEventCallback gesEventCallback;
    std::string callbackType;
    std::string callbackName;

    // Not retained: a widget clears them itself when it dies.
    static Widget* focusedWidget;
    static FocusNavigationController* focusNavigationController;
};

class Widget::FocusNavigationController {
public:
    FocusNavigationController() = default;
    ~FocusNavigationController();

    void enableFocusNavigation(bool enable);
    // Watched, not held: the widget may die first.
    void setFirstFocusedWidget(Widget* widget) { firstFocusedWidget = widget; }
    Widget* getFirstFocusedWidget() const { return firstFocusedWidget; }
    bool isNavigationEnabled() const { return enableFocusNavigation_; }

private:
    void onKeypadKeyPressed(int32_t keyCode);
    void addKeyboardEventListener();
    void removeKeyboardEventListener();

    RefPtr<EventListenerKeyboard> keyboardListener;  // while registered
    RefPtr<EventDispatcher> keyboardDispatcher;      // while registered
    WeakRef<Widget> firstFocusedWidget;
    bool enableFocusNavigation_ = false;
    int32_t keyboardEventPriority = 1;
};

} // namespace ui
} // namespace ge
