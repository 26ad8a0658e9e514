// Settings store: cfg.json repair and flags, accounts with passwords in the credential store,
// legacy clear passwords, sound helpers on a fake audio engine, update switch, screen
// metrics and the script key from the build settings.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/ScriptSupport.h"
#include "client/data/CPlazaData.h"
#include "client/settings/CAppSettings.h"
#include "client/settings/CBuildSettings.h"
#include "client/settings/CCredentialStore.h"
#include "client/settings/IAppSettingsHost.h"
#include "engine/base/StdoutCapture.h"
#include "engine/scripting/lua/ScriptCipher.h"
#include "platform/FileUtilsLinux.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"

#include <lua.hpp>

namespace {

namespace fs = std::filesystem;

// One recorded engine call, with the fields a call doesn't use left at zero or empty. For
// "stopMusic" the loop field holds the release flag, so a false there means stopBackgroundMusic
// was asked not to release.
struct FakeAudioCall {
    std::string what;
    std::string file;
    bool loop;
    float pitch, pan, gain;
};

// Stands in for the sound engine and lists the calls in the order they came, so a test can check
// the file, the arguments and the order without playing sound.
class FakeAudio : public sound::SimpleAudioEngine {
public:
    // The object installs itself as the engine, so a test creates it before the first sound call.
    // The destructor sets the instance to null and doesn't bring back an earlier one, so two fakes
    // must not overlap in time.
    FakeAudio() { setInstance(this); }
    ~FakeAudio() override { setInstance(nullptr); }
    void playBackgroundMusic(const char* file, bool loop) override { calls.push_back({"music", file, loop, 0, 0, 0}); }
    void stopBackgroundMusic(bool release) override { calls.push_back({"stopMusic", "", release, 0, 0, 0}); }
    // The id is 1 whatever the effect, so effects can't be told apart by it; tests look at calls
    // instead.
    unsigned int playEffect(const char* file, bool loop, float pitch, float pan, float gain) override {
        calls.push_back({"effect", file, loop, pitch, pan, gain});
        return 1;
    }
    void stopAllEffects() override { calls.push_back({"stopEffects", "", false, 0, 0, 0}); }
    std::vector<FakeAudioCall> calls;
};

// Reads in binary, so the bytes come back unchanged. A file that can't be opened gives an empty
// string and not an error.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private writable folder per test; the previous one comes back afterwards.
class SettingsFixture : public ::testing::Test {
protected:
    // Moves the writable path to a new temporary folder, after noting the old one for TearDown.
    // The fixture's settings get the in-memory credential store; a test that wants the credential
    // file makes its own CAppSettings and sets no store.
    void SetUp() override {
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        previous = files->getWritablePath();
        // mkdtemp writes the chosen name over the six X's, so this has to be a modifiable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/plaza-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The slash at the end matters: cfgPath() and the credential path are built by plain
        // joining of strings.
        dir = std::string(pattern) + "/";
        files->setWritablePath(dir);
        settings.SetCredentialStore(&credentials);
    }
    // Puts the shared FileUtils back on its old path before the folder goes. The error_code form
    // of remove_all doesn't throw on a file system error, such as a folder that can't be removed.
    void TearDown() override {
        files->setWritablePath(previous);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string cfgPath() const { return dir + "cfg.json"; }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the LoadConfig that follows.
    void writeCfg(const std::string& text) { std::ofstream(cfgPath(), std::ios::binary) << text; }
    // The body goes in as raw XML, with no escaping, which lets the cases pass entries of the
    // wrong type.
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n";
    }
    static std::string accountXml(const std::string& name, const std::string& pwd) {
        return "<dict><key>name</key><string>" + name + "</string><key>pwd</key><string>" + pwd + "</string></dict>";
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string previous;
    std::string dir;
    // Declared before settings, which is handed its address: members are destroyed in reverse
    // order, so the store outlives the settings that use it.
    CMemoryCredentialStore credentials;
    CAppSettings settings;
};

// Whatever cfg.json holds, after loading the store has an "accounts" list and a "login"
// dictionary. Entries of the wrong type are replaced by empty ones, while an unrelated key in a
// readable dictionary stays.
TEST_F(SettingsFixture, damagedOrWrongFilesGiveAnEmptyRepairedStore) {
    struct Case {
        const char* label;
        std::string text;
        // True where the text is a readable dictionary with the key "other", which the repair must
        // leave alone.
        bool keepsOther;
    };
    const std::vector<Case> cases = {
        {"no file", "", false},
        {"not a plist", "\x01\x02garbage<<<", false},
        {"root array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>", false},
        {"accounts string, login string",
         plist("<key>accounts</key><string>bob</string><key>login</key><string>x</string>"
               "<key>other</key><integer>5</integer>"),
         true},
        {"accounts dict, login array",
         plist("<key>accounts</key><dict/><key>login</key><array/><key>other</key><integer>5</integer>"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one folder, so the file of the case before has to go; otherwise "no
        // file" would not be tested after a reordering of the cases.
        fs::remove(cfgPath());
        if (!c.text.empty()) writeCfg(c.text);
        settings.LoadConfig();
        const ge::ValueMap& store = settings.GetStore();
        ASSERT_EQ(store.count("accounts"), 1u);
        EXPECT_EQ(store.at("accounts").getType(), ge::Value::Type::VECTOR);
        EXPECT_TRUE(settings.GetAccounts().empty());
        ASSERT_EQ(store.count("login"), 1u);
        EXPECT_EQ(store.at("login").getType(), ge::Value::Type::MAP);
        EXPECT_TRUE(store.at("login").asValueMap().empty());
        EXPECT_EQ(store.count("other"), c.keepsOther ? 1u : 0u);
        EXPECT_EQ(settings.GetConfigPath(), cfgPath());
        // With an empty "login" the three switches fall back to their default, which is on.
        EXPECT_TRUE(settings.IsMusicOn() && settings.IsEffectOn() && settings.IsShakeOn());
    }
    // Loading writes nothing: the missing file stays missing.
    fs::remove(cfgPath());
    settings.LoadConfig();
    EXPECT_FALSE(fs::exists(cfgPath()));
}

// The same switch may be stored as text, a number or a boolean. Of the texts tried, "false" and
// "0" mean off, while "no" counts as on; of the numbers, 0 is off and 2 is on.
TEST_F(SettingsFixture, loginEntriesReadAsBooleansNumbersAndStrings) {
    struct Case {
        const char* entry;   // plist value of "music"
        bool on;
    };
    const std::vector<Case> cases = {
        {"<string>false</string>", false}, {"<string>0</string>", false}, {"<string>no</string>", true},
        {"<integer>0</integer>", false},   {"<integer>2</integer>", true}, {"<false/>", false},
        {"<true/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        writeCfg(plist(std::string("<key>login</key><dict><key>music</key>") + c.entry + "</dict>"));
        settings.LoadConfig();
        // The first getter gives the stored value, the second the live one; loading has to bring
        // them into line.
        EXPECT_EQ(settings.GetMusicConfig(), c.on);
        EXPECT_EQ(settings.IsMusicOn(), c.on);
        // Missing entries: the sound switches on, the two login switches off.
        EXPECT_TRUE(settings.GetEffectConfig());
        EXPECT_TRUE(settings.GetShakeConfig());
        EXPECT_FALSE(settings.GetRememberPwd());
        EXPECT_FALSE(settings.GetAutoLogin());
    }
}

// Setters work on a store that was not loaded and make the "login" dictionary themselves. Saving
// then reports failure and the folder stays empty, so a stray early setter can't overwrite a
// player's file.
TEST_F(SettingsFixture, settersBeforeLoadCreateLoginAndWriteNothing) {
    CAppSettings fresh;
    fresh.SetRememberPwd(true);
    fresh.SetMusicConfig(false);
    EXPECT_TRUE(fresh.GetRememberPwd());
    EXPECT_FALSE(fresh.GetMusicConfig());
    EXPECT_EQ(fresh.GetStore().at("login").getType(), ge::Value::Type::MAP);
    EXPECT_FALSE(fresh.SaveConfig());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(SettingsFixture, settersWriteBooleansAndOnlyTheCacheChangesWithSetMusicOn) {
    settings.LoadConfig();
    settings.SetAutoLogin(true);
    settings.SetShakeConfig(false);
    // Read back from disk without a SaveConfig call in between, which shows that the setters write
    // the file themselves.
    const ge::ValueMap written = files->getValueMapFromFile(cfgPath());
    ASSERT_EQ(written.count("login"), 1u);
    const ge::ValueMap& login = written.at("login").asValueMap();
    EXPECT_EQ(login.at("auto").getType(), ge::Value::Type::BOOL);
    EXPECT_TRUE(login.at("auto").asBool());
    EXPECT_FALSE(login.at("shake").asBool());

    // SetMusicOn changes the live value alone. The stored one stays true, so the next load turns
    // the music on again, whereas shake stays off because SetShakeConfig wrote it to the file.
    settings.SetMusicOn(false);
    EXPECT_FALSE(settings.IsMusicOn());
    EXPECT_TRUE(settings.GetMusicConfig());
    settings.LoadConfig();
    EXPECT_TRUE(settings.IsMusicOn());
    EXPECT_FALSE(settings.IsShakeOn());
}

// The switches are driven by a table of records, each with a number and its key in "login". A new
// switch needs its record, its number and its key here in the same order.
TEST_F(SettingsFixture, eachSwitchRecordSetsItsLiveAndStoredValueAndIsReadBackOnLoad) {
    const auto& records = CAppSettings::GetSwitchRecords();
    ASSERT_EQ(records.size(), size_t(CAppSettings::kSwitchCount));
    const char* keys[] = {"music", "effect", "shake"};
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        // A record's number equals its place in the table, so "music" is 0, "effect" 1 and "shake"
        // 2.
        EXPECT_EQ(records[i].which, i);
        EXPECT_STREQ(records[i].key, keys[i]);
        EXPECT_TRUE(CAppSettings().IsSwitchOn(records[i].which)) << "a fresh store takes the default";
    }
    settings.LoadConfig();
    for (const CAppSettings::tagSwitchRecord& record : records) {
        SCOPED_TRACE(record.key);
        // One call has to change three things: the live value, the stored value and the file, and
        // the checks below take them in that order.
        settings.SetSwitch(record.which, false);
        EXPECT_FALSE(settings.IsSwitchOn(record.which));
        EXPECT_FALSE(settings.GetSwitchConfig(record.which));
        const ge::ValueMap written = files->getValueMapFromFile(cfgPath());
        ASSERT_EQ(written.count("login"), 1u);
        const ge::ValueMap& login = written.at("login").asValueMap();
        ASSERT_EQ(login.count(record.key), 1u);
        EXPECT_EQ(login.at(record.key).getType(), ge::Value::Type::BOOL);
        EXPECT_FALSE(login.at(record.key).asBool());
        // The others keep their values.
        for (const CAppSettings::tagSwitchRecord& other : records) {
            // The loop turns switches off in order and doesn't turn them on again, so only later
            // ones can still be on. After "effect" (1) that leaves "shake" (2) to check.
            if (other.which > record.which) {
                EXPECT_TRUE(settings.IsSwitchOn(other.which)) << other.key;
            }
        }
    }
    // A second object knows nothing but the file, so three switches off here means that all three
    // writes arrived and were read.
    CAppSettings reread;
    reread.LoadConfig();
    EXPECT_FALSE(reread.IsMusicOn() || reread.IsEffectOn() || reread.IsShakeOn());
    reread.SetSwitch(CAppSettings::kSwitchEffect, true);
    EXPECT_TRUE(reread.IsEffectOn());
    EXPECT_TRUE(reread.GetEffectConfig());
}

// The list holds ten accounts, oldest first. Adding user0 to user10 makes eleven, so user0 drops
// out and user1 moves to index 0.
TEST_F(SettingsFixture, eleventhAccountDropsTheOldestAndReAddingMovesToTheEnd) {
    settings.LoadConfig();
    for (int i = 0; i < 11; ++i) settings.AddAccount("user" + std::to_string(i), "pw" + std::to_string(i));
    ASSERT_EQ(settings.GetAccounts().size(), 10u);
    std::string name, pwd;
    settings.GetAccount(0, name, pwd);
    EXPECT_EQ(name, "user1");
    EXPECT_EQ(pwd, "pw1");
    // The password of a dropped account has to leave the credential store too, or it would stay
    // there with no account to reach it by.
    std::string dropped;
    EXPECT_FALSE(credentials.GetPassword("user0", dropped));

    // user3 stood at index 2 of user1 to user10. Adding it again takes it out and appends it with
    // the new password, so user4 slides to index 2 and the size stays 10, with nobody dropped.
    settings.AddAccount("user3", "again");
    ASSERT_EQ(settings.GetAccounts().size(), 10u);
    settings.GetLastAccount(name, pwd);
    EXPECT_EQ(name, "user3");
    EXPECT_EQ(pwd, "again");
    settings.GetAccount(2, name, pwd);
    EXPECT_EQ(name, "user4");

    // Written after every addition, in the same order.
    CAppSettings reread;
    // The file has no passwords in it, so a second reader needs the same credential store to pair
    // them with the names.
    reread.SetCredentialStore(&credentials);
    reread.LoadConfig();
    reread.GetLastAccount(name, pwd);
    EXPECT_EQ(name, "user3");
    EXPECT_EQ(reread.GetAccounts().size(), 10u);
}

// An account that could not be written says so to its caller, and whether the storage is full:
// a folder in cfg.json's place fails the write (not full); a storage of a few kilobytes (where
// this machine lets the test make one) is full.
TEST_F(SettingsFixture, anAccountThatCannotBeWrittenIsReportedAndAFullStorageNamed) {
    settings.LoadConfig();
    EXPECT_TRUE(settings.AddAccount("kept", "pw"));
    // The successful AddAccount above left a file under this name, and a directory can't be
    // created until it is gone.
    fs::remove(cfgPath());
    fs::create_directory(cfgPath());
    // Captured and thrown away, as the failed write prints warnings that would clutter the test's
    // output.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings.AddAccount("visitor", "pw2"));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(settings.WasStorageFull());
    fs::remove(cfgPath());

    const std::string tiny = dir + "tiny";
    fs::create_directory(tiny);
    // Mounting needs rights that many machines don't give a test. The skip comes after the checks
    // of the first half, so those count either way.
    if (::mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=4k") != 0) GTEST_SKIP() << "no small storage can be made here";
    // Unmounts on leaving the test body by whichever path, which is before TearDown. A folder that
    // is still a mount point could not be removed there.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{tiny};
    // Filled to the brim, then the settings are written there.
    std::ofstream(tiny + "/filler", std::ios::binary) << std::string(64 * 1024, 'x');
    files->setWritablePath(tiny + "/");
    CAppSettings full;
    full.SetCredentialStore(&credentials);
    // Loaded after the path was switched, so its cfg.json lies on the full storage and not in the
    // fixture's folder.
    full.LoadConfig();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(full.AddAccount("visitor", "pw3"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(full.WasStorageFull());
    files->setWritablePath(dir);
}

// With two accounts the valid indexes are 0 and 1, so 2 is the first one past the end. GetAccount
// then overwrites both strings with empty ones, and RemoveAccount does nothing.
TEST_F(SettingsFixture, accountIndexOutOfRangeGivesTwoEmptyStrings) {
    settings.LoadConfig();
    settings.AddAccount("alice", "a1");
    settings.AddAccount("bob", "b2");
    for (int index : {-1, 2, 100}) {
        // Filled beforehand, so that an empty result shows the call cleared them.
        std::string name = "x", pwd = "y";
        settings.GetAccount(index, name, pwd);
        EXPECT_EQ(name, "") << index;
        EXPECT_EQ(pwd, "") << index;
    }
    settings.RemoveAccount(-1);
    settings.RemoveAccount(2);
    EXPECT_EQ(settings.GetAccounts().size(), 2u);

    CAppSettings empty;
    empty.SetCredentialStore(&credentials);
    std::string name = "keep", pwd = "keep";
    // Unlike GetAccount with a bad index, GetLastAccount on an empty list leaves the caller's
    // strings as they were. Callers must set their own defaults first.
    empty.GetLastAccount(name, pwd);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(pwd, "keep");
}

// The name goes to cfg.json and the password to the credential store; GetAccount puts the two
// together again by name.
TEST_F(SettingsFixture, passwordsNeverReachTheSettingsFile) {
    settings.LoadConfig();
    settings.AddAccount("alice", "Secret#1");
    const std::string text = readWholeFile(cfgPath());
    EXPECT_EQ(text.find("Secret#1"), std::string::npos);
    const ge::ValueMap written = files->getValueMapFromFile(cfgPath());
    const ge::ValueMap& entry = written.at("accounts").asValueVector().at(0).asValueMap();
    EXPECT_EQ(entry.at("name").asString(), "alice");
    // The "pwd" key stays in the entry, but empty.
    EXPECT_EQ(entry.at("pwd").asString(), "");

    std::string name, pwd;
    settings.GetAccount(0, name, pwd);
    EXPECT_EQ(pwd, "Secret#1");

    // An empty password (remember switch off) forgets the stored one.
    settings.AddAccount("alice", "");
    settings.GetAccount(0, name, pwd);
    EXPECT_EQ(pwd, "");
    // Adding alice with an empty password removed her stored one and kept her account, so the
    // store is empty while the list still holds one name.
    EXPECT_EQ(credentials.GetCount(), 0u);

    settings.AddAccount("bob", "b");
    settings.RemoveAccountByName("bob");
    EXPECT_EQ(credentials.GetCount(), 0u);
    // A name that isn't in the list changes nothing: alice is still the one account left.
    settings.RemoveAccountByName("nobody");
    EXPECT_EQ(settings.GetAccounts().size(), 1u);
}

// A "pwd" text found in the file is taken into the credential store during the load, and an
// account with an empty one is kept in its place.
TEST_F(SettingsFixture, legacyClearPasswordMovesToTheStoreOnLoad) {
    writeCfg(plist("<key>accounts</key><array>" + accountXml("old", "clear-pw") + accountXml("none", "") +
                   "</array>"));
    settings.LoadConfig();
    std::string stored;
    ASSERT_TRUE(credentials.GetPassword("old", stored));
    EXPECT_EQ(stored, "clear-pw");
    // No save was called, so LoadConfig itself rewrote the file without the password. This is the
    // case where loading does write.
    EXPECT_EQ(readWholeFile(cfgPath()).find("clear-pw"), std::string::npos);
    std::string name, pwd;
    settings.GetAccount(0, name, pwd);
    EXPECT_EQ(name, "old");
    EXPECT_EQ(pwd, "clear-pw");
    settings.GetAccount(1, name, pwd);
    EXPECT_EQ(name, "none");
    EXPECT_EQ(pwd, "");
}

TEST_F(SettingsFixture, fileCredentialStoreIsOwnerOnlyAndSurvivesAReload) {
    CAppSettings own;   // no store set: the file beside cfg.json
    own.LoadConfig();
    own.AddAccount("carol", "c-pass");
    const std::string path = dir + CFileCredentialStore::kFileName;
    // The word struct is needed, since a function of the same name hides the type.
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask keeps the nine permission bits: the owner may read and write, group and others get
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(readWholeFile(cfgPath()).find("c-pass"), std::string::npos);

    CAppSettings again;
    again.LoadConfig();
    std::string name, pwd;
    again.GetLastAccount(name, pwd);
    EXPECT_EQ(name, "carol");
    EXPECT_EQ(pwd, "c-pass");
    again.RemoveAccount(0);
    // Opened anew from the path, so the check sees what is on disk and not what the settings
    // object still holds in memory.
    CFileCredentialStore reread(path);
    EXPECT_FALSE(reread.GetPassword("carol", pwd));
}

TEST_F(SettingsFixture, failedWriteIsReported) {
    settings.LoadConfig();
    fs::remove_all(dir);   // the folder is gone: the write cannot land
    EXPECT_FALSE(settings.SaveConfig());
    // The account goes into the list in memory even though neither it nor its password can be
    // written, so a player can carry on for this session.
    settings.AddAccount("dave", "d");   // goes on without a file
    EXPECT_EQ(settings.GetAccounts().size(), 1u);
    fs::create_directories(dir);
}

// Settings and a password that cannot be kept are warnings on standard error naming each file and
// the cause, not lines among the information on standard output.
TEST_F(SettingsFixture, writesThatFailAreWarningsNamingTheFileAndTheCause) {
    CAppSettings own;   // no store set: the credential file beside cfg.json
    own.LoadConfig();
    // Removed after the load, so the paths are already settled and the two writes of AddAccount
    // are what fails.
    fs::remove_all(dir);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    own.AddAccount("erin", "e-pass");
    const std::string errors = testing::internal::GetCapturedStderr();
    const std::string output = testing::internal::GetCapturedStdout();
    fs::create_directories(dir);
    // A path, which hides the fixture's credential store of the same name for the rest of this
    // test.
    const std::string credentials = dir + CFileCredentialStore::kFileName;
    // Each failed file gives two lines: one from FileUtils with the system's cause and one from
    // the class that wanted the write. The last line tells of the lost password itself. It is
    // spelled as std::string because the braces need one common type.
    for (const std::string& line :
         {"warning: FileUtils: cannot write " + cfgPath() + ": No such file or directory",
          "warning: FileUtils: cannot write " + credentials + ": No such file or directory",
          "warning: CAppSettings: could not write " + cfgPath(),
          "warning: CFileCredentialStore: could not write the credential file " + credentials,
          std::string("warning: CAppSettings: the password of an account could not be kept")}) {
        EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
    }
    EXPECT_EQ(output.find("cannot write"), std::string::npos) << output;
    EXPECT_EQ(output.find("could not"), std::string::npos) << output;
}

// The check follows hv, except that debug and skip together turn it off. Skip without debug has no
// effect: {false, true, true} still checks, {true, true, true} doesn't.
TEST(CAppSettingsSwitches, hotUpdateCheckFollowsHvUnlessDebugSkips) {
    struct Case {
        bool debug, skip, hv, check;
    };
    const Case cases[] = {
        {false, false, true, true}, {false, true, true, true},  {false, true, false, false},
        {true, false, true, true},  {true, true, true, false},  {true, true, false, false},
    };
    for (const Case& c : cases) {
        CAppSettings s;
        s.SetDebugMode(c.debug);
        s.SetDebugSkipUpdate(c.skip);
        s.SetHotUpdateEnabled(c.hv);
        EXPECT_EQ(s.ShouldCheckHotUpdate(), c.check) << c.debug << c.skip << c.hv;
    }
}

TEST(CAppSettingsSwitches, initialValuesShareTextAndVersion) {
    CAppSettings s;
    EXPECT_EQ(s.GetShareText(), "我爱墨岚游戏中心好玩不打烊！推荐好友下载并注册游戏可获取大量金币哦！");
    EXPECT_EQ(s.GetPlazaVersion(), 196621u);
    EXPECT_TRUE(s.IsIAPEnabled());
    EXPECT_FALSE(s.IsAppUpdateRequired());
    EXPECT_FALSE(s.IsDebugMode());
    s.SetShareText("x");
    EXPECT_EQ(s.GetShareText(), "x");
    EXPECT_NE(CAppSettings::GetInstance(), &s);   // the file-scope instance stays the global one
    ASSERT_NE(CAppSettings::GetInstance(), nullptr);
}

// What the settings reach above themselves goes to the one host the application installed.
TEST(CAppSettingsHost, theCallsReachTheInstalledHostAndWithoutOneDoNothingWithAWarning) {
    // Notes the calls in order and lets the test choose what SetScriptKey answers.
    struct CountingHost : IAppSettingsHost {
        std::vector<std::string> calls;
        bool keyHanded = true;
        void PlayMusicByState() override { calls.push_back("play"); }
        void StopMusicByState() override { calls.push_back("stop"); }
        void RegisterLuaModules() override { calls.push_back("modules"); }
        void RegisterGameScriptApi() override { calls.push_back("api"); }
        bool SetScriptKey() override {
            calls.push_back("key");
            return keyHanded;
        }
    } host;
    // SetHost hands back the host it replaces. It is kept so the last line can put it back.
    IAppSettingsHost* const installed = CAppSettings::SetHost(&host);
    CAppSettings s;
    s.PlayMusicByState();
    s.StopMusicByState();
    s.RegisterLuaModules();
    s.RegisterGameScriptApi();
    EXPECT_TRUE(s.SetScriptKey());
    host.keyHanded = false;
    // The host's answer comes through unchanged, so a caller can tell that the key was not handed
    // over.
    EXPECT_FALSE(s.SetScriptKey());
    s.SetMusicOn(false);
    s.PlayMusicByState();  // the switch is off: no music is asked for
    // Seven calls that could reach the host give six entries: the last PlayMusicByState stopped at
    // the switch.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play", "stop", "modules", "api", "key", "key"}));

    EXPECT_EQ(CAppSettings::SetHost(nullptr), &host);
    // Music has to be on again, or PlayMusicByState would return at the switch and print no
    // warning about the host.
    s.SetMusicOn(true);
    // Starts as true, so a false afterwards can only come from SetScriptKey failing without a
    // host.
    bool handed = true;
    const std::string err = getest::captureStderr([&] {
        s.PlayMusicByState();
        s.RegisterGameScriptApi();
        handed = s.SetScriptKey();
    });
    EXPECT_FALSE(handed);
    EXPECT_EQ(host.calls.size(), 6u);
    for (const char* call : {"PlayMusicByState", "RegisterGameScriptApi", "SetScriptKey"}) {
        EXPECT_NE(err.find(std::string("CAppSettings: ") + call + ": no application host is installed"),
                  std::string::npos)
            << err;
    }
    // The host above is a local of this test, and the music and script tests below need the
    // application's own one in place.
    CAppSettings::SetHost(installed);
}

TEST(CAppSettingsSounds, clickEffectFollowsTheEffectSwitch) {
    FakeAudio audio;
    CAppSettings s;
    s.PlayClickEffect();
    ASSERT_EQ(audio.calls.size(), 1u);
    // A reference into the vector, so it must be read before the next sound call: the push_back
    // there may move the elements.
    const FakeAudioCall& c = audio.calls[0];
    EXPECT_EQ(c.what, "effect");
    EXPECT_EQ(c.file, "effect_click_1.mp3");
    EXPECT_FALSE(c.loop);
    EXPECT_EQ(c.pitch, 1.0f);
    EXPECT_EQ(c.pan, 0.0f);
    EXPECT_EQ(c.gain, 1.0f);
    s.PlayHornEffect();
    ASSERT_EQ(audio.calls.size(), 2u);
    EXPECT_EQ(audio.calls[1].file, "effect_horn.mp3");
    s.SetEffectOn(false);
    s.PlayClickEffect();
    s.PlayHornEffect();
    EXPECT_EQ(audio.calls.size(), 2u);
}

// Status 1 has the plaza music and 2 the room music; 0 and 3 start and stop nothing.
TEST(CAppSettingsSounds, musicByPlazaStatus) {
    CPlazaData* plaza = CPlazaData::GetInstance();
    ASSERT_NE(plaza, nullptr);
    // The status belongs to an instance shared with other tests, so it is noted here and restored
    // at the end.
    const int32_t before = plaza->GetPlazaStatus();
    struct Case {
        int32_t status;
        bool musicOn;
        const char* played;   // "" for nothing
        // Stopping goes by the status and not by the music switch: {1, false} plays nothing but
        // still stops, so music already running ends after the switch goes off.
        bool stops;
    };
    const Case cases[] = {
        {1, true, "bg_plaza.mp3", true}, {2, true, "bg_room.mp3", true}, {3, true, "", false},
        {0, true, "", false},            {1, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        FakeAudio audio;
        CAppSettings s;
        s.SetMusicOn(c.musicOn);
        plaza->SetPlazaStatus(c.status);
        s.PlayMusicByState();
        // True when the text is not empty, that is, when this case expects music.
        if (*c.played) {
            ASSERT_EQ(audio.calls.size(), 1u);
            EXPECT_EQ(audio.calls[0].file, c.played);
            EXPECT_TRUE(audio.calls[0].loop);
        } else {
            EXPECT_TRUE(audio.calls.empty());
        }
        audio.calls.clear();
        s.StopMusicByState();
        EXPECT_EQ(audio.calls.size(), c.stops ? 1u : 0u);
    }
    plaza->SetPlazaStatus(before);
}

TEST(CAppSettingsSounds, stopAllSoundsStopsEffectsMusicAndTheNewerEngine) {
    FakeAudio audio;
    int stops = 0;
    // The listener is shared and holds a reference to a local counter, so it has to be taken off
    // before the test ends.
    ge::experimental::AudioEngine::setStopAllListener([&stops] { ++stops; });
    CAppSettings s;
    s.SetMusicOn(false);
    s.StopAllSounds();   // regardless of the switches
    ge::experimental::AudioEngine::setStopAllListener(nullptr);
    ASSERT_EQ(audio.calls.size(), 2u);
    EXPECT_EQ(audio.calls[0].what, "stopEffects");
    EXPECT_EQ(audio.calls[1].what, "stopMusic");
    EXPECT_FALSE(audio.calls[1].loop);   // data kept
    EXPECT_EQ(stops, 1);
}

// The room's music stops as the room's screen goes, unless a game has started music of its own
// since: the game's scene is pushed over the room, a frame after the game's first calls.
TEST(CAppSettingsSounds, theRoomAndThePlazaStopTheirOwnMusicNotAGamesStartedSince) {
    CAppSettings s;
    s.SetMusicOn(true);
    sound::SimpleAudioEngine* audio = sound::SimpleAudioEngine::getInstance();
    const sound::PlatformSimpleAudioEngine* platform = sound::PlatformSimpleAudioEngine::sharedEngine();
    ge::FileUtils* files = ge::FileUtils::getInstance();
    testing::internal::CaptureStderr();  // the sound files are not here
    s.PlayRoomMusic();
    // The engine remembers the file it was asked for even though it can't be opened here, which
    // lets the test follow the music by name.
    EXPECT_EQ(platform->backgroundMusicFile(), files->fullPathForFilename(CAppSettings::kRoomMusic));
    audio->playMusic("src/game/mine/music.wav", true);
    // Neither call may touch the current music, as it is the game's and belongs to neither the
    // room nor the plaza.
    s.StopRoomMusic();
    s.StopPlazaMusic();
    EXPECT_EQ(platform->backgroundMusicFile(), files->fullPathForFilename("src/game/mine/music.wav"));
    s.PlayPlazaMusic();
    // The room's stop has to leave the plaza's music playing, so a late stop from a closing room
    // does no harm.
    s.StopRoomMusic();
    EXPECT_EQ(platform->backgroundMusicFile(), files->fullPathForFilename(CAppSettings::kPlazaMusic));
    s.StopPlazaMusic();
    EXPECT_EQ(platform->backgroundMusicFile(), "");
    testing::internal::GetCapturedStderr();
    // Shuts the real engine down, so audio and platform must not be used after this.
    sound::SimpleAudioEngine::end();
}

TEST(CAppSettingsMetrics, positionsFollowOriginOffsetVisibleSizeFractionAndRatio) {
    CAppSettings s;
    // A 960 x 640 window whose visible part is 800 x 600 from (80, 20).
    s.SetScreenMetrics(960, 640, 800, 600, 80, 20);
    float w = 0, h = 0;
    s.GetVisibleSize(w, h);
    EXPECT_FLOAT_EQ(w, 800);
    EXPECT_FLOAT_EQ(h, 600);
    EXPECT_FLOAT_EQ(s.GetRatioX(), 1.2f);
    EXPECT_FLOAT_EQ(s.GetRatioY(), 640.0f / 600.0f);
    // The position is origin + offset + visible size * fraction * ratio, the ratio being window
    // over visible size: 960 / 800 = 1.2. Here 80 + 10 + 800 * 0.5 * 1.2 = 570, and for y below 20
    // - 5 + 150 * 640 / 600 = 175.
    EXPECT_FLOAT_EQ(s.GetPosX(10, 0.5f), 80 + 10 + 800 * 0.5f * 1.2f);
    EXPECT_FLOAT_EQ(s.GetPosY(-5, 0.25f), 20 - 5 + 600 * 0.25f * (640.0f / 600.0f));
    EXPECT_FLOAT_EQ(s.GetPosX(0, 0), 80);
    s.SetScreenMetrics(960, 640, 0, 0, 0, 0);   // no view yet: no infinities
    // A ratio of 960 / 0 would be infinite, and infinity times a width of zero is not a number.
    // The result must be the bare offset, 3.
    EXPECT_FLOAT_EQ(s.GetPosX(3, 1), 3);
}

// The key has nine characters, five digits and then four small letters. A script encrypted with it
// and the sign must load once SetScriptKey has run, which shows the stack got these same values.
TEST(CAppSettingsScriptHost, scriptKeyComesFromTheBuildSettingAndDecryptsScripts) {
    const CBuildSettings& build = CBuildSettings::GetInstance();
    const std::string key = build.Get("scriptKey");
    const std::string sign = build.Get("scriptSign");
    ASSERT_EQ(key.size(), 9u);
    ASSERT_EQ(sign, "tovrenal");
    for (size_t i = 0; i < 9; ++i) {
        if (i < 5) EXPECT_TRUE(key[i] >= '0' && key[i] <= '9') << i;
        else EXPECT_TRUE(key[i] >= 'a' && key[i] <= 'z') << i;
    }

    CAppSettings s;
    ASSERT_TRUE(s.SetScriptKey());
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    EXPECT_EQ(ge::ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    ge::LuaStack* stack = engine->luaStack();
    EXPECT_TRUE(stack->isDecryptionEnabled());
    lua_State* L = stack->luaState();
    const std::string chunk = luatest::encryptScript("return 4207", key, sign);
    // A load that succeeds leaves the compiled chunk on the Lua stack; lua_pcall then replaces it
    // with the one result, which is popped after the check.
    ASSERT_EQ(stack->loadChunk(L, chunk.data(), static_cast<int>(chunk.size()), "enc"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 4207);
    lua_pop(L, 1);
    // A chunk made with another key does not load.
    const std::string wrong = luatest::encryptScript("return 1", "00000zzzz", sign);
    EXPECT_NE(stack->loadChunk(L, wrong.data(), static_cast<int>(wrong.size()), "wrong"), 0);
    // Empties the Lua stack of whatever the refused load left behind.
    lua_settop(L, 0);
    // The engine is shared, so it is removed to keep decryption from carrying over to the next
    // test.
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

// Registering the game API must add to the engine that is already there; a replacement would lose
// the modules registered before.
TEST(CAppSettingsScriptHost, gameScriptApiKeepsTheInstalledEngine) {
    CAppSettings s;
    s.RegisterLuaModules();
    ge::LuaEngine* engine = ge::LuaEngine::getInstance();
    s.RegisterGameScriptApi();
    EXPECT_EQ(ge::ScriptEngineManager::getInstance()->getScriptEngine(), engine);
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

// A load either takes the whole text or changes nothing. The text with "b" as null also has a
// valid "a", yet it is refused as a whole and "b" still reads "two".
TEST(CBuildSettingsTest, refusesAnythingButAnObjectOfStrings) {
    CBuildSettings settings;
    ASSERT_TRUE(settings.LoadFromText("{\"a\":\"1\",\"b\":\"two\"}"));
    for (const char* bad : {"", "[]", "{\"a\":1}", "{\"a\":\"1\",\"b\":null}", "not json"}) {
        EXPECT_FALSE(settings.LoadFromText(bad)) << bad;
        EXPECT_EQ(settings.Get("b"), "two") << bad;   // kept
    }
    // A missing key reads as an empty string and not as an error, so callers have to check for it.
    EXPECT_EQ(settings.Get("missing"), "");
    EXPECT_FALSE(settings.LoadFromFile("/nonexistent/plaza-build-settings.json"));
}

} // namespace
