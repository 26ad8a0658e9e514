// Script side of the handler registry. Argument errors are Lua errors; nothing here crashes
// on a wrong type, a missing argument or a dead object.
#include "LuaScriptHandlerMgrBinding.h"

#include <lua.hpp>
#include <tolua++.h>

#include "LuaClassEvents.h"
#include "ScriptHandlerMgr.h"
#include "base/Ref.h"
#include "tolua_fix.h"

namespace {

// Reached as ScriptHandlerMgr:getInstance(), so slot 1 must hold the class table itself, while the
// other functions below want an instance there. The tolua_isnoobj test on slot 2 rejects surplus
// arguments.
int tolua_ge_ScriptHandlerMgr_getInstance00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        // The leading # makes tolua_error append the argument details it finds in err. It raises a
        // Lua error and does not come back, so the return after it only satisfies the compiler.
        tolua_error(L, "#ferror in function 'getInstance'.", &err);
        return 0;
    }
    tolua_pushusertype(L, ge::ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

// Slots are 1 manager, 2 object, 3 Lua function, 4 event number. The function itself stays in Lua:
// the manager is handed an integer id that stands for it.
int tolua_ge_ScriptHandlerMgr_registerScriptHandler00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isusertype(L, 2, "ge.Ref", 0, &err) ||
        !toluafix_is_function(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnumber(L, 4, 0, &err) ||
        !tolua_isnoobj(L, 5, &err)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &err);
        return 0;
    }
    auto* self = static_cast<ge::ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    // The type test above does not prove that the userdata still carries a pointer, hence this
    // second check.
    if (!self) {
        tolua_error(L, "invalid 'scriptHanlderMgr' in function 'tolua_ge_ScriptHandlerMgr_registerScriptHandler00'\n",
                    nullptr);
        return 0;
    }
    auto* object = static_cast<ge::Ref*>(tolua_tousertype(L, 2, nullptr));
    // Taken only after the checks that can raise, because an error thrown later would leave the
    // reference with nobody to release it.
    const int handler = toluafix_ref_function(L, 3, 0);
    // The script's number loses its fraction here, so 3.7 selects type 3.
    const int type = static_cast<int>(tolua_tonumber(L, 4, 0));
    if (object) {
        self->registerScriptHandler(object, handler, type);
    } else {
        // A dead object cannot own the handler: drop it at once instead of leaking it.
        toluafix_remove_function(L, handler);
    }
    return 0;
}

// Object and event number together pick the handler, so a script need not keep the function it
// registered.
int tolua_ge_ScriptHandlerMgr_unregisterScriptHandler00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isusertype(L, 2, "ge.Ref", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    auto* self = static_cast<ge::ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_ge_ScriptHandlerMgr_unregisterScriptHandler00'\n",
                    nullptr);
        return 0;
    }
    auto* object = static_cast<ge::Ref*>(tolua_tousertype(L, 2, nullptr));
    self->unregisterScriptHandler(object, static_cast<int>(tolua_tonumber(L, 3, 0)));
    return 0;
}

// Takes no event number, since the object alone selects what is dropped.
int tolua_ge_ScriptHandlerMgr_removeObjectAllHandlers00(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &err) || !tolua_isusertype(L, 2, "ge.Ref", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &err);
        return 0;
    }
    auto* self = static_cast<ge::ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_ge_ScriptHandlerMgr_removeObjectAllHandlers00'\n",
                    nullptr);
        return 0;
    }
    self->removeObjectAllHandlers(static_cast<ge::Ref*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}

} // namespace

namespace ge {

int registerLuaScriptHandlerMgr(lua_State* L) {
    tolua_open(L);
    // Type names are registered before the classes and modules that use them. ge.Ref gets no class
    // table here; it is named because the argument checks above refer to it.
    tolua_usertype(L, "ge.Ref");
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // An empty base name means no parent class, and the null collector means Lua's garbage
    // collection never deletes the C++ object behind a value.
    tolua_cclass(L, "ScheduleHandlerDelegate", "ScheduleHandlerDelegate", "", nullptr);
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    ge::luaGuardClassEvents(L, "ScheduleHandlerDelegate");
    ge::luaGuardClassEvents(L, "ScriptHandlerMgr");
    // Functions added from here land in the class table, which also serves lookups made on
    // instances.
    tolua_beginmodule(L, "ScriptHandlerMgr");
    tolua_function(L, "getInstance", tolua_ge_ScriptHandlerMgr_getInstance00);
    tolua_function(L, "registerScriptHandler", tolua_ge_ScriptHandlerMgr_registerScriptHandler00);
    tolua_function(L, "unregisterScriptHandler", tolua_ge_ScriptHandlerMgr_unregisterScriptHandler00);
    tolua_function(L, "removeObjectAllHandlers", tolua_ge_ScriptHandlerMgr_removeObjectAllHandlers00);
    // One end for each begin, inner class first and then the global table, which leaves the Lua
    // stack balanced.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

} // namespace ge
