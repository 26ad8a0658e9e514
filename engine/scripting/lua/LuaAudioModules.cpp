// The two audio modules of the script API: the simple audio engine (generated only) and the
// newer audio engine, whose profile fields and finish callback are written by hand.
// Main thread only.
#include <lua.hpp>

#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "LuaAppModules.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaSingletonGuards.h"
#include "LuaStack.h"
#include "audio/AudioEngine.h"
#include "generated/LuaGeneratedModules.h"
#include "tolua_fix.h"

namespace ge {
namespace lua_audio_manual {
namespace {

using experimental::AudioEngine;
using experimental::AudioProfile;

constexpr const char* kProfileType = "geexp.AudioProfile";

// The stack of L while the state is still the script engine's, else null.
LuaStack* liveStack(lua_State* L) {
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    return stack && stack->luaState() == L ? stack : nullptr;
}

// A finish handler held by the callback the audio engine keeps: it runs at most once and is
// released after it ran, or when the engine drops the callback (an id that is not playing, a
// sound that never ends before the engine itself ends).
struct FinishHandler {
    FinishHandler(lua_State* state, int id) : L(state), handler(id) {}
    FinishHandler(const FinishHandler&) = delete;
    FinishHandler& operator=(const FinishHandler&) = delete;
    ~FinishHandler() {
        if (handler && liveStack(L)) toluafix_remove_function(L, handler);
    }

    void run(int audioID, const std::string& path) {
        LuaStack* stack = liveStack(L);
        if (!handler || !stack) return;
        // Taken before the call: a second report, even from inside the handler, finds none.
        const int id = handler;
        handler = 0;
        stack->pushInt(audioID);
        stack->pushString(path.c_str(), static_cast<int>(path.size()));
        stack->callHandler(id, 2);
        if (liveStack(L)) toluafix_remove_function(L, id);
    }

    lua_State* L;
    int handler;
};

int lua_ge_audioengine_AudioEngine_setFinishCallback(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorArgumentCountStatic(L, "geexp.AudioEngine:setFinishCallback", argc, 2);
    int audioID = 0;
    if (!luaval_to_int32(L, 2, &audioID, "geexp.AudioEngine:setFinishCallback")) return 0;
    const int handler = toluafix_ref_function(L, 3, 0);
    if (!handler) {
        // Not a function: the instance keeps no callback.
        AudioEngine::setFinishCallback(audioID, nullptr);
        return 0;
    }
    // Kept on the engine's state: a coroutine that registered it may be gone when it finishes.
    auto owned = std::make_shared<FinishHandler>(luaEngineStateOf(L), handler);
    AudioEngine::setFinishCallback(audioID,
                                   [owned](int id, const std::string& path) { owned->run(id, path); });
    return 0;
}

AudioProfile* profileSelf(lua_State* L, const char* functionName) {
    return static_cast<AudioProfile*>(luaSelfPointer(L, kProfileType, functionName));
}

// The fields' setters act only on exactly the object and one value of a type they take.
bool setterGetsOneValue(lua_State* L) { return lua_gettop(L) == 2; }

int lua_get_AudioProfile_name(lua_State* L) {
    const std::string& name = profileSelf(L, "lua_get_AudioProfile_name")->name;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int lua_set_AudioProfile_name(lua_State* L) {
    AudioProfile* self = profileSelf(L, "lua_set_AudioProfile_name");
    // A number becomes its text; other values leave the name as it is.
    if (!setterGetsOneValue(L) || !lua_isstring(L, 2)) return 0;
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    self->name.assign(text, length);
    return 0;
}

int lua_get_AudioProfile_maxInstances(lua_State* L) {
    lua_pushnumber(L, profileSelf(L, "lua_get_AudioProfile_maxInstances")->maxInstances);
    return 1;
}

int lua_set_AudioProfile_maxInstances(lua_State* L) {
    AudioProfile* self = profileSelf(L, "lua_set_AudioProfile_maxInstances");
    if (!setterGetsOneValue(L) || !lua_isnumber(L, 2)) return 0;
    const double value = lua_tonumber(L, 2);
    // The fraction is dropped; a value no unsigned int holds (negative, not a number, too
    // large) is pinned to the nearest one instead of being converted out of range.
    if (!(value > 0))
        self->maxInstances = 0;
    else if (value >= static_cast<double>(UINT_MAX))
        self->maxInstances = UINT_MAX;
    else
        self->maxInstances = static_cast<unsigned int>(value);
    return 0;
}

int lua_get_AudioProfile_minDelay(lua_State* L) {
    lua_pushnumber(L, profileSelf(L, "lua_get_AudioProfile_minDelay")->minDelay);
    return 1;
}

int lua_set_AudioProfile_minDelay(lua_State* L) {
    AudioProfile* self = profileSelf(L, "lua_set_AudioProfile_minDelay");
    if (setterGetsOneValue(L) && lua_isnumber(L, 2)) self->minDelay = lua_tonumber(L, 2);
    return 0;
}

int registerProfileFields(lua_State* L) {
    tolua_beginmodule(L, "AudioProfile");
    tolua_variable(L, "name", lua_get_AudioProfile_name, lua_set_AudioProfile_name);
    tolua_variable(L, "maxInstances", lua_get_AudioProfile_maxInstances, lua_set_AudioProfile_maxInstances);
    tolua_variable(L, "minDelay", lua_get_AudioProfile_minDelay, lua_set_AudioProfile_minDelay);
    tolua_endmodule(L);
    return 0;
}

} // namespace
} // namespace lua_audio_manual

int registerSoundModule(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    const int top = lua_gettop(L);
    registerGeneratedSoundModule(L);
    guardSingletonDestroy(L, "ge.SimpleAudioEngine");
    lua_settop(L, top);
    return 1;
}

int registerAudioEngineModuleExtras(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    const int top = lua_gettop(L);
    registerGeneratedAudioEngineModule(L);
    luaRegisterModule(L, "geexp", {lua_audio_manual::registerProfileFields});
    luaExtendClass(L, "geexp.AudioEngine",
                   {{"setFinishCallback", lua_audio_manual::lua_ge_audioengine_AudioEngine_setFinishCallback}});
    lua_settop(L, top);
    return 1;
}

} // namespace ge
