// registerPhysicsModuleExtras: the physics functions the generated bindings cannot make, those
// that exchange Lua arrays of points, and the physics constants. Main thread only.
#include "LuaPhysicsModuleExtras.h"

#include <lua.hpp>

#include <limits>
#include <memory>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "base/Log.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_physics_manual {
namespace {

// The defaults of the script factories, which differ from the engine's own: bodies made from
// scripts get a little density, so that they have mass.
const PhysicsMaterial kBodyMaterial(0.1f, 0.5f, 0.5f);
const PhysicsMaterial kShapeMaterial(0.0f, 0.5f, 0.5f);

struct PointList {
    std::unique_ptr<Vec2[]> points;
    int count = 0;
};

// Reads the point list at index; false when it is not a table of point tables. Both that and an
// empty table are logged with the binding's name and line.
bool readPoints(lua_State* L, int index, const char* bindingName, int line, PointList* out) {
    Vec2* points = nullptr;
    int count = 0;
    const bool converted = luaval_to_array_of_vec2(L, index, &points, &count, bindingName);
    out->points.reset(points);
    out->count = converted ? count : 0;
    if (!points) {
        log("lua: ERROR: File %s: Line: %d, Function: %s", __FILE__, line, bindingName);
        log("%s", "Invalid Native Object");
    }
    return converted;
}

// The body and shape factories that take a point list, an optional material and an optional
// offset or border width.
struct PointFactory {
    const char* bindingName;
    const char* luaName;  // in the count error
    const char* resultType;
    // Fewer points never reach the engine: the script gets nil.
    int minimum;
    const PhysicsMaterial* material;
    bool takesOffset;  // else a border width
    Ref* (*make)(const Vec2* points, int count, const PhysicsMaterial& material, const Vec2& offset, float border);
};

template <const PointFactory& factory>
int runPointFactory(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc < 1 || argc > 3) return luaErrorArgumentCountStatic(L, factory.luaName, argc, 1);
    PointList list;
    if (!readPoints(L, 2, factory.bindingName, __LINE__, &list)) return 0;
    PhysicsMaterial material = *factory.material;
    if (argc >= 2 && !luaval_to_physics_material(L, 3, &material, factory.bindingName)) return 0;
    Vec2 offset;
    double border = 1.0;
    if (argc >= 3) {
        const bool ok = factory.takesOffset ? luaval_to_vec2(L, 4, &offset, factory.bindingName)
                                            : luaval_to_number(L, 4, &border, factory.bindingName);
        if (!ok) return 0;
    }
    Ref* made = nullptr;
    if (list.count >= factory.minimum) {
        made = factory.make(list.points.get(), list.count, material, offset, static_cast<float>(border));
    }
    object_to_luaval(L, factory.resultType, made);
    return 1;
}

constexpr PointFactory kBodyPolygon{
    "lua_ge_physics_PhysicsBody_createPolygon", "createPolygon", "ge.PhysicsBody", 3, &kBodyMaterial, true,
    [](const Vec2* p, int n, const PhysicsMaterial& m, const Vec2& offset, float) -> Ref* {
        return PhysicsBody::createPolygon(p, n, m, offset);
    }};
constexpr PointFactory kBodyEdgePolygon{
    "lua_ge_physics_PhysicsBody_createEdgePolygon", "createEdgePolygon", "ge.PhysicsBody", 3, &kBodyMaterial, false,
    [](const Vec2* p, int n, const PhysicsMaterial& m, const Vec2&, float border) -> Ref* {
        return PhysicsBody::createEdgePolygon(p, n, m, border);
    }};
constexpr PointFactory kBodyEdgeChain{
    "lua_ge_physics_PhysicsBody_createEdgeChain", "createEdgeChain", "ge.PhysicsBody", 2, &kBodyMaterial, false,
    [](const Vec2* p, int n, const PhysicsMaterial& m, const Vec2&, float border) -> Ref* {
        return PhysicsBody::createEdgeChain(p, n, m, border);
    }};
