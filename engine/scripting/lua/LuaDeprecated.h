// The names older scripts use: the value constructors GEPoint, GERect and GESize, the legacy
// containers GEArray and GEString, the kmGL matrix-stack globals and a tolua.cast that takes
// short and legacy class names. Registered in the global table while the script host opens
// its state. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// The value constructors, GEArray, GEString, the generated ge.LabelBMFont and ge.LabelTTF and
// the kmGL functions. Returns 1.
int registerDeprecatedClasses(lua_State* L);
// Replaces tolua.cast, when the globals "_G" and "tolua" are tables. Returns 1.
int extendDeprecatedClasses(lua_State* L);

// GEArray and GEString, in the open global module.
void registerDeprecatedContainers(lua_State* L);

} // namespace ge
