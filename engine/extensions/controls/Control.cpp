// ge::extension::Control: flags and state, the touch listener bound to the overridable
// callbacks, and target-action dispatch with the script report. Main thread only.
#include "extensions/controls/Control.h"

#include <new>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"

namespace ge {
namespace extension {

// Gives controls their flags, forwards touches to overridable callbacks and runs the handlers
// registered for an event. init binds one touch listener to the node; a subclass claims touches in
// onTouchBegan and calls sendActionsForControlEvents. Registrations sit in dispatchTable under one
// event bit each, so adding, removing and sending all split their mask into bits first.
Control* Control::create() {
    auto* control = new (std::nothrow) Control();
    if (control && control->init()) {
        control->autorelease();
        return control;
    }
    // Covers both failures: a null pointer from the allocation, which delete ignores, and an
    // object whose init returned false before it was autoreleased.
    delete control;
    return nullptr;
}

Control::~Control() { dispatchTable.clear(); }

bool Control::init() {
    if (!Layer::init()) return false;
    state = static_cast<int>(State::NORMAL);
    // These setters are virtual and end in needsLayout, so a subclass's overrides run here before
    // its own init has finished. ControlButton guards its layout with parentInited for that
    // reason.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The lambdas call the virtual callbacks through this, so an override in a subclass is reached
    // without registering a listener of its own.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// [SECTION] Flags

void Control::setEnabled(bool value) {
    enabled = value;
    // Enabling puts the state back to NORMAL whatever it was; the selected and highlighted flags
    // keep their values.
    state = static_cast<int>(value ? State::NORMAL : State::DISABLED);
    needsLayout();
}

void Control::setSelected(bool value) {
    selected = value;
    needsLayout();
}

void Control::setHighlighted(bool value) {
    // Only the flag changes here. A subclass that wants the HIGHLIGHTED state sets it itself, as
    // ControlButton does.
    highlighted = value;
    needsLayout();
}

void Control::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB = modify;
    for (Node* child : children) child->setOpacityModifyRGB(modify);
}

bool Control::hasVisibleParents() const {
    // Starts at the parent, so the control's own visibility has to be asked separately, as
    // ControlButton::onTouchBegan does.
    for (const Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

// [SECTION] Touches

bool Control::onTouchBegan(Touch*, Event*) { return false; }
void Control::onTouchMoved(Touch*, Event*) {}
void Control::onTouchEnded(Touch*, Event*) {}
void Control::onTouchCancelled(Touch*, Event*) {}

Vec2 Control::getTouchLocation(Touch* touch) {
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

bool Control::isTouchInside(Touch* touch) {
    if (!touch) return false;
    Vec2 location = touch->getLocation();
    // The bounding box is expressed in the parent's space, so the touch is converted to that space
    // and not to the control's own. Without a parent the location is compared unconverted.
    if (parent) location = parent->convertToNodeSpace(location);
    return getBoundingBox().containsPoint(location);
}

// [SECTION] Target-action

Vector<Invocation*>& Control::dispatchListforControlEvent(int singleEvent) { return dispatchTable[singleEvent]; }

const Vector<Invocation*>& Control::getInvocations(EventType singleEvent) {
    // The look-up creates a missing list, which is why this getter is not const.
    return dispatchListforControlEvent(static_cast<int>(singleEvent));
}

void Control::sendActionsForControlEvents(EventType events) {
    // A handler may drop the last other reference to this control.
    const RefPtr<Control> keep(this);
    int mask = static_cast<int>(events);
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        // Each set bit is handled alone: a mask of 5 visits the lists under 1 and 4. Bits from 1
        // << 9 upwards are ignored.
        if (!(mask & (1 << i))) continue;
        // A copy: a handler may add or remove registrations while the list runs.
        const Vector<Invocation*> invocations = dispatchListforControlEvent(1 << i);
        // The copied list retains its invocations, so one that an earlier handler removes during
        // this run is still invoked.
        for (Invocation* invocation : invocations) invocation->invoke(this);
        if (scriptKind == kScriptKindLua) {
            if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
                // The script receives the whole mask, not the current bit. It is passed as the
                // address of a local, which is valid only while sendEvent runs.
                BasicScriptData data(this, &mask);
                ScriptEvent event(kControlEvent, &data);
                engine->sendEvent(&event);
            }
        }
    }
}

void Control::addTargetWithActionForControlEvents(Ref* target, ControlHandler action, EventType events) {
    const int mask = static_cast<int>(events);
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        if (!(mask & (1 << i))) continue;
        // Nothing looks for an equal registration, so adding the same target and action twice
        // makes the action run twice per event.
        Invocation* invocation = Invocation::create(target, action, static_cast<EventType>(1 << i));
        if (invocation) dispatchListforControlEvent(1 << i).pushBack(invocation);
    }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, ControlHandler action, EventType events) {
    const int mask = static_cast<int>(events);
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        if (!(mask & (1 << i))) continue;
        Vector<Invocation*>& list = dispatchListforControlEvent(1 << i);
        if (!target && !action) {
            list.clear();
            continue;
        }
        // Matches are collected first because erasing inside the range loop would invalidate its
        // iterators. The pointers stay good, as the list holds each invocation until it is erased.
        std::vector<Invocation*> matching;
        for (Invocation* invocation : list) {
            if ((!target || invocation->getTarget() == target) && (!action || invocation->getAction() == action)) {
                matching.push_back(invocation);
            }
        }
        for (Invocation* invocation : matching) list.eraseObject(invocation);
    }
}

} // namespace extension
} // namespace ge
