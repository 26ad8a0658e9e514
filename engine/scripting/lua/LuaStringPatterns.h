// string.find, string.match, string.gmatch and string.gsub with Lua 5.1's patterns, on a
// matcher that counts its steps against the scripts' time budget: a backtracking pattern runs
// inside one C call, where the budget's hook never looks. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Replaces the four functions in the string table (the strings' methods too); after the
// standard libraries are open.
void luaInstallStringPatterns(lua_State* L);

} // namespace ge
