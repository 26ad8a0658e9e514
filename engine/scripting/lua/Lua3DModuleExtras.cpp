// register3DModuleExtras: the generated 3D classes, the two sprite functions whose arguments or
// result are value types, and the bounding-volume classes ge.AABB, ge.OBB and ge.Ray, which box
// a heap copy of the native value that the script owns. Main thread only.
// Sections: Ge.AABB; Ge.OBB; Ge.Ray; Ge.Sprite3D.
#include <lua.hpp>

#include <algorithm>
#include <initializer_list>
#include <typeinfo>
#include <vector>

#include "3d/AABB.h"
#include "3d/OBB.h"
#include "3d/Ray.h"
#include "3d/Sprite3D.h"
#include "LuaAppModules.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "generated/LuaGeneratedModules.h"
#include "math/Mat4.h"

namespace ge {
namespace lua_3d_manual {
namespace {

template <class T>
struct ScriptType;
template <>
struct ScriptType<AABB> {
    static constexpr const char* name = "ge.AABB";
};
template <>
struct ScriptType<OBB> {
    static constexpr const char* name = "ge.OBB";
};
template <>
struct ScriptType<Ray> {
    static constexpr const char* name = "ge.Ray";
};

template <class T>
T* valueSelf(lua_State* L, const char* functionName) {
    return static_cast<T*>(luaSelfPointer(L, ScriptType<T>::name, functionName));
}

template <class T>
void pushOwned(lua_State* L, T* value) {
    luaPushOwnedObject(L, value, ScriptType<T>::name);
}

// Field variables read as {x, y, z}; a value that is not a vector table leaves them unchanged.
template <class T, Vec3 T::*field>
int getField(lua_State* L) {
    vec3_to_luaval(L, valueSelf<T>(L, "lua_get_field")->*field);
    return 1;
}

template <class T, Vec3 T::*field>
int setField(lua_State* L) {
    T* self = valueSelf<T>(L, "lua_set_field");
    Vec3 value;
    if (lua_gettop(L) == 2 && luaval_to_vec3(L, 2, &value)) self->*field = value;
    return 0;
}

struct LuaField {
    const char* name;
    lua_CFunction get;
    lua_CFunction set;
};

// Inside the open module, after the class is declared.
void registerFields(lua_State* L, const char* shortName, std::initializer_list<LuaField> fields) {
    tolua_beginmodule(L, shortName);
    for (const LuaField& field : fields) tolua_variable(L, field.name, field.get, field.set);
    tolua_endmodule(L);
}

// Wrong counts of every function below, with the blank before the line end.
int countError(lua_State* L, const char* name, int argc, int shown) {
    return luaErrorArgumentCount(L, name, argc, shown);
}

// The functions that take nothing and return the value's answer (or nothing).
template <class T, class F>
int noArguments(lua_State* L, const char* name, F&& run) {
    T* self = valueSelf<T>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 0) return countError(L, name, argc, 0);
    return run(self);
}

// transform: the matrix must convert, else nothing happens.
template <class T>
int transformValue(lua_State* L, const char* name) {
    T* self = valueSelf<T>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 1) return countError(L, name, argc, 1);
    Mat4 matrix;
    if (luaval_to_mat4(L, 2, &matrix, name)) self->transform(matrix);
    return 0;
}

template <class T>
int containPoint(lua_State* L, const char* name) {
    T* self = valueSelf<T>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 1) return countError(L, name, argc, 1);
    Vec3 point;
    if (!luaval_to_vec3(L, 2, &point, name)) return 0;
    lua_pushboolean(L, self->containPoint(point));
    return 1;
}

// intersects with a "ge.OBB"; nil or anything else returns nothing.
template <class T>
int intersectsBox(lua_State* L, const char* name) {
    T* self = valueSelf<T>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 1) return countError(L, name, argc, 1);
    OBB* box = nullptr;
    if (!luaval_to_native(L, 2, "ge.OBB", &box, name) || !box) return 0;
    lua_pushboolean(L, self->intersects(*box));
    return 1;
}

