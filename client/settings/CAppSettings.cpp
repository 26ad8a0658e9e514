// CAppSettings: the single instance, cfg.json with passwords moved to the credential store and
// the sound helpers. What reaches the plaza data and the script host goes to the application's
// host (client/app/AppSettingsHost). Main thread only.
// Sections: Screen metrics; Sound switches and helpers; Settings file; Update switches; The
// application's host.
#include "client/settings/CAppSettings.h"

#include <cerrno>
#include <cstdio>

#include "audio/AudioEngine.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "client/base/CommonHelpers.h"
#include "client/settings/CCredentialStore.h"
#include "client/settings/IAppSettingsHost.h"
#include "base/FileUtils.h"

namespace {
// Keeps the client's settings in one value map, loaded from and written back to cfg.json, while
// passwords go to a separate credential store. LoadConfig has to run first: it sets the path
// without which SaveConfig and the client's own credential store do nothing. Flag setters write
// the whole map at once, whereas removing an account changes memory only until someone saves. The
// same object holds the screen metrics used for placing dialogs, plays sounds according to the
// switches, and forwards music and script calls to an installed host.
CAppSettings* g_appSettingsInstance = nullptr;
// Null until SetHost is called; nothing here deletes it.
IAppSettingsHost* g_appSettingsHost = nullptr;

// A call to the host without one does nothing, with a warning naming the call.
IAppSettingsHost* appSettingsHostFor(const char* call) {
    if (!g_appSettingsHost) ge::logWarning("CAppSettings: %s: no application host is installed", call);
    return g_appSettingsHost;
}

// In the map, "accounts" is a list of maps with "name" and "pwd", oldest first, and "login" is a
// map of flags.
constexpr const char* kAppSettingsAccounts = "accounts";
constexpr const char* kAppSettingsLogin = "login";
constexpr const char* kAppSettingsName = "name";
constexpr const char* kAppSettingsPwd = "pwd";
constexpr const char* kAppSettingsFile = "cfg.json";
constexpr const char* kAppSettingsShareFormat = "%s好玩不打烊！推荐好友下载并注册游戏可获取大量金币哦！";
constexpr const char* kAppSettingsDisplayName = "我爱墨岚游戏中心";

// An entry that is not a map, or has no name, reads as an empty name, so a damaged list cannot
// break the callers.
std::string appSettingsAccountName(const ge::Value& entry) {
    if (entry.getType() != ge::Value::Type::MAP) return std::string();
    const ge::ValueMap& map = entry.asValueMap();
    auto it = map.find(kAppSettingsName);
    return it == map.end() ? std::string() : it->second.asString();
}
} // namespace

// Constructed during static initialisation, so GetInstance gives null to code that runs before
// this constructor or after the destructor.
static CAppSettings g_appSettings;

CAppSettings::CAppSettings() {
    // The defaults hold until LoadConfig replaces them with the stored values.
    for (const tagSwitchRecord& record : GetSwitchRecords()) m_switchOn[record.which] = record.byDefault;
    // The first instance stays the registered one; a further instance does not replace it.
    if (!g_appSettingsInstance) {
        g_appSettingsInstance = this;
    }
    // Both texts are the client's own UTF-8, so nothing is converted.
    char share[512];
    snprintf(share, sizeof(share), kAppSettingsShareFormat, kAppSettingsDisplayName);
    m_shareText = share;
}

CAppSettings::~CAppSettings() {
    if (g_appSettingsInstance == this) {
        g_appSettingsInstance = nullptr;
    }
}

CAppSettings* CAppSettings::GetInstance() { return g_appSettingsInstance; }

// [SECTION] Screen metrics

void CAppSettings::InitScreenMetrics() {
    ge::Director* director = ge::Director::getInstance();
    // Without a director the metrics keep the values they had.
    if (!director) return;
    const ge::Size win = director->getWinSize();
    const ge::Size visible = director->getVisibleSize();
    const ge::Vec2 origin = director->getVisibleOrigin();
    SetScreenMetrics(win.width, win.height, visible.width, visible.height, origin.x, origin.y);
}

