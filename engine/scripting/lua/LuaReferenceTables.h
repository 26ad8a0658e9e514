// Keeps the registry tables of pushed objects and stored functions the size of what they hold.
// A Lua table never shrinks while nothing is added to it, and every collector cycle walks all
// of its slots: after a burst of objects (a scene of thousands of actions, say) the empty
// tables would tax every allocation of the scripts until the state closes. Main thread only.
#pragma once

struct lua_State;

namespace ge {

enum class LuaReferenceTable { Objects, Functions };

// Creates the state's counts (with the registry tables).
void luaOpenReferenceCounts(lua_State* L);

// An entry recorded in, or taken out of, the tables of the kind.
void luaNoteReferenceAdded(lua_State* L, LuaReferenceTable table);
void luaNoteReferenceRemoved(lua_State* L, LuaReferenceTable table);

// Whether most of the entries some table grew to are gone.
bool luaReferenceTablesDue(lua_State* L);

// Copies the due tables afresh (entries, metatables and every place that names them), in a
// protected call of its own; for a point between the engine's calls, with the collector stopped.
void luaCompactReferenceTables(lua_State* L);

} // namespace ge
