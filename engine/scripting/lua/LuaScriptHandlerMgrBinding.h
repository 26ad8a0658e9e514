// The Lua class "ScriptHandlerMgr" (and the unused user type "ScheduleHandlerDelegate").
// Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Registers the class in the global table; returns 0.
int registerLuaScriptHandlerMgr(lua_State* L);

} // namespace ge