void CAppSettings::SetScreenMetrics(float winWidth, float winHeight, float visibleWidth, float visibleHeight,
                                    float originX, float originY) {
    m_winWidth = winWidth;
    m_winHeight = winHeight;
    m_visibleWidth = visibleWidth;
    m_visibleHeight = visibleHeight;
    m_originX = originX;
    m_originY = originY;
    // No view yet means no visible area: keep the ratios at 0 rather than dividing by it.
    m_ratioX = visibleWidth != 0.0f ? winWidth / visibleWidth : 0.0f;
    m_ratioY = visibleHeight != 0.0f ? winHeight / visibleHeight : 0.0f;
}

void CAppSettings::GetVisibleSize(float& width, float& height) const {
    width = m_visibleWidth;
    height = m_visibleHeight;
}

// The visible width and the ratio cancel out, so the fraction is of the window's width. With a
// window of 1136, a visible width of 960, origin 88, offset 10 and fraction 0.5, the result is 88
// + 10 + 568 = 666. A fraction of 0 leaves just the origin and the offset.
float CAppSettings::GetPosX(float offset, float fraction) const {
    return m_originX + offset + m_visibleWidth * fraction * m_ratioX;
}

// As GetPosX, with the fraction taken of the window's height.
float CAppSettings::GetPosY(float offset, float fraction) const {
    return m_originY + offset + m_visibleHeight * fraction * m_ratioY;
}

// [SECTION] Sound switches and helpers

void CAppSettings::PlayClickEffect() {
    // Played once, at normal pitch, centred and at full gain.
    if (IsEffectOn()) sound::SimpleAudioEngine::getInstance()->playEffect("effect_click_1.mp3", false, 1.0f, 0.0f, 1.0f);
}

void CAppSettings::PlayHornEffect() {
    if (IsEffectOn()) sound::SimpleAudioEngine::getInstance()->playEffect("effect_horn.mp3", false, 1.0f, 0.0f, 1.0f);
}

void CAppSettings::PlayPlazaMusic() {
    // The music loops. The switch is looked at only when the music starts; SetSwitch does not stop
    // what is already playing.
    if (IsMusicOn()) sound::SimpleAudioEngine::getInstance()->playBackgroundMusic(kPlazaMusic, true);
}

void CAppSettings::PlayRoomMusic() {
    if (IsMusicOn()) sound::SimpleAudioEngine::getInstance()->playBackgroundMusic(kRoomMusic, true);
}

namespace {

// The plaza and the room stop the music they started, not music a game started since (the
// game's scene is pushed over the room, whose exit comes a frame after the game's first calls).
void StopOwnMusic(const char* file) {
    const sound::PlatformSimpleAudioEngine* platform = sound::PlatformSimpleAudioEngine::existingEngine();
    const std::string playing = platform ? platform->backgroundMusicFile() : std::string();
    // The engine's file name is compared with the resolved path, since the constant alone is a
    // relative name. If no name is known, the stop goes ahead.
    if (!playing.empty() && playing != ge::FileUtils::getInstance()->fullPathForFilename(file)) return;
    sound::SimpleAudioEngine::getInstance()->stopBackgroundMusic(false);
}

} // namespace

void CAppSettings::StopPlazaMusic() { StopOwnMusic(kPlazaMusic); }

void CAppSettings::StopRoomMusic() { StopOwnMusic(kRoomMusic); }

void CAppSettings::StopAllSounds() {
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    audio->stopAllEffects();
    audio->stopBackgroundMusic(false);
    // This engine keeps its own sounds, which the two calls above do not reach.
    ge::experimental::AudioEngine::stopAll();
}

// [SECTION] Settings file

void CAppSettings::LoadConfig() {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    m_configPath = GetWritablePath() + kAppSettingsFile;
    // The credential file lies beside cfg.json, wherever the writable folder is now.
    m_ownCredentials.reset();
    m_store = files ? files->getValueMapFromFile(m_configPath) : ge::ValueMap();

    // MigrateClearPasswords reads this section as a list without checking its type, so a missing
    // or wrongly typed value is replaced with an empty list first.
    auto accounts = m_store.find(kAppSettingsAccounts);
    if (accounts == m_store.end() || accounts->second.getType() != ge::Value::Type::VECTOR) {
        m_store.erase(kAppSettingsAccounts);
        m_store[kAppSettingsAccounts] = ge::Value(ge::ValueVector());
    }
    auto login = m_store.find(kAppSettingsLogin);
    if (login == m_store.end() || login->second.getType() != ge::Value::Type::MAP) {
        m_store.erase(kAppSettingsLogin);
        m_store[kAppSettingsLogin] = ge::Value(ge::ValueMap());
    }

    // An older file kept passwords in the clear: move them to the credential store and
    // write the file again so that the clear copy leaves the disk.
    if (MigrateClearPasswords()) SaveConfig();

    // Runs after the login section is in shape; a switch the file does not name gets its record's
    // default.
    for (const tagSwitchRecord& record : GetSwitchRecords())
        m_switchOn[record.which] = GetSwitchConfig(record.which);
}

