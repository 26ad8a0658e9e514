// ge::LuaEngine: event delivery to Lua handlers. Every delivery leaves the Lua frame empty.
// Main thread only.
#include "LuaEngine.h"

#include <new>

#include <lua.hpp>

#include "LuaBindingSupport.h"
#include "LuaLayerSettings.h"
#include "ScriptHandlerMgr.h"
#include "2d/node/Node.h"
#include "base/Acceleration.h"
#include "base/Director.h"
#include "base/Event.h"
#include "base/EventKeyboard.h"
#include "base/NotificationCenter.h"
#include "base/Touch.h"

namespace ge {

namespace {

// The one shared engine. getInstance sets it and the destructor clears it; there is no lock, which
// is why use is limited to the main thread.
LuaEngine* g_luaEngine = nullptr;

ScriptHandlerMgr* luaEngineHandlers() {
    return ScriptHandlerMgr::getInstance();
}

// The pointer must have been stored as a Ref*. A cast from void* adjusts no address, so an object
// stored through another base of a class with several bases would come out wrong.
Ref* luaEngineRef(void* object) {
    return static_cast<Ref*>(object);
}

} // namespace

// Creates the engine on first use and returns null if the allocation fails. The global is set
// before the stack is created, so a nested call during LuaStack::create finds this same engine
// instead of building a second one, though its stack is not assigned yet.
LuaEngine* LuaEngine::getInstance() {
    if (!g_luaEngine) {
        g_luaEngine = new (std::nothrow) LuaEngine();
        if (!g_luaEngine) return nullptr;
        g_luaEngine->stack = LuaStack::create();
    }
    return g_luaEngine;
}

// Never creates an engine, so the result is null before the first getInstance and after
// destruction. It suits code that must not bring an engine up merely to tell it something.
LuaEngine* LuaEngine::existingInstance() {
    return g_luaEngine;
}

LuaEngine::~LuaEngine() {
    LuaLayerSettings::forgetAll();
    // The close runs the collectors of what the scripts still hold (a socket, a request in a
    // global); those of objects with handlers call back into this engine, which still stands.
    if (stack) stack->closeState();
    // Cleared only after the close, so that forgetObject and releaseHandler still work during it.
    // From here on forgetNativeObject does nothing.
    stack = nullptr;
    // Destroying some other instance leaves the shared one in place. Once the pointer is cleared,
    // a later getInstance builds a fresh engine.
    if (g_luaEngine == this) g_luaEngine = nullptr;
}

// Drops the three records kept under this object: its Lua side, its script handlers and its layer
// settings. Leaving one behind would let a later object at the same address inherit it. The stack
// must still exist, unlike for forgetNativeObject.
void LuaEngine::forgetObject(Ref* object) {
    stack->forgetObject(object);
    luaEngineHandlers()->removeObjectAllHandlers(object);
    LuaLayerSettings::forget(object);
}

void LuaEngine::forgetNativeObject(void* object, const char* nativeTypeName) {
    // Joints and worlds may die while the engine goes down.
    if (stack) stack->forgetNativeObject(object, nativeTypeName);
}

void LuaEngine::releaseHandler(int32_t handler) {
    stack->releaseHandler(handler);
}

// Also empties the Lua frame, so it must not be called between pushing arguments and making the
// call they are for. The same holds for the run and call methods below.
int32_t LuaEngine::duplicateHandler(int32_t handler) {
    const int result = stack->duplicateHandler(handler);
    stack->clearStack();
    return result;
}

int32_t LuaEngine::runString(const char* code) {
    // The result is copied out before the frame is emptied.
    const int result = stack->runString(code);
    stack->clearStack();
    return result;
}

int32_t LuaEngine::runScriptFile(const char* path) {
    const int result = stack->runScriptFile(path);
    stack->clearStack();
    return result;
}

int32_t LuaEngine::callGlobalFunction(const char* functionName) {
    const int result = stack->callGlobalFunction(functionName);
    stack->clearStack();
    return result;
}

bool LuaEngine::onAssert(const char* message) {
    const bool result = stack->onAssert(message);
    stack->clearStack();
    return result;
}

bool LuaEngine::onParseConfig(int32_t type, const char* text) {
    lua_State* L = stack->luaState();
    // The function is pushed before its two arguments, the order a Lua call needs. A raw lookup
    // reads the globals table directly, so a metatable set on it is not consulted.
    luaPushRawGlobal(L, "__onParseConfig");
    // A script that defines no such function is normal: the value found is popped to keep the
    // frame level, and false is returned.
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    stack->pushInt(type);
    stack->pushString(text ? text : "");
    const int result = stack->callFunction(2);
    stack->clearStack();
    // Any non-zero answer from the script counts as true.
    return result != 0;
}

void LuaEngine::addSearchPath(const char* directory) {
    stack->addSearchPath(directory);
}

void LuaEngine::addLoader(LuaLoaderFunction loader) {
    stack->addLoader(loader);
}

int LuaEngine::reloadModule(const char* moduleName) {
    return stack->reloadModule(moduleName);
}

// The handler is found by name in the center, not in ScriptHandlerMgr. 0 means no handler, so the
// result 0 can mean a missing center or name, no handler, or a handler that answered 0.
int LuaEngine::onNotification(NotificationCenter* center, const char* name) {
    if (!center || !name) return 0;
    const int handler = center->scriptHandlerForName(name);
    if (handler == 0) return 0;
    stack->pushString(name);
    const int result = stack->callHandler(handler, 1);
    stack->clearStack();
    return result;
}

// Receives the handler id directly, so no object lookup takes place. The script function gets the
// elapsed time as its single argument.
int LuaEngine::onScheduleTick(int handler, float elapsed) {
    if (handler == 0) return 0;
    stack->pushFloat(elapsed);
    const int result = stack->callHandler(handler, 1);
    stack->clearStack();
    return result;
}

// The script gets the event name, and the source object as a second argument only if there is one.
// Args must match what was pushed, since the call uses it to find where the arguments begin.
int LuaEngine::onCommonEvent(int handler, const char* eventName, Ref* source, const char* sourceTypeName) {
    stack->pushString(eventName ? eventName : "");
    int args = 1;
    if (source) {
        // The type name decides which methods the script sees on the object; without one it is
        // exposed as a plain ge.Ref.
        stack->pushObject(source, sourceTypeName ? sourceTypeName : "ge.Ref");
        ++args;
    }
    const int result = stack->callHandler(handler, args);
    stack->clearStack();
    return result;
}

// Each event type selects the struct that event->data is cast to, so the two must agree; nothing
// checks the data itself. An unlisted type calls no script and gives 0.
int32_t LuaEngine::sendEvent(ScriptEvent* event) {
    if (!event) return 0;
    int result = 0;
    switch (event->type) {
    case kNodeEvent: result = handleNodeEvent(event->data); break;
    case kMenuClickedEvent: result = handleMenuClickedEvent(event->data); break;
    case kTouchEvent: result = handleTouchEvent(event->data); break;
    case kTouchesEvent: result = handleTouchesEvent(event->data); break;
    case kCallFuncEvent: result = handleCallFuncEvent(event->data); break;
    case kScheduleEvent: result = handleScheduleEvent(event->data); break;
    case kKeypadEvent: result = handleKeypadEvent(event->data); break;
    case kAccelerometerEvent: result = handleAccelerometerEvent(event->data); break;
    case kControlEvent: result = handleControlEvent(event->data); break;
    case kCommonEvent: result = handleCommonEvent(event->data); break;
    default: break;
    }
    // The handle methods below leave cleaning up to this call, so one that is reached by another
    // path must be followed by its own clearStack.
    stack->clearStack();
    return result;
}

int LuaEngine::handleNodeEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    // Value is a pointer to the action number, so action 0 ("enter") still has a non-null pointer
    // and is not lost here.
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    const int handler = luaEngineHandlers()->getObjectHandler(basic->nativeObject, ScriptHandlerMgr::kNode);
    if (handler == 0) return 0;
    static const char* const kNodeActionNames[] = {"enter", "exit", "enterTransitionFinish",
                                                   "exitTransitionStart", "cleanup"};
    const int action = *static_cast<int*>(basic->value);
    // The bounds follow the five names above: action 2 sends "enterTransitionFinish", while 5 is
    // dropped. A new name needs the upper bound raised as well.
    if (action < 0 || action > 4) return 0;
    stack->pushString(kNodeActionNames[action]);
    return stack->callHandler(handler, 1);
}

