// ge::LuaEventListenerCustom and ge::LuaEventListenerAcceleration. Main thread only.
#include "LuaEventListenerFactories.h"

#include <new>

#include "LuaEngine.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "base/EventCustom.h"

namespace ge {

namespace {

// Makes the custom and the acceleration listener with a callback that sends each event through
// this function to the engine, under the listener and its handler type. Creation does not register
// a handler; that is left to the caller or, for a clone, to the copy step, which gives the new
// listener a second id for the source's Lua function.
int listenerFactoryDispatch(EventListener* listener, int type, void* value) {
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return 0;
    BasicScriptData record(static_cast<Ref*>(listener), value);
    return engine->dispatchHandlerEvent(type, &record);
}

// The copy gets its own id for the source's Lua function.
void listenerFactoryCopyHandler(EventListener* source, EventListener* copy, int type) {
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    const int handler = handlers->getObjectHandler(static_cast<Ref*>(source), type);
    LuaEngine* engine = LuaEngine::existingInstance();
    // A source without a handler still gives a valid copy; its callback is wired but has no
    // handler registered yet.
    if (handler == 0 || !engine) return;
    // Made on the state's current frame, which may be a binding's that is still running.
    const int duplicate = toluafix_duplicate_function(engine->luaStack()->luaState(), handler);
    handlers->registerScriptHandler(static_cast<Ref*>(copy), duplicate, type);
}

} // namespace

EventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName) {
    auto* listener = new (std::nothrow) LuaEventListenerCustom();
    if (!listener) return nullptr;
    const bool ready = listener->init(eventName, [listener](EventCustom* event) {
        // The event itself is the value, without a record around it. It is cast to Ref first
        // because the value travels as an untyped pointer that is read as a Ref address.
        listenerFactoryDispatch(listener, ScriptHandlerMgr::kEventCustom, static_cast<Ref*>(event));
    });
    if (!ready) {
        // Plain delete is right here, since the listener has not yet been handed to the
        // autorelease pool.
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

EventListenerCustom* LuaEventListenerCustom::clone() {
    // The listener ID serves as the event name, so the copy hears the same events.
    EventListenerCustom* copy = create(getListenerID());
    if (copy) listenerFactoryCopyHandler(this, copy, ScriptHandlerMgr::kEventCustom);
    return copy;
}

EventListenerAcceleration* LuaEventListenerAcceleration::create() {
    auto* listener = new (std::nothrow) LuaEventListenerAcceleration();
    if (!listener) return nullptr;
    const bool ready = listener->init([listener](Acceleration* sample, Event* event) {
        LuaEventAccelerationData data{sample, event};
        listenerFactoryDispatch(listener, ScriptHandlerMgr::kEventAcceleration, &data);
    });
    if (!ready) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
}

EventListenerAcceleration* LuaEventListenerAcceleration::clone() {
    EventListenerAcceleration* copy = create();
    if (copy) listenerFactoryCopyHandler(this, copy, ScriptHandlerMgr::kEventAcceleration);
    return copy;
}

} // namespace ge
