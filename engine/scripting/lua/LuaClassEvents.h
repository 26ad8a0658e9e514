// Guards around tolua's own class events (__index, __newindex, __gc and a class's collector):
// they sit in every class table, where a script can call them with any value, and tolua reads
// their arguments without a test. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Replaces the events of the metatable of the script type and of its "const" form with
// guarded ones, once. A value of another kind then gets a Lua error (__newindex) or nothing
// (__index gives nil, __gc and the collector do nothing); a script-owned object a script
// collects by hand is cut loose from its user object, so later calls on it raise.
void luaGuardClassEvents(lua_State* L, const char* scriptType);

// Puts back every guarded class's __gc and .collector that a script replaced: the collector
// calls them with hooks off, where no time budget could stop a script's function. Before every
// collection step.
void luaRestoreClassCollectors(lua_State* L);

// Puts the checks tolua++'s library functions lack in front of them (tolua.setpeer,
// tolua.getpeer, tolua.inherit, tolua.takeownership, tolua.releaseownership), once: a value of
// another kind, another library's userdata among them, gets a Lua error naming the function
// instead of being written through.
void luaGuardToluaLibrary(lua_State* L);
// debug.setmetatable and debug.setfenv refuse userdata (engine objects and files), so no script
// changes what the bindings' type checks and the io library rely on.
void luaGuardDebugLibrary(lua_State* L);

} // namespace ge
