// Raw OpenGL for scripts: the class "ge.GLNode" (a node drawn by a Lua function), the table
// "ge.DrawPrimitives" and the global table "gl" of OpenGL ES 2 wrappers. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Registers ge.GLNode, ge.DrawPrimitives and gl, right after the generated core module (whose
// "ge.Node" the node class extends). Returns 1.
int registerGLBridge(lua_State* L);
// Adds registerScriptDrawHandler and unregisterScriptDrawHandler to ge.GLNode when its class
// table is there; a later step of the same start-up.
void extendGLNode(lua_State* L);

// The parts of registerGLBridge.
void registerGLModule(lua_State* L);
// Inside the open module "ge".
int registerDrawPrimitivesBindings(lua_State* L);

} // namespace ge
