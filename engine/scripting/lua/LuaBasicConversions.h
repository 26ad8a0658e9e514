// Conversions between Lua values and engine value types: readers take a stack value into a
// native value (false when it fails the type check), writers push one new Lua value. They fix
// the table keys scripts use. Main thread only (the one Lua state).
#pragma once

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/RefHold.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "tolua_fix.h"

namespace ge {
class Vec2;
class Vec3;
class Vec4;
class Quaternion;
class Size;
class Rect;
class Mat4;
struct Color3B;
struct Color4B;
struct Color4F;
struct AffineTransform;
struct BlendFunc;
struct FontDefinition;
struct TTFConfig;
struct PhysicsMaterial;
struct PhysicsRayCastInfo;
struct PhysicsContactData;
struct Uniform;
struct VertexAttrib;
} // namespace ge

// Logs where a conversion met a bad value; the conversion then fails.
#define LUA_CONVERSION_ERROR(functionName, message)                                                            \
    do {                                                                                                       \
        ge::logError("lua: ERROR: File %s: Line: %d, Function: %s", "LuaBasicConversions.h", __LINE__, functionName); \
        ge::logError("%s", message);                                                                                \
    } while (0)

// nil, or a user object of the type or of a type derived from it; with def set an absent
// argument passes too.
bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def);

bool luaval_to_int16(lua_State* L, int lo, int16_t* outValue, const char* funcName = "");
bool luaval_to_uint16(lua_State* L, int lo, uint16_t* outValue, const char* funcName = "");
bool luaval_to_int32(lua_State* L, int lo, int* outValue, const char* funcName = "");
bool luaval_to_uint32(lua_State* L, int lo, unsigned int* outValue, const char* funcName = "");
bool luaval_to_long(lua_State* L, int lo, long* outValue, const char* funcName = "");
bool luaval_to_ssize(lua_State* L, int lo, ssize_t* outValue, const char* funcName = "");
bool luaval_to_ulong(lua_State* L, int lo, unsigned long* outValue, const char* funcName = "");
bool luaval_to_number(lua_State* L, int lo, double* outValue, const char* funcName = "");
bool luaval_to_boolean(lua_State* L, int lo, bool* outValue, const char* funcName = "");
bool luaval_to_std_string(lua_State* L, int lo, std::string* outValue, const char* funcName = "");

bool luaval_to_vec2(lua_State* L, int lo, ge::Vec2* outValue, const char* funcName = "");
bool luaval_to_vec3(lua_State* L, int lo, ge::Vec3* outValue, const char* funcName = "");
bool luaval_to_vec4(lua_State* L, int lo, ge::Vec4* outValue, const char* funcName = "");
bool luaval_to_quaternion(lua_State* L, int lo, ge::Quaternion* outValue, const char* funcName = "");
bool luaval_to_size(lua_State* L, int lo, ge::Size* outValue, const char* funcName = "");
bool luaval_to_rect(lua_State* L, int lo, ge::Rect* outValue, const char* funcName = "");
bool luaval_to_color3b(lua_State* L, int lo, ge::Color3B* outValue, const char* funcName = "");
bool luaval_to_color4b(lua_State* L, int lo, ge::Color4B* outValue, const char* funcName = "");
bool luaval_to_color4f(lua_State* L, int lo, ge::Color4F* outValue, const char* funcName = "");
bool luaval_to_physics_material(lua_State* L, int lo, ge::PhysicsMaterial* outValue, const char* funcName = "");
// {src, dst}, the form blendfunc_to_luaval pushes: GL factors, each read as unsigned.
bool luaval_to_blendfunc(lua_State* L, int lo, ge::BlendFunc* outValue, const char* funcName = "");
// Every key must be present; the first missing one fails the read (earlier fields stay written).
bool luaval_to_affinetransform(lua_State* L, int lo, ge::AffineTransform* outValue, const char* funcName = "");
// Exactly 16 elements in storage order; an element that is not a number reads as 0.
bool luaval_to_mat4(lua_State* L, int lo, ge::Mat4* outValue, const char* funcName = "");
// *points becomes a new[] array the caller deletes; an empty table leaves both outputs alone.
bool luaval_to_array_of_vec2(lua_State* L, int lo, ge::Vec2** points, int* numPoints, const char* funcName = "");
bool luaval_to_std_vector_string(lua_State* L, int lo, std::vector<std::string>* outValue, const char* funcName = "");
bool luaval_to_std_vector_int(lua_State* L, int lo, std::vector<int>* outValue, const char* funcName = "");
bool luaval_to_std_vector_float(lua_State* L, int lo, std::vector<float>* outValue, const char* funcName = "");
bool luaval_to_fontdefinition(lua_State* L, int lo, ge::FontDefinition* outValue, const char* funcName = "");
// customGlyphs points into the Lua string, which lives while the table holds it.
bool luaval_to_ttfconfig(lua_State* L, int lo, ge::TTFConfig* outValue, const char* funcName = "");

