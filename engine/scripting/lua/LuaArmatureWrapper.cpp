// ge::LuaArmatureWrapper: the wrapper made, its load progress handed to the script. Main thread.
#include "LuaArmatureWrapper.h"

#include <new>

#include "LuaEngine.h"
#include "ScriptHandlerMgr.h"

namespace ge {

LuaArmatureWrapper* LuaArmatureWrapper::create() {
    auto* wrapper = new (std::nothrow) LuaArmatureWrapper();
    // The new wrapper is handed to the autorelease pool, so a caller that needs it for longer must
    // retain it. A failed allocation gives null.
    if (wrapper) wrapper->autorelease();
    return wrapper;
}

LuaArmatureWrapper::~LuaArmatureWrapper() {
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(static_cast<Ref*>(this));
}

void LuaArmatureWrapper::asyncLoadProgress(float percent) {
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(this), ScriptHandlerMgr::kArmatureEvent) == 0)
        return;
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return;
    // The event holds the address of the percent parameter, not a copy, and both event and data
    // live on this call's stack. They are valid only until dispatchHandlerEvent returns, so
    // nothing may keep them for later.
    LuaArmatureWrapperEventData event{LuaArmatureWrapperEventData::kLoadProgress, &percent};
    BasicScriptData data(static_cast<Ref*>(this), &event);
    engine->dispatchHandlerEvent(ScriptHandlerMgr::kArmatureEvent, &data);
}

} // namespace ge