constexpr PointFactory kShapePolygon{
    "lua_ge_physics_PhysicsShapePolygon_create", "create", "ge.PhysicsShapePolygon", 3, &kShapeMaterial, true,
    [](const Vec2* p, int n, const PhysicsMaterial& m, const Vec2& offset, float) -> Ref* {
        return PhysicsShapePolygon::create(p, n, m, offset);
    }};
constexpr PointFactory kShapeEdgePolygon{
    "lua_ge_physics_PhysicsShapeEdgePolygon_create", "create", "ge.PhysicsShapeEdgePolygon", 3, &kShapeMaterial,
    false, [](const Vec2* p, int n, const PhysicsMaterial& m, const Vec2&, float border) -> Ref* {
        return PhysicsShapeEdgePolygon::create(p, n, m, border);
    }};
constexpr PointFactory kShapeEdgeChain{
    "lua_ge_physics_PhysicsShapeEdgeChain_create", "create", "ge.PhysicsShapeEdgeChain", 2, &kShapeMaterial, false,
    [](const Vec2* p, int n, const PhysicsMaterial& m, const Vec2&, float border) -> Ref* {
        return PhysicsShapeEdgeChain::create(p, n, m, border);
    }};

// The point helpers run the engine on whatever converted, an empty list included.
int lua_ge_physics_PhysicsShape_recenterPoints(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsShape_recenterPoints";
    const int argc = luaArgumentCount(L);
    if (argc != 1 && argc != 2) return luaErrorArgumentCountStatic(L, "recenterPoints", argc, 1);
    PointList list;
    if (!readPoints(L, 2, name, __LINE__, &list)) return 0;
    Vec2 center;
    if (argc == 2 && !luaval_to_vec2(L, 3, &center, name)) return 0;
    PhysicsShape::recenterPoints(list.points.get(), list.count, center);
    vec2_array_to_luaval(L, list.points.get(), list.count);
    return 1;
}

int lua_ge_physics_PhysicsShape_getPolyonCenter(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsShape_getPolyonCenter";
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCountStatic(L, "getPolyonCenter", argc, 1);
    PointList list;
    if (!readPoints(L, 2, name, __LINE__, &list)) return 0;
    vec2_to_luaval(L, PhysicsShape::getPolyonCenter(list.points.get(), list.count));
    return 1;
}

int lua_ge_physics_PhysicsShapePolygon_calculateArea(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsShapePolygon_calculateArea";
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCountStatic(L, "calculateArea", argc, 1);
    PointList list;
    if (!readPoints(L, 2, name, __LINE__, &list)) return 0;
    lua_pushnumber(L, PhysicsShapePolygon::calculateArea(list.points.get(), list.count));
    return 1;
}

// A mass that is not a number returns nothing, as a list that does not convert does.
int lua_ge_physics_PhysicsShapePolygon_calculateMoment(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsShapePolygon_calculateMoment";
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorArgumentCountStatic(L, "calculateMoment", argc, 2);
    double mass = 0.0;
    const bool massOk = luaval_to_number(L, 2, &mass, name);
    PointList list;
    if (!readPoints(L, 3, name, __LINE__, &list) || !massOk) return 0;
    lua_pushnumber(L, PhysicsShapePolygon::calculateMoment(static_cast<float>(mass), list.points.get(), list.count));
    return 1;
}

// getPoints: the shape fills an array of its own point count.
template <class Shape>
int pushShapePoints(lua_State* L, const char* scriptType, const char* bindingName) {
    auto* shape = luaSelf<Shape>(L, scriptType, bindingName);
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "getPoints", argc, 0);
    const int count = shape->getPointsCount();
    std::unique_ptr<Vec2[]> points(new Vec2[count > 0 ? count : 1]);
    shape->getPoints(points.get());
    vec2_array_to_luaval(L, points.get(), count);
    return 1;
}

int lua_ge_physics_PhysicsShapePolygon_getPoints(lua_State* L) {
    return pushShapePoints<PhysicsShapePolygon>(L, "ge.PhysicsShapePolygon", "lua_ge_physics_PhysicsShapePolygon_getPoints");
}

