// ge::ui::Widget: creation, life cycle, single-touch handling and the press-state looks.
// Main thread only.
#include "ui/UIWidget.h"

#include <new>

#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "ui/UILayout.h"

namespace ge {
namespace ui {

Widget* Widget::create() {
    auto* widget = new (std::nothrow) Widget();
    if (!widget) return nullptr;
    if (!widget->init()) {
        // The widget is not in the autorelease pool yet, so it is deleted directly.
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Widget::~Widget() {
    // The focused widget is a plain pointer; nothing may point here once this widget is gone.
    // (The navigation controller watches its first widget.)
    if (focusedWidget == this) {
        delete focusNavigationController;
        focusNavigationController = nullptr;
        focusedWidget = nullptr;
    }
    if (touchListener) {
        // The listener's functions capture this widget, so it must leave the dispatcher before the
        // widget's memory goes.
        if (eventDispatcher) eventDispatcher->removeEventListener(touchListener);
        touchListener.reset();
    }
    layoutParameterDictionary.clear();
}

bool Widget::init() {
    if (!ProtectedNode::init()) return false;
    // Renderers come first because setBright runs the look hooks, which subclasses may use to
    // change those renderers.
    initRenderer();
    setBright(true);
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    return true;
}

std::string Widget::getDescription() const { return "Widget"; }

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible) return;
    // Runs before the base visit so that subclasses can fit their renderers before they are drawn.
    // A hidden widget skips it and catches up on its next visible visit.
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Widget::onEnter() {
    // Size and position are settled against the parent before the base class runs its enter step.
    updateSizeAndPosition();
    ProtectedNode::onEnter();
}

void Widget::onExit() {
    unscheduleUpdate();
    ProtectedNode::onExit();
}

// [SECTION] Looks

void Widget::setEnabled(bool enable) { enabled = enable; }

void Widget::setBright(bool b) {
    bright = b;
    if (bright) {
        // Clearing the style first gets past the equality test in setBrightStyle, so the normal
        // look is applied again even if the style was already NORMAL, as after a spell of being
        // disabled.
        brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style) {
    if (brightStyle == style) return;
    brightStyle = style;
    switch (brightStyle) {
        case BrightStyle::NORMAL: onPressStateChangedToNormal(); break;
        case BrightStyle::HIGHLIGHT: onPressStateChangedToPressed(); break;
        // NONE has no look of its own, so no hook runs.
        default: break;
    }
}

void Widget::setHighlighted(bool h) {
    if (h == highlight) return;
    highlight = h;
    // A widget that is not bright keeps the disabled look, but the flag is still recorded;
    // onTouchEnded reads that flag, so such a widget can still be clicked while it is enabled.
    if (!bright) {
        onPressStateChangedToDisabled();
        return;
    }
    setBrightStyle(h ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
}

// [SECTION] Touch

void Widget::setTouchEnabled(bool enable) {
    // Repeating the current value must not register a second listener.
    if (enable == touchEnabled) return;
    touchEnabled = enable;
    if (touchEnabled) {
        touchListener = EventListenerTouchOneByOne::create();
        if (!touchListener) {
            touchEnabled = false;
            return;
        }
        touchListener->setSwallowTouches(true);
        // Through the virtual hooks, so that subclasses' overrides run.
        touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        if (eventDispatcher) eventDispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);
    } else {
        // Unregistered before the reference is dropped, while the pointer still names the
        // listener.
        if (eventDispatcher) eventDispatcher->removeEventListener(touchListener);
        touchListener.reset();
    }
}

void Widget::setSwallowTouches(bool swallow) {
    if (touchListener) touchListener->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return touchListener ? touchListener->isSwallowTouches() : false; }

Widget* Widget::getWidgetParent() { return dynamic_cast<Widget*>(getParent()); }

Widget* Widget::getAncestorWidget(Node* node) {
    if (!node) return nullptr;
    for (Node* p = node->getParent(); p; p = p->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(p)) return w;
    }
    return nullptr;
}

bool Widget::isAncestorsEnabled() {
    // Climbs over plain nodes, so a disabled widget further up blocks touch even with a plain node
    // in between; getWidgetParent would stop there.
    for (Widget* w = getAncestorWidget(this); w; w = getAncestorWidget(w)) {
        if (!w->isEnabled()) return false;
    }
    return true;
}

bool Widget::isAncestorsVisible(Node* node) {
    // Tests plain nodes as well as widgets, since a hidden node of either kind hides what is below
    // it.
    for (Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

bool Widget::hitTest(const Vec2& worldPoint) {
    // The test is made in the widget's own space, so its rotation and scale are accounted for.
    // With a content size of 100 by 40, local (100, 40) hits and (100.5, 10) misses.
    Vec2 p = convertToNodeSpace(worldPoint);
    return p.x >= 0.0f && p.x <= contentSize.width && p.y >= 0.0f && p.y <= contentSize.height;
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) {
    Layout* clippingParent = nullptr;
    // Finds the nearest clipping layout; a plain node in the chain ends the search.
    for (Widget* parentWidget = getWidgetParent(); parentWidget; parentWidget = parentWidget->getWidgetParent()) {
        auto* layout = dynamic_cast<Layout*>(parentWidget);
        if (layout && layout->isClippingEnabled()) {
            clippingParent = layout;
            break;
        }
    }
    if (!clippingParent) return true;
    if (!clippingParent->hitTest(worldPoint)) return false;
    // The layout found repeats the search from its own parent, so nested clips must all contain
    // the point: one inside an inner list but outside the panel clipping that list is rejected.
    return clippingParent->isClippingParentContainsPoint(worldPoint);
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    passTouchToParent(event, sender, touch);
}

void Widget::passTouchToParent(TouchEventType event, Widget* sender, Touch* touch) {
    // The parent's handlers may close what holds it; it lives until they return.
    const RefPtr<Widget> parentWidget(getWidgetParent());
    // The sender is passed on unchanged, so an ancestor several levels up still learns which
    // widget was touched. The climb ends at a parent that is not a widget or at an override that
    // does not pass it on.
    if (parentWidget) parentWidget->interceptTouchEvent(event, sender, touch);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this)) {
        touchBeganPosition = touch->getLocation();
        if (hitTest(touchBeganPosition) && isClippingParentContainsPoint(touchBeganPosition)) hitted = true;
    }
    // Declining here means the listener gets no move, end or cancel for this touch.
    if (!hitted) return false;
    setHighlighted(true);
    if (propagateTouchEvents) {
        // Parents hear each phase before the widget's own callbacks do.
        passTouchToParent(TouchEventType::BEGAN, this, touch);
    }
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    touchMovePosition = touch->getLocation();
    // The highlight follows the finger: sliding off clears it and sliding back sets it again. Only
    // the widget's rectangle is tested here, not the clipping parents.
    setHighlighted(hitTest(touchMovePosition));
    if (propagateTouchEvents) {
        passTouchToParent(TouchEventType::MOVED, this, touch);
    }
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    touchEndPosition = touch->getLocation();
    if (propagateTouchEvents) {
        passTouchToParent(TouchEventType::ENDED, this, touch);
    }
    // The release point itself is not tested: the last move decided the highlight.
    bool wasHighlighted = highlight;
    setHighlighted(false);
    // Press and release without moving gives ENDED and then the click; press, slide off and
    // release gives CANCELED and no click.
    if (wasHighlighted) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    // Containers that take over drags must hear a system cancel too, or they stay pressed.
    if (propagateTouchEvents) {
        passTouchToParent(TouchEventType::CANCELED, this, touch);
    }
    setHighlighted(false);
    // A system cancel never clicks, whatever the highlight was.
    cancelUpEvent();
}

void Widget::deliverTouchEvent(TouchEventType type, bool click) {
    // A callback may remove the widget from its parent.
    const RefPtr<Widget> keep(this);
    if (touchEventCallback) touchEventCallback(this, type);
    // The click follows the touch callback and is looked up only then, so a touch callback that
    // clears or replaces the click callback takes effect at once.
    if (click && clickEventCallback) clickEventCallback(this);
}

void Widget::pushDownEvent() { deliverTouchEvent(TouchEventType::BEGAN, false); }
void Widget::moveEvent() { deliverTouchEvent(TouchEventType::MOVED, false); }
void Widget::releaseUpEvent() { deliverTouchEvent(TouchEventType::ENDED, true); }
void Widget::cancelUpEvent() { deliverTouchEvent(TouchEventType::CANCELED, false); }

} // namespace ui
} // namespace ge
