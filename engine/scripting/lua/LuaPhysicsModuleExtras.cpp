// registerPhysicsModuleExtras: the physics functions the generated bindings cannot make (those
// that exchange Lua arrays of points, a body's joints, the world's scene, the world queries with
// a Lua handler, the contact handlers) and the physics constants. Main thread only.
#include "LuaPhysicsModuleExtras.h"

#include <algorithm>

#include <lua.hpp>

#include <limits>
#include <memory>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaPhysicsRefusals.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "2d/node/Scene.h"
#include "base/Log.h"
#include "physics/EventListenerPhysicsContact.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "tolua_fix.h"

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
        logError("lua: ERROR: File %s: Line: %d, Function: %s", __FILE__, line, bindingName);
        logError("%s", "Invalid Native Object");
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

// Joints and worlds are no counted objects: they go to scripts as bare user objects
// (pointer_to_luaval); their destructors have the script host cut such user objects loose
// (forgetNativeObject).
int lua_ge_physics_PhysicsBody_getJoints(lua_State* L) {
    auto* self = luaSelf<PhysicsBody>(L, "ge.PhysicsBody", "lua_ge_physics_PhysicsBody_getJoints");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "getJoints", argc, 0);
    lua_newtable(L);
    int index = 1;
    // Each push may collect, and a collector may remove (and free) joints of the body: the walk
    // is over a copy, and a joint no longer the body's is passed over.
    const std::vector<PhysicsJoint*> snapshot(self->getJoints());
    for (PhysicsJoint* joint : snapshot) {
        const std::vector<PhysicsJoint*>& live = self->getJoints();
        if (!joint || std::find(live.begin(), live.end(), joint) == live.end()) continue;
        pointer_to_luaval(L, "ge.PhysicsJoint", joint);
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

// The world lives as long as its scene, which the call holds.
PhysicsWorld* worldSelf(lua_State* L, const char* bindingName) {
    auto* world = static_cast<PhysicsWorld*>(luaSelfPointer(L, "ge.PhysicsWorld", bindingName));
    if (Scene* scene = world->getScene()) refHold(scene);
    return world;
}

int lua_ge_physics_PhysicsWorld_getScene(lua_State* L) {
    PhysicsWorld* self = worldSelf(L, "lua_ge_physics_PhysicsWorld_getScene");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "getScene", argc, 0);
    object_to_luaval(L, "ge.Scene", self->getScene());
    return 1;
}

// The queries call the handler on the calling state for every shape found, until it answers
// false; its id lives for the one call. A handler id is made only once the geometry converted,
// so a refused query keeps none.
bool answerQuery(lua_State* L, int handler, PhysicsWorld& world) {
    // Below the value the caller pushed.
    pointer_to_luaval(L, "ge.PhysicsWorld", &world);
    lua_insert(L, -2);
    return luaCallHandlerInFrame(L, handler, 2) != 0;
}

int lua_ge_physics_PhysicsWorld_rayCast(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsWorld_rayCast";
    PhysicsWorld* self = worldSelf(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "rayCast", argc, 3);
    Vec2 point1;
    Vec2 point2;
    if (!luaval_to_vec2(L, 3, &point1, name) || !luaval_to_vec2(L, 4, &point2, name)) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    self->rayCast(
        [L, handler](PhysicsWorld& world, const PhysicsRayCastInfo& info, void*) {
            physics_raycastinfo_to_luaval(L, info);
            return answerQuery(L, handler, world);
        },
        point1, point2, nullptr);
    toluafix_remove_function(L, handler);
    return 0;
}

bool answerShapeQuery(lua_State* L, int handler, PhysicsWorld& world, PhysicsShape& shape) {
    object_to_luaval(L, "ge.PhysicsShape", &shape);
    return answerQuery(L, handler, world);
}

