// Hand-written functions of "ge.Layer": touches in both modes, keypad releases and
// accelerometer samples for Lua handlers. The layer's settings and the listeners built for
// them live in its LuaLayerSettings dictionary; the listeners send their records straight to
// the script engine, never through the layer's own touch, key and acceleration methods.
// Main thread only.
#include <lua.hpp>

#include <vector>

#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "LuaLayerSettings.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "2d/node/Layer.h"
#include "base/Boxed.h"
#include "base/Dictionary.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/ScriptSupport.h"
#include "platform/Device.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_layer_manual {
namespace {

using Settings = LuaLayerSettings;
// Used both by the self test of the bindings here and by registerAll to name the class being
// extended, so the two have to stay the same string.
constexpr const char* kLayerType = "ge.Layer";

// An absent key and an entry of another type both read as false, because dynamic_cast gives null
// for each. The enabled flags are stored as __Bool and belong here; the swallow setting is stored
// as __Integer and has to be read with layerSettingInteger.
bool layerSettingFlag(__Dictionary* settings, const char* key) {
    auto* value = dynamic_cast<__Bool*>(settings->objectForKey(key));
    return value && value->getValue();
}

// Absent reads as 0.
int layerSettingInteger(__Dictionary* settings, const char* key) {
    // As with the flags, the cast turns a missing entry and one of the wrong type into null, so
    // mode, priority and swallow need no entry to have a meaning: multi-touch mode, scene graph
    // priority, not swallowing.
    auto* value = dynamic_cast<__Integer*>(settings->objectForKey(key));
    return value ? value->getValue() : 0;
}

// Null when no listener is stored under the key. The pointer is borrowed from the dictionary:
// removing or replacing the entry may free the listener, so use it before doing either.
EventListener* layerSettingListener(__Dictionary* settings, const char* key) {
    return dynamic_cast<EventListener*>(settings->objectForKey(key));
}

// The record is a local of the calling listener and is passed by address, so it is valid only
// until sendEvent returns. Without an installed engine the result is 0, which a touch-began
// listener turns into false.
int layerSendToScript(int32_t kind, void* record) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) return 0;
    ScriptEvent event(kind, record);
    return engine->sendEvent(&event);
}

// Records carry the layer by its Ref address, the key of the handler registry.
void* layerRecordObject(Layer* layer) { return static_cast<Ref*>(layer); }

// The callbacks capture the layer as a raw pointer and don't keep it alive. The listener therefore
// has to leave the dispatcher before the layer goes, which works through its entry in the
// settings: LuaLayerSettings takes the stored listeners off when it drops them.
EventListener* layerMakeOneByOneListener(Layer* layer, bool swallows) {
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    if (!listener) return nullptr;
    listener->setSwallowTouches(swallows);
    // The only phase whose script result counts: a nonzero answer from the engine becomes true for
    // the dispatcher, 0 becomes false. The action number is 0 here; the other phases follow as 1
    // to 3.
    listener->onTouchBegan = [layer](Touch* touch, Event* event) {
        TouchScriptData record(0, layerRecordObject(layer), touch, event);
        return layerSendToScript(kTouchEvent, &record) != 0;
    };
    // Builds one callback per phase. The inner lambda copies the layer and the action, so it stays
    // valid after this function and the local phase are gone: phase(2) yields a callback that
    // sends action 2 for each ended touch.
    auto phase = [layer](int32_t action) {
        return [layer, action](Touch* touch, Event* event) {
            TouchScriptData record(action, layerRecordObject(layer), touch, event);
            layerSendToScript(kTouchEvent, &record);
        };
    };
    listener->onTouchMoved = phase(1);
    listener->onTouchEnded = phase(2);
    listener->onTouchCancelled = phase(3);
    return listener;
}