int lua_ge_physics_PhysicsShapeBox_getPoints(lua_State* L) {
    return pushShapePoints<PhysicsShapeBox>(L, "ge.PhysicsShapeBox", "lua_ge_physics_PhysicsShapeBox_getPoints");
}

int lua_ge_physics_PhysicsShapeEdgePolygon_getPoints(lua_State* L) {
    return pushShapePoints<PhysicsShapeEdgePolygon>(L, "ge.PhysicsShapeEdgePolygon",
                                                    "lua_ge_physics_PhysicsShapeEdgePolygon_getPoints");
}

int lua_ge_physics_PhysicsShapeEdgeBox_getPoints(lua_State* L) {
    return pushShapePoints<PhysicsShapeEdgeBox>(L, "ge.PhysicsShapeEdgeBox",
                                                "lua_ge_physics_PhysicsShapeEdgeBox_getPoints");
}

int lua_ge_physics_PhysicsShapeEdgeChain_getPoints(lua_State* L) {
    return pushShapePoints<PhysicsShapeEdgeChain>(L, "ge.PhysicsShapeEdgeChain",
                                                  "lua_ge_physics_PhysicsShapeEdgeChain_getPoints");
}

void setNumber(lua_State* L, const char* name, double value) {
    lua_pushstring(L, name);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

} // namespace
} // namespace lua_physics_manual

int registerPhysicsModuleExtras(lua_State* L) {
    if (!L) return 0;
    using namespace lua_physics_manual;
    luaExtendClass(L, "ge.PhysicsBody", {{"createPolygon", runPointFactory<kBodyPolygon>},
                                         {"createEdgePolygon", runPointFactory<kBodyEdgePolygon>},
                                         {"createEdgeChain", runPointFactory<kBodyEdgeChain>}});
    luaExtendClass(L, "ge.PhysicsShape", {{"recenterPoints", lua_ge_physics_PhysicsShape_recenterPoints},
                                          {"getPolyonCenter", lua_ge_physics_PhysicsShape_getPolyonCenter}});
    luaExtendClass(L, "ge.PhysicsShapePolygon",
                   {{"getPoints", lua_ge_physics_PhysicsShapePolygon_getPoints},
                    {"create", runPointFactory<kShapePolygon>},
                    {"calculateArea", lua_ge_physics_PhysicsShapePolygon_calculateArea},
                    {"calculateMoment", lua_ge_physics_PhysicsShapePolygon_calculateMoment}});
    luaExtendClass(L, "ge.PhysicsShapeBox", {{"getPoints", lua_ge_physics_PhysicsShapeBox_getPoints}});
    luaExtendClass(L, "ge.PhysicsShapeEdgePolygon",
                   {{"getPoints", lua_ge_physics_PhysicsShapeEdgePolygon_getPoints},
                    {"create", runPointFactory<kShapeEdgePolygon>}});
    luaExtendClass(L, "ge.PhysicsShapeEdgeBox", {{"getPoints", lua_ge_physics_PhysicsShapeEdgeBox_getPoints}});
    luaExtendClass(L, "ge.PhysicsShapeEdgeChain",
                   {{"getPoints", lua_ge_physics_PhysicsShapeEdgeChain_getPoints},
                    {"create", runPointFactory<kShapeEdgeChain>}});

    luaL_getmetatable(L, "ge.PhysicsWorld");
    if (lua_istable(L, -1)) {
        static const struct {
            const char* name;
            int value;
        } kDebugDraw[] = {{"DEBUGDRAW_NONE", 0}, {"DEBUGDRAW_SHAPE", 1}, {"DEBUGDRAW_JOINT", 2},
                          {"DEBUGDRAW_CONTACT", 4}, {"DEBUGDRAW_ALL", 7}};
        for (const auto& constant : kDebugDraw) setNumber(L, constant.name, constant.value);
    }
    lua_pop(L, 1);
    if (lua_istable(L, -1)) setNumber(L, "PHYSICS_INFINITY", std::numeric_limits<double>::infinity());
    return 1;
}

} // namespace ge
