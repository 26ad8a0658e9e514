// studio::InputDelegate: the touch, keyboard and accelerometer switches of its node.
#include "studio/InputDelegate.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "platform/Device.h"

namespace studio {

namespace {

// Keyboard and accelerometer listeners run before the scene graph's.
constexpr int kFixedInputPriority = -1;

ge::EventDispatcher* inputDispatcher() { return ge::Director::getInstance()->getEventDispatcher(); }

} // namespace

// The listeners' callbacks capture this object, so they must leave the dispatcher before it dies,
// or a later event would call into freed memory.
InputDelegate::~InputDelegate() {
    drop(touchListener);
    drop(keyboardListener);
    drop(accelerometerListener);
    ge::Device::setAccelerometerEnabled(false);
}

void InputDelegate::drop(ge::RefPtr<ge::EventListener>& listener) {
    if (!listener) return;
    // Unregistered while the slot still holds its reference, so the listener is alive during the
    // call.
    inputDispatcher()->removeEventListener(listener);
    listener.reset();
}

// Overwrites the slot without unregistering what it held, so callers must have emptied it first. A
// null listener registers nothing.
void InputDelegate::registerAt(ge::RefPtr<ge::EventListener>& slot, ge::EventListener* listener, int priority) {
    if (!listener) return;
    slot = listener;
    inputDispatcher()->addEventListenerWithFixedPriority(listener, priority);
}

void InputDelegate::setTouchEnabled(bool enabled) {
    // This test also keeps a second call with true from registering another listener over the
    // first.
    if (touchEnabled == enabled) return;
    touchEnabled = enabled;
    if (!enabled) {
        drop(touchListener);
        return;
    }
    // Only 1 selects single touches; any other value, such as 2, gets the all-at-once listener.
    // Mode and priority are read here alone, so later changes need a new listener.
    if (touchMode == 1) {
        ge::EventListenerTouchOneByOne* listener = ge::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // The hook's answer goes back to the dispatcher and decides whether this listener claims
        // the touch. The default hook answers true, so a holder that doesn't override it swallows
        // the touches it is offered.
        listener->onTouchBegan = [this](ge::Touch* t, ge::Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](ge::Touch* t, ge::Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](ge::Touch* t, ge::Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](ge::Touch* t, ge::Event* e) { onTouchCancelled(t, e); };
        registerAt(touchListener, listener, touchPriority);
    } else {
        ge::EventListenerTouchAllAtOnce* listener = ge::EventListenerTouchAllAtOnce::create();
        using Touches = const std::vector<ge::Touch*>&;
        listener->onTouchesBegan = [this](Touches t, ge::Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](Touches t, ge::Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](Touches t, ge::Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](Touches t, ge::Event* e) { onTouchesCancelled(t, e); };
        registerAt(touchListener, listener, touchPriority);
    }
}

void InputDelegate::renewTouchListener() {
    if (!touchEnabled) return;
    // Setting true while touch is already on would return early, so the flag has to pass through
    // false to get a new listener.
    setTouchEnabled(false);
    setTouchEnabled(true);
}

void InputDelegate::setTouchMode(int mode) {
    if (touchMode == mode) return;
    // Stored before the renewal, which reads it. With touch off, the value just waits for the next
    // setTouchEnabled(true).
    touchMode = mode;
    renewTouchListener();
}

void InputDelegate::setTouchPriority(int priority) {
    if (touchPriority == priority) return;
    // Same order as for the mode: going from -1 to 5 with touch on removes the listener at -1 and
    // registers a new one at 5.
    touchPriority = priority;
    renewTouchListener();
}

void InputDelegate::setAccelerometerEnabled(bool enabled) {
    if (accelerometerEnabled == enabled) return;
    accelerometerEnabled = enabled;
    drop(accelerometerListener);
    // The device sensor is switched along with the listener, in both directions; the listener
    // alone is registered only when enabling.
    ge::Device::setAccelerometerEnabled(enabled);
    if (!enabled) return;
    registerAt(accelerometerListener,
               ge::EventListenerAcceleration::create(
                   [this](ge::Acceleration* a, ge::Event* e) { onAcceleration(a, e); }),
               kFixedInputPriority);
}

void InputDelegate::setKeypadEnabled(bool enabled) {
    if (keypadEnabled == enabled) return;
    keypadEnabled = enabled;
    // Empties the slot before registerAt can fill it. Press and release share one listener, so
    // this single drop ends both.
    drop(keyboardListener);
    if (!enabled) return;
    ge::EventListenerKeyboard* listener = ge::EventListenerKeyboard::create();
    listener->onKeyPressed = [this](int32_t key, ge::Event* e) { onKeyPressed(key, e); };
    listener->onKeyReleased = [this](int32_t key, ge::Event* e) { onKeyReleased(key, e); };
    registerAt(keyboardListener, listener, kFixedInputPriority);
}

} // namespace studio
