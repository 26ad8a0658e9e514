// Class and module registration and the error texts of the binding conventions.
#include "LuaBindingSupport.h"

#include "LuaBasicConversions.h"
#include "LuaClassChecks.h"
#include "LuaClassEvents.h"
#include "LuaStack.h"
#include "base/Log.h"
#include "base/RefHold.h"
#include "tolua_fix.h"

#include <exception>
#include <string>

namespace ge {

namespace {

// A null qualifiedName names the call by the guard's own upvalues (its class's script type and
// its name), read only once the call has failed: a call that succeeds reads no name.
int callExceptionGuarded(lua_State* L, lua_CFunction function, const char* qualifiedName) {
    std::string what;
    try {
        // The objects the call reads and pushes outlive their last release until it returns.
        RefHoldScope holds;
        return function(L);
    } catch (const std::exception& e) {
        what = e.what();
    }
    if (qualifiedName) return luaL_error(L, "%s: %s", qualifiedName, what.c_str());
    const char* type = lua_tostring(L, lua_upvalueindex(2));
    const char* name = lua_tostring(L, lua_upvalueindex(3));
    return luaL_error(L, "%s:%s: %s", type ? type : "?", name ? name : "?", what.c_str());
}

// Upvalues: the bound function, its class's script type and its name, strings the state holds
// anyway (no text is made for each method).
int luaExceptionGuard(lua_State* L) {
    return callExceptionGuarded(L, lua_tocfunction(L, lua_upvalueindex(1)), nullptr);
}

// Stores the methods in the table on top of the stack, each behind the guard.
void luaSetGuardedMethods(lua_State* L, const char* scriptType, std::initializer_list<LuaMethod> methods) {
    const int table = lua_gettop(L);
    lua_pushstring(L, scriptType);
    const int type = table + 1;
    for (const LuaMethod& method : methods) {
        if (!method.name || !method.function) continue;
        lua_pushstring(L, method.name);
        lua_pushcfunction(L, method.function);
        lua_pushvalue(L, type);
        lua_pushvalue(L, -3);
        lua_pushcclosure(L, luaExceptionGuard, 3);
        lua_rawset(L, table);
    }
    lua_settop(L, table);
}

} // namespace

// An exception from the engine (a length past what a container holds, no memory left) must not
// unwind through the script host, which would give the script an error without a message: it
// becomes a Lua error naming the call. Lua's own errors are no std::exception and pass.
int luaCallExceptionGuarded(lua_State* L, lua_CFunction function, const char* qualifiedName) {
    return callExceptionGuarded(L, function, qualifiedName ? qualifiedName : "?");
}

lua_CFunction luaGuardedFunction(lua_State* L, int index) {
    if (lua_tocfunction(L, index) != luaExceptionGuard) return nullptr;
    lua_getupvalue(L, index, 1);
    const lua_CFunction function = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    return function;
}

int luaRegisterModule(lua_State* L, const char* moduleName, std::initializer_list<LuaRegisterFunction> classes) {
    if (!L || !moduleName) return 0;
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, moduleName, 0);
    tolua_beginmodule(L, moduleName);
    for (LuaRegisterFunction registerClass : classes) {
        if (registerClass) registerClass(L);
    }
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

void luaPushRawGlobal(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

void luaPushRegistryTable(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool luaGlobalTableIsTable(lua_State* L) {
    if (!L) return false;
    lua_getglobal(L, "_G");
    const bool isTable = lua_istable(L, -1);
    lua_pop(L, 1);
    return isTable;
}

void luaRegisterClass(lua_State* L, const char* shortName, const char* scriptType, const char* baseScriptType,
                      const char* nativeTypeName, std::initializer_list<LuaMethod> methods,
                      lua_CFunction collector) {
    if (!L || !shortName || !scriptType) return;
    const char* base = baseScriptType ? baseScriptType : "";
    // The base must have its metatable before the class inherits from it.
    if (*base) tolua_usertype(L, base);
    tolua_usertype(L, scriptType);
    tolua_cclass(L, shortName, scriptType, base, collector);
    if (*base) luaGuardClassEvents(L, base);
    luaGuardClassEvents(L, scriptType);
    tolua_beginmodule(L, shortName);
    luaSetGuardedMethods(L, scriptType, methods);
    tolua_endmodule(L);
    luaForgetClassChecks();
    luaUseShortIndex(L, scriptType);
    if (nativeTypeName) registerLuaType(nativeTypeName, shortName, scriptType);
}

// These two carry no position prefix; the argument-count errors below get the caller's
// position from luaL_error.
int luaErrorInvalidSelf(lua_State* L, const char* functionName) {
    lua_pushfstring(L, "invalid 'self' in function '%s'", functionName ? functionName : "?");
    return lua_error(L);
}

namespace {

// The last argument a generated binding failed to read in the current call. The record is
// cleared when a binding counts its arguments, so it only ever describes the call under way.
struct FailedArgument {
    lua_State* state = nullptr;
    int index = 0;
    const char* expected = nullptr;
    int entry = 0;  // of a table argument: the entry its list read stopped at (1 on), else 0
};
FailedArgument gFailedArgument;
// The entry a list read just stopped at, for the argument failure its read is reported as next.
FailedArgument gNotedEntry;

// The failed argument of this call as "argument N is a string, was expecting number", or
// nullptr when no read failed (the count matched no overload).
const char* describeFailedArgument(lua_State* L) {
    const FailedArgument failed = gFailedArgument;
    gFailedArgument = FailedArgument{};
    if (failed.state != L || failed.index < 2 || failed.index > lua_gettop(L)) return nullptr;
    const int type = lua_type(L, failed.index);
    const char* expected = failed.expected ? failed.expected : "?";
    if (type == LUA_TTABLE && failed.entry > 0) {
        lua_rawgeti(L, failed.index, failed.entry);
        const int entryType = lua_type(L, -1);
        std::string given = lua_typename(L, entryType);
        if (entryType == LUA_TUSERDATA) {
            given = tolua_typename(L, -1);  // pushes the name
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return lua_pushfstring(L, "argument %d is a table whose entry %d is %s%s, was expecting %s", failed.index - 1,
                               failed.entry, entryType == LUA_TNIL ? "" : "a ", given.c_str(), expected);
    }
    if (type == LUA_TUSERDATA) {
        const char* given = tolua_typename(L, failed.index);  // pushed; kept until the text is made
        // Of the right type but refused: its native object is gone.
        const bool gone = luaval_is_usertype(L, failed.index, expected, 0);
        lua_pushfstring(L, gone ? "argument %d is a %s whose object is gone" : "argument %d is a %s, was expecting %s",
                        failed.index - 1, given, expected);
        lua_remove(L, -2);
        return lua_tostring(L, -1);
    }
    return lua_pushfstring(L, "argument %d is %s%s, was expecting %s", failed.index - 1, type == LUA_TNIL ? "" : "a ",
                           lua_typename(L, type), expected);
}

// An overload took the count but an argument did not read: raises that argument and its type,
// after the calling script's position. Returns only when no read failed.
void raiseFailedArgument(lua_State* L, const char* qualifiedName) {
    const char* failed = describeFailedArgument(L);
    if (failed) luaL_error(L, "%s: %s", qualifiedName ? qualifiedName : "?", failed);
}

} // namespace

int luaArgumentCount(lua_State* L) {
    gFailedArgument = FailedArgument{};
    gNotedEntry = FailedArgument{};
    return lua_gettop(L) - 1;
}

int luaHandlerArgument(lua_State* L, int lo) {
    if (!lua_isfunction(L, lo)) {
        lua_Debug call{};
        const char* name = lua_getstack(L, 0, &call) && lua_getinfo(L, "n", &call) && call.name ? call.name : "?";
        luaL_where(L, 1);
        logWarning("%s%s: the handler given is %s, not a function: nothing will be called", lua_tostring(L, -1), name,
                   luaL_typename(L, lo));
        lua_pop(L, 1);
    }
    return toluafix_ref_function(L, lo, 0);
}

bool luaArgumentRead(bool converted, lua_State* L, int lo, const char* expected) {
    if (!converted) {
        // The entry belongs to this failure only when this read noted it.
        const bool own = gNotedEntry.state == L && gNotedEntry.index == lo;
        gFailedArgument = FailedArgument{L, lo, expected, own ? gNotedEntry.entry : 0};
    }
    gNotedEntry = FailedArgument{};
    return converted;
}

int luaErrorInvalidArguments(lua_State* L, const char* bindingName) {
    const char* failed = describeFailedArgument(L);
    if (failed) {
        lua_pushfstring(L, "invalid arguments in function '%s': %s", bindingName ? bindingName : "?", failed);
    } else {
        lua_pushfstring(L, "invalid arguments in function '%s'", bindingName ? bindingName : "?");
    }
    return lua_error(L);
}

int luaErrorArgumentCount(lua_State* L, const char* qualifiedName, int argc, int expected) {
    raiseFailedArgument(L, qualifiedName);
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n",
                      qualifiedName ? qualifiedName : "?", argc, expected);
}

int luaErrorManualArgumentCount(lua_State* L, const char* qualifiedName, int argc, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n",
                      qualifiedName ? qualifiedName : "?", argc, expected);
}

int luaErrorArgumentCountStatic(lua_State* L, const char* qualifiedName, int argc, int expected) {
    raiseFailedArgument(L, qualifiedName);
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ",
                      qualifiedName ? qualifiedName : "?", argc, expected);
}

int luaErrorMethodArgumentCount(lua_State* L, const char* methodName, const char* className, int argc,
                                int expected) {
    return luaL_error(L, "'%s' function of %s has wrong number of arguments: %d, was expecting %d\n",
                      methodName ? methodName : "?", className ? className : "?", argc, expected);
}

int luaErrorArgumentCountOverloadedStatic(lua_State* L, const char* qualifiedName, int argc, int expected) {
    raiseFailedArgument(L, qualifiedName);
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d", qualifiedName ? qualifiedName : "?",
                      argc, expected);
}

