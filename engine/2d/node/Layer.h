// ge::Layer: a window-sized node that takes touches, key releases and accelerometer samples
// through listeners made on demand, and hands them to scripts. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/node/Node.h"
#include "base/RefPtr.h"

namespace ge {

// Declares a node that turns three kinds of input on and off, each through a flag and a listener
// held by reference. The setters create or drop the listeners, which call back into the virtual
// handlers, and the default handlers forward to scripts. Touch mode and swallowing are settings
// read while the touch listener is built, so changing them on an enabled layer replaces it.
class Touch;
class Event;
class Acceleration;
class EventListener;
class EventListenerKeyboard;
class EventListenerAcceleration;

class Layer : public Node {
public:
    // Selects the handler family: ALL_AT_ONCE calls the onTouches handlers with a vector,
    // ONE_BY_ONE the onTouch handlers with a single touch.
    enum TouchMode : int32_t { ALL_AT_ONCE = 0, ONE_BY_ONE = 1 };

    static Layer* create();

    bool init() override;
    std::string getDescription() const override;

    // The result goes back to the listener and tells whether this layer claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onAcceleration(Acceleration* acc, Event* event);

    virtual void setTouchMode(int32_t mode);
    virtual int32_t getTouchMode() const { return touchMode; }
    virtual void setSwallowsTouches(bool swallows);
    virtual bool isSwallowsTouches() const { return swallowsTouches; }
    virtual bool isAccelerometerEnabled() const { return accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Takes seconds, and acts only while the accelerometer is enabled and the layer is running.
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeyboardEnabled() const { return keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void onKeyPressed(int32_t keyCode, Event* event);
    virtual void onKeyReleased(int32_t keyCode, Event* event);
    // The keypad names are aliases that share the keyboard's flag and listener.
    virtual bool isKeypadEnabled() const { return keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled; }

    // The registered listeners (owned by the dispatcher), for inspection.
    EventListener* getTouchListener() const { return touchListener; }
    // Null while keyboard input is off.
    EventListenerKeyboard* getKeyboardListener() const { return keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return accelerationListener; }

protected:
    Layer();
    ~Layer() override;

    // The flags record what was asked for; a listener exists only if there was also a dispatcher
    // at that moment.
    bool touchEnabled = false;
    bool accelerometerEnabled = false;
    bool keyboardEnabled = false;
    // Held: the dispatcher drops them when someone removes this node's listeners.
    RefPtr<EventListener> touchListener;
    RefPtr<EventListenerKeyboard> keyboardListener;
    RefPtr<EventListenerAcceleration> accelerationListener;
    int32_t touchMode = ALL_AT_ONCE;
    // Affects the one-by-one listener only.
    bool swallowsTouches = true;
};

} // namespace ge
