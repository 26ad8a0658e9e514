// registerSpineModuleExtras: the generated "sp" classes, then the hand-written functions of
// sp.SkeletonAnimation: creation from files, Lua handlers for the track events, the blend
// function and the animation calls with script arguments. Main thread only.
#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>

#include "LuaAppModules.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaSkeletonAnimation.h"
#include "ScriptHandlerMgr.h"
#include "generated/LuaGeneratedModules.h"
#include "math/BlendFunc.h"
#include "tolua_fix.h"

namespace ge {
// Named apart from the generated bindings, which may share a unity file.
namespace lua_spine_manual {
namespace {

// Completes the generated sp.SkeletonAnimation class with functions that check and convert their
// Lua arguments before they touch the node. Registering an event handler turns the Lua function
// into an id, installs a listener on the node that captures this id, and files the id with
// ScriptHandlerMgr under the node and event type. When the track event comes, the listener passes
// the id to dispatchSpineEvent, which calls the function. The generated module has to be
// registered before these functions are added to its class.
constexpr int kSpineEventTypes = 4;  // start, end, complete, event

// The user object yields an untyped pointer, which is taken as a Ref and only then cast down, so
// that the compiler can adjust it for the base class's position. The type is not checked here:
// callers do that first, and test the result for null.
spine::SkeletonAnimation* nodeOf(lua_State* L) {
    return static_cast<spine::SkeletonAnimation*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
}

int lua_ge_spine_SkeletonAnimation_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    // The count leaves out self: two arguments stand at stack indices 2 and 3, and the optional
    // scale at 4.
    if (argc != 2 && argc != 3) return luaErrorMethodArgumentCount(L, "createWithFile", "SkeletonAnimation", argc, 2);
    std::string skeletonPath, atlasPath;
    double scale = 1;
    // The tests run from left to right and stop at the first failure, so index 4 is read only when
    // a scale was given; otherwise it stays 1.
    if (!luaval_to_std_string(L, 2, &skeletonPath, "sp.SkeletonAnimation:create") ||
        !luaval_to_std_string(L, 3, &atlasPath, "sp.SkeletonAnimation:create") ||
        (argc == 3 && !luaval_to_number(L, 4, &scale, "sp.SkeletonAnimation:create"))) {
        return luaErrorInvalidArguments(L, "lua_ge_spine_SkeletonAnimation_create");
    }
    LuaSkeletonAnimation* node =
        LuaSkeletonAnimation::createWithFile(skeletonPath.c_str(), atlasPath.c_str(), static_cast<float>(scale));
    object_to_luaval(L, "sp.SkeletonAnimation", node);
    return 1;
}

// The listener of each type calls the handler with the event's table; installing one replaces
// the listener of that type, and registering the id releases the one registered before.
void installListener(spine::SkeletonAnimation* node, int handler, int type) {
    // The caller lets only 0 to 3 through, so the default case is type 3, the track event. The
    // node is captured as a bare pointer, so a listener adds no reference to it. Only complete has
    // a loop count to pass on; the others send 0.
    switch (type) {
    case 0:
        node->setStartListener([node, handler](int track) { dispatchSpineEvent(node, handler, 0, track, 0, nullptr); });
        break;
    case 1:
        node->setEndListener([node, handler](int track) { dispatchSpineEvent(node, handler, 1, track, 0, nullptr); });
        break;
    case 2:
        node->setCompleteListener(
            [node, handler](int track, int loops) { dispatchSpineEvent(node, handler, 2, track, loops, nullptr); });
        break;
    default:
        node->setEventListener(
            [node, handler](int track, spEvent* event) { dispatchSpineEvent(node, handler, 3, track, 0, event); });
        break;
    }
}

int lua_ge_spine_SkeletonAnimation_registerSpineEventHandler(lua_State* L) {
    tolua_Error err;
    // The last test refuses anything after the type, so the call takes exactly a function and a
    // number besides self.
    if (!tolua_isusertype(L, 1, "sp.SkeletonAnimation", 0, &err) || !toluafix_is_function(L, 2, "LUA_FUNCTION", 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'registerSpineEventHandler'.", &err);
        return 0;
    }
    spine::SkeletonAnimation* node = nodeOf(L);
    if (!node) return 0;
    const int type = static_cast<int>(tolua_tonumber(L, 3, 0));
    // Types outside the four take no id: one made for them would never be released.
    if (type < 0 || type >= kSpineEventTypes) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    // The new listener goes in before the id is filed, so the old id is released only when no
    // listener of this type uses it any more.
    installListener(node, handler, type);
    // The type is an offset from the start event's constant, so complete, type 2, is filed at
    // start + 2. This needs the four constants to follow one another in the order of the type
    // numbers; unregistering computes the same key.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(node), handler,
                                                           ScriptHandlerMgr::kEventSpineAnimationStart + type);
    return 0;
}

// The listener stays; its id then names no function and it calls nothing.
int lua_ge_spine_SkeletonAnimation_unregisterSpineEventHandler(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "sp.SkeletonAnimation", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &err);
        return 0;
    }
    spine::SkeletonAnimation* node = nodeOf(L);
    if (!node) return 0;
    const int type = static_cast<int>(tolua_tonumber(L, 2, 0));
    // A type outside 0 to 3 counts as 0 here, so passing 7 removes the start handler.
    const int offset = type >= 0 && type < kSpineEventTypes ? type : 0;
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(static_cast<Ref*>(node),
                                                             ScriptHandlerMgr::kEventSpineAnimationStart + offset);
    return 0;
}

