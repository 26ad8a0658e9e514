// CAppSettings members that reach above the settings: music by the plaza's state and the
// script host's set-up (modules, the cxx_ game API, the packaged scripts' key). Main thread only.
#include "client/settings/CAppSettings.h"

#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "client/data/CPlazaData.h"
#include "client/game/CxxFunctions.h"
#include "client/settings/CBuildSettings.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaNetworkModule.h"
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
} // namespace

void CAppSettings::RegisterLuaModules() {
    ge::LuaEngine* engine = appSettingsInstallLuaEngine();
    if (!engine || !engine->luaStack()) return;
    lua_State* L = engine->luaStack()->luaState();
    // In this order: simple audio, network, builder reader, studio, UI widgets, extension
    // controls, Spine, 3D, experimental audio; each joins here as its bindings are built.
    ge::registerLuaNetworkModule(L);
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
        ge::log("CAppSettings: no script key and sign are configured; encrypted scripts will not load");
        return false;
    }
    engine->luaStack()->setScriptKeyAndSign(key.data(), static_cast<int>(key.size()), sign.data(),
                                            static_cast<int>(sign.size()));
    return true;
}
