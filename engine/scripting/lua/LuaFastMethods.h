// Methods found by the VM's own table look-ups. A counted object with no fields of its own, of
// a class whose chain has no getters, gets its class's twin metatable, whose __index is the
// class table itself; each class table's metatable is a bridge whose __index is the base's
// class table. A method is then read where it lives, in the live class tables, with no C call:
// a method a script adds or replaces anywhere in the chain is seen at once. An object that gets
// fields of its own (a peer) goes back to its class's own metatable and tolua's event; so do
// objects of classes with getters. Scripts see the class table as the object's metatable and the
// base's class table as a class table's metatable, as before. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Makes the bridges and twins of the classes registered since it last ran and says again which
// classes find methods by plain look-ups; after a group of classes is registered.
void luaUseFastMethods(lua_State* L);

// Says again which classes find methods by plain look-ups, after a class table's chain or its
// accessors may have changed (a script's setmetatable of a class table, a getters table set).
void luaReviewFastMethods(lua_State* L);
// A class table's key at index was written: a getters table brings its classes back to tolua's
// event, and its removal takes them away again.
void luaClassTableKeyWritten(lua_State* L, int key);

// Whether the table at index is a class's twin (an object's metatable that stands for the class).
bool luaIsObjectTwin(lua_State* L, int index);
// Whether the class table at index inherits through a bridge (what getmetatable shows of it is
// then its base, and a script may still give it another metatable).
bool luaIsClassBridge(lua_State* L, int classTable);

// The user object at index gets its class's twin when it has no peer and the class has one.
void luaMakeObjectFast(lua_State* L, int index);
// The user object at index goes back to its class's own metatable when it has a peer.
void luaMakeObjectSlowIfPeered(lua_State* L, int index);

} // namespace ge
