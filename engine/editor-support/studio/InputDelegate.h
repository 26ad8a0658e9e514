// studio::InputDelegate: switches touch, keyboard and accelerometer input on and off for its
// holder by registering engine listeners (at fixed priorities) that call its overridable
// hooks. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RefPtr.h"

namespace ge {
class Acceleration;
class Event;
class EventListener;
class Touch;
} // namespace ge

namespace studio {

class InputDelegate {
public:
    InputDelegate() = default;
    // Unregisters every listener and switches the device accelerometer off.
    virtual ~InputDelegate();
    InputDelegate(const InputDelegate&) = delete;
    InputDelegate& operator=(const InputDelegate&) = delete;

    virtual bool isTouchEnabled() const { return touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return keypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    // 0: all touches at once; 1: one touch at a time, swallowed when began answers true.
    // Changing it (or the priority) while touch is on replaces the listener.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return touchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return touchPriority; }

    virtual void onAcceleration(ge::Acceleration*, ge::Event*) {}
    virtual void onKeyPressed(int32_t, ge::Event*) {}
    virtual void onKeyReleased(int32_t, ge::Event*) {}
    virtual bool onTouchBegan(ge::Touch*, ge::Event*) { return true; }
    virtual void onTouchMoved(ge::Touch*, ge::Event*) {}
    virtual void onTouchEnded(ge::Touch*, ge::Event*) {}
    virtual void onTouchCancelled(ge::Touch*, ge::Event*) {}
    virtual void onTouchesBegan(const std::vector<ge::Touch*>&, ge::Event*) {}
    virtual void onTouchesMoved(const std::vector<ge::Touch*>&, ge::Event*) {}
    virtual void onTouchesEnded(const std::vector<ge::Touch*>&, ge::Event*) {}
    virtual void onTouchesCancelled(const std::vector<ge::Touch*>&, ge::Event*) {}

protected:
    bool touchEnabled = false;
    ge::RefPtr<ge::EventListener> touchListener;
    bool accelerometerEnabled = false;
    ge::RefPtr<ge::EventListener> accelerometerListener;
    bool keypadEnabled = false;
    ge::RefPtr<ge::EventListener> keyboardListener;
    int touchPriority = -1;
    int touchMode = 0;

private:
    // A new touch listener with the current mode and priority, when touch is on.
    void renewTouchListener();
    // Unregisters and drops a listener slot (nothing when empty).
    static void drop(ge::RefPtr<ge::EventListener>& listener);
    static void registerAt(ge::RefPtr<ge::EventListener>& slot, ge::EventListener* listener, int priority);
};

} // namespace studio