// The makers are called as ge.AABB.new(...) or ge.AABB:new(...): the index of their first
// argument, past the class table when there is one.
template <class T>
int firstMakerArgument(lua_State* L) {
    return lua_gettop(L) >= 1 && luaIsClassTable(L, ScriptType<T>::name) ? 2 : 1;
}

// new with none or two vectors; the error text always shows 0.
template <class T>
int newFromTwoVectors(lua_State* L, const char* name) {
    const int first = firstMakerArgument<T>(L);
    const int argc = lua_gettop(L) - first + 1;
    if (argc == 0) {
        pushOwned(L, new T());
        return 1;
    }
    if (argc == 2) {
        Vec3 a, b;
        const bool aOk = luaval_to_vec3(L, first, &a, name);
        const bool bOk = luaval_to_vec3(L, first + 1, &b, name);
        if (aOk && bOk) {
            pushOwned(L, new T(a, b));
            return 1;
        }
    }
    return countError(L, name, argc, 0);
}

// set from two vectors, both conversions always attempted.
template <class T>
int setTwoVectors(lua_State* L, const char* name) {
    T* self = valueSelf<T>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 2) return countError(L, name, argc, 2);
    Vec3 first, second;
    const bool firstOk = luaval_to_vec3(L, 2, &first, name);
    const bool secondOk = luaval_to_vec3(L, 3, &second, name);
    if (firstOk && secondOk) self->set(first, second);
    return 0;
}

// [SECTION] Ge.AABB

int lua_ge_AABB_new(lua_State* L) { return newFromTwoVectors<AABB>(L, "ge.AABB:AABB"); }

int lua_ge_AABB_reset(lua_State* L) {
    return noArguments<AABB>(L, "ge.AABB:reset", [](AABB* box) {
        box->reset();
        return 0;
    });
}

int lua_ge_AABB_set(lua_State* L) { return setTwoVectors<AABB>(L, "ge.AABB:set"); }

int lua_ge_AABB_transform(lua_State* L) { return transformValue<AABB>(L, "ge.AABB:transform"); }

int lua_ge_AABB_getCenter(lua_State* L) {
    return noArguments<AABB>(L, "ge.AABB:getCenter", [L](AABB* box) {
        vec3_to_luaval(L, box->getCenter());
        return 1;
    });
}

int lua_ge_AABB_isEmpty(lua_State* L) {
    return noArguments<AABB>(L, "ge.AABB:isEmpty", [L](AABB* box) {
        lua_pushboolean(L, box->isEmpty());
        return 1;
    });
}

// The corner and point lists are "ge.Vec3" user objects; no such class is registered, so only
// nil reaches these, and nil does nothing.
int lua_ge_AABB_getCorners(lua_State* L) {
    const char* name = "ge.AABB:getCorners";
    AABB* self = valueSelf<AABB>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 1) return countError(L, name, argc, 1);
    Vec3* corners = nullptr;
    if (luaval_to_native(L, 2, "ge.Vec3", &corners, name) && corners) self->getCorners(corners);
    return 0;
}

int lua_ge_AABB_updateMinMax(lua_State* L) {
    const char* name = "ge.AABB:updateMinMax";
    AABB* self = valueSelf<AABB>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 2) return countError(L, name, argc, 2);
    Vec3* points = nullptr;
    int count = 0;
    const bool pointsOk = luaval_to_native(L, 2, "ge.Vec3", &points, name);
    const bool countOk = luaval_to_int32(L, 3, &count, name);
    if (pointsOk && countOk && points) self->updateMinMax(points, count);
    return 0;
}

int lua_ge_AABB_containPoint(lua_State* L) { return containPoint<AABB>(L, "ge.AABB:containPoint"); }

