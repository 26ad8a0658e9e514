// Hand-written functions of the listener classes: create, registerScriptHandler (a Lua handler
// per callback, registered on the listener itself) and clone (which carries the Lua handlers
// over as handlers of their own). Main thread only.
#include <lua.hpp>

#include <string>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "LuaEngine.h"
#include "LuaEventListenerFactories.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_listener_manual {
namespace {

using Mgr = ScriptHandlerMgr;

// Gives scripts the listener classes whose native callbacks end in Lua handlers. Keyboard, mouse
// and both touch kinds share one create, one register and one clone function, each driven by a
// ListenerFamily row; custom and acceleration listeners take their single handler at creation.
// Registering stores a handler id under the listener and a handler type, then installs a callback
// that captures both. When an event comes, that callback packs its arguments into a record that
// lives for the one call and passes it through this function to the engine, which gets the
// listener and the type. With no engine the answer is 0.
int listenerDispatch(EventListener* listener, int type, void* value) {
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return 0;
    BasicScriptData record(static_cast<Ref*>(listener), value);
    return engine->dispatchHandlerEvent(type, &record);
}

// The callback of one handler type, bound to this listener and this type; it replaces
// whatever callback was set there.
void installKeyboardCallback(EventListener* base, int type) {
    // The cast is unchecked. It holds because a family pairs this installer with the make function
    // and the script type of the same class.
    auto* listener = static_cast<EventListenerKeyboard*>(base);
    // The callback captures the plain pointer, not a counted reference: the listener stores the
    // callback, so a reference would make it keep itself alive.
    auto callback = [listener, type](int32_t keyCode, Event* event) {
        LuaEventKeyboardData data{keyCode, event};
        listenerDispatch(listener, type, &data);
    };
    // Everything but pressed lands on onKeyReleased, so callers must pass a type of the keyboard
    // range, as the register and clone functions do.
    if (type == Mgr::kEventKeyboardPressed) listener->onKeyPressed = callback;
    else listener->onKeyReleased = callback;
}

void installTouchOneByOneCallback(EventListener* base, int type) {
    auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
    // Began stands apart because it alone answers its caller: a nonzero result of the handler
    // becomes true, and 0, also the answer without an engine, becomes false.
    if (type == Mgr::kEventTouchBegan) {
        listener->onTouchBegan = [listener](Touch* touch, Event* event) {
            LuaEventTouchData data{touch, event};
            return listenerDispatch(listener, Mgr::kEventTouchBegan, &data) != 0;
        };
        // Began matches none of the tests below, so without this return it would reach the last
        // else and overwrite onTouchCancelled.
        return;
    }
    auto callback = [listener, type](Touch* touch, Event* event) {
        LuaEventTouchData data{touch, event};
        listenerDispatch(listener, type, &data);
    };
    if (type == Mgr::kEventTouchMoved) listener->onTouchMoved = callback;
    else if (type == Mgr::kEventTouchEnded) listener->onTouchEnded = callback;
    else listener->onTouchCancelled = callback;
}

void installTouchAllAtOnceCallback(EventListener* base, int type) {
    auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
    auto callback = [listener, type](const std::vector<Touch*>& touches, Event* event) {
        // The record holds its own copy of the list, so changes to the caller's vector during the
        // handler do not reach it. The touches themselves are not retained.
        LuaEventTouchesData data{touches, event};
        listenerDispatch(listener, type, &data);
    };
    // The last else takes cancelled, so a type outside 44-47 would be wired there as well; the
    // range check before install prevents that.
    if (type == Mgr::kEventTouchesBegan) listener->onTouchesBegan = callback;
    else if (type == Mgr::kEventTouchesMoved) listener->onTouchesMoved = callback;
    else if (type == Mgr::kEventTouchesEnded) listener->onTouchesEnded = callback;
    else listener->onTouchesCancelled = callback;
}

void installMouseCallback(EventListener* base, int type) {
    auto* listener = static_cast<EventListenerMouse*>(base);
    auto callback = [listener, type](EventMouse* event) {
        LuaEventMouseData data{event};
        listenerDispatch(listener, type, &data);
    };
    if (type == Mgr::kEventMouseDown) listener->onMouseDown = callback;
    else if (type == Mgr::kEventMouseUp) listener->onMouseUp = callback;
    else if (type == Mgr::kEventMouseMove) listener->onMouseMove = callback;
    else listener->onMouseScroll = callback;
}

// Carries over the one setting a clone takes besides its handlers. It is called through copyExtra,
// after the handlers have been copied.
void copyTouchOneByOneSwallow(EventListener* from, EventListener* to) {
    static_cast<EventListenerTouchOneByOne*>(to)->setSwallowTouches(
        static_cast<EventListenerTouchOneByOne*>(from)->isSwallowTouches());
}

// One listener class: its Lua names, its handler types and how it is made and wired. The
// names are literals: a Lua error does not return, so no string may be built for it.
struct ListenerFamily {
    // The class name used both to check self and to push a new listener, so it decides which
    // concrete class the casts in install and copyExtra rely on.
    const char* scriptType;
    const char* createName;
    // Goes into the argument count error, while registerBinding goes into the check of self; the
    // two clone names are split in the same way.
    const char* registerName;
    const char* registerBinding;
    const char* cloneName;
    const char* cloneBinding;
    // Both ends are inclusive and the types between them must be contiguous, since clone walks the
    // range one by one and register accepts whatever lies inside it.
    int firstType;
    int lastType;
    EventListener* (*make)();
    void (*install)(EventListener*, int);
    // Null when the class has nothing to carry over but its handlers.
    void (*copyExtra)(EventListener*, EventListener*);
};

// The rows are filled by position, so a field added to or moved in ListenerFamily has to be
// changed in all four of them. This one covers types 38 and 39.
const ListenerFamily kKeyboardFamily = {
    "ge.EventListenerKeyboard", "ge.EventListenerKeyboard:create", "ge.EventListenerKeyboard:registerScriptHandler",
    "tolua_ge_EventListenerKeyboard_registerScriptHandler", "ge.EventListenerKeyboard:clone",
    "tolua_ge_EventListenerKeyboard_clone", Mgr::kEventKeyboardPressed, Mgr::kEventKeyboardReleased,
    []() -> EventListener* { return EventListenerKeyboard::create(); }, installKeyboardCallback, nullptr};

// Types 40 to 43, and the only family with a copyExtra.
const ListenerFamily kTouchOneByOneFamily = {
    "ge.EventListenerTouchOneByOne", "ge.EventListenerTouchOneByOne:create",
    "ge.EventListenerTouchOneByOne:registerScriptHandler", "tolua_ge_EventListenerTouchOneByOne_registerScriptHandler",
    "ge.EventListenerTouchOneByOne:clone", "tolua_ge_EventListenerTouchOneByOne_clone", Mgr::kEventTouchBegan,
    Mgr::kEventTouchCancelled, []() -> EventListener* { return EventListenerTouchOneByOne::create(); },
    installTouchOneByOneCallback, copyTouchOneByOneSwallow};

const ListenerFamily kTouchAllAtOnceFamily = {
    "ge.EventListenerTouchAllAtOnce", "ge.EventListenerTouchAllAtOnce:create",
    "ge.EventListenerTouchAllAtOnce:registerScriptHandler",
    "tolua_ge_EventListenerTouchAllAtOnce_registerScriptHandler", "ge.EventListenerTouchAllAtOnce:clone",
    "tolua_ge_EventListenerTouchAllAtOnce_clone", Mgr::kEventTouchesBegan, Mgr::kEventTouchesCancelled,
    []() -> EventListener* { return EventListenerTouchAllAtOnce::create(); }, installTouchAllAtOnceCallback, nullptr};

const ListenerFamily kMouseFamily = {
    "ge.EventListenerMouse", "ge.EventListenerMouse:create", "ge.EventListenerMouse:registerScriptHandler",
    "tolua_ge_EventListenerMouse_registerScriptHandler", "ge.EventListenerMouse:clone",
    "tolua_ge_EventListenerMouse_clone", Mgr::kEventMouseDown, Mgr::kEventMouseScroll,
    []() -> EventListener* { return EventListenerMouse::create(); }, installMouseCallback, nullptr};

// Returns no value at all when the listener cannot be made, where listenerPushWithHandler returns
// nil.
int listenerCreate(lua_State* L, const ListenerFamily& family) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, family.createName, argc, 0);
    EventListener* listener = family.make();
    if (!listener) return 0;
    object_to_luaval(L, family.scriptType, listener);
    return 1;
}

