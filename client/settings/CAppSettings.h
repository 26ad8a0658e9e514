// CAppSettings: the process-wide settings of the lobby client: screen metrics, the sound
// switches and the helpers that obey them, cfg.json (remembered accounts and the login
// switches, passwords kept in a credential store), the hot-update folder, the app-option
// switches, the share text, the client version and the script-host set-up. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Value.h"

class IAppSettingsHost;
class ICredentialStore;

class CAppSettings {
public:
    static constexpr uint32_t kPlazaVersion = 0x3000D;
    static constexpr size_t kMaxAccounts = 10;
    static constexpr const char* kPlazaMusic = "bg_plaza.mp3";
    static constexpr const char* kRoomMusic = "bg_room.mp3";

    // One remembered account as found while searching by name.
    struct tagAccountEntry {
        std::string name;
        std::string password;
        int32_t position;
    };

    CAppSettings();
    ~CAppSettings();
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    static CAppSettings* GetInstance();

    // [SECTION] Screen metrics
    // Reads the director's window size, visible size and visible origin.
    void InitScreenMetrics();
    // The same from given values (window and visible sizes, visible origin).
    void SetScreenMetrics(float winWidth, float winHeight, float visibleWidth, float visibleHeight, float originX,
                          float originY);
    void GetVisibleSize(float& width, float& height) const;
    float GetPosX(float offset, float fraction) const;
    float GetPosY(float offset, float fraction) const;
    float GetRatioX() const { return m_ratioX; }
    float GetRatioY() const { return m_ratioY; }

    // [SECTION] Sound switches and helpers
    // The switches a player sets, one record each: its key in cfg.json's "login" map, its
    // default and the caption the settings dialog shows beside it. The live value is read from
    // the file at LoadConfig (once, at the launch); SetSwitch sets both.
    enum emSwitch : size_t { kSwitchMusic, kSwitchEffect, kSwitchShake, kSwitchCount };
    struct tagSwitchRecord {
        emSwitch which;
        const char* key;
        bool byDefault;
        const char* caption;
    };
    // In emSwitch order, one for each.
    static const std::vector<tagSwitchRecord>& GetSwitchRecords();
    bool IsSwitchOn(emSwitch which) const { return m_switchOn[which]; }
    // The live value and the stored one (written to cfg.json at once, once it is loaded).
    void SetSwitch(emSwitch which, bool on);
    bool GetSwitchConfig(emSwitch which) const;
    // The stored value alone (the live one stays).
    void SetSwitchConfig(emSwitch which, bool on);

    bool IsMusicOn() const { return IsSwitchOn(kSwitchMusic); }
    bool IsEffectOn() const { return IsSwitchOn(kSwitchEffect); }
    bool IsShakeOn() const { return IsSwitchOn(kSwitchShake); }
    // The live value alone (the stored one stays).
    void SetMusicOn(bool on) { m_switchOn[kSwitchMusic] = on; }
    void SetEffectOn(bool on) { m_switchOn[kSwitchEffect] = on; }
    void SetShakeOn(bool on) { m_switchOn[kSwitchShake] = on; }
    void PlayClickEffect();
    void PlayHornEffect();
    void PlayPlazaMusic();
    void PlayRoomMusic();
    void StopPlazaMusic();
    void StopRoomMusic();
    // By the plaza's state; these two and the script host set-up below go to the application's
    // host (SetHost), above the plaza data and the game bridge they reach.
    void PlayMusicByState();
    void StopMusicByState();
    void StopAllSounds();