// The multi-touch counterpart, with the same action numbers 0 to 3 but a different record and
// event kind. No result goes back to the dispatcher, and there is no swallow flag to set.
EventListener* layerMakeAllAtOnceListener(Layer* layer) {
    EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
    if (!listener) return nullptr;
    auto phase = [layer](int32_t action) {
        // The record holds the address of the dispatcher's vector, not a copy, so the touches can
        // be read only during the call.
        return [layer, action](const std::vector<Touch*>& touches, Event* event) {
            TouchesScriptData record(action, layerRecordObject(layer), &touches, event);
            layerSendToScript(kTouchesEvent, &record);
        };
    };
    listener->onTouchesBegan = phase(0);
    listener->onTouchesMoved = phase(1);
    listener->onTouchesEnded = phase(2);
    listener->onTouchesCancelled = phase(3);
    return listener;
}

// Touch on: exactly one listener of the stored mode, priority and swallow flag on the
// dispatcher; touch off: none.
void setTouchEnabledForLayer(Layer* layer, bool enabled) {
    // A null layer is ignored. For any other, obtain creates the settings even when switching off,
    // so after setTouchEnabled(false) on a fresh layer isTouchEnabled returns false instead of no
    // value.
    if (!layer) return;
    __Dictionary* settings = Settings::obtain(layer);
    if (!settings) return;
    settings->setObject(__Bool::create(enabled), Settings::kTouchEnabled);

    // Both keys are looked up whatever the mode, since the stored mode may have changed after the
    // current listener was built.
    EventListener* allAtOnce = layerSettingListener(settings, Settings::kTouchListenerAllAtOnce);
    EventListener* oneByOne = layerSettingListener(settings, Settings::kTouchListenerOneByOne);
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    // The old listener goes on every call, also when enabling, so enabling twice doesn't deliver
    // each touch twice. It leaves the dispatcher before its entry is removed, while the dictionary
    // still holds it.
    if (dispatcher && (allAtOnce || oneByOne)) {
        dispatcher->removeEventListener(allAtOnce);
        dispatcher->removeEventListener(oneByOne);
        settings->removeObjectForKey(Settings::kTouchListenerAllAtOnce);
        settings->removeObjectForKey(Settings::kTouchListenerOneByOne);
    }
    if (!enabled) return;

    EventListener* listener = nullptr;
    const char* key = nullptr;
    // Zero, also the value of an absent entry, means all touches at once; any other number means
    // one by one. Only the one-by-one listener uses the swallow setting.
    if (layerSettingInteger(settings, Settings::kTouchMode) != 0) {
        listener = layerMakeOneByOneListener(layer, layerSettingInteger(settings, Settings::kSwallowTouches) != 0);
        key = Settings::kTouchListenerOneByOne;
    } else {
        listener = layerMakeAllAtOnceListener(layer);
        key = Settings::kTouchListenerAllAtOnce;
    }
    if (!listener) return;
    if (dispatcher) {
        // Priority 0 or an absent entry ties the listener to the layer's place in the scene graph;
        // anything else, such as -5, is passed on as a fixed priority.
        const int priority = layerSettingInteger(settings, Settings::kPriority);
        if (priority != 0) {
            dispatcher->addEventListenerWithFixedPriority(listener, priority);
        } else {
            dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
        }
    }
    // Without this entry neither a later switch-off nor the cleanup at the layer's death could
    // find the listener, and it would go on calling back with its raw layer pointer.
    settings->setObject(listener, key);
}

// With touch off nothing is built; the changed values wait in the settings until the next enable
// reads them. The off and on calls leave the enabled flag true again.
void layerRebuildTouchListener(Layer* layer, __Dictionary* settings) {
    if (!layerSettingFlag(settings, Settings::kTouchEnabled)) return;
    setTouchEnabledForLayer(layer, false);
    setTouchEnabledForLayer(layer, true);
}

// Stores the integer when it differs from the stored one (absent: 0); true when it did.
bool layerStoreIntegerIfChanged(__Dictionary* settings, const char* key, int value) {
    // On fresh settings, storing 0 equals the absent value: nothing is written and the result is
    // false. Storing 1 writes an entry and returns true, and a second 1 returns false.
    if (layerSettingInteger(settings, key) == value) return false;
    settings->setObject(__Integer::create(value), key);
    return true;
}

