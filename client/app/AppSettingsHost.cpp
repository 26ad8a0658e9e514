// AppSettingsHost: music by the plaza's state and the script host's set-up (modules, the
// scripts' error handler, the cxx_ game API, the packaged scripts' key). Main thread only.
#include "client/app/AppSettingsHost.h"

#include <lua.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "client/data/CPlazaData.h"
#include "client/game/CxxFunctions.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CBuildSettings.h"
#include "scripting/lua/LuaAppModules.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

// [SECTION] Music by state

void AppSettingsHost::PlayMusicByState() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    const int32_t status = plaza ? plaza->GetPlazaStatus() : 0;
    if (status == 1) {
        sound::SimpleAudioEngine::getInstance()->playBackgroundMusic(CAppSettings::kPlazaMusic, true);
    } else if (status == 2) {
        sound::SimpleAudioEngine::getInstance()->playBackgroundMusic(CAppSettings::kRoomMusic, true);
    }
}

void AppSettingsHost::StopMusicByState() {
    CPlazaData* plaza = CPlazaData::GetInstance();
    const int32_t status = plaza ? plaza->GetPlazaStatus() : 0;
    if (status == 1 || status == 2) sound::SimpleAudioEngine::getInstance()->stopBackgroundMusic(false);
}

// [SECTION] Script host set-up

namespace {
ge::LuaEngine* appSettingsInstallLuaEngine() {
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    if (engine) ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
    return engine;
}

// How often each script error came since it was written whole. A handler that fails every frame
// is written once, then counted: the count is written at its 10th, 100th, 1000th... repeat. An
// error that has not come for a while is written whole again (the same broken script at the next
// start, say). Messages of many kinds (a changing number in each) are forgotten past a few dozen.
struct ScriptErrorSeen {
    uint64_t repeats = 0;
    std::chrono::steady_clock::time_point last;
};
std::unordered_map<std::string, ScriptErrorSeen> g_scriptErrorsSeen;
constexpr size_t kScriptErrorsRemembered = 64;
constexpr std::chrono::seconds kScriptErrorQuiet{2};

// Writes its one argument at error level; the scripts' message handler reports through it.
int appSettingsLogScriptError(lua_State* L) {
    const char* given = lua_tostring(L, 1);
    const std::string text = given ? given : "(no message)";
    const std::string message = text.substr(0, text.find("\nstack traceback:"));
    const auto now = std::chrono::steady_clock::now();
    auto seen = g_scriptErrorsSeen.find(message);
    if (seen == g_scriptErrorsSeen.end() || now - seen->second.last > kScriptErrorQuiet) {
        if (seen == g_scriptErrorsSeen.end() && g_scriptErrorsSeen.size() >= kScriptErrorsRemembered)
            g_scriptErrorsSeen.clear();
        g_scriptErrorsSeen[message] = ScriptErrorSeen{0, now};
        ge::logError("%s", text.c_str());
        return 0;
    }
    seen->second.last = now;
    const uint64_t repeats = ++seen->second.repeats;
    uint64_t mark = 10;
    while (mark < repeats && mark <= UINT64_MAX / 10) mark *= 10;
    if (repeats == mark) {
        ge::logError("the same script error came %llu more times: %s", static_cast<unsigned long long>(repeats),
                     message.c_str());
    }
    return 0;
}

// The stack keeps script errors to itself, so this message handler is where they show: the
// run-time errors of every protected call and the compile errors `require` raises, each with
// its traceback. A script that defines its own handler replaces it.
constexpr char kAppSettingsScriptErrorHandler[] =
    "local logError = ...\n"
    "function __G__TRACKBACK__(msg)\n"
    "    logError('script error: ' .. debug.traceback(tostring(msg), 2))\n"
    "    return msg\n"
    "end\n";

void appSettingsInstallScriptErrorHandler(lua_State* L) {
    g_scriptErrorsSeen.clear();
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, kAppSettingsScriptErrorHandler, sizeof kAppSettingsScriptErrorHandler - 1,
                        "=script error handler") == 0) {
        lua_pushcfunction(L, appSettingsLogScriptError);
        lua_pcall(L, 1, 0, 0);
    }
    lua_settop(L, top);
}
} // namespace

void AppSettingsHost::RegisterLuaModules() {
    ge::LuaEngine* engine = appSettingsInstallLuaEngine();
    if (!engine || !engine->luaStack()) return;
    lua_State* L = engine->luaStack()->luaState();
    appSettingsInstallScriptErrorHandler(L);
    ge::registerApplicationModules(L);
}

void AppSettingsHost::RegisterGameScriptApi() {
    ge::LuaEngine* engine = appSettingsInstallLuaEngine();
    if (!engine || !engine->luaStack()) return;
    RegisterCxxFunctions(engine->luaStack()->luaState());
}

bool AppSettingsHost::SetScriptKey() {
    ge::LuaEngine* engine = appSettingsInstallLuaEngine();
    if (!engine || !engine->luaStack()) return false;
    const CBuildSettings& build = CBuildSettings::GetInstance();
    const std::string key = build.Get("scriptKey");
    const std::string sign = build.Get("scriptSign");
    if (key.empty() || sign.empty()) {
        ge::logWarning("CAppSettings: no script key and sign are configured; encrypted scripts will not load");
        return false;
    }
    engine->luaStack()->setScriptKeyAndSign(key.data(), static_cast<int>(key.size()), sign.data(),
                                            static_cast<int>(sign.size()));
    return true;
}
