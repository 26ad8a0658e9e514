// The two look-ups every method call from a script makes, kept short: the class check of the
// object in argument 1 ('self') and the instance index event that finds the method. Both answer
// exactly as tolua++'s own; they skip its string look-ups where an earlier answer or a cheaper
// test gives the same. Main thread only (the one Lua state).
#pragma once

struct lua_State;

namespace ge {

// The native object of argument 1 when it is a user object of the script type or of one
// derived from it (tolua++'s test); null otherwise.
void* luaSelfOfType(lua_State* L, const char* scriptType);

// Puts the short index event in front of the one class registration leaves on the class's
// metatable (tolua++'s, behind its argument guard), when that is the one there.
void luaUseShortIndex(lua_State* L, const char* scriptType);

// Drops the class-check answers kept so far: a class registration may add a base, and a closed
// state's metatables may come back at the same addresses in the next.
void luaForgetClassChecks();

// A class table may have gained, lost or changed a key, a getters table or its base in a way no
// event saw: the index events' kept method owners are dropped. Every path that writes class
// tables calls it (the class tables' new-index event, rawset, setmetatable, registration).
void luaClassTablesChanged();
// Whether the value at index is one of tolua's class metatables (the registry names it).
bool luaIsClassTable(lua_State* L, int index);
// rawset and setmetatable as Lua's own, telling luaClassTablesChanged when they write a class
// table; after the base library is open.
void luaWatchClassTableWrites(lua_State* L);

} // namespace ge
