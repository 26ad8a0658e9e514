// Hand-written functions of the scheduler and the action classes: script timers, the call-func
// action with a Lua handler, sequences and spawns of any number of actions, splines and Bézier
// curves from tables of points, and the functions that return the class's own type or several
// values. Main thread only.
#include <lua.hpp>

#include <memory>
#include <type_traits>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCallFunc.h"
#include "LuaCoreModuleExtras.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "2d/actions/ActionCamera.h"
#include "2d/actions/ActionCardinalSpline.h"
#include "2d/actions/ActionGrid.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/node/Node.h"
#include "2d/effects/PointArray.h"
#include "base/Log.h"
#include "base/Scheduler.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_action_manual {
namespace {

int lua_ge_Scheduler_scheduleScriptFunc(lua_State* L) {
    auto* self = luaSelf<Scheduler>(L, "ge.Scheduler", "lua_ge_Scheduler_scheduleScriptFunc");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorManualArgumentCount(L, "ge.Scheduler:scheduleScriptFunc", argc, 3);
    // A timer without a function would never run anything.
    if (!lua_isfunction(L, 2)) {
        luaArgumentRead(false, L, 2, "function");
        return luaErrorInvalidArguments(L, "lua_ge_Scheduler_scheduleScriptFunc");
    }
    const int handler = toluafix_ref_function(L, 2, 0);
    double interval = 0;
    luaval_to_number(L, 3, &interval);
    const bool paused = luaArgumentFlag(L, 4);
    const uint32_t id = self->scheduleScriptFunc(handler, static_cast<float>(interval), paused);
    lua_pushnumber(L, id);
    return 1;
}

int lua_ge_Scheduler_unscheduleScriptEntry(lua_State* L) {
    auto* self = luaSelf<Scheduler>(L, "ge.Scheduler", "lua_ge_Scheduler_unscheduleScriptEntry");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorManualArgumentCount(L, "ge.Scheduler:unscheduleScriptEntry", argc, 1);
    unsigned int id = 0;
    if (luaval_to_uint32(L, 2, &id)) self->unscheduleScriptEntry(id);
    return 0;
}

// The extra value of a call-func action, shared by the action and its clones and released
// with the last of them, so that every run of each sees it and no reference is released twice.
class LuaRegistryValue {
public:
    // Kept under the engine's own state, so that a value made inside a coroutine is released too.
    LuaRegistryValue(lua_State* L, int index) : state(luaEngineStateOf(L)) {
        lua_pushvalue(L, index);
        reference = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~LuaRegistryValue() {
        // Actions may outlive the state (freed by the pool after the engine is gone).
        LuaEngine* engine = LuaEngine::existingInstance();
        if (engine && engine->luaStack() && engine->luaStack()->luaState() == state) {
            luaL_unref(state, LUA_REGISTRYINDEX, reference);
        }
    }
    LuaRegistryValue(const LuaRegistryValue&) = delete;
    LuaRegistryValue& operator=(const LuaRegistryValue&) = delete;

    void push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, reference); }

private:
    lua_State* state;
    int reference = LUA_NOREF;
};

void runCallFunc(const std::shared_ptr<LuaRegistryValue>& extra, void* action, Node* target) {
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(action, ScriptHandlerMgr::kCallFunc);
    LuaEngine* engine = LuaEngine::existingInstance();
    if (handler == 0 || !engine || !engine->luaStack()) return;
    LuaStack* stack = engine->luaStack();
    lua_State* L = stack->luaState();
    if (target) {
        stack->pushObject(target, "ge.Node");
    } else {
        lua_pushnil(L);
    }
    int args = 1;
    if (extra) {
        extra->push(L);
        if (lua_istable(L, -1)) {
            args = 2;
        } else {
            lua_pop(L, 1);
        }
    }
    stack->callHandler(handler, args);
}

int lua_ge_CallFunc_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1 && argc != 2) return luaErrorManualArgumentCount(L, "ge.CallFunc:create", argc, 1);
    const int handler = toluafix_ref_function(L, 2, 0);
    std::shared_ptr<LuaRegistryValue> extra;
    if (argc == 2) extra = std::make_shared<LuaRegistryValue>(L, 3);
    LuaCallFunc* action =
        LuaCallFunc::create([extra](void* self, Node* target) { runCallFunc(extra, self, target); });
    if (!action) return 0;
    ScriptHandlerMgr::getInstance()->registerScriptHandler(action, handler, ScriptHandlerMgr::kCallFunc);
    object_to_luaval(L, "ge.CallFunc", action);
    return 1;
}