// The script passes the handler first and the type second. The handler is stored under the
// listener and the type, the same pair the installed callback later dispatches with.
int listenerRegisterScriptHandler(lua_State* L, const ListenerFamily& family) {
    auto* self = luaSelf<EventListener>(L, family.scriptType, family.registerBinding);
    const int argc = luaArgumentCount(L);
    // The count leaves out self, which sits at index 1, so two arguments are found at indexes 2
    // and 3.
    if (argc != 2) return luaErrorManualArgumentCount(L, family.registerName, argc, 2);
    // The type is tested before the handler is stored, so an ignored call keeps no id.
    const int type = luaArgumentInteger(L, 3);
    // A type of another family is ignored without an error: the keyboard family takes 38 and 39,
    // and a 40 returns here with nothing stored or installed.
    if (type < family.firstType || type > family.lastType) return 0;
    Mgr::getInstance()->registerScriptHandler(static_cast<Ref*>(self), luaHandlerArgument(L, 2), type);
    family.install(self, type);
    return 0;
}

int listenerClone(lua_State* L, const ListenerFamily& family) {
    auto* self = luaSelf<EventListener>(L, family.scriptType, family.cloneBinding);
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, family.cloneName, argc, 0);
    // The copy starts as a new listener instead of a native clone, because installed callbacks
    // capture their listener's pointer and copied ones would go on dispatching for the source.
    EventListener* copy = family.make();
    if (!copy) return 0;
    Mgr* handlers = Mgr::getInstance();
    for (int type = family.firstType; type <= family.lastType; ++type) {
        const int handler = handlers->getObjectHandler(static_cast<Ref*>(self), type);
        // A callback without a handler stays unset on the copy. With only a pressed handler on a
        // keyboard listener, type 38 is copied and type 39 is skipped here.
        if (handler == 0) continue;
        // The duplicate is a second id for the same Lua function, so releasing the handler of one
        // listener leaves the other's working.
        handlers->registerScriptHandler(static_cast<Ref*>(copy), toluafix_duplicate_function(L, handler), type);
        family.install(copy, type);
    }
    if (family.copyExtra) family.copyExtra(self, copy);
    object_to_luaval(L, family.scriptType, copy);
    return 1;
}