int LuaEngine::handleMenuClickedEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject) return 0;
    const int handler =
        luaEngineHandlers()->getObjectHandler(basic->nativeObject, ScriptHandlerMgr::kMenuClicked);
    if (handler == 0) return 0;
    auto* item = static_cast<Node*>(luaEngineRef(basic->nativeObject));
    // The handler receives the tag first and the item second, so a script that only needs the tag
    // can ignore the object.
    stack->pushInt(item->getTag());
    stack->pushObject(item, "ge.MenuItem");
    return stack->callHandler(handler, 2);
}

namespace {
// Maps phases 0 to 3 to the names scripts receive. Other values give null, on which both touch
// handlers drop the event without calling the script.
const char* luaEngineTouchPhaseName(int phase) {
    static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
    return phase >= 0 && phase <= 3 ? kNames[phase] : nullptr;
}
}

int LuaEngine::handleTouchEvent(void* data) {
    auto* touchData = static_cast<TouchScriptData*>(data);
    if (!touchData || !touchData->nativeObject || !touchData->touch) return 0;
    const char* phase = luaEngineTouchPhaseName(touchData->actionType);
    if (!phase) return 0;
    // Single and multiple touches share the kTouches handler slot. The script tells them apart by
    // the arguments: phase, x, y here, and phase plus a table in handleTouchesEvent.
    const int handler = luaEngineHandlers()->getObjectHandler(touchData->nativeObject, ScriptHandlerMgr::kTouches);
    if (handler == 0) return 0;
    // Scripts get GL coordinates, so the view position is converted here, and only once a handler
    // is known to exist.
    const Vec2 point = Director::getInstance()->convertToGL(touchData->touch->getLocationInView());
    stack->pushString(phase);
    stack->pushFloat(point.x);
    stack->pushFloat(point.y);
    return stack->callHandler(handler, 3);
}