    // [SECTION] Settings file (cfg.json in the writable folder)
    void LoadConfig();
    // The real result of the write (false also before LoadConfig: there is no path yet).
    bool SaveConfig();
    // The last failed save of the settings or a password found the storage full.
    bool WasStorageFull() const { return m_storageFull; }
    bool GetMusicConfig() const;
    bool GetEffectConfig() const;
    bool GetShakeConfig() const;
    bool GetRememberPwd() const;
    bool GetAutoLogin() const;
    void SetMusicConfig(bool on);
    void SetEffectConfig(bool on);
    void SetShakeConfig(bool on);
    void SetRememberPwd(bool on);
    void SetAutoLogin(bool on);
    ge::ValueVector& GetAccounts();
    void GetAccount(int index, std::string& name, std::string& password);
    void GetLastAccount(std::string& name, std::string& password);
    // False when the account or its remembered password could not be written: the player is to
    // be told at once (WasStorageFull says whether the storage is full).
    bool AddAccount(const std::string& name, const std::string& password);
    void RemoveAccount(int index);
    void RemoveAccountByName(const std::string& name);
    const ge::ValueMap& GetStore() const { return m_store; }
    const std::string& GetConfigPath() const { return m_configPath; }
    // Where remembered passwords go (not owned); null: a file beside cfg.json, made on load.
    void SetCredentialStore(ICredentialStore* store);
    ICredentialStore* GetCredentialStore();

    // [SECTION] Update folder and switches
    void SetUpdatePath(const std::string& path) { m_updatePath = path; }
    const std::string& GetUpdatePath() const { return m_updatePath; }
    void SetUpdateDir(const std::string& dir) { m_updateDir = dir; }
    const std::string& GetUpdateDir() const { return m_updateDir; }
    void SetDebugMode(bool on) { m_debugMode = on; }
    bool IsDebugMode() const { return m_debugMode; }
    void SetDebugSkipUpdate(bool on) { m_debugSkipUpdate = on; }
    void SetIAPEnabled(bool on) { m_iapEnabled = on; }
    bool IsIAPEnabled() const { return m_iapEnabled; }
    void SetAppUpdateRequired(bool on) { m_appUpdateRequired = on; }
    bool IsAppUpdateRequired() const { return m_appUpdateRequired; }
    void SetHotUpdateEnabled(bool on) { m_hotUpdateEnabled = on; }
    bool ShouldCheckHotUpdate() const;
    void SetShareText(const std::string& text) { m_shareText = text; }
    std::string GetShareText() const { return m_shareText; }
    uint32_t GetPlazaVersion() const { return m_plazaVersion; }

    // [SECTION] Script host set-up
    // The application's answer to what the settings reach above themselves, for every settings
    // object (not owned; null: none, those calls do nothing). Gives the one it replaces.
    static IAppSettingsHost* SetHost(IAppSettingsHost* host);
    static IAppSettingsHost* GetHost();
    void RegisterLuaModules();
    void RegisterGameScriptApi();
    // Hands the packaged scripts' key and sign (build settings "scriptKey", "scriptSign") to
    // the Lua stack; false (nothing handed) when either is not configured.
    bool SetScriptKey();

private:
    bool m_storageFull = false;
    ge::ValueMap& LoginMap();
    bool GetLoginFlag(const char* key, bool missing) const;
    void SetLoginFlag(const char* key, bool on);
    std::string StoredPassword(const ge::ValueMap& account);
    bool MigrateClearPasswords();

    float m_winWidth = 0, m_winHeight = 0;
    float m_visibleWidth = 0, m_visibleHeight = 0;
    float m_originX = 0, m_originY = 0;
    float m_ratioX = 0, m_ratioY = 0;
    bool m_switchOn[kSwitchCount] = {};  // live, by emSwitch; the records' defaults at construction
    ge::ValueMap m_store;
    std::string m_configPath;
    std::string m_updatePath;
    std::string m_updateDir;
    bool m_debugMode = false;
    bool m_debugSkipUpdate = false;
    bool m_iapEnabled = true;
    bool m_appUpdateRequired = false;
    bool m_hotUpdateEnabled = false;
    std::string m_shareText;
    uint32_t m_plazaVersion = kPlazaVersion;
    ICredentialStore* m_credentials = nullptr;
    std::unique_ptr<ICredentialStore> m_ownCredentials;
};
