// IAppSettingsHost: what the settings do above their own layer, answered by the application:
// the music of the plaza's state (the plaza data) and the script host's set-up (the engine's
// Lua stack, the game bridge's cxx_ API, the packaged scripts' key). Main thread only.
#pragma once

class IAppSettingsHost {
public:
    // The music of the plaza's state (plaza or room), when the music switch is on.
    virtual void PlayMusicByState() = 0;
    virtual void StopMusicByState() = 0;
    virtual void RegisterLuaModules() = 0;
    virtual void RegisterGameScriptApi() = 0;
    // False when nothing was handed (no key or sign configured, no script engine).
    virtual bool SetScriptKey() = 0;

protected:
    ~IAppSettingsHost() = default;
};
