// The package loader that turns a module name given to require into a script file read
// through the engine's file utilities (search paths, update folder first). Main thread only.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace ge {

// Installed at package.loaders[2]. Leaves the loaded chunk and returns 1; returns 0 when the
// found file cannot be read. A file that does not compile raises "error loading module 'm'
// from file 'f':" with the load's error (file, line, message); a module found nowhere raises
// "module 'm' not found:" with the places the engine looked (Lua's desktop library folders
// left out), so the searchers after it are not asked.
int luaScriptLoader(lua_State* L);

// The module name as a path without extension: cut at the last ".luac" (else a trailing
// ".lua" dropped), then every "." turned into "/".
std::string luaScriptModulePath(const std::string& moduleName);

// Candidate files in search order for a module path and a package.path: per entry m.luac,
// then m.lua.
std::vector<std::string> luaScriptCandidates(const std::string& modulePath, const std::string& packagePath);

} // namespace ge
