// ge::LuaCallFunc. Each clone owns its own duplicated handler id.
#include "LuaCallFunc.h"

#include <new>

#include "ScriptHandlerMgr.h"
#include "base/ScriptSupport.h"

namespace ge {

// Runs a script callback as an action: create stores it and autoreleases the action, execute
// passes it the action and target, and clone copies it while giving the copy its own handler in
// the registry keyed by action.
LuaCallFunc* LuaCallFunc::create(const ScriptCallback& callback) {
    auto* action = new (std::nothrow) LuaCallFunc();
    if (!action) return nullptr;
    action->initWithScriptCallback(callback);
    action->autorelease();
    return action;
}

bool LuaCallFunc::initWithScriptCallback(const ScriptCallback& callback) {
    scriptCallback = callback;
    return true;
}

void LuaCallFunc::execute() {
    if (scriptCallback) {
        scriptCallback(this, target);
    } else {
        CallFuncN::execute();
    }
}

LuaCallFunc* LuaCallFunc::clone() const {
    void* key = const_cast<Ref*>(static_cast<const Ref*>(this));
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(key, ScriptHandlerMgr::kCallFunc);
    // Both null returns come before the copy is allocated, so there is nothing to undo.
    if (handler == 0) return nullptr;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return nullptr;
    auto* copy = new (std::nothrow) LuaCallFunc();
    if (!copy) return nullptr;
    copy->initWithScriptCallback(scriptCallback);
    copy->functionN = functionN;
    copy->autorelease();
    const int duplicate = engine->duplicateHandler(handler);
    // Only a positive id is registered. If duplication fails, the copy is still returned but has
    // no handler under its key, so cloning that copy in turn gives null.
    if (duplicate > 0) ScriptHandlerMgr::getInstance()->registerScriptHandler(copy, duplicate, ScriptHandlerMgr::kCallFunc);
    return copy;
}

} // namespace ge