int LuaEngine::handleTouchesEvent(void* data) {
    auto* touchesData = static_cast<TouchesScriptData*>(data);
    if (!touchesData || !touchesData->nativeObject || !touchesData->touches || touchesData->touches->empty()) {
        return 0;
    }
    const char* phase = luaEngineTouchPhaseName(touchesData->actionType);
    if (!phase) return 0;
    const int handler =
        luaEngineHandlers()->getObjectHandler(touchesData->nativeObject, ScriptHandlerMgr::kTouches);
    if (handler == 0) return 0;
    stack->pushString(phase);
    lua_State* L = stack->luaState();
    // The touches go into one flat array of x, y, id triples. Touches at (10, 20) with id 0 and
    // (30, 40) with id 1 become {10, 20, 0, 30, 40, 1}, so a script steps through it by three.
    lua_newtable(L);
    int index = 1;
    Director* director = Director::getInstance();
    for (Touch* touch : *touchesData->touches) {
        // A null touch does not advance index, so the triples stay contiguous. If all of them are
        // null, the handler is still called, with an empty table.
        if (!touch) continue;
        const Vec2 point = director->convertToGL(touch->getLocationInView());
        lua_pushnumber(L, point.x);
        // The table is at -2 because the value lies on top of it; lua_rawseti pops that value,
        // which brings the table back to the top for the next one.
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getId());
        lua_rawseti(L, -2, index++);
    }
    return stack->callHandler(handler, 2);
}

int LuaEngine::handleCallFuncEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject) return 0;
    const int handler = luaEngineHandlers()->getObjectHandler(basic->nativeObject, ScriptHandlerMgr::kCallFunc);
    if (handler == 0) return 0;
    int args = 0;
    // The node is optional: without one the handler is called with no arguments, so its parameter
    // is nil.
    if (basic->value) {
        stack->pushObject(luaEngineRef(basic->value), "ge.Node");
        args = 1;
    }
    return stack->callHandler(handler, args);
}

int LuaEngine::handleScheduleEvent(void* data) {
    auto* tick = static_cast<SchedulerScriptData*>(data);
    // The handler id travels in the event data, so this path needs no native object, and an id of
    // 0 ends it.
    if (!tick || tick->handler == 0) return 0;
    stack->pushFloat(tick->elapsed);
    return stack->callHandler(tick->handler, 1);
}

