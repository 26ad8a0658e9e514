// GEArray and GEString: the legacy containers over ge::__Array and ge::__String. Every
// function checks its arguments as tolua++ does and raises "#ferror in function '<name>'."
// on a mismatch; an index or length outside the container raises the same error before
// anything is touched. Main thread only.
// Sections: GEArray, static; GEArray, queries; GEArray, changes; GEString.
#include "LuaDeprecated.h"

#include <lua.hpp>
#include <tolua++.h>

#include <cstdio>
#include <string>

#include "LuaBindingSupport.h"
#include "base/Array.h"
#include "base/String.h"
#include "tolua_fix.h"

namespace ge {
namespace lua_deprecated_containers {
namespace {

// Argument kinds after slot 1: o engine object, a GEArray, n number, s string, b optional flag.
bool argumentsFit(lua_State* L, const char* kinds, tolua_Error* err) {
    // Slot 1 is left to selfOf and checkStatic, so letter i of `kinds`, counted from 0, describes
    // slot 2 + i: for "nob" slot 2 is a number, slot 3 an engine object and slot 4 a flag.
    int index = 2;
    for (const char* kind = kinds; *kind; ++kind, ++index) {
        bool ok = false;
        switch (*kind) {
        // A GEString passes here because it is registered under ge.Ref; a GEArray hangs under
        // "GEObject" instead and needs the kind 'a'.
        case 'o': ok = tolua_isusertype(L, index, "ge.Ref", 0, err); break;
        case 'a': ok = tolua_isusertype(L, index, "GEArray", 0, err); break;
        case 'n': ok = tolua_isnumber(L, index, 0, err); break;
        case 's': ok = tolua_isstring(L, index, 0, err); break;
        // The 1 lets the slot be absent, where the other kinds pass 0 and need it present. Flags
        // therefore come last in a kinds string.
        case 'b': ok = tolua_isboolean(L, index, 1, err); break;
        default: break;
        }
        // Stops at the first misfit, so `err` still describes that slot when the caller raises the
        // error.
        if (!ok) return false;
    }
    // `index` is now one past the last kind, so a surplus argument is refused too: for "" slot 2
    // must be empty, for "on" slot 4.
    return tolua_isnoobj(L, index, err) != 0;
}

// The leading "#f" makes tolua_error drop those two characters and add the argument number with
// the provided and the expected type, all taken from `err`.
void raiseArgumentError(lua_State* L, const char* name, tolua_Error* err) {
    // A plain buffer has no destructor for the Lua error jump to skip. The longest name passed in,
    // createWithContentsOfFile with 24 characters, makes a message of 47, well inside the 96.
    char message[96];
    std::snprintf(message, sizeof(message), "#ferror in function '%s'.", name);
    tolua_error(L, message, err);  // does not return
}

// The native object of slot 1 (of `type`) after checking the arguments; raises the argument
// error or, for nil, "invalid 'self' in function '<name>'".
template <class T>
T* selfOf(lua_State* L, const char* type, const char* name, const char* kinds) {
    // Filled only by a check that fails, and read only on that path.
    tolua_Error err;
    // The type of slot 1 is tested first, so calling a method on the wrong object is reported as
    // argument 1 even when later arguments are wrong as well.
    if (!tolua_isusertype(L, 1, type, 0, &err) || !argumentsFit(L, kinds, &err)) raiseArgumentError(L, name, &err);
    // pushTyped stores objects as Ref pointers, so the raw pointer has to become a Ref* before it
    // is cast down to T; a direct cast from void* would skip any address adjustment between the
    // two.
    auto* self = static_cast<T*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
    // nil passes tolua_isusertype, so it gets this far and must be caught before a method runs on
    // a null pointer.
    if (!self) {
        char message[96];
        std::snprintf(message, sizeof(message), "invalid 'self' in function '%s'", name);
        // Without a leading '#' the message goes out as it stands, so no tolua_Error is needed.
        tolua_error(L, message, nullptr);
    }
    return self;
}

// Static functions: slot 1 the class table.
void checkStatic(lua_State* L, const char* type, const char* name, const char* kinds) {
    // Scripts call these with a colon: GEArray:createWithCapacity(8) puts the class table in slot
    // 1 and 8 in slot 2. Written with a dot, the 8 would land in slot 1 and be refused.
    tolua_Error err;
    if (!tolua_isusertable(L, 1, type, 0, &err) || !argumentsFit(L, kinds, &err)) raiseArgumentError(L, name, &err);
}

// Ties the C++ class to its script type, so the functions below state just their name and kinds.
// Where the array's count is needed as a limit, they keep the result in `self` first.
__Array* arrayOf(lua_State* L, const char* name, const char* kinds) {
    return selfOf<__Array>(L, "GEArray", name, kinds);
}
__String* stringOf(lua_State* L, const char* name, const char* kinds) {
    return selfOf<__String>(L, "GEString", name, kinds);
}

// Gives null for a nil argument. The kinds string must already have vouched for the slot, since
// the stored pointer is taken as a Ref without another test.
Ref* objectAt(lua_State* L, int index) { return static_cast<Ref*>(tolua_tousertype(L, index, nullptr)); }
// The downcast tests nothing itself, so the slot must have been checked with kind 'a'; kind 'o' is
// not enough.
__Array* arrayAt(lua_State* L, int index) { return static_cast<__Array*>(objectAt(L, index)); }

// The unsigned 32-bit index of argument `index`, which must lie below `limit`.
ssize_t indexArgument(lua_State* L, int index, ssize_t limit, const char* name) {
    // The fraction is dropped and the sign wraps: 1.9 reads as 1, and -1 as 4294967295. Going
    // through long long keeps the conversion of a negative number defined, which a direct cast
    // from double to unsigned is not.
    const auto value = static_cast<unsigned int>(static_cast<long long>(tolua_tonumber(L, index, 0)));
    // The limit itself is already outside: with 3 elements 2 passes and 3 is refused, and an empty
    // array refuses even 0.
    if (static_cast<ssize_t>(value) >= limit) {
        // No tolua++ check has failed here, so the error is filled in by hand: `index` names the
        // argument, `array` 0 says it is not a table entry, and `type` becomes the "expected" part
        // of the message.
        tolua_Error err;
        err.index = index;
        err.array = 0;
        err.type = "index inside the array";
        raiseArgumentError(L, name, &err);
    }
    return static_cast<ssize_t>(value);
}

// An absent flag counts as true, but an explicit nil counts as false, because lua_isnone is true
// only for a slot beyond the arguments.
bool flagArgument(lua_State* L, int index) { return lua_isnone(L, index) || lua_toboolean(L, index) != 0; }

// Every object these functions return goes through here. `type` is the script type it is pushed
// as: the factories give their own class, while the array queries give "ge.Ref", as an element may
// be of various classes.
void pushTyped(lua_State* L, Ref* object, const char* type) {
    // Must come before the push, which reads objectId and takes the address of scriptId from the
    // object.
    if (!object) {
        lua_pushnil(L);
        return;
    }
    toluafix_push_object(L, object->objectId, &object->scriptId, object, type);
}

// [SECTION] GEArray, static

int GEArray_create(lua_State* L) {
    checkStatic(L, "GEArray", "create", "");
    pushTyped(L, __Array::create(), "GEArray");
    return 1;
}

int GEArray_createWithObject(lua_State* L) {
    checkStatic(L, "GEArray", "createWithObject", "o");
    pushTyped(L, __Array::createWithObject(objectAt(L, 2)), "GEArray");
    return 1;
}

int GEArray_createWithArray(lua_State* L) {
    checkStatic(L, "GEArray", "createWithArray", "a");
    pushTyped(L, __Array::createWithArray(arrayAt(L, 2)), "GEArray");
    return 1;
}

int GEArray_createWithCapacity(lua_State* L) {
    checkStatic(L, "GEArray", "createWithCapacity", "n");
    // Read like an index but without a limit, as there is no array yet to compare with; 8.7 asks
    // for room for 8.
    const auto capacity = static_cast<unsigned int>(static_cast<long long>(tolua_tonumber(L, 2, 0)));
    pushTyped(L, __Array::createWithCapacity(static_cast<ssize_t>(capacity)), "GEArray");
    return 1;
}

int GEArray_createWithContentsOfFile(lua_State* L) {
    checkStatic(L, "GEArray", "createWithContentsOfFile", "s");
    // Should the factory give null, the script receives nil rather than an error.
    pushTyped(L, __Array::createWithContentsOfFile(tolua_tostring(L, 2, "")), "GEArray");
    return 1;
}

// [SECTION] GEArray, queries

int GEArray_count(lua_State* L) {
    tolua_pushnumber(L, static_cast<lua_Number>(arrayOf(L, "count", "")->count()));
    return 1;
}

int GEArray_capacity(lua_State* L) {
    tolua_pushnumber(L, static_cast<lua_Number>(arrayOf(L, "capacity", "")->capacity()));
    return 1;
}

// An absent object is at 4294967295, the unsigned form of -1.
int GEArray_indexOfObject(lua_State* L) {
    const ssize_t index = arrayOf(L, "indexOfObject", "o")->indexOfObject(objectAt(L, 2));
    tolua_pushnumber(L, static_cast<lua_Number>(static_cast<unsigned int>(index)));
    return 1;
}

int GEArray_objectAtIndex(lua_State* L) {
    // `self` is needed before the index can be checked, since its count is the limit. By then
    // arrayOf has established that slot 2 is a number.
    __Array* self = arrayOf(L, "objectAtIndex", "n");
    pushTyped(L, self->getObjectAtIndex(indexArgument(L, 2, self->count(), "objectAtIndex")), "ge.Ref");
    return 1;
}

int GEArray_lastObject(lua_State* L) {
    pushTyped(L, arrayOf(L, "lastObject", "")->getLastObject(), "ge.Ref");
    return 1;
}

int GEArray_randomObject(lua_State* L) {
    pushTyped(L, arrayOf(L, "randomObject", "")->randomObject(), "ge.Ref");
    return 1;
}

int GEArray_isEqualToArray(lua_State* L) {
    tolua_pushboolean(L, arrayOf(L, "isEqualToArray", "a")->isEqualToArray(arrayAt(L, 2)));
    return 1;
}

int GEArray_containsObject(lua_State* L) {
    tolua_pushboolean(L, arrayOf(L, "containsObject", "o")->containsObject(objectAt(L, 2)));
    return 1;
}

// [SECTION] GEArray, changes

int GEArray_addObject(lua_State* L) {
    arrayOf(L, "addObject", "o")->addObject(objectAt(L, 2));
    return 0;
}

int GEArray_addObjectsFromArray(lua_State* L) {
    arrayOf(L, "addObjectsFromArray", "a")->addObjectsFromArray(arrayAt(L, 2));
    return 0;
}

// An object may go in at the end, so the index may equal the count.
int GEArray_insertObject(lua_State* L) {
    // The script passes the object first and the index second, the reverse of
    // replaceObjectAtIndex.
    __Array* self = arrayOf(L, "insertObject", "on");
    // With 3 elements the limit is 4, so 0 to 3 are accepted and 3 puts the object behind the last
    // one. A limit of count() alone would make an empty array impossible to fill this way.
    self->insertObject(objectAt(L, 2), indexArgument(L, 3, self->count() + 1, "insertObject"));
    return 0;
}

int GEArray_removeLastObject(lua_State* L) {
    // array:removeLastObject() without an argument passes true, and only false or nil passes
    // false.
    arrayOf(L, "removeLastObject", "b")->removeLastObject(flagArgument(L, 2));
    return 0;
}

int GEArray_removeObject(lua_State* L) {
    arrayOf(L, "removeObject", "ob")->removeObject(objectAt(L, 2), flagArgument(L, 3));
    return 0;
}

int GEArray_removeObjectAtIndex(lua_State* L) {
    __Array* self = arrayOf(L, "removeObjectAtIndex", "nb");
    // indexArgument is evaluated before the call is entered, so a bad index leaves the array as it
    // was.
    self->removeObjectAtIndex(indexArgument(L, 2, self->count(), "removeObjectAtIndex"), flagArgument(L, 3));
    return 0;
}

int GEArray_removeObjectsInArray(lua_State* L) {
    arrayOf(L, "removeObjectsInArray", "a")->removeObjectsInArray(arrayAt(L, 2));
    return 0;
}

int GEArray_removeAllObjects(lua_State* L) {
    arrayOf(L, "removeAllObjects", "")->removeAllObjects();
    return 0;
}

int GEArray_fastRemoveObject(lua_State* L) {
    arrayOf(L, "fastRemoveObject", "o")->fastRemoveObject(objectAt(L, 2));
    return 0;
}

int GEArray_fastRemoveObjectAtIndex(lua_State* L) {
    __Array* self = arrayOf(L, "fastRemoveObjectAtIndex", "n");
    self->fastRemoveObjectAtIndex(indexArgument(L, 2, self->count(), "fastRemoveObjectAtIndex"));
    return 0;
}

int GEArray_exchangeObject(lua_State* L) {
    arrayOf(L, "exchangeObject", "oo")->exchangeObject(objectAt(L, 2), objectAt(L, 3));
    return 0;
}

int GEArray_exchangeObjectAtIndex(lua_State* L) {
    __Array* self = arrayOf(L, "exchangeObjectAtIndex", "nn");
    // The first index gets a statement of its own because C++ does not fix the order in which
    // arguments are evaluated; this way, when both are bad, argument 2 is the one reported.
    const ssize_t first = indexArgument(L, 2, self->count(), "exchangeObjectAtIndex");
    self->exchangeObjectAtIndex(first, indexArgument(L, 3, self->count(), "exchangeObjectAtIndex"));
    return 0;
}

int GEArray_reverseObjects(lua_State* L) {
    arrayOf(L, "reverseObjects", "")->reverseObjects();
    return 0;
}

int GEArray_reduceMemoryFootprint(lua_State* L) {
    arrayOf(L, "reduceMemoryFootprint", "")->reduceMemoryFootprint();
    return 0;
}

int GEArray_replaceObjectAtIndex(lua_State* L) {
    // Index, then object, then the optional flag. The flag follows the same rule as in the remove
    // functions: left out, it is true.
    __Array* self = arrayOf(L, "replaceObjectAtIndex", "nob");
    const ssize_t index = indexArgument(L, 2, self->count(), "replaceObjectAtIndex");
    self->replaceObjectAtIndex(index, objectAt(L, 3), flagArgument(L, 4));
    return 0;
}

// [SECTION] GEString

int GEString_intValue(lua_State* L) {
    tolua_pushnumber(L, stringOf(L, "intValue", "")->intValue());
    return 1;
}

int GEString_uintValue(lua_State* L) {
    tolua_pushnumber(L, stringOf(L, "uintValue", "")->uintValue());
    return 1;
}

int GEString_floatValue(lua_State* L) {
    tolua_pushnumber(L, stringOf(L, "floatValue", "")->floatValue());
    return 1;
}

int GEString_doubleValue(lua_State* L) {
    tolua_pushnumber(L, stringOf(L, "doubleValue", "")->doubleValue());
    return 1;
}

int GEString_boolValue(lua_State* L) {
    tolua_pushboolean(L, stringOf(L, "boolValue", "")->boolValue());
    return 1;
}

int GEString_getCString(lua_State* L) {
    // Pushed with its length, so zero bytes inside the text survive. Lua makes its own copy, and
    // the script's string does not depend on the GEString staying alive.
    const std::string& text = stringOf(L, "getCString", "")->getString();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int GEString_length(lua_State* L) {
    tolua_pushnumber(L, stringOf(L, "length", "")->length());
    return 1;
}

int GEString_compare(lua_State* L) {
    // The argument travels as a plain C string without its length, so whatever follows a zero byte
    // in it takes no part in the comparison.
    tolua_pushnumber(L, stringOf(L, "compare", "s")->compare(tolua_tostring(L, 2, "")));
    return 1;
}

// Any engine object may be compared; only an equal GEString is equal.
int GEString_isEqual(lua_State* L) {
    tolua_pushboolean(L, stringOf(L, "isEqual", "o")->isEqual(objectAt(L, 2)));
    return 1;
}

int GEString_create(lua_State* L) {
    checkStatic(L, "GEString", "create", "s");
    // The text ends at its first zero byte here; createWithData is the one that takes a length and
    // can carry such bytes.
    pushTyped(L, __String::create(tolua_tostring(L, 2, "")), "GEString");
    return 1;
}

// The first `length` bytes of the string; a length past its end is refused.
int GEString_createWithData(lua_State* L) {
    checkStatic(L, "GEString", "createWithData", "sn");
    size_t size = 0;
    // The size counts all bytes, zeros included. The pointer stays valid while the string sits in
    // slot 2, which nothing here removes before __String is built.
    const char* bytes = lua_tolstring(L, 2, &size);
    // Kept as a double so that negative, huge and NaN lengths can be compared as they are, before
    // any narrowing.
    const double length = tolua_tonumber(L, 3, 0);
    // Written as a negated range because NaN fails both comparisons and is thus refused. For
    // "hello" 0 to 5 pass and 6 is refused; 4.9 passes and is cut to 4 below. `bytes` is null when
    // argument 2 is nil.
    if (!bytes || !(length >= 0 && length <= static_cast<double>(size))) {
        tolua_Error err;
        err.index = 3;
        err.array = 0;
        err.type = "length within the string";
        raiseArgumentError(L, "createWithData", &err);
    }
    // The cast to size_t has to follow the range check, as converting a negative or oversized
    // double is undefined behaviour.
    pushTyped(L, __String::createWithData(reinterpret_cast<const unsigned char*>(bytes), static_cast<size_t>(length)),
              "GEString");
    return 1;
}

int GEString_createWithContentsOfFile(lua_State* L) {
    checkStatic(L, "GEString", "createWithContentsOfFile", "s");
    pushTyped(L, __String::createWithContentsOfFile(tolua_tostring(L, 2, "")), "GEString");
    return 1;
}

} // namespace
} // namespace lua_deprecated_containers

// Has to run between tolua_beginmodule and tolua_endmodule of the global module, as
// registerDeprecatedClasses does. Each key is the name scripts call, and the same name is repeated
// inside its function for the error text, so a rename must change both.
void registerDeprecatedContainers(lua_State* L) {
    using namespace lua_deprecated_containers;
    // No class is registered under "GEObject": an array has only its own functions.
    luaRegisterClass<__Array>(L, "GEArray", "GEArray", "GEObject",
                              {
                                  {"create", GEArray_create},
                                  {"createWithObject", GEArray_createWithObject},
                                  {"createWithArray", GEArray_createWithArray},
                                  {"createWithCapacity", GEArray_createWithCapacity},
                                  {"createWithContentsOfFile", GEArray_createWithContentsOfFile},
                                  {"count", GEArray_count},
                                  {"capacity", GEArray_capacity},
                                  {"indexOfObject", GEArray_indexOfObject},
                                  {"objectAtIndex", GEArray_objectAtIndex},
                                  {"lastObject", GEArray_lastObject},
                                  {"randomObject", GEArray_randomObject},
                                  {"isEqualToArray", GEArray_isEqualToArray},
                                  {"containsObject", GEArray_containsObject},
                                  {"addObject", GEArray_addObject},
                                  {"addObjectsFromArray", GEArray_addObjectsFromArray},
                                  {"insertObject", GEArray_insertObject},
                                  {"removeLastObject", GEArray_removeLastObject},
                                  {"removeObject", GEArray_removeObject},
                                  {"removeObjectAtIndex", GEArray_removeObjectAtIndex},
                                  {"removeObjectsInArray", GEArray_removeObjectsInArray},
                                  {"removeAllObjects", GEArray_removeAllObjects},
                                  {"fastRemoveObject", GEArray_fastRemoveObject},
                                  {"fastRemoveObjectAtIndex", GEArray_fastRemoveObjectAtIndex},
                                  {"exchangeObject", GEArray_exchangeObject},
                                  {"exchangeObjectAtIndex", GEArray_exchangeObjectAtIndex},
                                  {"reverseObjects", GEArray_reverseObjects},
                                  {"reduceMemoryFootprint", GEArray_reduceMemoryFootprint},
                                  {"replaceObjectAtIndex", GEArray_replaceObjectAtIndex},
                              });
    // The base "ge.Ref" is what lets a GEString pass as an engine object, for example into
    // GEArray's addObject or GEString's isEqual.
    luaRegisterClass<__String>(L, "GEString", "GEString", "ge.Ref",
                               {
                                   {"intValue", GEString_intValue},
                                   {"uintValue", GEString_uintValue},
                                   {"floatValue", GEString_floatValue},
                                   {"doubleValue", GEString_doubleValue},
                                   {"boolValue", GEString_boolValue},
                                   {"getCString", GEString_getCString},
                                   {"length", GEString_length},
                                   {"compare", GEString_compare},
                                   {"isEqual", GEString_isEqual},
                                   {"create", GEString_create},
                                   {"createWithData", GEString_createWithData},
                                   {"createWithContentsOfFile", GEString_createWithContentsOfFile},
                               });
}

} // namespace ge