// Tables become a list when element 1 is set, otherwise a string-keyed map; strings, booleans
// and numbers (as doubles) become values; other Lua types are left out. A value that would
// make more than a hundred thousand parts (a table shared at many levels) is refused: false.
bool luaval_to_ccvalue(lua_State* L, int lo, ge::Value* outValue, const char* funcName = "");
bool luaval_to_ccvaluemap(lua_State* L, int lo, ge::ValueMap* outValue, const char* funcName = "");
bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, ge::ValueMapIntKey* outValue, const char* funcName = "");
bool luaval_to_ccvaluevector(lua_State* L, int lo, ge::ValueVector* outValue, const char* funcName = "");
// Arguments 2 to argc + 1; false when there are none or they are refused as above.
bool luavals_variadic_to_valuevector(lua_State* L, int argc, ge::ValueVector* outValue);

void vec2_to_luaval(lua_State* L, const ge::Vec2& value);
void vec2_array_to_luaval(lua_State* L, const ge::Vec2* points, int count);
void vec3_to_luaval(lua_State* L, const ge::Vec3& value);
void vec4_to_luaval(lua_State* L, const ge::Vec4& value);
void quaternion_to_luaval(lua_State* L, const ge::Quaternion& value);
void size_to_luaval(lua_State* L, const ge::Size& value);
void rect_to_luaval(lua_State* L, const ge::Rect& value);
void color3b_to_luaval(lua_State* L, const ge::Color3B& value);
void color4b_to_luaval(lua_State* L, const ge::Color4B& value);
void color4f_to_luaval(lua_State* L, const ge::Color4F& value);
void affinetransform_to_luaval(lua_State* L, const ge::AffineTransform& value);
void mat4_to_luaval(lua_State* L, const ge::Mat4& value);
void blendfunc_to_luaval(lua_State* L, const ge::BlendFunc& value);
void physics_material_to_luaval(lua_State* L, const ge::PhysicsMaterial& value);
void physics_raycastinfo_to_luaval(lua_State* L, const ge::PhysicsRayCastInfo& value);
// Pushes nothing for a null record.
void physics_contactdata_to_luaval(lua_State* L, const ge::PhysicsContactData* value);
void fontdefinition_to_luaval(lua_State* L, const ge::FontDefinition& value);
void ttfconfig_to_luaval(lua_State* L, const ge::TTFConfig& value);
void uniform_to_luaval(lua_State* L, const ge::Uniform& value);
void vertexattrib_to_luaval(lua_State* L, const ge::VertexAttrib& value);
void std_vector_string_to_luaval(lua_State* L, const std::vector<std::string>& value);
// Pushes nothing for a value of type none or byte.
void ccvalue_to_luaval(lua_State* L, const ge::Value& value);
void ccvaluevector_to_luaval(lua_State* L, const ge::ValueVector& value);
void ccvaluemap_to_luaval(lua_State* L, const ge::ValueMap& value);
// Keys become their decimal text.
void ccvaluemapintkey_to_luaval(lua_State* L, const ge::ValueMapIntKey& value);

// Objects are pushed and stored by their ge::Ref address, so a pointer of any class on ge::Ref
// converts both ways. Inside a bound method's call, each object read or pushed is held until the
// call returns (base/RefHold.h).
template <class T>
bool luaval_to_object(lua_State* L, int lo, const char* type, T** ret, const char* funcName = "") {
    static_assert(std::is_base_of<ge::Ref, T>::value, "bound classes derive from ge::Ref");
    if (!L || !ret) return false;
    (void)funcName;
    if (lo > lua_gettop(L) || lo < 1) return false;
    if (lua_isnil(L, lo)) {
        *ret = nullptr;
        return true;
    }
    if (!luaval_is_usertype(L, lo, type, 0)) return false;
    void* native = tolua_tousertype(L, lo, nullptr);
    if (!native) {
        LUA_CONVERSION_ERROR("luaval_to_object", "Invalid Native Object");
        return false;
    }
    // The type check passes any object of the named script class or below it; the native class
    // asked for may lie lower still (a list typed by a base), so an object of another branch is
    // refused rather than cast.
    T* object = dynamic_cast<T*>(static_cast<ge::Ref*>(native));
    if (!object) return false;
    ge::refHold(object);
    *ret = object;
    return true;
}

// nil, or a bare user object of the type (or derived) for a class without a reference count,
// such objects being pushed as they are: the pointer it was pushed with.
template <class T>
bool luaval_to_native(lua_State* L, int lo, const char* type, T** ret, const char* funcName = "") {
    static_assert(!std::is_base_of<ge::Ref, T>::value, "reference-counted classes convert with luaval_to_object");
    if (!L || !ret) return false;
    (void)funcName;
    if (lo > lua_gettop(L) || lo < 1) return false;
    if (lua_isnil(L, lo)) {
        *ret = nullptr;
        return true;
    }
    if (!lua_isuserdata(L, lo) || lua_islightuserdata(L, lo) || !luaval_is_usertype(L, lo, type, 0)) return false;
    *ret = static_cast<T*>(tolua_tousertype(L, lo, nullptr));
    return *ret != nullptr;
}

