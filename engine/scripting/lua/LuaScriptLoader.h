// The package loader that turns a module name given to require into a script file read
// through the engine's file utilities (search paths, update folder first). Main thread only.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace ge {

// Installed at package.loaders[2]. Leaves the loaded chunk (or the load's error message) and
// returns 1; returns 0 when no file was found or the found file cannot be read.
int luaScriptLoader(lua_State* L);

// The module name as a path without extension: cut at the last ".luac" (else a trailing
// ".lua" dropped), then every "." turned into "/".
std::string luaScriptModulePath(const std::string& moduleName);

// Candidate files in search order for a module path and a package.path: per entry m.luac,
// then m.lua.
std::vector<std::string> luaScriptCandidates(const std::string& modulePath, const std::string& packagePath);

} // namespace ge