int LuaEngine::handleKeypadEvent(void* data) {
    auto* key = static_cast<KeypadScriptData*>(data);
    if (!key || !key->nativeObject) return 0;
    const int handler = luaEngineHandlers()->getObjectHandler(key->nativeObject, ScriptHandlerMgr::kKeypad);
    if (handler == 0) return 0;
    int args = 0;
    // The back key returns through callBackKeyHandler so that a successful call is counted. The
    // menu branch below only sets the argument and falls through to the ordinary call.
    if (key->keyCode == EventKeyboard::KEY_BACK) {
        stack->pushString("backClicked");
        return callBackKeyHandler(handler, 1);
    }
    if (key->keyCode == 18) {
        stack->pushString("menuClicked");
        args = 1;
    }
    // Keys other than these two also reach the handler, but with no argument, so the script sees
    // nil instead of a name.
    return stack->callHandler(handler, args);
}

// Calls the handler and adds one to backKeyAnswers if the stack's failure count did not move
// meanwhile. What the handler returns does not matter: an answer of 0 counts too. A rise in the
// count for whatever reason during the call, a nested one included, means it is not counted.
int LuaEngine::callBackKeyHandler(int handler, int numArgs) {
    const uint64_t failed = stack->getFailedCalls();
    const int result = stack->callHandler(handler, numArgs);
    if (stack->getFailedCalls() == failed) ++backKeyAnswers;
    return result;
}

int LuaEngine::handleAccelerometerEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    const int handler =
        luaEngineHandlers()->getObjectHandler(basic->nativeObject, ScriptHandlerMgr::kAccelerometer);
    if (handler == 0) return 0;
    auto* acceleration = static_cast<Acceleration*>(basic->value);
    // The four values are narrowed to float here, whereas the kEventAcceleration case of
    // dispatchHandlerEvent pushes the fields directly as Lua numbers.
    stack->pushFloat(static_cast<float>(acceleration->x));
    stack->pushFloat(static_cast<float>(acceleration->y));
    stack->pushFloat(static_cast<float>(acceleration->z));
    stack->pushFloat(static_cast<float>(acceleration->timestamp));
    return stack->callHandler(handler, 4);
}

// One event can carry several control bits, and each set bit has a handler slot of its own. A mask
// of 5 calls the handlers at kControlTouchDown + 0 and + 2, in that order.
int LuaEngine::handleControlEvent(void* data) {
    auto* basic = static_cast<BasicScriptData*>(data);
    if (!basic || !basic->nativeObject || !basic->value) return 0;
    const int mask = *static_cast<int*>(basic->value);
    int result = 0;
    for (int bit = 0; bit <= 8; ++bit) {
        if (!(mask & (1 << bit))) continue;
        // Relies on the nine control handler types being consecutive and in bit order; inserting
        // or moving one would send events to the wrong handlers.
        const int handler = luaEngineHandlers()->getObjectHandler(basic->nativeObject,
                                                                  ScriptHandlerMgr::kControlTouchDown + bit);
        if (handler == 0) continue;
        stack->pushObject(luaEngineRef(basic->nativeObject), "ge.Ref");
        // The whole mask is passed, not just the current bit, so each handler can see which other
        // events came with it.
        stack->pushInt(mask);
        // Each call overwrites the previous result, so the caller gets the answer of the highest
        // bit that had a handler.
        result = stack->callHandler(handler, 2);
    }
    return result;
}

int LuaEngine::handleCommonEvent(void* data) {
    auto* common = static_cast<CommonScriptData*>(data);
    if (!common) return 0;
    stack->pushString(common->eventName);
    int args = 1;
    if (common->eventSource) {
        stack->pushObject(common->eventSource,
                          common->eventSourceClassName[0] ? common->eventSourceClassName : "ge.Ref");
        ++args;
    }
    return stack->callHandler(common->handler, args);
}

