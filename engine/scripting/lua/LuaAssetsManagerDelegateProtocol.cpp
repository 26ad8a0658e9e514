// LuaAssetsManagerDelegateProtocol: each report handed to its script handler. Main thread.
#include "LuaAssetsManagerDelegateProtocol.h"

#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"

namespace ge {

namespace {

// The delegate arrives as a void pointer and serves as the lookup key, so callers must cast to Ref
// first: the class has two bases, whose addresses can differ, and another base's address could
// miss the handler. A null argument calls the handler with no values; otherwise the one integer is
// pushed first and counted as 1.
void assetsDelegateCall(void* delegate, int type, const int* argument) {
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(delegate, type);
    if (handler == 0) return;
    LuaStack* stack = LuaEngine::getInstance()->luaStack();
    if (!stack) return;
    if (argument) stack->pushInt(*argument);
    stack->callHandler(handler, argument ? 1 : 0);
    stack->clearStack();
}

} // namespace

LuaAssetsManagerDelegateProtocol::~LuaAssetsManagerDelegateProtocol() {
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(static_cast<Ref*>(this));
}

void LuaAssetsManagerDelegateProtocol::onError(extension::AssetsManager::ErrorCode errorCode) {
    // The helper takes a pointer to int, so the enum value is first converted into a local, which
    // outlives the call.
    const int code = static_cast<int>(errorCode);
    assetsDelegateCall(static_cast<Ref*>(this), ScriptHandlerMgr::kAssetsManagerError, &code);
}

void LuaAssetsManagerDelegateProtocol::onProgress(int percent) {
    assetsDelegateCall(static_cast<Ref*>(this), ScriptHandlerMgr::kAssetsManagerProgress, &percent);
}

void LuaAssetsManagerDelegateProtocol::onSuccess() {
    assetsDelegateCall(static_cast<Ref*>(this), ScriptHandlerMgr::kAssetsManagerSuccess, nullptr);
}

} // namespace ge