int registerAABBScriptType(lua_State* L) {
    luaRegisterClass(L, "AABB", "ge.AABB", "", typeid(AABB).name(),
                     {{"new", lua_ge_AABB_new},
                      {"reset", lua_ge_AABB_reset},
                      {"set", lua_ge_AABB_set},
                      {"transform", lua_ge_AABB_transform},
                      {"getCenter", lua_ge_AABB_getCenter},
                      {"isEmpty", lua_ge_AABB_isEmpty},
                      {"getCorners", lua_ge_AABB_getCorners},
                      {"updateMinMax", lua_ge_AABB_updateMinMax},
                      {"containPoint", lua_ge_AABB_containPoint}},
                     luaCollectOwned<AABB>);
    registerFields(L, "AABB",
                         {{"_min", getField<AABB, &AABB::_min>, setField<AABB, &AABB::_min>},
                          {"_max", getField<AABB, &AABB::_max>, setField<AABB, &AABB::_max>}});
    return 0;
}

// [SECTION] Ge.OBB

// A box, or points and a count; the error text always shows 2. A nil box builds nothing (there
// is no box to fit), a nil point list the zero box.
int lua_ge_OBB_new(lua_State* L) {
    const char* name = "ge.OBB:OBB";
    const int first = firstMakerArgument<OBB>(L);
    const int argc = lua_gettop(L) - first + 1;
    if (argc == 0) {
        pushOwned(L, new OBB());
        return 1;
    }
    if (argc == 1) {
        AABB* box = nullptr;
        if (luaval_to_native(L, first, "ge.AABB", &box, name) && box) {
            pushOwned(L, new OBB(*box));
            return 1;
        }
    }
    if (argc == 2) {
        Vec3* points = nullptr;
        int count = 0;
        const bool pointsOk = luaval_to_native(L, first, "ge.Vec3", &points, name);
        const bool countOk = luaval_to_int32(L, first + 1, &count, name);
        if (pointsOk && countOk) {
            pushOwned(L, points ? new OBB(points, count) : new OBB());
            return 1;
        }
    }
    return countError(L, name, argc, 2);
}

int lua_ge_OBB_reset(lua_State* L) {
    return noArguments<OBB>(L, "ge.OBB:reset", [](OBB* box) {
        box->reset();
        return 0;
    });
}

int lua_ge_OBB_set(lua_State* L) {
    const char* name = "ge.OBB:set";
    OBB* self = valueSelf<OBB>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 5) return countError(L, name, argc, 5);
    Vec3 values[5];
    bool ok = true;
    for (int i = 0; i < 5; ++i) ok = luaval_to_vec3(L, 2 + i, &values[i], name) && ok;
    if (ok) self->set(values[0], values[1], values[2], values[3], values[4]);
    return 0;
}

int lua_ge_OBB_transform(lua_State* L) { return transformValue<OBB>(L, "ge.OBB:transform"); }

int lua_ge_OBB_containPoint(lua_State* L) { return containPoint<OBB>(L, "ge.OBB:containPoint"); }

int lua_ge_OBB_intersects(lua_State* L) { return intersectsBox<OBB>(L, "ge.OBB:intersects"); }

