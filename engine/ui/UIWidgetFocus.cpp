// ge::ui::Widget focus: the process-wide focused widget, focus events and the directional-pad
// navigation controller. Main thread only.
#include "ui/UIWidget.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "ui/UILayout.h"

namespace ge {
namespace ui {

// Keeps one focused widget for the whole process and lets directional-pad keys move the focus. A
// key release goes from the controller's listener to findNextFocusedWidget, which asks a callback
// or the surrounding layouts for the target. Focus changes are announced by dispatchFocusEvent,
// while the focused flags and the shared pointer change in setFocused, which onFocusChange calls.
// setFocused also hands the new widget to the controller, so the next key starts from there.
Widget* Widget::focusedWidget = nullptr;
Widget::FocusNavigationController* Widget::focusNavigationController = nullptr;

// Passing false clears only this widget's flag: focusedWidget keeps its value until another widget
// is focused, so the pointer alone does not prove that its widget has the focus.
void Widget::setFocused(bool focus) {
    focused = focus;
    if (focus) {
        focusedWidget = this;
        if (focusNavigationController) focusNavigationController->setFirstFocusedWidget(this);
    }
}

Widget* Widget::getCurrentFocusedWidget() { return focusedWidget; }

// Only announces the change; neither this nor dispatchFocusEvent sets the focused flags itself.
void Widget::requestFocus() {
    if (this == focusedWidget) return;
    dispatchFocusEvent(focusedWidget, this);
}

// The loser is cleared first, so if both arguments are the same widget it ends up focused.
void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus) {
    if (widgetLostFocus) widgetLostFocus->setFocused(false);
    if (widgetGetFocus) widgetGetFocus->setFocused(true);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus) {
    // A loser that does not hold the focus is replaced by the recorded one: with A focused, a call
    // with (B, C) is reported as A losing to C.
    if (widgetLoseFocus && !widgetLoseFocus->isFocused()) widgetLoseFocus = focusedWidget;
    if (widgetGetFocus == widgetLoseFocus) return;
    if (widgetGetFocus && widgetGetFocus->onFocusChanged) widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus && widgetLoseFocus->onFocusChanged) widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) return;
    // The event lives on the stack, so listeners must not keep its address after dispatchEvent
    // returns.
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    dispatcher->dispatchEvent(&event);
}

// A widget returned by onNextFocusedWidget wins and is announced at once; a null answer falls
// through to the layouts. The result is current itself when no callback or layout takes over.
Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (onNextFocusedWidget) {
        if (Widget* next = onNextFocusedWidget(direction)) {
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    auto* currentLayout = dynamic_cast<Layout*>(current);
    // An unfocused widget has no say in the search unless current is a layout, which may still be
    // looped through.
    if (!isFocused() && !currentLayout) return current;
    if (auto* parentLayout = dynamic_cast<Layout*>(getParent())) {
        return parentLayout->findNextFocusedWidget(direction, current);
    }
    // The outermost level: focus loops inside the outer layout.
    if (currentLayout) return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

void Widget::enableDpadNavigation(bool enable) {
    if (enable) {
        if (!focusNavigationController) {
            focusNavigationController = new FocusNavigationController();
            // Focus may have been set before the controller existed, so setFocused could not pass
            // it on; without this the first key would have no starting widget.
            if (focusedWidget) focusNavigationController->setFirstFocusedWidget(focusedWidget);
        }
        focusNavigationController->enableFocusNavigation(true);
    } else {
        // The destructor unregisters the keyboard listener, and deleting a null pointer does
        // nothing, so switching off twice is harmless.
        delete focusNavigationController;
        focusNavigationController = nullptr;
    }
}

// [SECTION] Navigation controller

Widget::FocusNavigationController::~FocusNavigationController() { removeKeyboardEventListener(); }

void Widget::FocusNavigationController::enableFocusNavigation(bool enable) {
    if (enableFocusNavigation_ == enable) return;
    enableFocusNavigation_ = enable;
    if (enable) {
        addKeyboardEventListener();
    } else {
        removeKeyboardEventListener();
    }
}

void Widget::FocusNavigationController::addKeyboardEventListener() {
    if (keyboardListener) return;
    Director* director = Director::getInstance();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) return;
    keyboardListener = EventListenerKeyboard::create();
    if (!keyboardListener) return;
    // Only releases move the focus; presses are not listened to.
    keyboardListener->onKeyReleased = [this](int32_t keyCode, Event*) { onKeypadKeyPressed(keyCode); };
    // Kept, so that removal never has to reach the director (which may be going away).
    keyboardDispatcher = dispatcher;
    keyboardDispatcher->addEventListenerWithFixedPriority(keyboardListener, keyboardEventPriority);
}

// The listener's lambda holds a raw pointer to this controller, so it must be unregistered before
// the controller is destroyed.
void Widget::FocusNavigationController::removeKeyboardEventListener() {
    if (!keyboardListener) return;
    if (keyboardDispatcher) keyboardDispatcher->removeEventListener(keyboardListener);
    keyboardDispatcher.reset();
    keyboardListener.reset();
}

void Widget::FocusNavigationController::onKeypadKeyPressed(int32_t keyCode) {
    if (!enableFocusNavigation_ || !firstFocusedWidget) return;
    FocusDirection direction;
    switch (keyCode) {
        case EventKeyboard::KEY_DPAD_LEFT: direction = FocusDirection::LEFT; break;
        case EventKeyboard::KEY_DPAD_RIGHT: direction = FocusDirection::RIGHT; break;
        case EventKeyboard::KEY_DPAD_UP: direction = FocusDirection::UP; break;
        case EventKeyboard::KEY_DPAD_DOWN: direction = FocusDirection::DOWN; break;
        default: return;
    }
    // The starting widget is also passed as current, so an unanswered search returns it and the
    // focus start stays put.
    Widget* next = firstFocusedWidget->findNextFocusedWidget(direction, firstFocusedWidget);
    // A focus callback may have switched navigation off, destroying this controller.
    if (focusNavigationController != this) return;
    firstFocusedWidget = next;
}

} // namespace ui
} // namespace ge