// Takes the listener under the key off the dispatcher; its entry stays.
void layerTakeOffDispatcher(Layer* layer, __Dictionary* settings, const char* key) {
    // The settings may be null, as they come from find in the unregister functions, which don't
    // create any.
    EventListener* listener = settings ? layerSettingListener(settings, key) : nullptr;
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (listener && dispatcher) dispatcher->removeEventListener(listener);
}

// Stores mode, priority and swallow flag, then registers the handler. Registering doesn't switch
// touch on: a listener is rebuilt only if touch is already enabled and a value changed.
int lua_ge_Layer_registerScriptTouchHandler(lua_State* L) {
    auto* self = luaSelf<Layer>(L, kLayerType, "lua_ge_Layer_registerScriptTouchHandler");
    const int argc = luaArgumentCount(L);
    if (argc < 1 || argc > 4) return luaErrorManualArgumentCount(L, "ge.Layer:registerScriptTouchHandler", argc, 1);
    // The count leaves out self, so the nth argument sits at stack index n + 1. Omitted arguments
    // take their defaults and overwrite earlier choices. On a fresh layer, (handler, true, -5)
    // gives mode 0, priority -5 and swallow 1: the mode equals the absent value, but the other two
    // count as changes.
    const bool multiTouches = argc >= 2 && luaArgumentFlag(L, 3);
    const int priority = argc >= 3 ? luaArgumentInteger(L, 4) : 0;
    const bool swallows = argc >= 4 ? luaArgumentFlag(L, 5) : true;
    const int handler = luaHandlerArgument(L, 2);
    __Dictionary* settings = Settings::obtain(self);
    if (settings) {
        bool changed = layerStoreIntegerIfChanged(settings, Settings::kTouchMode, multiTouches ? 0 : 1);
        // The store call stands left of ||, so it runs even when changed is already true. Swapped,
        // a changed mode would leave the new priority unsaved.
        changed = layerStoreIntegerIfChanged(settings, Settings::kPriority, priority) || changed;
        changed = layerStoreIntegerIfChanged(settings, Settings::kSwallowTouches, swallows ? 1 : 0) || changed;
        if (changed) layerRebuildTouchListener(self, settings);
    }
    // Filed under the same Ref address that the listeners put in their records; with another cast
    // of the layer the engine could miss the handler.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layerRecordObject(self), handler,
                                                           ScriptHandlerMgr::kTouches);
    return 0;
}

// Takes the listener off the dispatcher and drops the handler, but leaves the enabled flag and the
// listener's entry. Calling setTouchEnabled(true) afterwards builds a fresh listener.
int lua_ge_Layer_unregisterScriptTouchHandler(lua_State* L) {
    auto* self = luaSelf<Layer>(L, kLayerType, "lua_ge_Layer_unregisterScriptTouchHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, "ge.Layer:unregisterScriptTouchHandler", argc, 0);
    if (__Dictionary* settings = Settings::find(self)) {
        layerTakeOffDispatcher(self, settings, Settings::kTouchListenerAllAtOnce);
        layerTakeOffDispatcher(self, settings, Settings::kTouchListenerOneByOne);
    }
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layerRecordObject(self), ScriptHandlerMgr::kTouches);
    return 0;
}

// registerScriptKeypadHandler and registerScriptAccelerateHandler.
int layerRegisterHandler(lua_State* L, const char* bindingName, const char* luaName, int type) {
    auto* self = luaSelf<Layer>(L, kLayerType, bindingName);
    // No settings are touched here: the listener that feeds the handler comes from
    // setKeyboardEnabled or setAccelerometerEnabled.
    return luaRegisterHandlerArgument(L, self, luaName, type);
}

