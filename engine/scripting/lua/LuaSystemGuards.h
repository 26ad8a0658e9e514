// What a game may not do through Lua's own libraries: start a program (os.execute, io.popen),
// end the process past its shutdown (os.exit), or change the metatables the io library and the
// socket library rely on (a file's, a socket's). Main thread only.
#pragma once

struct lua_State;

namespace ge {

// After the standard libraries are open.
void luaGuardSystemLibraries(lua_State* L);
// Protects the metatables of the named registry types, as the io library's is: getmetatable
// shows a copy, and setmetatable refuses.
void luaProtectLibraryMetatables(lua_State* L, const char* const* names, int count);

} // namespace ge
