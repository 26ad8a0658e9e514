// guardPhysicsRefusals: each guarded function is a closure over the bound one and its script
// name that calls it and then raises any refusal the call made. Main thread only.
#include "LuaPhysicsRefusals.h"

#include <lua.hpp>

#include <string>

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

int refusalGuard(lua_State* L) {
    const unsigned before = PhysicsValueCheck::refusals();
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    if (PhysicsValueCheck::refusals() != before)
        return luaL_error(L, "%s: %s", lua_tostring(L, lua_upvalueindex(2)),
                          PhysicsValueCheck::lastRefusal().c_str());
    return lua_gettop(L);
}

// Replaces the C function at the top of the stack with its guard (once).
void guardTop(lua_State* L, const char* scriptType, const char* name) {
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == refusalGuard) return;
    lua_pushfstring(L, "%s:%s", scriptType, name);
    lua_pushcclosure(L, refusalGuard, 2);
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