// The handler type and the listener key have to name the same input, or one input's handler would
// go together with the other's listener.
int layerUnregisterHandler(lua_State* L, const char* bindingName, const char* luaName, int type,
                           const char* listenerKey) {
    auto* self = luaSelf<Layer>(L, kLayerType, bindingName);
    // Only a call with the right count reaches the dispatcher; with stray arguments the listener
    // stays where it is.
    if (luaArgumentCount(L) == 0) layerTakeOffDispatcher(self, Settings::find(self), listenerKey);
    return luaUnregisterHandlerNoArgument(L, self, luaName, type);
}

int lua_ge_Layer_registerScriptKeypadHandler(lua_State* L) {
    return layerRegisterHandler(L, "lua_ge_Layer_registerScriptKeypadHandler", "ge.Layer:registerScriptKeypadHandler",
                                ScriptHandlerMgr::kKeypad);
}

int lua_ge_Layer_unregisterScriptKeypadHandler(lua_State* L) {
    return layerUnregisterHandler(L, "lua_ge_Layer_unregisterScriptKeypadHandler",
                                  "ge.Layer:unregisterScriptKeypadHandler", ScriptHandlerMgr::kKeypad,
                                  Settings::kKeyboardListener);
}

int lua_ge_Layer_registerScriptAccelerateHandler(lua_State* L) {
    return layerRegisterHandler(L, "lua_ge_Layer_registerScriptAccelerateHandler",
                                "ge.Layer:registerScriptAccelerateHandler", ScriptHandlerMgr::kAccelerometer);
}

int lua_ge_Layer_unregisterScriptAccelerateHandler(lua_State* L) {
    return layerUnregisterHandler(L, "lua_ge_Layer_unregisterScriptAccelerateHandler",
                                  "ge.Layer:unregisterScriptAccelerateHandler", ScriptHandlerMgr::kAccelerometer,
                                  Settings::kAccListener);
}

// The self test and the count of a one-argument setter (a wrong count raises and does not
// return).
Layer* layerSetterSelf(lua_State* L, const char* bindingName, const char* luaName) {
    auto* self = luaSelf<Layer>(L, kLayerType, bindingName);
    const int argc = luaArgumentCount(L);
    if (argc != 1) luaErrorManualArgumentCount(L, luaName, argc, 1);
    return self;
}

// Getters: the settings, or null (and no value for the script) while the layer has none.
__Dictionary* layerGetterSettings(lua_State* L, const char* bindingName, const char* luaName) {
    auto* self = luaSelf<Layer>(L, kLayerType, bindingName);
    const int argc = luaArgumentCount(L);
    if (argc != 0) luaErrorManualArgumentCount(L, luaName, argc, 0);
    return Settings::find(self);
}

int lua_ge_Layer_setTouchEnabled(lua_State* L) {
    Layer* self = layerSetterSelf(L, "lua_ge_Layer_setTouchEnabled", "ge.Layer:setTouchEnabled");
    setTouchEnabledForLayer(self, luaArgumentFlag(L, 2));
    return 0;
}

// A flag getter: the stored flag (absent: false), no value while the layer has no settings.
int layerGetFlag(lua_State* L, const char* bindingName, const char* luaName, const char* key) {
    __Dictionary* settings = layerGetterSettings(L, bindingName, luaName);
    if (!settings) return 0;
    lua_pushboolean(L, layerSettingFlag(settings, key));
    return 1;
}

int lua_ge_Layer_isTouchEnabled(lua_State* L) {
    return layerGetFlag(L, "lua_ge_Layer_isTouchEnabled", "ge.Layer:isTouchEnabled", Settings::kTouchEnabled);
}

// The number is stored as given: setTouchMode(5) selects one by one, like 1, and getTouchMode
// returns 5. Going from 1 to 5 still counts as a change and rebuilds an enabled listener.
int lua_ge_Layer_setTouchMode(lua_State* L) {
    Layer* self = layerSetterSelf(L, "lua_ge_Layer_setTouchMode", "ge.Layer:setTouchMode");
    __Dictionary* settings = Settings::obtain(self);
    if (settings && layerStoreIntegerIfChanged(settings, Settings::kTouchMode, luaArgumentInteger(L, 2))) {
        layerRebuildTouchListener(self, settings);
    }
    return 0;
}

