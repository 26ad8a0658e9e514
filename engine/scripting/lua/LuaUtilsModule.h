// The table "utils" of the module "ge" (screen capture and child search) and the global matrix
// and vector functions scripts call. Installed while the script stack opens its state, right
// after the hand-written core additions. Main thread only.
#pragma once

#include <string>

struct lua_State;

namespace ge {

// ge.utils:captureScreen and ge.utils:findChildren; returns 1.
int registerUtilsModule(lua_State* L);
// mat4_getInversed, mat4_transformVector, mat4_decompose and vec3_cross; returns 1.
int registerMathFunctions(lua_State* L);

// Where a capture named by a script may be written: the name under the writable folder, or an
// absolute name inside it; "" for a name with a ".." component or an absolute name elsewhere.
std::string luaCapturePath(const std::string& name, const std::string& writablePath);

} // namespace ge