// The engine objects among the arguments, or among the entries of a lone table argument, in
// order; anything else is skipped, with a warning naming it (a nil among the actions is most
// often a mistyped name). Objects that are no finite-time action are skipped too: the engine
// would run them as one.
std::vector<FiniteTimeAction*> actionArguments(lua_State* L, const char* luaName) {
    std::vector<FiniteTimeAction*> actions;
    auto take = [&](int index, const char* place, int number) {
        FiniteTimeAction* action = nullptr;
        if (lua_isuserdata(L, index) && luaval_to_object(L, index, "ge.FiniteTimeAction", &action) && action) {
            actions.push_back(action);
            return;
        }
        logWarning("%s: %s %d is %s, not an action; it is left out", luaName, place, number,
                   lua_isnil(L, index) ? "nil" : luaL_typename(L, index));
    };
    const int argc = luaArgumentCount(L);
    if (argc == 1 && lua_istable(L, 2)) {
        const int length = static_cast<int>(lua_objlen(L, 2));
        for (int i = 1; i <= length; ++i) {
            lua_rawgeti(L, 2, i);
            take(lua_gettop(L), "entry", i);
            lua_pop(L, 1);
        }
    } else {
        for (int index = 2; index <= argc + 1; ++index) take(index, "argument", index - 1);
    }
    return actions;
}

template <class T>
int createFromActions(lua_State* L, const char* luaName, const char* scriptType) {
    const int argc = luaArgumentCount(L);
    if (argc < 1) return luaErrorManualArgumentCount(L, luaName, argc, 1);
    const std::vector<FiniteTimeAction*> actions = actionArguments(L, luaName);
    object_to_luaval(L, scriptType, actions.empty() ? nullptr : T::create(actions));
    return 1;
}

int lua_ge_Sequence_create(lua_State* L) { return createFromActions<Sequence>(L, "ge.Sequence:create", "ge.Sequence"); }
int lua_ge_Spawn_create(lua_State* L) { return createFromActions<Spawn>(L, "ge.Spawn:create", "ge.Spawn"); }

// Duration (argument 2) and point list (argument 3); false when either does not read or the
// list is empty.
bool readCurve(lua_State* L, const char* luaName, double* duration, std::vector<Vec2>* points) {
    if (!luaval_to_number(L, 2, duration, luaName)) return false;
    Vec2* array = nullptr;
    int count = 0;
    if (!luaval_to_array_of_vec2(L, 3, &array, &count, luaName)) return false;
    std::unique_ptr<Vec2[]> owned(array);
    if (!array || count <= 0) return false;
    points->assign(array, array + count);
    return true;
}

PointArray* pointArray(const std::vector<Vec2>& points) {
    PointArray* array = PointArray::create(static_cast<ssize_t>(points.size()));
    if (!array) return nullptr;
    for (const Vec2& point : points) array->addControlPoint(point);
    return array;
}

template <class T>
int createSpline(lua_State* L, const char* luaName, const char* scriptType, bool withTension) {
    const int argc = luaArgumentCount(L);
    const int expected = withTension ? 3 : 2;
    if (argc != expected) return luaErrorManualArgumentCount(L, luaName, argc, expected);
    double duration = 0;
    std::vector<Vec2> points;
    if (!readCurve(L, luaName, &duration, &points)) return 0;
    double tension = 0;
    if (withTension && !luaval_to_number(L, 4, &tension, luaName)) return 0;
    PointArray* array = pointArray(points);
    if (!array) return 0;
    T* action = nullptr;
    if constexpr (std::is_same_v<T, CardinalSplineBy>) {
        action = T::create(static_cast<float>(duration), array, static_cast<float>(tension));
    } else {
        action = T::create(static_cast<float>(duration), array);
    }
    if (!action) return 0;
    object_to_luaval(L, scriptType, action);
    return 1;
}