int lua_ge_Layer_getTouchMode(lua_State* L) {
    __Dictionary* settings = layerGetterSettings(L, "lua_ge_Layer_getTouchMode", "ge.Layer:getTouchMode");
    if (!settings) return 0;
    lua_pushinteger(L, layerSettingInteger(settings, Settings::kTouchMode));
    return 1;
}

// The flag is stored as the integer 1 or 0, so the change test works on it. On fresh settings
// false equals the absent value and causes no rebuild.
int lua_ge_Layer_setSwallowsTouches(lua_State* L) {
    Layer* self = layerSetterSelf(L, "lua_ge_Layer_setSwallowsTouches", "ge.Layer:setSwallowsTouches");
    __Dictionary* settings = Settings::obtain(self);
    if (settings && layerStoreIntegerIfChanged(settings, Settings::kSwallowTouches, luaArgumentFlag(L, 2) ? 1 : 0)) {
        layerRebuildTouchListener(self, settings);
    }
    return 0;
}

int lua_ge_Layer_isSwallowsTouches(lua_State* L) {
    __Dictionary* settings = layerGetterSettings(L, "lua_ge_Layer_isSwallowsTouches", "ge.Layer:isSwallowsTouches");
    if (!settings) return 0;
    // Read as an integer because it is stored as one; layerGetFlag would look for a __Bool and
    // report false.
    lua_pushboolean(L, layerSettingInteger(settings, Settings::kSwallowTouches) != 0);
    return 1;
}

// Keyboard and accelerometer: every call takes the previous listener off the dispatcher (its
// entry stays until replaced) and, when enabling, adds a fresh one for the layer.
void layerSwitchListener(Layer* self, bool enabled, const char* flagKey, const char* listenerKey,
                         EventListener* (*make)(Layer*)) {
    __Dictionary* settings = Settings::obtain(self);
    if (!settings) return;
    settings->setObject(__Bool::create(enabled), flagKey);
    // Has to come before the new listener is stored below, because that replaces the entry through
    // which the old one is found.
    layerTakeOffDispatcher(self, settings, listenerKey);
    if (!enabled) return;
    EventListener* listener = make(self);
    if (!listener) return;
    if (EventDispatcher* dispatcher = self->getEventDispatcher()) {
        dispatcher->addEventListenerWithSceneGraphPriority(listener, self);
    }
    settings->setObject(listener, listenerKey);
}

// The handler's result is ignored, so a script can't stop the key from reaching other listeners
// this way.
EventListener* layerMakeKeyboardListener(Layer* layer) {
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    if (!listener) return nullptr;
    // Presses are not heard: a key reaches the handler once, on its release.
    listener->onKeyReleased = [layer](int32_t keyCode, Event*) {
        KeypadScriptData record(keyCode, layerRecordObject(layer));
        layerSendToScript(kKeypadEvent, &record);
    };
    return listener;
}

EventListener* layerMakeAccelerationListener(Layer* layer) {
    // The sample is forwarded by pointer, so it too is good only during the call. A null result
    // from create is left to layerSwitchListener to check.
    return EventListenerAcceleration::create([layer](Acceleration* sample, Event*) {
        BasicScriptData record(layerRecordObject(layer), sample);
        layerSendToScript(kAccelerometerEvent, &record);
    });
}

int lua_ge_Layer_setKeyboardEnabled(lua_State* L) {
    Layer* self = layerSetterSelf(L, "lua_ge_Layer_setKeyboardEnabled", "ge.Layer:setKeyboardEnabled");
    layerSwitchListener(self, luaArgumentFlag(L, 2), Settings::kKeyboardEnabled, Settings::kKeyboardListener,
                        layerMakeKeyboardListener);
    return 0;
}

