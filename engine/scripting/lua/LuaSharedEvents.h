// One closure for each class event that is the same in every class metatable. Registration
// makes the events of each of the eight hundred metatables anew, and every collector cycle
// visits each of those closures; sharing them leaves what every event does as it was.
// Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Walks the class metatables in the registry it has not walked before and makes each "__"
// event that is a C closure equal to one seen before, in this run or an earlier one (the same
// function, upvalues and environment), that closure. Run after a group of classes is registered.
void luaShareClassEvents(lua_State* L);

} // namespace ge