// Pushes the object under its most derived registered script type, nil for null.
template <class T>
void object_to_luaval(lua_State* L, const char* type, T* object) {
    if (!L) return;
    if (!object) {
        lua_pushnil(L);
        return;
    }
    ge::Ref* ref = object;
    ge::refHold(ref);
    toluafix_push_object(L, ref->objectId, &ref->scriptId, ref, ge::getLuaTypeName(ref, type));
}

// A native object without a reference count, pushed as a user object of the script class the
// type tables give for its own type (className when they have none) and without a collector:
// the script does not own it. nil for a null object or a class no script type is registered as.
template <class T>
void pointer_to_luaval(lua_State* L, const char* className, T* ptr) {
    if (!L) return;
    const char* type = nullptr;
    if (ptr) {
        if constexpr (std::is_polymorphic<T>::value) {
            type = ge::lookupScriptClassName(typeid(*ptr).name(), className);
        } else {
            type = ge::lookupScriptClassName(typeid(T).name(), className);
        }
    }
    if (type) {
        luaL_getmetatable(L, type);
        const bool registered = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!registered) type = nullptr;
    }
    if (!type) {
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype(L, const_cast<std::remove_const_t<T>*>(ptr), type);
}

// Records, for the call's argument error, the entry of the table at lo that a list read refused.
void luaNoteFailedEntry(lua_State* L, int lo, int entry);

// A Lua array whose entries are all objects of the type (or derived); false, with ret left as
// it was, for anything else. The vector retains its objects.
template <class T>
bool luaval_to_ccvector(lua_State* L, int lo, const char* type, ge::Vector<T>* ret, const char* funcName = "") {
    if (!L || !ret || lo > lua_gettop(L) || lo < 1 || !lua_istable(L, lo)) return false;
    ge::Vector<T> out;
    const int length = static_cast<int>(lua_objlen(L, lo));
    for (int i = 1; i <= length; ++i) {
        lua_rawgeti(L, lo, i);
        std::remove_pointer_t<T>* object = nullptr;
        const bool ok = !lua_isnil(L, -1) && luaval_to_object(L, lua_gettop(L), type, &object, funcName) && object;
        lua_pop(L, 1);
        if (!ok) {
            luaNoteFailedEntry(L, lo, i);
            return false;
        }
        out.pushBack(object);
    }
    *ret = std::move(out);
    return true;
}

// An array of the objects at 1, 2, ... under the given type (or their own registered one); null
// entries are left out and the array stays dense.
template <class T>
void std_vector_objects_to_luaval(lua_State* L, const char* type, const std::vector<T*>& objects) {
    if (!L) return;
    for (T* object : objects) {
        if (object) ge::refHold(object);
    }
    const std::vector<T*> held = objects;
    lua_newtable(L);
    int index = 1;
    for (T* object : held) {
        if (!object) continue;
        object_to_luaval(L, type, object);
        lua_rawseti(L, -2, index++);
    }
}

// Pushes the object under the script type registered for its own class; pushes nothing and
// returns false for null or an object whose class has none.
inline bool push_object_of_own_type(lua_State* L, ge::Ref* ref) {
    if (!ref) return false;
    const char* scriptType = ge::getLuaTypeName(ref, nullptr);
    if (!scriptType) return false;
    luaL_getmetatable(L, scriptType);
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) return false;
    ge::refHold(ref);
    toluafix_push_object(L, ref->objectId, &ref->scriptId, ref, scriptType);
    return true;
}

// An array of the objects at 1, 2, ...; objects whose class has no script type are left out
// and the array stays dense.
// The walks below go over a copy that holds the objects: each push allocates, so a finalizer
// may run and change the engine's own container meanwhile.
template <class T>
void ccvector_to_luaval(lua_State* L, const ge::Vector<T>& objects) {
    if (!L) return;
    const ge::Vector<T> held = objects;
    lua_newtable(L);
    int index = 1;
    for (const auto& object : held) {
        if (push_object_of_own_type(L, object)) lua_rawseti(L, -2, index++);
    }
}

// A table of the objects by their keys; objects whose class has no script type are left out.
template <class V>
void ccmap_string_key_to_luaval(lua_State* L, const ge::Map<std::string, V>& objects) {
    if (!L) return;
    const ge::Map<std::string, V> held = objects;
    lua_newtable(L);
    for (const auto& entry : held) {
        if (!push_object_of_own_type(L, entry.second)) continue;
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        lua_insert(L, -2);
        lua_rawset(L, -3);
    }
}