// Lua calls a C function with the state alone, so each class needs small functions of its own to
// fix the family that the shared ones work from.
int tolua_ge_EventListenerKeyboard_create(lua_State* L) { return listenerCreate(L, kKeyboardFamily); }
int tolua_ge_EventListenerKeyboard_registerScriptHandler(lua_State* L) {
    return listenerRegisterScriptHandler(L, kKeyboardFamily);
}
int tolua_ge_EventListenerKeyboard_clone(lua_State* L) { return listenerClone(L, kKeyboardFamily); }

int tolua_ge_EventListenerTouchOneByOne_create(lua_State* L) { return listenerCreate(L, kTouchOneByOneFamily); }
int tolua_ge_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L) {
    return listenerRegisterScriptHandler(L, kTouchOneByOneFamily);
}
int tolua_ge_EventListenerTouchOneByOne_clone(lua_State* L) { return listenerClone(L, kTouchOneByOneFamily); }

int tolua_ge_EventListenerTouchAllAtOnce_create(lua_State* L) { return listenerCreate(L, kTouchAllAtOnceFamily); }
int tolua_ge_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L) {
    return listenerRegisterScriptHandler(L, kTouchAllAtOnceFamily);
}
int tolua_ge_EventListenerTouchAllAtOnce_clone(lua_State* L) { return listenerClone(L, kTouchAllAtOnceFamily); }