// The box writes eight corners whatever the script passed: a shorter table gets eight entries
// back, a longer one keeps its converted values after the eighth.
int lua_ge_OBB_getCorners(lua_State* L) {
    const char* name = "ge.OBB:getCorners";
    OBB* self = valueSelf<OBB>(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 1) return countError(L, name, argc, 1);
    const int length = lua_istable(L, 2) ? static_cast<int>(lua_objlen(L, 2)) : 0;
    if (length == 0) return luaL_error(L, "Table's len equal 0");
    std::vector<Vec3> corners(static_cast<size_t>(std::max(length, 8)));
    for (int i = 0; i < length; ++i) {
        lua_rawgeti(L, 2, i + 1);
        if (!lua_isnil(L, -1)) luaval_to_vec3(L, lua_gettop(L), &corners[static_cast<size_t>(i)], name);
        lua_pop(L, 1);
    }
    self->getCorners(corners.data());
    lua_createtable(L, static_cast<int>(corners.size()), 0);
    for (size_t i = 0; i < corners.size(); ++i) {
        vec3_to_luaval(L, corners[i]);
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int registerOBBScriptType(lua_State* L) {
    luaRegisterClass(L, "OBB", "ge.OBB", "", typeid(OBB).name(),
                     {{"new", lua_ge_OBB_new},
                      {"reset", lua_ge_OBB_reset},
                      {"set", lua_ge_OBB_set},
                      {"transform", lua_ge_OBB_transform},
                      {"containPoint", lua_ge_OBB_containPoint},
                      {"intersects", lua_ge_OBB_intersects},
                      {"getCorners", lua_ge_OBB_getCorners}},
                     luaCollectOwned<OBB>);
    registerFields(L, "OBB",
                        {{"_center", getField<OBB, &OBB::_center>, setField<OBB, &OBB::_center>},
                         {"_xAxis", getField<OBB, &OBB::_xAxis>, setField<OBB, &OBB::_xAxis>},
                         {"_yAxis", getField<OBB, &OBB::_yAxis>, setField<OBB, &OBB::_yAxis>},
                         {"_zAxis", getField<OBB, &OBB::_zAxis>, setField<OBB, &OBB::_zAxis>},
                         {"_extents", getField<OBB, &OBB::_extents>, setField<OBB, &OBB::_extents>}});
    return 0;
}

// [SECTION] Ge.Ray

int lua_ge_Ray_new(lua_State* L) { return newFromTwoVectors<Ray>(L, "ge.Ray:Ray"); }

int lua_ge_Ray_set(lua_State* L) { return setTwoVectors<Ray>(L, "ge.Ray:set"); }

int lua_ge_Ray_transform(lua_State* L) { return transformValue<Ray>(L, "ge.Ray:transform"); }

int lua_ge_Ray_intersects(lua_State* L) { return intersectsBox<Ray>(L, "ge.Ray:intersects"); }

int registerRayScriptType(lua_State* L) {
    luaRegisterClass(L, "Ray", "ge.Ray", "", typeid(Ray).name(),
                     {{"new", lua_ge_Ray_new},
                      {"set", lua_ge_Ray_set},
                      {"transform", lua_ge_Ray_transform},
                      {"intersects", lua_ge_Ray_intersects}},
                     luaCollectOwned<Ray>);
    registerFields(L, "Ray",
                        {{"_origin", getField<Ray, &Ray::_origin>, setField<Ray, &Ray::_origin>},
                         {"_direction", getField<Ray, &Ray::_direction>, setField<Ray, &Ray::_direction>}});
    return 0;
}

int registerBoundingVolumeScriptTypes(lua_State* L) {
    return luaRegisterModule(L, "ge", {registerAABBScriptType, registerOBBScriptType, registerRayScriptType});
}

// [SECTION] Ge.Sprite3D

int lua_ge_Sprite3D_setBlendFunc(lua_State* L) {
    const char* name = "ge.Sprite3D:setBlendFunc";
    auto* self = luaSelf<Sprite3D>(L, "ge.Sprite3D", name);
    const int argc = luaArgumentCount(L);
    if (argc != 2) return countError(L, name, argc, 2);
    int source = 0, destination = 0;
    const bool sourceOk = luaval_to_int32(L, 2, &source, name);
    const bool destinationOk = luaval_to_int32(L, 3, &destination, name);
    if (sourceOk && destinationOk) {
        self->setBlendFunc(BlendFunc{static_cast<uint32_t>(source), static_cast<uint32_t>(destination)});
    }
    return 0;
}

// A copy the script owns: a box kept after the sprite is gone stays valid.
int lua_ge_Sprite3D_getAABB(lua_State* L) {
    const char* name = "ge.Sprite3D:getAABB";
    auto* self = luaSelf<Sprite3D>(L, "ge.Sprite3D", name);
    const int argc = luaArgumentCount(L);
    if (argc != 0) return countError(L, name, argc, 0);
    pushOwned(L, new AABB(self->getAABB()));
    return 1;
}

} // namespace
} // namespace lua_3d_manual

int register3DModuleExtras(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    using namespace lua_3d_manual;
    const int top = lua_gettop(L);
    registerGeneratedModule3D(L);
    lua_settop(L, top);
    luaExtendClass(L, "ge.Sprite3D",
                   {{"setBlendFunc", lua_ge_Sprite3D_setBlendFunc}, {"getAABB", lua_ge_Sprite3D_getAABB}});
    registerBoundingVolumeScriptTypes(L);
    lua_settop(L, top);
    return 1;
}

} // namespace ge