// Changes the map in memory only and returns whether anything moved, so the caller knows to save.
// It needs m_configPath to be set, or there may be no store to move to.
bool CAppSettings::MigrateClearPasswords() {
    bool moved = false;
    for (ge::Value& entry : m_store[kAppSettingsAccounts].asValueVector()) {
        if (entry.getType() != ge::Value::Type::MAP) continue;
        ge::ValueMap& account = entry.asValueMap();
        auto pwd = account.find(kAppSettingsPwd);
        // An empty password was moved earlier or never kept; passing it on would overwrite the one
        // in the store.
        if (pwd == account.end() || pwd->second.asString().empty()) continue;
        const std::string name = appSettingsAccountName(entry);
        ICredentialStore* store = GetCredentialStore();
        if (!store || !store->SetPassword(name, pwd->second.asString())) {
            // Keep the old copy rather than lose the password; reads fall back to it.
            continue;
        }
        // Blanked only once the store has accepted the password, so one copy exists at every
        // moment.
        pwd->second = ge::Value(std::string());
        moved = true;
    }
    return moved;
}

namespace {

// Both a full disk and a used-up user quota count as full storage.
bool appSettingsStorageFull(int cause) { return cause == ENOSPC || cause == EDQUOT; }

} // namespace

bool CAppSettings::SaveConfig() {
    // No path means LoadConfig has not run; writing is refused.
    if (m_configPath.empty()) return false;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (files && files->writeToFile(m_store, m_configPath)) return true;
    // errno is read before the log call, which could change it. A successful save leaves
    // m_storageFull alone, and AddAccount relies on that.
    m_storageFull = appSettingsStorageFull(errno);
    ge::logWarning("CAppSettings: could not write %s", m_configPath.c_str());
    return false;
}

ge::ValueMap& CAppSettings::LoginMap() {
    // Indexing creates a missing entry, which then fails the type check and becomes an empty map.
    // The returned reference points into m_store, so writes through it change the settings
    // directly.
    ge::Value& login = m_store[kAppSettingsLogin];
    if (login.getType() != ge::Value::Type::MAP) login = ge::Value(ge::ValueMap());
    return login.asValueMap();
}

// Returns the fallback when the section or the key is absent; a stored false is returned as false.
// Being const, it does not create the section as LoginMap does.
bool CAppSettings::GetLoginFlag(const char* key, bool missing) const {
    auto login = m_store.find(kAppSettingsLogin);
    if (login == m_store.end() || login->second.getType() != ge::Value::Type::MAP) return missing;
    const ge::ValueMap& map = login->second.asValueMap();
    auto it = map.find(key);
    return it == map.end() ? missing : it->second.asBool();
}

void CAppSettings::SetLoginFlag(const char* key, bool on) {
    LoginMap()[key] = ge::Value(on);
    // The result is not passed on: if the write fails, the new value still holds in memory.
    SaveConfig();
}

const std::vector<CAppSettings::tagSwitchRecord>& CAppSettings::GetSwitchRecords() {
    // Records are looked up by switch value as an index, so each must stand at the position equal
    // to its emSwitch value. A function-local static is built on first use, which the constructor
    // needs because it runs during static initialisation.
    static const std::vector<tagSwitchRecord> records = {
        {kSwitchMusic, "music", true, "背景音乐"},
        {kSwitchEffect, "effect", true, "游戏音效"},
        {kSwitchShake, "shake", true, "震动"},
    };
    return records;
}

void CAppSettings::SetSwitch(emSwitch which, bool on) {
    m_switchOn[which] = on;
    SetSwitchConfig(which, on);
}

// Changes the stored flag only; m_switchOn follows through SetSwitch or the next LoadConfig.
void CAppSettings::SetSwitchConfig(emSwitch which, bool on) { SetLoginFlag(GetSwitchRecords()[which].key, on); }

