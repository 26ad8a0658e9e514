// ge::extension::Invocation: one target-action pair of a control, registered for one control
// event bit; the target is not retained. Main thread only.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {
namespace extension {

// The control event mask; one bit per event (values fixed: scripts and handler types use them).
enum class ControlEventType : int {
    TOUCH_DOWN = 1 << 0,
    DRAG_INSIDE = 1 << 1,
    DRAG_OUTSIDE = 1 << 2,
    DRAG_ENTER = 1 << 3,
    DRAG_EXIT = 1 << 4,
    TOUCH_UP_INSIDE = 1 << 5,
    TOUCH_UP_OUTSIDE = 1 << 6,
    TOUCH_CANCEL = 1 << 7,
    VALUE_CHANGED = 1 << 8,
};

inline ControlEventType operator|(ControlEventType a, ControlEventType b) {
    return static_cast<ControlEventType>(static_cast<int>(a) | static_cast<int>(b));
}

// A member of the target taking (sender, event); comparable, so a registration can be removed.
using ControlHandler = void (Ref::*)(Ref*, ControlEventType);

} // namespace extension
} // namespace ge

// Turns a member of any Ref subclass into a ControlHandler.
#define GE_CONTROL_SELECTOR(_SELECTOR) static_cast<ge::extension::ControlHandler>(&_SELECTOR)

namespace ge {
namespace extension {

class Invocation : public Ref {
public:
    static Invocation* create(Ref* target, ControlHandler action, ControlEventType controlEvent);
    Invocation(Ref* target, ControlHandler action, ControlEventType controlEvent);
    ~Invocation() override = default;

    virtual ControlHandler getAction() const { return action; }
    virtual Ref* getTarget() const { return target; }
    virtual ControlEventType getControlEvent() const { return controlEvent; }

    // Calls the action on the target with (sender, the registered event); nothing when either
    // is missing.
    void invoke(Ref* sender);

private:
    WeakRef<Ref> target;  // the target may go first; its actions are then not called
    ControlHandler action;
    ControlEventType controlEvent;
};

} // namespace extension
} // namespace ge
