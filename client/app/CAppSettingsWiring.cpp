// CAppSettings members that reach above the settings: music by the plaza's state and the
// script host's set-up (modules, the scripts' error handler, the cxx_ game API, the packaged
// scripts' key). Main thread only.
#include "client/settings/CAppSettings.h"

#include <lua.hpp>

#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "client/data/CPlazaData.h"
#include "client/game/CxxFunctions.h"
#include "client/settings/CBuildSettings.h"
#include "scripting/lua/LuaAppModules.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

// [SECTION] Music by state

void CAppSettings::PlayMusicByState() {
    if (!m_musicOn) return;
    CPlazaData* plaza = CPlazaData::GetInstance();
    const int32_t status = plaza ? plaza->GetPlazaStatus() : 0;
    if (status == 1) {
        sound::SimpleAudioEngine::getInstance()->playBackgroundMusic("bg_plaza.mp3", true);
    } else if (status == 2) {
        sound::SimpleAudioEngine::getInstance()->playBackgroundMusic("bg_room.mp3", true);
    }
}

void CAppSettings::StopMusicByState() {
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

// Writes its one argument at error level; the scripts' message handler reports through it.
int appSettingsLogScriptError(lua_State* L) {
    const char* text = lua_tostring(L, 1);
    ge::logError("%s", text ? text : "(no message)");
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
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, kAppSettingsScriptErrorHandler, sizeof kAppSettingsScriptErrorHandler - 1,
                        "=script error handler") == 0) {
        lua_pushcfunction(L, appSettingsLogScriptError);
        lua_pcall(L, 1, 0, 0);
    }
    lua_settop(L, top);
}
} // namespace

void CAppSettings::RegisterLuaModules() {
    ge::LuaEngine* engine = appSettingsInstallLuaEngine();
    if (!engine || !engine->luaStack()) return;
    lua_State* L = engine->luaStack()->luaState();
    appSettingsInstallScriptErrorHandler(L);
    ge::registerApplicationModules(L);
}

void CAppSettings::RegisterGameScriptApi() {
    ge::LuaEngine* engine = appSettingsInstallLuaEngine();
    if (!engine || !engine->luaStack()) return;
    RegisterCxxFunctions(engine->luaStack()->luaState());
}

bool CAppSettings::SetScriptKey() {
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
