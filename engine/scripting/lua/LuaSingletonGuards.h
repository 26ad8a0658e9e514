// The classes with one instance that a script may destroy (file utilities, user defaults, the
// scene reader, the simple audio engine) are no counted objects, so nothing tells their user
// objects when the instance goes. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Puts a guard around the class's destroyInstance: once the instance is gone, every user object
// the scripts held of the class is cut loose, so a later call on one raises "invalid 'self'"
// instead of reaching freed memory. Nothing when the class has no such function.
void guardSingletonDestroy(lua_State* L, const char* scriptType);

} // namespace ge