void* luaSelfPointer(lua_State* L, const char* scriptType, const char* functionName) {
    // Only a user object of the bound type is read: any other value's bytes mean nothing here.
    void* native = luaSelfOfType(L, scriptType);
    if (!native) luaErrorInvalidSelf(L, functionName);
    return native;
}

bool luaExtendClass(lua_State* L, const char* scriptType, std::initializer_list<LuaMethod> methods) {
    if (!L || !scriptType) return false;
    luaL_getmetatable(L, scriptType);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    luaSetGuardedMethods(L, scriptType, methods);
    lua_pop(L, 1);
    return true;
}

int luaArgumentInteger(lua_State* L, int index) {
    int value = 0;
    luaval_to_int32(L, index, &value);
    return value;
}

bool luaIsClassTable(lua_State* L, const char* scriptType) {
    tolua_Error err;
    return lua_gettop(L) >= 1 && tolua_isusertable(L, 1, scriptType, 0, &err);
}

int luaCallHandlerInFrame(lua_State* L, int handler, int numArgs) {
    if (!L) return 0;
    const int top = lua_gettop(L) - numArgs;
    toluafix_push_function(L, handler);
    if (!lua_isfunction(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    lua_insert(L, top + 1);
    int messageHandler = 0;
    if (LuaBudget::pushMessageHandler(L)) {
        messageHandler = top + 1;
        lua_insert(L, messageHandler);
    }
    int result = 0;
    if (LuaStack::protectedCallCollecting(L, numArgs, 1, messageHandler) == 0) {
        if (lua_isnumber(L, -1)) {
            result = static_cast<int>(lua_tointeger(L, -1));
        } else if (lua_isboolean(L, -1)) {
            result = lua_toboolean(L, -1);
        }
    }
    lua_settop(L, top);
    return result;
}

namespace {

// Pushes the table of the scripts' references, made when the state has none yet.
void pushScriptRetains(lua_State* L) {
    lua_pushstring(L, TOLUA_SCRIPT_RETAINS);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, TOLUA_SCRIPT_RETAINS);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void setScriptReferences(lua_State* L, Ref* object, int count) {
    pushScriptRetains(L);
    lua_pushlightuserdata(L, object);
    if (count > 0) {
        lua_pushinteger(L, count);
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

} // namespace

int luaScriptReferenceCount(lua_State* L, Ref* object) {
    if (!L || !object) return 0;
    pushScriptRetains(L);
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    const int count = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 2);
    return count;
}

void luaScriptAdopt(lua_State* L, Ref* object) {
    if (!L || !object) return;
    setScriptReferences(L, object, luaScriptReferenceCount(L, object) + 1);
}

void luaScriptRetain(lua_State* L, Ref* object) {
    if (!L || !object) return;
    object->retain();
    luaScriptAdopt(L, object);
}

int luaScriptRelease(lua_State* L, Ref* object, const char* qualifiedName) {
    if (!L || !object) return 0;
    const int count = luaScriptReferenceCount(L, object);
    if (count <= 0) {
        return luaL_error(L, "%s: the script holds no reference of its own to this object (retain it first)",
                          qualifiedName ? qualifiedName : "release");
    }
    // Recorded before the release, which may free the object.
    setScriptReferences(L, object, count - 1);
    object->release();
    return 0;
}

void luaPushNewObject(lua_State* L, Ref* object, const char* scriptType) {
    if (!L) return;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    object->autorelease();
    object_to_luaval(L, scriptType, object);
}

} // namespace ge

void luaNoteFailedEntry(lua_State* L, int lo, int entry) { ge::gNotedEntry = ge::FailedArgument{L, lo, nullptr, entry}; }