int lua_ge_spine_SkeletonAnimation_setBlendFunc(lua_State* L) {
    auto* node = luaSelf<spine::SkeletonAnimation>(L, "sp.SkeletonAnimation", "lua_ge_spine_SkeletonAnimation_setBlendFunc");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaL_error(L, "'setBlendFunc' has wrong number of arguments: %d, was expecting %d\n", argc, 2);
    int source = 0;
    int destination = 0;
    // Both factors are read before the node is changed, so a value that does not convert leaves
    // the blend function as it was.
    if (!luaval_to_int32(L, 2, &source, "sp.SkeletonAnimation:setBlendFunc") ||
        !luaval_to_int32(L, 3, &destination, "sp.SkeletonAnimation:setBlendFunc")) {
        return 0;
    }
    node->setBlendFunc(BlendFunc{static_cast<uint32_t>(source), static_cast<uint32_t>(destination)});
    return 0;
}

// Track index, name and loop flag (nil is false); a value that does not convert runs nothing.
bool readTrackArguments(lua_State* L, int* track, std::string* name, bool* loop) {
    // Reading stops at the first value that fails, and the outputs after it keep the caller's
    // initial values. The indices are fixed, so both callers must have the track, name and loop
    // flag as their first three arguments.
    return luaval_to_int32(L, 2, track, "sp.SkeletonAnimation") && luaval_to_std_string(L, 3, name, "sp.SkeletonAnimation") &&
           luaval_to_boolean(L, 4, loop, "sp.SkeletonAnimation");
}

int lua_ge_spine_SkeletonAnimation_addAnimation(lua_State* L) {
    auto* node = luaSelf<spine::SkeletonAnimation>(L, "sp.SkeletonAnimation", "lua_ge_spine_SkeletonAnimation_addAnimation");
    const int argc = luaArgumentCount(L);
    if (argc != 3 && argc != 4) return luaErrorArgumentCount(L, "addAnimation", argc, 3);
    int track = 0;
    std::string name;
    bool loop = false;
    // An omitted delay is sent as 0, for which the Spine runtime works out the start from the
    // animation queued before it on the track.
    double delay = 0;
    if (!readTrackArguments(L, &track, &name, &loop)) return 0;
    if (argc == 4 && !luaval_to_number(L, 5, &delay, "sp.SkeletonAnimation:addAnimation")) return 0;
    node->addAnimation(track, name, loop, static_cast<float>(delay));
    return 0;
}

int lua_ge_spine_SkeletonAnimation_setAnimation(lua_State* L) {
    auto* node = luaSelf<spine::SkeletonAnimation>(L, "sp.SkeletonAnimation", "lua_ge_spine_SkeletonAnimation_setAnimation");
    const int argc = luaArgumentCount(L);
    if (argc != 3) return luaErrorArgumentCount(L, "setAnimation", argc, 3);
    int track = 0;
    std::string name;
    bool loop = false;
    if (!readTrackArguments(L, &track, &name, &loop)) return 0;
    // This replaces what the track is playing, where addAnimation queues behind it. Neither
    // returns anything to the script.
    node->setAnimation(track, name, loop);
    return 0;
}

} // namespace
} // namespace lua_spine_manual

// Returns 0 without registering anything when there is no global table, and 1 once the classes and
// the extra functions are in place.
int registerSpineModuleExtras(lua_State* L) {
    using namespace lua_spine_manual;
    if (!luaGlobalTableIsTable(L)) return 0;
    // This creates the class that luaExtendClass then looks up by name, so it has to come first.
    registerGeneratedSpineModule(L);
    luaExtendClass(L, "sp.SkeletonAnimation",
                   {
                       {"create", lua_ge_spine_SkeletonAnimation_create},
                       {"registerSpineEventHandler", lua_ge_spine_SkeletonAnimation_registerSpineEventHandler},
                       {"unregisterSpineEventHandler", lua_ge_spine_SkeletonAnimation_unregisterSpineEventHandler},
                       {"setBlendFunc", lua_ge_spine_SkeletonAnimation_setBlendFunc},
                       {"addAnimation", lua_ge_spine_SkeletonAnimation_addAnimation},
                       {"setAnimation", lua_ge_spine_SkeletonAnimation_setAnimation},
                   });
    // Nodes made by create have the C++ type LuaSkeletonAnimation, so its runtime type name is
    // tied to the script class too, and scripts see them as sp.SkeletonAnimation.
    registerLuaType(typeid(LuaSkeletonAnimation).name(), "SkeletonAnimation", "sp.SkeletonAnimation");
    return 1;
}

} // namespace ge
