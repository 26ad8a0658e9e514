// registerStudioModuleExtras: the generated studio classes ("ges") and ge.StudioLoader, then the
// hand-written functions that take Lua handlers (armature movement and frame events, the
// asynchronous armature load, timeline frame events), the bone's movement-data flag, the timeline
// cache's instance, the loader's timeline factory and the class ges.CustomGUIReader.
// Main thread only.
#include <lua.hpp>

#include <string>

#include "CustomGUIReader.h"
#include "LuaAppModules.h"
#include "LuaArmatureWrapper.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaSingletonGuards.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "base/Vector.h"
#include "generated/LuaGeneratedModules.h"
#include "studio/StudioLoader.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/Bone.h"
#include "studio/timeline/ActionTimeline.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "studio/timeline/Frame.h"
#include "tolua_fix.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_studio_manual {
namespace {

using studio::ArmatureAnimation;

constexpr const char* kAnimationType = "ges.ArmatureAnimation";
constexpr const char* kReaderType = "ges.CustomGUIReader";
constexpr const char* kCacheType = "ges.ActionTimelineCache";

// A wrapper (autoreleased) with the handler at lo registered under it; a value that is not a
// function registers handler 0, which never calls Lua.
LuaArmatureWrapper* wrapperWithHandler(lua_State* L, int lo, int* handler) {
    LuaArmatureWrapper* wrapper = LuaArmatureWrapper::create();
    *handler = toluafix_ref_function(L, lo, 0);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(wrapper), *handler,
                                                           ScriptHandlerMgr::kArmatureEvent);
    return wrapper;
}

void dispatchArmatureEvent(Ref* wrapper, int kind, void* record) {
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine) return;
    LuaArmatureWrapperEventData event{kind, record};
    BasicScriptData data(wrapper, &event);
    engine->dispatchHandlerEvent(ScriptHandlerMgr::kArmatureEvent, &data);
}

int lua_ge_ArmatureAnimation_setMovementEventCallFunc(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorMethodArgumentCount(L, "setMovementEventCallFunc", "ArmatureAnimation", argc, 1);
    auto* self = luaSelf<ArmatureAnimation>(L, kAnimationType, "lua_ge_ArmatureAnimation_setMovementEventCallFunc");
    int handler = 0;
    // The callback keeps the wrapper (and so its registry entry) alive until it is replaced.
    Vector<LuaArmatureWrapper*> keep{wrapperWithHandler(L, 2, &handler)};
    self->setMovementEventCallFunc(
        [handler, keep](studio::Armature* armature, studio::MovementEventType type, const std::string& id) {
            if (handler == 0) return;
            LuaArmatureMovementEventData record{armature, static_cast<int>(type), id};
            dispatchArmatureEvent(keep.at(0), LuaArmatureWrapperEventData::kMovementEvent, &record);
        });
    return 0;
}

int lua_ge_ArmatureAnimation_setFrameEventCallFunc(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorMethodArgumentCount(L, "setFrameEventCallFunc", "ArmatureAnimation", argc, 1);
    auto* self = luaSelf<ArmatureAnimation>(L, kAnimationType, "lua_ge_ArmatureAnimation_setFrameEventCallFunc");
    int handler = 0;
    Vector<LuaArmatureWrapper*> keep{wrapperWithHandler(L, 2, &handler)};
    self->setFrameEventCallFunc(
        [handler, keep](studio::Bone* bone, const std::string& name, int originFrame, int currentFrame) {
            if (handler == 0) return;
            LuaArmatureFrameEventData record{bone, name, originFrame, currentFrame};
            dispatchArmatureEvent(keep.at(0), LuaArmatureWrapperEventData::kFrameEvent, &record);
        });
    return 0;
}

int lua_ge_ArmatureDataManager_addArmatureFileInfoAsync(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 2 && argc != 4) {
        return luaErrorMethodArgumentCount(L, "addArmatureFileInfoAsync", "ArmatureDataManager", argc, 2);
    }
    auto* self = luaSelf<studio::ArmatureDataManager>(L, "ges.ArmatureDataManager",
                                                      "lua_ge_ArmatureDataManager_addArmatureFileInfoAsync");
    // Paths are strings or numbers; anything else starts no load.
    std::string paths[3];
    const int pathCount = argc - 1;
    for (int i = 0; i < pathCount; ++i) {
        if (lua_type(L, 2 + i) != LUA_TSTRING && lua_type(L, 2 + i) != LUA_TNUMBER) return 0;
        luaval_to_std_string(L, 2 + i, &paths[i]);
    }
    int handler = 0;
    // The loader retains the wrapper while the load is pending.
    LuaArmatureWrapper* wrapper = wrapperWithHandler(L, argc + 1, &handler);
    const auto progress = static_cast<SEL_SCHEDULE>(&LuaArmatureWrapper::asyncLoadProgress);
    if (pathCount == 1) {
        self->addArmatureFileInfoAsync(paths[0], wrapper, progress);
    } else {
        self->addArmatureFileInfoAsync(paths[0], paths[1], paths[2], wrapper, progress);
    }
    return 0;
}