int lua_ge_Layer_isKeyboardEnabled(lua_State* L) {
    return layerGetFlag(L, "lua_ge_Layer_isKeyboardEnabled", "ge.Layer:isKeyboardEnabled",
                        Settings::kKeyboardEnabled);
}

int lua_ge_Layer_setAccelerometerEnabled(lua_State* L) {
    Layer* self = layerSetterSelf(L, "lua_ge_Layer_setAccelerometerEnabled", "ge.Layer:setAccelerometerEnabled");
    const bool enabled = luaArgumentFlag(L, 2);
    // The device's sampling is one switch for the whole application.
    Device::setAccelerometerEnabled(enabled);
    // The flag and listener are per layer, unlike the device switch above: another layer's
    // isAccelerometerEnabled doesn't follow this call.
    layerSwitchListener(self, enabled, Settings::kAccelerometerEnabled, Settings::kAccListener,
                        layerMakeAccelerationListener);
    return 0;
}

int lua_ge_Layer_isAccelerometerEnabled(lua_State* L) {
    return layerGetFlag(L, "lua_ge_Layer_isAccelerometerEnabled", "ge.Layer:isAccelerometerEnabled",
                        Settings::kAccelerometerEnabled);
}

// The layer serves only for the self and count checks; the interval goes to the device and isn't
// kept in the settings, so it applies to all layers.
int lua_ge_Layer_setAccelerometerInterval(lua_State* L) {
    layerSetterSelf(L, "lua_ge_Layer_setAccelerometerInterval", "ge.Layer:setAccelerometerInterval");
    double interval = 0;
    // Numeric strings pass lua_isnumber, so "0.5" gives 0.5; anything else that isn't a number
    // leaves the interval at 0.
    if (lua_isnumber(L, 2)) interval = lua_tonumber(L, 2);
    Device::setAccelerometerInterval(static_cast<float>(interval));
    return 0;
}

} // namespace

// The bindings have internal linkage, so this table is how Lua gets at them: a new one needs an
// entry here.
void registerAll(lua_State* L) {
    luaExtendClass(L, kLayerType,
                   {
                       {"registerScriptTouchHandler", lua_ge_Layer_registerScriptTouchHandler},
                       {"unregisterScriptTouchHandler", lua_ge_Layer_unregisterScriptTouchHandler},
                       {"registerScriptKeypadHandler", lua_ge_Layer_registerScriptKeypadHandler},
                       {"unregisterScriptKeypadHandler", lua_ge_Layer_unregisterScriptKeypadHandler},
                       {"registerScriptAccelerateHandler", lua_ge_Layer_registerScriptAccelerateHandler},
                       {"unregisterScriptAccelerateHandler", lua_ge_Layer_unregisterScriptAccelerateHandler},
                       {"setTouchEnabled", lua_ge_Layer_setTouchEnabled},
                       {"isTouchEnabled", lua_ge_Layer_isTouchEnabled},
                       {"setTouchMode", lua_ge_Layer_setTouchMode},
                       {"getTouchMode", lua_ge_Layer_getTouchMode},
                       {"setSwallowsTouches", lua_ge_Layer_setSwallowsTouches},
                       {"isSwallowsTouches", lua_ge_Layer_isSwallowsTouches},
                       {"setKeyboardEnabled", lua_ge_Layer_setKeyboardEnabled},
                       {"isKeyboardEnabled", lua_ge_Layer_isKeyboardEnabled},
                       {"setAccelerometerEnabled", lua_ge_Layer_setAccelerometerEnabled},
                       {"isAccelerometerEnabled", lua_ge_Layer_isAccelerometerEnabled},
                       {"setAccelerometerInterval", lua_ge_Layer_setAccelerometerInterval},
                   });
}

} // namespace lua_layer_manual

void registerLayerManualBindings(lua_State* L) { lua_layer_manual::registerAll(L); }

} // namespace ge