int tolua_ge_EventListenerMouse_create(lua_State* L) { return listenerCreate(L, kMouseFamily); }
int tolua_ge_EventListenerMouse_registerScriptHandler(lua_State* L) {
    return listenerRegisterScriptHandler(L, kMouseFamily);
}
int tolua_ge_EventListenerMouse_clone(lua_State* L) { return listenerClone(L, kMouseFamily); }

// A listener made with its one handler (the argument at handlerIndex); nil and no handler
// when it could not be made.
int listenerPushWithHandler(lua_State* L, EventListener* listener, const char* scriptType, int handlerIndex,
                            int type) {
    // The handler gets its id only once there is a listener to own it; otherwise nothing would
    // release that id.
    if (listener) {
        const int handler = luaHandlerArgument(L, handlerIndex);
        Mgr::getInstance()->registerScriptHandler(static_cast<Ref*>(listener), handler, type);
    }
    object_to_luaval(L, scriptType, listener);
    return 1;
}

// Takes the event name at index 2 and the handler at index 3. The factory has already wired the
// native callback, so only the handler remains to be registered.
int tolua_ge_EventListenerCustom_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorManualArgumentCount(L, "ge.EventListenerCustom:create", argc, 2);
    // Declared after the count check, so the error raised there leaves no string behind
    // undestroyed.
    std::string eventName;
    // A name that does not convert ends the call with no result, before a listener is made or the
    // handler gets an id.
    if (!luaval_to_std_string(L, 2, &eventName)) return 0;
    return listenerPushWithHandler(L, LuaEventListenerCustom::create(eventName), "ge.EventListenerCustom", 3,
                                   Mgr::kEventCustom);
}

int tolua_ge_EventListenerAcceleration_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorManualArgumentCount(L, "ge.EventListenerAcceleration:create", argc, 1);
    return listenerPushWithHandler(L, LuaEventListenerAcceleration::create(), "ge.EventListenerAcceleration", 2,
                                   Mgr::kEventAcceleration);
}

} // namespace

// Adds the functions to class tables that must already exist: luaExtendClass does nothing for a
// class that is not registered, so the generated listener classes have to come first.
void registerAll(lua_State* L) {
    luaExtendClass(L, "ge.EventListenerKeyboard",
                   {
                       {"create", tolua_ge_EventListenerKeyboard_create},
                       {"registerScriptHandler", tolua_ge_EventListenerKeyboard_registerScriptHandler},
                       {"clone", tolua_ge_EventListenerKeyboard_clone},
                   });
    luaExtendClass(L, "ge.EventListenerTouchOneByOne",
                   {
                       {"create", tolua_ge_EventListenerTouchOneByOne_create},
                       {"registerScriptHandler", tolua_ge_EventListenerTouchOneByOne_registerScriptHandler},
                       {"clone", tolua_ge_EventListenerTouchOneByOne_clone},
                   });
    luaExtendClass(L, "ge.EventListenerTouchAllAtOnce",
                   {
                       {"create", tolua_ge_EventListenerTouchAllAtOnce_create},
                       {"registerScriptHandler", tolua_ge_EventListenerTouchAllAtOnce_registerScriptHandler},
                       {"clone", tolua_ge_EventListenerTouchAllAtOnce_clone},
                   });
    luaExtendClass(L, "ge.EventListenerMouse",
                   {
                       {"create", tolua_ge_EventListenerMouse_create},
                       {"registerScriptHandler", tolua_ge_EventListenerMouse_registerScriptHandler},
                       {"clone", tolua_ge_EventListenerMouse_clone},
                   });
    // These two get only create here; their C++ classes override clone() to copy the handler.
    luaExtendClass(L, "ge.EventListenerCustom", {{"create", tolua_ge_EventListenerCustom_create}});
    luaExtendClass(L, "ge.EventListenerAcceleration", {{"create", tolua_ge_EventListenerAcceleration_create}});
}

} // namespace lua_listener_manual

void registerEventListenerBindings(lua_State* L) { lua_listener_manual::registerAll(L); }

} // namespace ge