// Reached through dispatchHandlerEvent, which has already ruled out a null data and clears the
// frame afterwards. The eventType decides what eventData points to. Script results are dropped and
// the return value is always 0.
int LuaEngine::handleArmatureEvent(int handler, LuaArmatureWrapperEventData* data) {
    if (!data->eventData) return 0;
    switch (data->eventType) {
    case LuaArmatureWrapperEventData::kMovementEvent: {
        auto* movement = static_cast<LuaArmatureMovementEventData*>(data->eventData);
        stack->pushObject(movement->armature, "ges.Armature");
        stack->pushInt(movement->movementType);
        stack->pushString(movement->movementId.c_str());
        stack->callHandler(handler, 3);
        break;
    }
    case LuaArmatureWrapperEventData::kFrameEvent: {
        auto* frame = static_cast<LuaArmatureFrameEventData*>(data->eventData);
        stack->pushObject(frame->bone, "ges.Bone");
        stack->pushString(frame->frameEventName.c_str());
        stack->pushInt(frame->originFrameIndex);
        stack->pushInt(frame->currentFrameIndex);
        stack->callHandler(handler, 4);
        break;
    }
    case LuaArmatureWrapperEventData::kLoadProgress:
        // For load progress eventData points straight to a float, not to a struct as in the two
        // cases above.
        stack->pushFloat(*static_cast<float*>(data->eventData));
        stack->callHandler(handler, 1);
        break;
    default: break;
    }
    return 0;
}

// The handlerType does two jobs: it is the key for finding the script handler and it tells what
// data->value points to. A caller passing the wrong type would have its data read as another
// struct. Value must be non-null even for types that never read it, such as kAssetsManagerSuccess,
// or the event is dropped.
int LuaEngine::dispatchHandlerEvent(int handlerType, BasicScriptData* data) {
    if (!data || !data->nativeObject || !data->value) return 0;
    const int handler = luaEngineHandlers()->getObjectHandler(data->nativeObject, handlerType);
    if (handler == 0) return 0;
    Ref* source = luaEngineRef(data->nativeObject);
    int result = 0;
    // Cases leave with break, not return, so that clearStack below runs for every one of them.
    switch (handlerType) {
    case ScriptHandlerMgr::kScrollViewScroll:
    case ScriptHandlerMgr::kScrollViewZoom:
        stack->pushObject(source, "ge.TableView");
        result = stack->callHandler(handler, 1);
        break;
    case ScriptHandlerMgr::kTableCellTouched:
    case ScriptHandlerMgr::kTableCellHighlight:
    case ScriptHandlerMgr::kTableCellUnhighlight:
    case ScriptHandlerMgr::kTableCellWillRecycle:
        stack->pushObject(source, "ge.TableView");
        stack->pushObject(luaEngineRef(data->value), "ge.TableViewCell");
        result = stack->callHandler(handler, 2);
        break;
    case ScriptHandlerMgr::kAssetsManagerProgress:
    case ScriptHandlerMgr::kAssetsManagerError:
        stack->pushInt(*static_cast<int*>(data->value));
        result = stack->callHandler(handler, 1);
        break;
    case ScriptHandlerMgr::kAssetsManagerSuccess:
        result = stack->callHandler(handler, 0);
        break;
    case ScriptHandlerMgr::kArmatureEvent:
        result = handleArmatureEvent(handler, static_cast<LuaArmatureWrapperEventData*>(data->value));
        break;
    case ScriptHandlerMgr::kEventAcceleration: {
        auto* accel = static_cast<LuaEventAccelerationData*>(data->value);
        // Tested before anything is pushed, so the event is dropped with no half-built argument
        // list. The touch cases below do the same.
        if (!accel->acceleration) break;
        stack->pushObject(accel->event, "ge.Event");
        lua_State* L = stack->luaState();
        lua_pushnumber(L, accel->acceleration->x);
        lua_pushnumber(L, accel->acceleration->y);
        lua_pushnumber(L, accel->acceleration->z);
        lua_pushnumber(L, accel->acceleration->timestamp);
        // Five arguments: the event object, then x, y, z and the timestamp.
        result = stack->callHandler(handler, 5);
        break;
    }
    case ScriptHandlerMgr::kEventCustom:
        stack->pushObject(luaEngineRef(data->value), "ge.EventCustom");
        result = stack->callHandler(handler, 1);
        break;
    case ScriptHandlerMgr::kEventKeyboardPressed:
    case ScriptHandlerMgr::kEventKeyboardReleased: {
        auto* key = static_cast<LuaEventKeyboardData*>(data->value);
        stack->pushInt(key->keyCode);
        stack->pushObject(key->event, "ge.Event");
        // Only the back key goes through the counting call, as in handleKeypadEvent; both branches
        // pass the key code and the event.
        result = key->keyCode == EventKeyboard::KEY_BACK ? callBackKeyHandler(handler, 2) : stack->callHandler(handler, 2);
        break;
    }
    case ScriptHandlerMgr::kEventTouchBegan:
    case ScriptHandlerMgr::kEventTouchMoved:
    case ScriptHandlerMgr::kEventTouchEnded:
    case ScriptHandlerMgr::kEventTouchCancelled: {
        auto* touch = static_cast<LuaEventTouchData*>(data->value);
        if (!touch->touch || !touch->event) break;
        stack->pushObject(touch->touch, "ge.Touch");
        stack->pushObject(touch->event, "ge.Event");
        result = stack->callHandler(handler, 2);
        break;
    }
    case ScriptHandlerMgr::kEventTouchesBegan:
    case ScriptHandlerMgr::kEventTouchesMoved:
    case ScriptHandlerMgr::kEventTouchesEnded:
    case ScriptHandlerMgr::kEventTouchesCancelled: {
        auto* touches = static_cast<LuaEventTouchesData*>(data->value);
        if (!touches->event || touches->touches.empty()) break;
        lua_State* L = stack->luaState();
        // The table of touch objects is the first argument and the event the second. Unlike the
        // flat number list of handleTouchesEvent, each entry here is a whole ge.Touch.
        lua_newtable(L);
        int index = 1;
        for (Touch* touch : touches->touches) {
            if (!touch) continue;  // keeps the table dense
            stack->pushObject(touch, "ge.Touch");
            lua_rawseti(L, -2, index++);
        }
        stack->pushObject(touches->event, "ge.Event");
        result = stack->callHandler(handler, 2);
        break;
    }
    case ScriptHandlerMgr::kEventMouseDown:
    case ScriptHandlerMgr::kEventMouseUp:
    case ScriptHandlerMgr::kEventMouseMove:
    case ScriptHandlerMgr::kEventMouseScroll:
        stack->pushObject(static_cast<LuaEventMouseData*>(data->value)->event, "ge.Event");
        result = stack->callHandler(handler, 1);
        break;
    default: break;
    }
    stack->clearStack();
    return result;
}

