// registerPhysicsModuleExtras: the hand-written physics functions (point lists, a body's joints,
// the world's scene and queries, contact handlers) and the physics constants, installed after
// the generated physics classes. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Adds the functions to the physics class tables (a class without a table is skipped), the
// DEBUGDRAW_* numbers to ge.PhysicsWorld, and PHYSICS_INFINITY to the table on top of the stack
// (the global table while the script host opens its state), then guards the physics functions
// so that a refused value is the calling script's error (LuaPhysicsRefusals.h). Returns 1.
int registerPhysicsModuleExtras(lua_State* L);

} // namespace ge