bool CAppSettings::GetSwitchConfig(emSwitch which) const {
    const tagSwitchRecord& record = GetSwitchRecords()[which];
    return GetLoginFlag(record.key, record.byDefault);
}

bool CAppSettings::GetMusicConfig() const { return GetSwitchConfig(kSwitchMusic); }
bool CAppSettings::GetEffectConfig() const { return GetSwitchConfig(kSwitchEffect); }
bool CAppSettings::GetShakeConfig() const { return GetSwitchConfig(kSwitchShake); }
// Unlike the sound and shake switches, this and automatic login are off until the player turns
// them on.
bool CAppSettings::GetRememberPwd() const { return GetLoginFlag("rempwd", false); }
bool CAppSettings::GetAutoLogin() const { return GetLoginFlag("auto", false); }
void CAppSettings::SetMusicConfig(bool on) { SetSwitchConfig(kSwitchMusic, on); }
void CAppSettings::SetEffectConfig(bool on) { SetSwitchConfig(kSwitchEffect, on); }
void CAppSettings::SetShakeConfig(bool on) { SetSwitchConfig(kSwitchShake, on); }
void CAppSettings::SetRememberPwd(bool on) { SetLoginFlag("rempwd", on); }
void CAppSettings::SetAutoLogin(bool on) { SetLoginFlag("auto", on); }

// Hands out the live list, so changes made through it reach the disk only with the next
// SaveConfig.
ge::ValueVector& CAppSettings::GetAccounts() {
    ge::Value& accounts = m_store[kAppSettingsAccounts];
    if (accounts.getType() != ge::Value::Type::VECTOR) accounts = ge::Value(ge::ValueVector());
    return accounts.asValueVector();
}

void CAppSettings::SetCredentialStore(ICredentialStore* store) { m_credentials = store; }

ICredentialStore* CAppSettings::GetCredentialStore() {
    // A store set from outside takes precedence; setting null goes back to the client's own file
    // store.
    if (m_credentials) return m_credentials;
    // Created on first use and only once the path is known. Until then the result is null, so
    // callers check it.
    if (!m_ownCredentials && !m_configPath.empty()) {
        m_ownCredentials.reset(new CFileCredentialStore(GetWritablePath() + CFileCredentialStore::kFileName));
    }
    return m_ownCredentials.get();
}

// The store is asked first. The entry's own "pwd" is the fallback for an account whose password
// could not be moved.
std::string CAppSettings::StoredPassword(const ge::ValueMap& account) {
    auto name = account.find(kAppSettingsName);
    std::string password;
    ICredentialStore* store = GetCredentialStore();
    if (name != account.end() && store && store->GetPassword(name->second.asString(), password)) return password;
    auto pwd = account.find(kAppSettingsPwd);
    return pwd == account.end() ? std::string() : pwd->second.asString();
}

void CAppSettings::GetAccount(int index, std::string& name, std::string& password) {
    name.clear();
    password.clear();
    ge::ValueVector& accounts = GetAccounts();
    // The negative check comes first, because the cast would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= accounts.size()) return;
    const ge::Value& entry = accounts[static_cast<size_t>(index)];
    if (entry.getType() != ge::Value::Type::MAP) return;
    name = appSettingsAccountName(entry);
    password = StoredPassword(entry.asValueMap());
}

void CAppSettings::GetLastAccount(std::string& name, std::string& password) {
    ge::ValueVector& accounts = GetAccounts();
    if (accounts.empty()) return;
    // AddAccount appends, so the last entry is the account added most recently. With an empty list
    // the caller's strings stay as they were.
    const ge::Value& entry = accounts.back();
    if (entry.getType() != ge::Value::Type::MAP) return;
    name = appSettingsAccountName(entry);
    password = StoredPassword(entry.asValueMap());
}

