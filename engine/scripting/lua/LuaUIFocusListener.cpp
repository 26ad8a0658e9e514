// The focus listener for scripts: create, registerScriptHandler (handler type 57 on the
// listener) and clone, whose copy owns a duplicate of the handler, so it keeps calling it after
// the listener it was cloned from is gone. Main thread only.
#include <lua.hpp>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "LuaUIModuleExtras.h"
#include "ScriptHandlerMgr.h"
#include "base/EventListenerFocus.h"
#include "tolua_fix.h"
#include "ui/UIWidget.h"

namespace ge {

namespace {

// Ties a focus listener's callback to a Lua function kept under an integer id, and carries that
// link over to clones. Registering stores the function, enters its id in ScriptHandlerMgr under
// the listener and installs a callback. A focus change then pushes the widget that lost focus and
// the one that gained it, in that order, and calls the id with both. Cloning looks the id up in
// the same manager, so it depends on the entry made at registration. A null stack or an id of 0
// makes the call do nothing.
void callFocusHandler(LuaStack* stack, int handler, ui::Widget* lost, ui::Widget* gained) {
    if (!stack || handler == 0) return;
    stack->pushObject(lost, "geui.Widget");
    stack->pushObject(gained, "geui.Widget");
    stack->callHandler(handler, 2);
}

} // namespace

// The id is read from the manager because the one captured inside the source's callback cannot be
// got back out of it. With no handler, no engine or no duplicate, the clone keeps whatever
// callback it had.
void cloneFocusHandler(const EventListenerFocus* source, EventListenerFocus* clone) {
    if (!source || !clone) return;
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::getInstance();
    auto* sourceRef = static_cast<Ref*>(const_cast<EventListenerFocus*>(source));
    const int handler = handlers->getObjectHandler(sourceRef, ScriptHandlerMgr::kEventFocus);
    LuaEngine* engine = LuaEngine::existingInstance();
    if (handler == 0 || !engine) return;
    const int copy = toluafix_duplicate_function(engine->luaStack()->luaState(), handler);
    if (copy == 0) return;
    // Entered under the clone, so a clone of this clone finds a handler to duplicate in its turn.
    handlers->registerScriptHandler(static_cast<Ref*>(clone), copy, ScriptHandlerMgr::kEventFocus);
    clone->onFocusChanged = [copy](ui::Widget* lost, ui::Widget* gained) {
        // The engine is looked up at each focus change, not captured, since the listener may still
        // fire after the engine is gone; the null stack then ends the call.
        LuaEngine* running = LuaEngine::existingInstance();
        callFocusHandler(running ? running->luaStack() : nullptr, copy, lost, gained);
    };
}

// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_ui_manual {
namespace {

int tolua_ge_EventListenerFocus_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, "ge.EventListenerFocus:create", argc, 0);
    EventListenerFocus* listener = EventListenerFocus::create();
    if (!listener) return 0;
    object_to_luaval(L, "ge.EventListenerFocus", listener);
    return 1;
}

int tolua_ge_EventListenerFocus_registerScriptHandler(lua_State* L) {
    auto* self = luaSelf<EventListenerFocus>(L, "ge.EventListenerFocus",
                                             "tolua_ge_EventListenerFocus_registerScriptHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorManualArgumentCount(L, "ge.EventListenerFocus:registerScriptHandler", argc, 1);
    // Called with a colon, so the listener is argument 1 and the function argument 2.
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(self), handler,
                                                           ScriptHandlerMgr::kEventFocus);
    // Holds the state, not the stack: luaStackOfState gives null once the engine runs a different
    // state, where this id would mean nothing.
    self->onFocusChanged = [state = luaEngineStateOf(L), handler](ui::Widget* lost, ui::Widget* gained) {
        callFocusHandler(luaStackOfState(state), handler, lost, gained);
    };
    return 0;
}

int tolua_ge_EventListenerFocus_clone(lua_State* L) {
    auto* self = luaSelf<EventListenerFocus>(L, "ge.EventListenerFocus", "tolua_ge_EventListenerFocus_clone");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, "ge.EventListenerFocus:clone", argc, 0);
    EventListenerFocus* copy = EventListenerFocus::create();
    if (!copy) return 0;
    // A listener without a handler still yields a clone, just one with no callback.
    cloneFocusHandler(self, copy);
    object_to_luaval(L, "ge.EventListenerFocus", copy);
    return 1;
}

} // namespace
} // namespace lua_ui_manual

void registerFocusListenerExtras(lua_State* L) {
    using namespace lua_ui_manual;
    luaExtendClass(L, "ge.EventListenerFocus",
                   {{"create", tolua_ge_EventListenerFocus_create},
                    {"registerScriptHandler", tolua_ge_EventListenerFocus_registerScriptHandler},
                    {"clone", tolua_ge_EventListenerFocus_clone}});
}

} // namespace ge
