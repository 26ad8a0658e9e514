// Script finalizers run as calls of their own, never inside the collector.
//
// Lua runs a userdata's __gc from inside whatever allocation stepped the collector: in the
// middle of a binding's work or a destructor, with the debug hook (the time budget) off and its
// errors thrown through native frames. The scripts' way to a finalizer, newproxy(true), so makes
// proxies whose real metatable is the engine's: getmetatable hands the script a plain table, and
// every event of the proxy is passed to that table's field as Lua itself would. The collector
// only puts a proxy's __gc aside; the put-aside finalizers run at the end of the engine's
// outermost call (each a protected call under the budgets, its error reported as a script
// error) and when a script asks for a collection (collectgarbage), as they would have there.
// Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Replaces newproxy and collectgarbage; after the standard libraries are open.
void luaInstallFinalizers(lua_State* L);
// Whether finalizers wait to run.
bool luaHasPendingFinalizers(lua_State* L);
// Takes the finalizers put aside so far and pushes them as one array (function, proxy,
// function, proxy, ...); the ones their calls put aside wait for the next time.
void luaTakePendingFinalizers(lua_State* L);

} // namespace ge