bool CAppSettings::AddAccount(const std::string& name, const std::string& password) {
    bool passwordKept = true;
    // Removing the old entry first moves a known account to the end and frees its place, so adding
    // it again to a full list drops nobody else.
    RemoveAccountByName(name);
    ge::ValueVector& accounts = GetAccounts();
    if (accounts.size() >= kMaxAccounts) {
        // The dropped account's password goes with it.
        const std::string dropped = appSettingsAccountName(accounts.front());
        accounts.erase(accounts.begin());
        ICredentialStore* store = GetCredentialStore();
        if (store && !dropped.empty() && dropped != name) store->RemovePassword(dropped);
    }
    ge::ValueMap entry;
    entry[kAppSettingsName] = ge::Value(name);
    // The password never enters the map here, so SaveConfig cannot write it to cfg.json.
    entry[kAppSettingsPwd] = ge::Value(std::string());
    accounts.push_back(ge::Value(std::move(entry)));
    ICredentialStore* store = GetCredentialStore();
    if (store) {
        if (password.empty()) {
            // An empty password means none is to be kept, so an older stored one is removed as
            // well.
            store->RemovePassword(name);
        } else if (!store->SetPassword(name, password)) {
            passwordKept = false;
            // Taken before the warning is logged, since logging can change errno.
            const bool full = appSettingsStorageFull(errno);
            ge::logWarning("CAppSettings: the password of an account could not be kept");
            m_storageFull = full;
        }
    }
    // A full storage found by either write is the one the player hears of.
    const bool passwordFull = !passwordKept && m_storageFull;
    // SaveConfig may overwrite m_storageFull when it fails, which is why the password's result was
    // set aside first.
    const bool configKept = SaveConfig();
    // If the password hits a full disk but the config is written, the flag stays true and the call
    // returns false. If both succeed, a flag left from an earlier failure is cleared.
    m_storageFull = passwordFull || (!configKept && m_storageFull);
    return passwordKept && configKept;
}

void CAppSettings::RemoveAccount(int index) {
    ge::ValueVector& accounts = GetAccounts();
    if (index < 0 || static_cast<size_t>(index) >= accounts.size()) return;
    // Copied before the erase, which destroys the entry the name comes from. The list is not saved
    // here; that is left to the caller.
    const std::string name = appSettingsAccountName(accounts[static_cast<size_t>(index)]);
    accounts.erase(accounts.begin() + index);
    ICredentialStore* store = GetCredentialStore();
    if (store) store->RemovePassword(name);
}

void CAppSettings::RemoveAccountByName(const std::string& name) {
    ge::ValueVector& accounts = GetAccounts();
    for (size_t i = 0; i < accounts.size(); ++i) {
        // The type check matters for an empty name, which would otherwise match entries that are
        // not maps.
        if (accounts[i].getType() == ge::Value::Type::MAP && appSettingsAccountName(accounts[i]) == name) {
            RemoveAccount(static_cast<int>(i));
            // Only the first match goes; returning at once also avoids walking on with shifted
            // indices.
            return;
        }
    }
}

// [SECTION] Update switches

bool CAppSettings::ShouldCheckHotUpdate() const { return !(m_debugMode && m_debugSkipUpdate) && m_hotUpdateEnabled; }

// [SECTION] The application's host

IAppSettingsHost* CAppSettings::SetHost(IAppSettingsHost* host) {
    // The previous host is returned so that a caller can put it back later.
    IAppSettingsHost* previous = g_appSettingsHost;
    g_appSettingsHost = host;
    return previous;
}

IAppSettingsHost* CAppSettings::GetHost() { return g_appSettingsHost; }

void CAppSettings::PlayMusicByState() {
    // Checked before the host, so switched-off music causes no warning about a missing one.
    if (!IsMusicOn()) return;
    if (IAppSettingsHost* host = appSettingsHostFor("PlayMusicByState")) host->PlayMusicByState();
}

void CAppSettings::StopMusicByState() {
    // The switch is not consulted, so music can still be stopped after it has been turned off.
    if (IAppSettingsHost* host = appSettingsHostFor("StopMusicByState")) host->StopMusicByState();
}

void CAppSettings::RegisterLuaModules() {
    // Without a host the request is dropped, not queued, so the host has to be installed before
    // this call.
    if (IAppSettingsHost* host = appSettingsHostFor("RegisterLuaModules")) host->RegisterLuaModules();
}

void CAppSettings::RegisterGameScriptApi() {
    if (IAppSettingsHost* host = appSettingsHostFor("RegisterGameScriptApi")) host->RegisterGameScriptApi();
}

bool CAppSettings::SetScriptKey() {
    IAppSettingsHost* host = appSettingsHostFor("SetScriptKey");
    // False means either that there is no host or that the host reported failure.
    return host && host->SetScriptKey();
}
