// Raises a value the physics refused (not a number, an infinity, a negative friction, ...) as an
// error of the script call that gave it, naming the call and the value; the engine has already
// logged it and changed nothing. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Guards every function of the physics class tables, and the node functions that move a
// node's body, of the state.
void guardPhysicsRefusals(lua_State* L);

} // namespace ge
