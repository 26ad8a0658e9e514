// The parts of the UI module's registration (registerUiModuleExtras, LuaAppModules.h) kept in
// files of their own: the video player's event listener and the focus listener's functions.
// Main thread only.
#pragma once

struct lua_State;

namespace ge {

class EventListenerFocus;
class LuaStack;
class Ref;

// Calls the handler with the sender (typed by its own class, "ge.Ref" when it has none) and
// the event's number, then clears the stack. Nothing when the script engine no longer runs the
// state the handler was stored in: a widget may outlive it.
void luaCallSenderEventHandler(lua_State* L, int handler, Ref* sender, int eventType);

// The running engine's stack when it is the one of L, else null.
LuaStack* luaStackOfState(lua_State* L);

// Adds addEventListener to "geexp.VideoPlayer"; returns 0.
int registerVideoPlayerExtras(lua_State* L);

// Adds create, registerScriptHandler and clone to "ge.EventListenerFocus".
void registerFocusListenerExtras(lua_State* L);

// Gives the clone a copy of the source's focus handler under a new id, with a callback that
// calls the copy; nothing when the source is null or has no focus handler.
void cloneFocusHandler(const EventListenerFocus* source, EventListenerFocus* clone);

} // namespace ge
