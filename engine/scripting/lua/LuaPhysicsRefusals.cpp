// guardPhysicsRefusals: each guarded function is a closure over the bound one and its script
// name that calls it and then raises any refusal the call made. Main thread only.
#include "LuaPhysicsRefusals.h"

#include <lua.hpp>

#include <string>

#include "LuaBindingSupport.h"
#include "physics/PhysicsValueCheck.h"

namespace ge {

namespace {

const char* const kPhysicsTypes[] = {
    "ge.PhysicsShape",         "ge.PhysicsShapeCircle",      "ge.PhysicsShapePolygon",  "ge.PhysicsShapeBox",
    "ge.PhysicsShapeEdgeSegment", "ge.PhysicsShapeEdgePolygon", "ge.PhysicsShapeEdgeBox", "ge.PhysicsShapeEdgeChain",
    "ge.PhysicsBody",          "ge.PhysicsContactPreSolve",  "ge.PhysicsJoint",         "ge.PhysicsJointFixed",
    "ge.PhysicsJointLimit",    "ge.PhysicsJointPin",         "ge.PhysicsJointDistance", "ge.PhysicsJointSpring",
    "ge.PhysicsJointGroove",   "ge.PhysicsJointRotarySpring", "ge.PhysicsJointRotaryLimit", "ge.PhysicsJointRatchet",
    "ge.PhysicsJointGear",     "ge.PhysicsJointMotor",       "ge.PhysicsWorld"};

// The node functions that hand a pose to the node's body (and to those below it).
const char* const kPoseFunctions[] = {"setPosition",     "setPositionX",     "setPositionY",  "setNormalizedPosition",
                                      "setPosition3D",   "setRotation",      "setRotation3D", "setRotationSkewX",
                                      "setRotationSkewY", "setScale",        "setScaleX",     "setScaleY",
                                      "setPhysicsBody"};

// Upvalues: the function, its script name, and whether it is a bound method whose exception
// guard this guard took over (called in this frame: no second call on every pose setter).
int refusalGuard(lua_State* L) {
    const unsigned before = PhysicsValueCheck::refusals();
    const char* name = lua_tostring(L, lua_upvalueindex(2));
    int results = 0;
    if (lua_toboolean(L, lua_upvalueindex(3))) {
        results = luaCallExceptionGuarded(L, lua_tocfunction(L, lua_upvalueindex(1)), name);
    } else {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
        results = lua_gettop(L);
    }
    if (PhysicsValueCheck::refusals() != before)
        return luaL_error(L, "%s: %s", name, PhysicsValueCheck::lastRefusal().c_str());
    return results;
}

// Replaces the C function at the top of the stack with its guard (once).
void guardTop(lua_State* L, const char* scriptType, const char* name) {
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == refusalGuard) return;
    if (const lua_CFunction bound = luaGuardedFunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushcfunction(L, bound);
        lua_pushfstring(L, "%s:%s", scriptType, name);
        lua_pushboolean(L, 1);
    } else {
        lua_pushfstring(L, "%s:%s", scriptType, name);
        lua_pushboolean(L, 0);
    }
    lua_pushcclosure(L, refusalGuard, 3);
}

void guardFunction(lua_State* L, int table, const char* scriptType, const char* name) {
    lua_pushstring(L, name);
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    guardTop(L, scriptType, name);
    lua_rawset(L, table);
}

void guardClass(lua_State* L, const char* scriptType) {
    luaL_getmetatable(L, scriptType);
    const int table = lua_gettop(L);
    if (lua_istable(L, table)) {
        // Names first: a table must not gain or lose keys while it is walked.
        lua_newtable(L);
        const int names = lua_gettop(L);
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, table)) {
            const bool own = lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1);
            lua_pop(L, 1);
            if (!own) continue;
            const char* key = lua_tostring(L, -1);
            // Class events and tolua's own fields stay as they are.
            if (key[0] == '.' || (key[0] == '_' && key[1] == '_')) continue;
            lua_pushvalue(L, -1);
            lua_rawseti(L, names, ++count);
        }
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, names, i);
            const std::string name = lua_tostring(L, -1);
            lua_pop(L, 1);
            guardFunction(L, table, scriptType, name.c_str());
        }
    }
    lua_settop(L, table - 1);
}

} // namespace

void guardPhysicsRefusals(lua_State* L) {
    if (!L) return;
    for (const char* type : kPhysicsTypes) guardClass(L, type);
    for (const char* type : {"ge.Node", "ge.ParticleSystem"}) {
        luaL_getmetatable(L, type);
        const int table = lua_gettop(L);
        if (lua_istable(L, table)) {
            for (const char* name : kPoseFunctions) {
                lua_pushstring(L, name);
                lua_rawget(L, table);
                const bool own = lua_iscfunction(L, -1);
                lua_pop(L, 1);
                if (own) guardFunction(L, table, type, name);
            }
        }
        lua_settop(L, table - 1);
    }
}

} // namespace ge