int lua_ge_CardinalSplineBy_create(lua_State* L) {
    return createSpline<CardinalSplineBy>(L, "ge.CardinalSplineBy:create", "ge.CardinalSplineBy", true);
}
int lua_ge_CatmullRomBy_create(lua_State* L) {
    return createSpline<CatmullRomBy>(L, "ge.CatmullRomBy:create", "ge.CatmullRomBy", false);
}
int lua_ge_CatmullRomTo_create(lua_State* L) {
    return createSpline<CatmullRomTo>(L, "ge.CatmullRomTo:create", "ge.CatmullRomTo", false);
}

// Control points first and second, then the end position; further points are ignored.
template <class T>
int createBezier(lua_State* L, const char* luaName, const char* scriptType) {
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorManualArgumentCount(L, luaName, argc, 2);
    double duration = 0;
    std::vector<Vec2> points;
    if (!readCurve(L, luaName, &duration, &points) || points.size() < 3) return 0;
    BezierConfig config;
    config.controlPoint1 = points[0];
    config.controlPoint2 = points[1];
    config.endPosition = points[2];
    T* action = T::create(static_cast<float>(duration), config);
    if (!action) return 0;
    object_to_luaval(L, scriptType, action);
    return 1;
}

int lua_ge_BezierBy_create(lua_State* L) { return createBezier<BezierBy>(L, "ge.BezierBy:create", "ge.BezierBy"); }
int lua_ge_BezierTo_create(lua_State* L) { return createBezier<BezierTo>(L, "ge.BezierTo:create", "ge.BezierTo"); }

// The reversed action under the class's own script type.
template <class T>
int reverseAs(lua_State* L, const char* scriptType, const char* bindingName, const char* luaName) {
    auto* self = luaSelf<T>(L, scriptType, bindingName);
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, luaName, argc, 0);
    object_to_luaval(L, scriptType, self->reverse());
    return 1;
}

int lua_ge_ActionCamera_reverse(lua_State* L) {
    return reverseAs<ActionCamera>(L, "ge.ActionCamera", "lua_ge_ActionCamera_reverse", "ge.ActionCamera:reverse");
}
int lua_ge_GridAction_reverse(lua_State* L) {
    return reverseAs<GridAction>(L, "ge.GridAction", "lua_ge_GridAction_reverse", "ge.GridAction:reverse");
}

// The three arguments are only counted: the camera overwrites all three from its eye and centre.
int lua_ge_OrbitCamera_sphericalRadius(lua_State* L) {
    auto* self = luaSelf<OrbitCamera>(L, "ge.OrbitCamera", "lua_ge_OrbitCamera_sphericalRadius");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "ge.OrbitCamera:sphericalRadius", argc, 3);
    float radius = 0, zenith = 0, azimuth = 0;
    self->sphericalRadius(&radius, &zenith, &azimuth);
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

} // namespace

void registerAll(lua_State* L) {
    luaExtendClass(L, "ge.Scheduler",
                   {
                       {"scheduleScriptFunc", lua_ge_Scheduler_scheduleScriptFunc},
                       {"unscheduleScriptEntry", lua_ge_Scheduler_unscheduleScriptEntry},
                   });
    luaExtendClass(L, "ge.CallFunc", {{"create", lua_ge_CallFunc_create}});
    luaExtendClass(L, "ge.Sequence", {{"create", lua_ge_Sequence_create}});
    luaExtendClass(L, "ge.Spawn", {{"create", lua_ge_Spawn_create}});
    luaExtendClass(L, "ge.CardinalSplineBy", {{"create", lua_ge_CardinalSplineBy_create}});
    luaExtendClass(L, "ge.CatmullRomBy", {{"create", lua_ge_CatmullRomBy_create}});
    luaExtendClass(L, "ge.CatmullRomTo", {{"create", lua_ge_CatmullRomTo_create}});
    luaExtendClass(L, "ge.BezierBy", {{"create", lua_ge_BezierBy_create}});
    luaExtendClass(L, "ge.BezierTo", {{"create", lua_ge_BezierTo_create}});
    luaExtendClass(L, "ge.ActionCamera", {{"reverse", lua_ge_ActionCamera_reverse}});
    luaExtendClass(L, "ge.GridAction", {{"reverse", lua_ge_GridAction_reverse}});
    luaExtendClass(L, "ge.OrbitCamera", {{"sphericalRadius", lua_ge_OrbitCamera_sphericalRadius}});
}

} // namespace lua_action_manual

void registerActionBindings(lua_State* L) { lua_action_manual::registerAll(L); }

} // namespace ge