int lua_ge_physics_PhysicsWorld_queryRect(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsWorld_queryRect";
    PhysicsWorld* self = worldSelf(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorArgumentCount(L, "queryRect", argc, 2);
    Rect rect;
    if (!luaval_to_rect(L, 3, &rect, name)) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    self->queryRect([L, handler](PhysicsWorld& world, PhysicsShape& shape,
                                 void*) { return answerShapeQuery(L, handler, world, shape); },
                    rect, nullptr);
    toluafix_remove_function(L, handler);
    return 0;
}

int lua_ge_physics_PhysicsWorld_queryPoint(lua_State* L) {
    const char* name = "lua_ge_physics_PhysicsWorld_queryPoint";
    PhysicsWorld* self = worldSelf(L, name);
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorArgumentCount(L, "queryPoint", argc, 2);
    Vec2 point;
    if (!luaval_to_vec2(L, 3, &point, name)) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    self->queryPoint([L, handler](PhysicsWorld& world, PhysicsShape& shape,
                                  void*) { return answerShapeQuery(L, handler, world, shape); },
                     point, nullptr);
    toluafix_remove_function(L, handler);
    return 0;
}

// Contact handlers run during the world's step, on the script engine's own state; a state that
// has gone answers false.
LuaStack* contactStack() {
    LuaEngine* engine = LuaEngine::existingInstance();
    return engine ? engine->luaStack() : nullptr;
}

int callContactHandler(int handler, PhysicsContact& contact, void* record, const char* recordType) {
    LuaStack* stack = contactStack();
    if (!stack) return 0;
    stack->pushObject(&contact, "ge.PhysicsContact");
    if (record) {
        const LuaBudget::Bookkeeping argument(stack->luaState());
        tolua_pushusertype(stack->luaState(), record, recordType);
    }
    const int answer = stack->callHandler(handler, record ? 2 : 1);
    // The record lives on the world's stack for this one call; a script that kept it gets an
    // error on use instead of reaching a dead arbiter record.
    if (record) toluafix_forget_native_object(stack->luaState(), record, recordType);
    return answer;
}

void installContactHandler(EventListenerPhysicsContact* listener, int type, int handler) {
    using Mgr = ScriptHandlerMgr;
    switch (type) {
    case Mgr::kEventPhysicsContactBegin:
        listener->contactBeginCallback = [handler](PhysicsContact& contact) {
            return callContactHandler(handler, contact, nullptr, nullptr) != 0;
        };
        break;
    case Mgr::kEventPhysicsContactPreSolve:
        listener->contactPreSolveCallback = [handler](PhysicsContact& contact, PhysicsContactPreSolve& solve) {
            return callContactHandler(handler, contact, &solve, "ge.PhysicsContactPreSolve") != 0;
        };
        break;
    case Mgr::kEventPhysicsContactPostSolve:
        listener->contactPostSolveCallback = [handler](PhysicsContact& contact, const PhysicsContactPostSolve& solve) {
            callContactHandler(handler, contact, const_cast<PhysicsContactPostSolve*>(&solve),
                               "ge.PhysicsContactPostSolve");
        };
        break;
    default:
        listener->contactSeparateCallback = [handler](PhysicsContact& contact) {
            callContactHandler(handler, contact, nullptr, nullptr);
        };
        break;
    }
}

// Types other than the four contact phases do nothing (and keep no handler id).
int lua_ge_physics_EventListenerPhysicsContact_registerScriptHandler(lua_State* L) {
    auto* self = luaSelf<EventListenerPhysicsContact>(L, "ge.EventListenerPhysicsContact",
                                                      "lua_ge_physics_EventListenerPhysicsContact_registerScriptHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 2) {
        return luaL_error(L, "'registerScriptHandler' has wrong number of arguments: %d, was expecting %d\n", argc, 2);
    }
    const int type = luaArgumentInteger(L, 3);
    if (type < ScriptHandlerMgr::kEventPhysicsContactBegin || type > ScriptHandlerMgr::kEventPhysicsContactSeparate) {
        return 0;
    }
    const int handler = toluafix_ref_function(L, 2, 0);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(self), handler, type);
    installContactHandler(self, type, handler);
    return 0;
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
    luaExtendClass(L, "ge.PhysicsBody", {{"getJoints", lua_ge_physics_PhysicsBody_getJoints},
                                         {"createPolygon", runPointFactory<kBodyPolygon>},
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
    luaExtendClass(L, "ge.PhysicsWorld", {{"getScene", lua_ge_physics_PhysicsWorld_getScene},
                                          {"queryPoint", lua_ge_physics_PhysicsWorld_queryPoint},
                                          {"queryRect", lua_ge_physics_PhysicsWorld_queryRect},
                                          {"rayCast", lua_ge_physics_PhysicsWorld_rayCast}});
    luaExtendClass(L, "ge.EventListenerPhysicsContact",
                   {{"registerScriptHandler", lua_ge_physics_EventListenerPhysicsContact_registerScriptHandler}});

    luaL_getmetatable(L, "ge.PhysicsWorld");
    if (lua_istable(L, -1)) {
        static const struct {
            const char* name;
            int value;
        } kDebugDraw[] = {{"DEBUGDRAW_NONE", PhysicsWorld::DEBUGDRAW_NONE},
                          {"DEBUGDRAW_SHAPE", PhysicsWorld::DEBUGDRAW_SHAPE},
                          {"DEBUGDRAW_JOINT", PhysicsWorld::DEBUGDRAW_JOINT},
                          {"DEBUGDRAW_CONTACT", PhysicsWorld::DEBUGDRAW_CONTACT},
                          {"DEBUGDRAW_ALL", PhysicsWorld::DEBUGDRAW_ALL}};
        for (const auto& constant : kDebugDraw) setNumber(L, constant.name, constant.value);
    }
    lua_pop(L, 1);
    if (lua_istable(L, -1)) setNumber(L, "PHYSICS_INFINITY", std::numeric_limits<double>::infinity());
    guardPhysicsRefusals(L);
    return 1;
}

} // namespace ge