// For queries whose answer is more than one integer: the callback receives the script's results.
// The number asked of the script comes from the table of cases below; numResults only has to be
// positive, and its exact value is not used.
int LuaEngine::dispatchHandlerEventWithResults(int handlerType, BasicScriptData* data, int numResults,
                                               const LuaResultCallback& callback) {
    if (numResults <= 0 || !data || !data->nativeObject || !data->value) return 0;
    int args = 0;
    int results = 0;
    switch (handlerType) {
    // Args counts the table view plus, when it is 2, the cell index. A size query expects two
    // results, the other two one each.
    case ScriptHandlerMgr::kTableCellSizeForIndex: args = 2; results = 2; break;
    case ScriptHandlerMgr::kTableCellAtIndex: args = 2; results = 1; break;
    case ScriptHandlerMgr::kTableViewNumberOfCells: args = 1; results = 1; break;
    default: return 0;
    }
    const int handler = luaEngineHandlers()->getObjectHandler(data->nativeObject, handlerType);
    if (handler == 0) return 0;
    stack->pushObject(luaEngineRef(data->nativeObject), "ge.TableView");
    // Value is read as an ssize_t only for the queries that take an index, though it must be
    // non-null for all three. The index is passed unshifted, so the first cell is 0 in the script,
    // not 1.
    if (args == 2) lua_pushnumber(stack->luaState(), static_cast<lua_Number>(*static_cast<ssize_t*>(data->value)));
    const int result = stack->callHandlerWithCallback(handler, args, results, callback);
    // The results are gone after this, so the callback has to take what it needs while it runs.
    stack->clearStack();
    return result;
}

} // namespace ge
