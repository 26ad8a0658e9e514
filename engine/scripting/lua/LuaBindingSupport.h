// The conventions every script binding follows: class and module registration, the argument
// count, the object behind 'self', object pushes and the fixed error texts. Errors are raised
// as Lua errors inside the call, which the caller's protected call contains. Main thread only.
#pragma once

#include <lua.hpp>
#include <tolua++.h>

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>

#include "base/Ref.h"
#include "base/RefHold.h"

namespace ge {

struct LuaMethod {
    const char* name;
    lua_CFunction function;
};

using LuaRegisterFunction = int (*)(lua_State*);

// Opens the module table inside the global table (creating it when missing), runs the class
// registrations in their order and closes it again. Returns 1.
int luaRegisterModule(lua_State* L, const char* moduleName, std::initializer_list<LuaRegisterFunction> classes);

// The application's module registrations run only while the global "_G" is a table; the
// stack is left as it was.
bool luaGlobalTableIsTable(lua_State* L);

// Pushes the global of that name, read raw. The engine reads the scripts' globals outside any
// protected call, where a script's metatable on them (a strict mode raising on unknown names)
// must run no code.
void luaPushRawGlobal(lua_State* L, const char* name);

// Pushes the table the registry holds under the address key, made on first use: the engine's
// own bookkeeping tables, which no string a script or library uses can name.
void luaPushRegistryTable(lua_State* L, const void* key);

// Every bound method stands behind an exception guard: the function is called in the caller's
// frame, what it reads and pushes held until it returns, and an exception from the engine
// becomes a Lua error naming qualifiedName ("ge.Node:setPosition").
int luaCallExceptionGuarded(lua_State* L, lua_CFunction function, const char* qualifiedName);
// The bound function behind the guarded method at index; null for any other value.
lua_CFunction luaGuardedFunction(lua_State* L, int index);

// Inside an open module: declares the script type, the class under its short name with its
// base's script type ("ge.Ref" for direct subclasses of ge::Ref) and the collector (none by
// default: a user object never frees its native object unless it was pushed as script-owned),
// registers the methods in the class table and records the native type name -> script type
// and short name -> script type entries.
void luaRegisterClass(lua_State* L, const char* shortName, const char* scriptType, const char* baseScriptType,
                      const char* nativeTypeName, std::initializer_list<LuaMethod> methods,
                      lua_CFunction collector = nullptr);

template <class T>
void luaRegisterClass(lua_State* L, const char* shortName, const char* scriptType, const char* baseScriptType,
                      std::initializer_list<LuaMethod> methods, lua_CFunction collector = nullptr) {
    luaRegisterClass(L, shortName, scriptType, baseScriptType, typeid(T).name(), methods, collector);
}

// Values passed minus one (the object, or the class table of a static function); starts the
// call's record of a failed argument afresh.
int luaArgumentCount(lua_State* L);
// Passes a generated reader's result through; a failed read of stack slot lo is recorded with
// what the script should have given ("number", "ge.Node"), for the errors below.
bool luaArgumentRead(bool converted, lua_State* L, int lo, const char* expected);
// The handler a registration takes from stack slot lo, as toluafix_ref_function gives it (0 for
// anything but a function); anything but a function is also said in a warning at the calling
// script's position, since the registration then calls nothing.
int luaHandlerArgument(lua_State* L, int lo);

// "invalid 'self' in function '<functionName>'"; does not return.
int luaErrorInvalidSelf(lua_State* L, const char* functionName);
// "invalid arguments in function '<bindingName>'" (a single overload whose arguments fail),
// followed by ": argument N is a <type>, was expecting <type>" for the argument that failed.
int luaErrorInvalidArguments(lua_State* L, const char* bindingName);
// No overload takes the count: instance and static forms, named like "ge.Node:addChild",
// after the calling script's position. When an overload took the count and an argument failed
// to read, the error is "<name>: argument N is a <type>, was expecting <type>" instead.
int luaErrorArgumentCount(lua_State* L, const char* qualifiedName, int argc, int expected);
int luaErrorArgumentCountStatic(lua_State* L, const char* qualifiedName, int argc, int expected);
// The hand-written functions' usual form: as luaErrorArgumentCount without the blank before
// the line end.
int luaErrorManualArgumentCount(lua_State* L, const char* qualifiedName, int argc, int expected);
// Hand-written form: "'<method>' function of <Class> has wrong number of arguments: ...".
int luaErrorMethodArgumentCount(lua_State* L, const char* methodName, const char* className, int argc,
                                int expected);
// Static functions with several overloads: the same text without the line end.
int luaErrorArgumentCountOverloadedStatic(lua_State* L, const char* qualifiedName, int argc, int expected);

// The native object of argument 1 when it is a live user object of the type (or derived);
// otherwise raises the invalid 'self' error.
void* luaSelfPointer(lua_State* L, const char* scriptType, const char* functionName);

// Held for the call (base/RefHold.h): every bound method runs in a hold scope, so nothing the
// call runs meanwhile frees the object under it. The object arguments luaval_to_object reads and
// the objects the conversions push are held alike.
template <class T>
T* luaSelf(lua_State* L, const char* scriptType, const char* functionName) {
    static_assert(std::is_base_of<Ref, T>::value, "bound classes derive from ge::Ref");
    auto* self = static_cast<T*>(static_cast<Ref*>(luaSelfPointer(L, scriptType, functionName)));
    refHold(self);
    return self;
}

// Static functions: argument 1 must be the class table of the type (or a derived class's).
bool luaIsClassTable(lua_State* L, const char* scriptType);

// Hand-written functions add to the class tables after the generated registration: each
// function is stored under its name with a raw set, replacing a generated one. Here and in
// luaRegisterClass a C++ exception out of a function becomes a Lua error naming the call. False, with
// nothing stored, when the script type has no class table.
bool luaExtendClass(lua_State* L, const char* scriptType, std::initializer_list<LuaMethod> methods);

// Argument readers of the hand-written functions: Lua truth for a flag, 0 for a number
// argument that is not a number (truncated toward zero otherwise).
inline bool luaArgumentFlag(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
int luaArgumentInteger(lua_State* L, int index);

// Calls the handler with the numArgs values on top of L's current frame and leaves the frame as
// it was below them (a binding may run inside a coroutine); an error goes to the scripts'
// message handler. The first result as handler results read: a number truncated to an integer,
// a boolean as 0 or 1, anything else (and a failed call or a handler that is no function) 0.
int luaCallHandlerInFrame(lua_State* L, int handler, int numArgs);

// A script's own references to a counted object, which the host counts per object: retain adds
// one, adopt records one the engine handed over with a result (not autoreleased), and release
// gives one back; a release without one raises a Lua error naming qualifiedName instead of
// freeing an object the engine or the autorelease pool holds.
void luaScriptRetain(lua_State* L, Ref* object);
void luaScriptAdopt(lua_State* L, Ref* object);
int luaScriptRelease(lua_State* L, Ref* object, const char* qualifiedName);
// How many references the scripts hold on the object by their own retain or adoption.
int luaScriptReferenceCount(lua_State* L, Ref* object);

// Constructor convention ("new"): the object is autoreleased and pushed with its Lua identity.
void luaPushNewObject(lua_State* L, Ref* object, const char* scriptType);

// "new" of a class without a reference count: the script owns the object, and the collector
// its class was registered with (luaCollectOwned) deletes it once the script lets go of it.
// Objects of such classes the engine hands out are pushed without an owner and never freed.
template <class T>
int luaCollectOwned(lua_State* L) {
    delete static_cast<T*>(tolua_tousertype(L, 1, nullptr));
    return 0;
}

template <class T>
void luaPushOwnedObject(lua_State* L, T* object, const char* scriptType) {
    static_assert(!std::is_base_of<Ref, T>::value, "counted objects are pushed with luaPushNewObject");
    if (!L) return;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, object, scriptType);
    tolua_register_gc(L, lua_gettop(L));
}

} // namespace ge
