// ge::extension::Control: the base of the extension controls: enabled, selected and highlighted
// flags, a state, a swallowing single-touch listener for subclasses, and per-event target-action
// lists that are also reported to the script engine. Main thread only.
#pragma once

#include <unordered_map>

#include "2d/node/Layer.h"
#include "base/Vector.h"
#include "extensions/controls/Invocation.h"
#include "math/Vec2.h"

namespace ge {

class Touch;
class Event;

namespace extension {

class Control : public Layer {
public:
    using EventType = ControlEventType;
    // Stored as an int; the values are the ones scripts see.
    enum class State : int { NORMAL = 1, HIGH_LIGHTED = 2, HIGHLIGHTED = 2, DISABLED = 4 };
    static constexpr int kControlEventTotalNumber = 9;

    static Control* create();

    ~Control() override;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return enabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() const { return selected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const { return highlighted; }
    // Subclasses rebuild their look here.
    virtual void needsLayout() {}
    // Runs every invocation of each event bit set in events, in registration order.
    virtual void sendActionsForControlEvents(EventType events);
    // One invocation per bit set in events; the target is not retained.
    virtual void addTargetWithActionForControlEvents(Ref* target, ControlHandler action, EventType events);
    // A null target and an empty action clear the event's list; otherwise either may be left
    // out to match any.
    virtual void removeTargetWithActionForControlEvents(Ref* target, ControlHandler action, EventType events);
    // The touch in this control's space.
    virtual Vec2 getTouchLocation(Touch* touch);
    // The touch inside the bounding box, compared in the parent's space.
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const { return static_cast<State>(state); }

    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB; }
    bool init() override;

    // The base claims no touch.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // False as soon as an ancestor is hidden.
    bool hasVisibleParents() const;

    // The event's list (made empty on first use); for inspection.
    const Vector<Invocation*>& getInvocations(EventType singleEvent);

protected:
    Control() = default;

    Vector<Invocation*>& dispatchListforControlEvent(int singleEvent);

    bool enabled = false;
    bool selected = false;
    bool highlighted = false;
    // Keyed by one event bit; the lists retain their invocations.
    std::unordered_map<int, Vector<Invocation*>> dispatchTable;
    bool opacityModifyRGB = false;
    int state = static_cast<int>(State::NORMAL);
};

} // namespace extension
} // namespace ge
