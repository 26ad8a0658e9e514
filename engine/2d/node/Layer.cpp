// ge::Layer: input listeners made on demand and the default handlers that pass input to scripts.
// Main thread only.
#include "2d/node/Layer.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "platform/Device.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"

namespace ge {

namespace {

// The actions of touch records.
constexpr int32_t kLayerTouchBegan = 0;
constexpr int32_t kLayerTouchMoved = 1;
constexpr int32_t kLayerTouchEnded = 2;
constexpr int32_t kLayerTouchCancelled = 3;

// Sends one event synchronously and returns the engine's answer, or 0 when no engine is installed.
// The event lives on this stack frame, as do the records the handlers pass in, so they are valid
// only during the call.
int32_t layerSendScriptEvent(int32_t type, void* data) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) return 0;
    ScriptEvent event(type, data);
    return engine->sendEvent(&event);
}

} // namespace

Layer::Layer() {
    ignoreAnchorPointForPosition_ = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

// Returns an autoreleased layer, or null when allocation or init fails; deleting a null pointer
// does nothing.
Layer* Layer::create() {
    auto* layer = new (std::nothrow) Layer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool Layer::init() {
    // Without a director the content size is left as it was and init still succeeds.
    if (Director* director = Director::getInstance()) setContentSize(director->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return formatString("<Layer | Tag = %d>", getTag()); }

// [SECTION] Enabling input

void Layer::setTouchEnabled(bool enabled) {
    // The early return means that calling this with true on an enabled layer does not rebuild the
    // listener; callers that need a rebuild must switch off first.
    if (enabled == touchEnabled) return;
    touchEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (!enabled) {
        if (dispatcher && touchListener) dispatcher->removeEventListener(touchListener);
        // Dropping the reference also lets the next enable build a new listener, since a remaining
        // one would stop it below.
        touchListener = nullptr;
        return;
    }
    // Without a dispatcher the flag stays true but no listener exists.
    if (touchListener || !dispatcher) return;
    // Any mode other than ALL_AT_ONCE gets the one-by-one listener, including values outside the
    // enum.
    if (touchMode != ALL_AT_ONCE) {
        auto* listener = EventListenerTouchOneByOne::create();
        // The swallow flag is copied into the listener only here, which is why changing it later
        // needs a new listener.
        listener->setSwallowTouches(swallowsTouches);
        // The callbacks go through the virtual handlers, so a subclass override runs without
        // registering anything itself.
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        touchListener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
            onTouchesCancelled(t, e);
        };
        touchListener = listener;
    }
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);
}

// The mode decides which listener class is built, so an enabled layer has to replace its listener.
// While touch is off the mode is only stored and is used at the next enable.
void Layer::setTouchMode(int32_t mode) {
    if (mode == touchMode) return;
    touchMode = mode;
    if (touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallows == swallowsTouches) return;
    swallowsTouches = swallows;
    if (touchEnabled) {
        // Off and then on, in this order: setTouchEnabled(true) alone would return early because
        // the flag is already true.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == keyboardEnabled) return;
    keyboardEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    // Any old listener is removed whichever way the switch goes, so at most one keyboard listener
    // is held.
    if (dispatcher && keyboardListener) dispatcher->removeEventListener(keyboardListener);
    keyboardListener = nullptr;
    if (!enabled || !dispatcher) return;
    keyboardListener = EventListenerKeyboard::create();
    keyboardListener->onKeyPressed = [this](int32_t code, Event* e) { onKeyPressed(code, e); };
    keyboardListener->onKeyReleased = [this](int32_t code, Event* e) { onKeyReleased(code, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener, this);
}

// The device sensor is one for the process: it follows the last layer that switched it.
void Layer::setAccelerometerEnabled(bool enabled) {
    if (enabled == accelerometerEnabled) return;
    accelerometerEnabled = enabled;
    // The sensor is switched before the dispatcher is checked, so it follows the flag even when no
    // listener can be made.
    Device::setAccelerometerEnabled(enabled);
    EventDispatcher* dispatcher = getEventDispatcher();
    if (dispatcher && accelerationListener) dispatcher->removeEventListener(accelerationListener);
    accelerationListener = nullptr;
    if (!enabled || !dispatcher) return;
    accelerationListener =
        EventListenerAcceleration::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
    dispatcher->addEventListenerWithSceneGraphPriority(accelerationListener, this);
}

void Layer::setAccelerometerInterval(double seconds) {
    // The interval is not stored: a call made while the accelerometer is off or the layer is not
    // running has no effect, then or later.
    if (accelerometerEnabled && isRunning()) Device::setAccelerometerInterval(static_cast<float>(seconds));
}

// [SECTION] Default handlers

bool Layer::onTouchBegan(Touch* touch, Event* event) {
    // Without Lua the touch is claimed, so a subclass that does not override this still gets the
    // moves and the end in one-by-one mode. With Lua the script decides: a nonzero answer claims
    // the touch, and 0, which is also the answer when no engine is installed, declines it.
    if (getScriptKind() != kScriptKindLua) return true;
    TouchScriptData data(kLayerTouchBegan, this, touch, event);
    return layerSendScriptEvent(kTouchEvent, &data) != 0;
}

// Moves, ends and cancels go to Lua only, and the script's answer is ignored because the touch was
// already claimed at its start.
void Layer::onTouchMoved(Touch* touch, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchScriptData data(kLayerTouchMoved, this, touch, event);
    layerSendScriptEvent(kTouchEvent, &data);
}

void Layer::onTouchEnded(Touch* touch, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchScriptData data(kLayerTouchEnded, this, touch, event);
    layerSendScriptEvent(kTouchEvent, &data);
}

void Layer::onTouchCancelled(Touch* touch, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchScriptData data(kLayerTouchCancelled, this, touch, event);
    layerSendScriptEvent(kTouchEvent, &data);
}

// The all-at-once handlers send one record for the whole batch. It carries the address of the
// caller's vector, so a receiver must not keep it after the call.
void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchesScriptData data(kLayerTouchBegan, this, &touches, event);
    layerSendScriptEvent(kTouchesEvent, &data);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchesScriptData data(kLayerTouchMoved, this, &touches, event);
    layerSendScriptEvent(kTouchesEvent, &data);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchesScriptData data(kLayerTouchEnded, this, &touches, event);
    layerSendScriptEvent(kTouchesEvent, &data);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {
    if (getScriptKind() != kScriptKindLua) return;
    TouchesScriptData data(kLayerTouchCancelled, this, &touches, event);
    layerSendScriptEvent(kTouchesEvent, &data);
}

// Unlike touches, samples go to every script kind except none. The record points at the caller's
// sample rather than at a copy.
void Layer::onAcceleration(Acceleration* acc, Event*) {
    if (getScriptKind() == kScriptKindNone) return;
    BasicScriptData data(this, acc);
    layerSendScriptEvent(kAccelerometerEvent, &data);
}

// Presses are not passed to scripts; a subclass overrides this to react to them.
void Layer::onKeyPressed(int32_t, Event*) {}

// Scripts get one keypad event per key, on release, carrying the key code and this layer.
void Layer::onKeyReleased(int32_t keyCode, Event*) {
    if (getScriptKind() == kScriptKindNone) return;
    KeypadScriptData data(keyCode, this);
    layerSendScriptEvent(kKeypadEvent, &data);
}

} // namespace ge
