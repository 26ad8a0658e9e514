// ge::LuaEventListenerCustom and ge::LuaEventListenerAcceleration. Main thread only.
#include "LuaEventListenerFactories.h"

#include <new>

#include "LuaEngine.h"
#include "ScriptHandlerMgr.h"
#include "base/EventCustom.h"

namespace ge {

namespace {

int listenerFactoryDispatch(EventListener* listener, int type, void* value) {
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return 0;
    BasicScriptData record(static_cast<Ref*>(listener), value);
    return engine->dispatchHandlerEvent(type, &record);
}

} // namespace

EventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName) {
    auto* listener = new (std::nothrow) LuaEventListenerCustom();
    if (!listener) return nullptr;
    const bool ready = listener->init(eventName, [listener](EventCustom* event) {
        listenerFactoryDispatch(listener, ScriptHandlerMgr::kEventCustom, static_cast<Ref*>(event));
    });
    if (!ready) {
        delete listener;
        return nullptr;
    }
    listener->autorelease();
    return listener;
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

} // namespace ge
