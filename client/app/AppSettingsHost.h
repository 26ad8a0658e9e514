// AppSettingsHost: the application's answer to what the settings reach above themselves: music
// by the plaza's state and the script host's set-up. The application installs it for its life.
// Main thread only.
#pragma once

#include "client/settings/IAppSettingsHost.h"

class AppSettingsHost : public IAppSettingsHost {
public:
    void PlayMusicByState() override;
    void StopMusicByState() override;
    void RegisterLuaModules() override;
    void RegisterGameScriptApi() override;
    bool SetScriptKey() override;
};