int lua_ge_Bone_setIgnoreMovementBoneData(lua_State* L) {
    const int argc = luaArgumentCount(L);
    // "Bone " keeps the text scripts know, with two blanks before "has".
    if (argc != 1) return luaErrorMethodArgumentCount(L, "setIgnoreMovementBoneData", "Bone ", argc, 1);
    auto* self = luaSelf<studio::Bone>(L, "ges.Bone", "lua_ge_Bone_setIgnoreMovementBoneData");
    self->setIgnoreMovementBoneData(luaArgumentFlag(L, 2));
    return 0;
}

int lua_ge_Bone_getIgnoreMovementBoneData(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorMethodArgumentCount(L, "getIgnoreMovementBoneData", "Bone ", argc, 0);
    auto* self = luaSelf<studio::Bone>(L, "ges.Bone", "lua_ge_Bone_getIgnoreMovementBoneData");
    lua_pushboolean(L, self->getIgnoreMovementBoneData());
    return 1;
}

int lua_ge_ActionTimelineCache_getInstance(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCountStatic(L, "ges.ActionTimelineCache:getInstance", argc, 0);
    // Not reference counted: a plain user object with no script identity of its own.
    tolua_pushusertype(L, studio::timeline::ActionTimelineCache::getInstance(), kCacheType);
    return 1;
}

int lua_ge_ActionTimeline_setFrameEventCallFunc(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorMethodArgumentCount(L, "setFrameEventCallFunc", "ActionTimeline", argc, 1);
    auto* self = luaSelf<studio::timeline::ActionTimeline>(L, "ges.ActionTimeline",
                                                           "lua_ge_ActionTimeline_setFrameEventCallFunc");
    const int handler = toluafix_ref_function(L, 2, 0);
    // Called through the engine's stack, not the calling state (a coroutine may have ended
    // since); handler ids are never reused, so a timeline that outlives its engine finds no
    // function in a later one.
    self->setFrameEventCallFunc([handler](studio::timeline::Frame* frame) {
        LuaEngine* engine = LuaEngine::existingInstance();
        if (!frame || !engine || !engine->luaStack()) return;
        engine->luaStack()->pushObject(frame, "ges.Frame");
        engine->luaStack()->callHandler(handler, 1);
    });
    return 0;
}

int lua_ge_CustomGUIReader_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 3 || lua_type(L, 2) != LUA_TSTRING) {
        return luaErrorArgumentCountOverloadedStatic(L, "ges.CustomGUIReader:create", argc, 3);
    }
    std::string className;
    luaval_to_std_string(L, 2, &className);
    const int createHandler = toluafix_ref_function(L, 3, 0);
    const int propertiesHandler = toluafix_ref_function(L, 4, 0);
    studio::CustomGUIReader* reader = studio::CustomGUIReader::create(className, createHandler, propertiesHandler);
    object_to_luaval(L, kReaderType, reader);
    // The reader comes with a reference of its own, which the script gives back with release.
    luaScriptAdopt(L, reader);
    return 1;
}

int lua_ge_StudioLoader_createTimeline(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCountStatic(L, "ge.StudioLoader:createTimeline", argc, 1);
    std::string fileName;
    // A number reads as its text and nil as an empty name; other values give no result at all.
    if (!luaval_to_std_string(L, 2, &fileName)) return 0;
    object_to_luaval(L, "ges.ActionTimeline", StudioLoader::createTimeline(fileName));
    return 1;
}

int registerCustomGUIReaderClass(lua_State* L) {
    luaRegisterClass<studio::CustomGUIReader>(L, "CustomGUIReader", kReaderType, "ge.Ref",
                                              {{"create", lua_ge_CustomGUIReader_create}});
    return 0;
}

} // namespace
} // namespace lua_studio_manual

int registerStudioModuleExtras(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    const int top = lua_gettop(L);
    using namespace lua_studio_manual;
    registerGeneratedStudioModule(L);
    registerGeneratedStudioLoaderModule(L);
    luaExtendClass(L, kAnimationType,
                   {{"setMovementEventCallFunc", lua_ge_ArmatureAnimation_setMovementEventCallFunc},
                    {"setFrameEventCallFunc", lua_ge_ArmatureAnimation_setFrameEventCallFunc}});
    luaExtendClass(L, "ges.ArmatureDataManager",
                   {{"addArmatureFileInfoAsync", lua_ge_ArmatureDataManager_addArmatureFileInfoAsync}});
    luaExtendClass(L, "ges.Bone",
                   {{"setIgnoreMovementBoneData", lua_ge_Bone_setIgnoreMovementBoneData},
                    {"getIgnoreMovementBoneData", lua_ge_Bone_getIgnoreMovementBoneData}});
    luaExtendClass(L, kCacheType, {{"getInstance", lua_ge_ActionTimelineCache_getInstance}});
    luaExtendClass(L, "ges.ActionTimeline", {{"setFrameEventCallFunc", lua_ge_ActionTimeline_setFrameEventCallFunc}});
    luaExtendClass(L, "ge.StudioLoader", {{"createTimeline", lua_ge_StudioLoader_createTimeline}});
    luaRegisterModule(L, "ges", {registerCustomGUIReaderClass});
    guardSingletonDestroy(L, "ges.SceneReader");
    lua_settop(L, top);
    return 1;
}

} // namespace ge
