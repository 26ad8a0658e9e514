// The hand-written additions to the classes of the core module "ge": installed once the
// generated module is registered, each replacing a generated function of the same name.
// A class that is not registered is skipped. Main thread only.
#pragma once

struct lua_State;

namespace ge {

class Ref;

// Runs the registrations below in this order; returns 1.
int registerCoreModuleExtras(lua_State* L);

// ge.Node: script handlers, Lua updates, child search and the convenience setters and getters.
void registerNodeManualBindings(lua_State* L);
// ge.Layer: the touch, keypad and accelerometer families.
void registerLayerManualBindings(lua_State* L);
// ge.MenuItem and its subclasses, ge.Menu: tap handlers, creation and layout.
void registerMenuBindings(lua_State* L);
// The listener classes: create, registerScriptHandler and clone.
void registerEventListenerBindings(lua_State* L);
// Script timers, the call-func action, sequences, spawns, splines, curves and camera actions.
void registerActionBindings(lua_State* L);
// Files, user defaults, asynchronous textures, batch descendants, TrueType labels, tile maps.
void registerResourceBindings(lua_State* L);
// The debug console's script commands, the platform test, touches, unprojection, multiplexers.
void registerConsoleViewBindings(lua_State* L);
// ge.DrawNode's point-list drawing and setBlendFunc on the classes that blend.
void registerDrawNodeBindings(lua_State* L);
// ge.GLProgram's uniforms, ge.GLProgramState's attribute pointers, ge.Texture2D's parameters.
void registerGLProgramBindings(lua_State* L);
// ge.Director's services refuse nil; ge.GLView's end ends the run through the director.
void registerDirectorBindings(lua_State* L);

// The register and unregister functions of one handler type on the object: one handler
// argument (a non-function registers id 0), or none; a wrong count raises under luaName.
int luaRegisterHandlerArgument(lua_State* L, Ref* self, const char* luaName, int type);
int luaUnregisterHandlerNoArgument(lua_State* L, Ref* self, const char* luaName, int type);

} // namespace ge
