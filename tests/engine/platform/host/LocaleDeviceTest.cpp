// Locale components, preferred languages, screen and device configuration, vendor identifier.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "HostFixture.h"
#include "platform/host/Device.h"
#include "platform/host/Locale.h"
#include "platform/host/Screen.h"
#include "support/TestPaths.h"

using host::Environment;
using host::Locale;
using host::UserDefaults;

namespace {

// The fixture unsets the three locale variables, so a test sees only the languages it sets itself
// and not those of the shell that runs it.
class LocaleDeviceTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(v);
            // The optional keeps a variable that was unset apart from one set to an empty string.
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer hold.
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
    }
    void TearDown() override {
        // The variables are put back before the base class resets the host, so that the reset
        // already runs under the process's own locale.
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        HostFixture::TearDown();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LocaleDeviceTest, languageCodeIsTheFirstComponent) {
    // Either separator ends the code, so "zh-Hans" and "zh_TW" both give "zh". An id without a
    // separator comes back whole, and an empty one stays empty.
    const std::pair<const char*, const char*> cases[] = {
        {"zh-Hans", "zh"}, {"pt-BR", "pt"}, {"en-GB", "en"}, {"sv", "sv"}, {"zh_TW", "zh"}, {"", ""}};
    for (auto& [id, code] : cases) EXPECT_EQ(Locale::languageCode(id), code) << id;
}

TEST_F(LocaleDeviceTest, preferredLanguagesComeFromSettingsElseFromTheLocaleVariables) {
    Environment::current().languages = {"zh-Hans", "en"};
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey("AppleLanguages"),
              (std::vector<std::string>{"zh-Hans", "en"}));

    // An empty list hands the choice to the locale variables. Nothing is reset between the changes
    // below, so each call has to read the variables anew.
    Environment::current().languages.clear();
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    auto langs = UserDefaults::standard().stringArrayForKey("AppleLanguages");
    ASSERT_EQ(langs.size(), 1u);
    // The charset after the dot is dropped and the underscore becomes a hyphen.
    EXPECT_EQ(langs[0], "zh-CN");
    EXPECT_EQ(Locale::languageCode(langs[0]), "zh");

    ::setenv("LC_ALL", "pt_BR.UTF-8@euro", 1);  // LC_ALL wins over LANG
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey("AppleLanguages")[0], "pt-BR");
    ::setenv("LC_ALL", "C", 1);
    // "C" names no language. LC_ALL still hides LANG here, which would otherwise give "zh-CN".
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey("AppleLanguages")[0], "en");
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
    EXPECT_EQ(UserDefaults::standard().stringArrayForKey("AppleLanguages")[0], "en");
}

TEST_F(LocaleDeviceTest, screenAndDeviceFollowTheEnvironment) {
    EXPECT_EQ(host::Screen::main().bounds(), host::Rect(0, 0, 568, 320));
    EXPECT_DOUBLE_EQ(host::Screen::main().scale(), 2.0);
    EXPECT_TRUE(host::Screen::main().answersScaleQuery());
    // The reference is kept while the settings change below, so the device must read them at each
    // call and not when it is first used.
    auto& device = host::Device::current();
    EXPECT_TRUE(device.answersIdiomQuery());
    EXPECT_EQ(device.userInterfaceIdiom(), host::Idiom::Phone);
    EXPECT_EQ(device.systemVersion(), "9.0");
    EXPECT_DOUBLE_EQ(device.systemVersionNumber(), 9.0);
    EXPECT_DOUBLE_EQ(device.batteryLevel(), -1.0);

    Environment::current().idiom = host::Idiom::Unanswered;
    Environment::current().systemVersion = "7.1.2";
    Environment::current().batteryLevel = 0.5;
    EXPECT_FALSE(device.answersIdiomQuery());
    // Only the first two parts make the number: "7.1.2" gives 7.1.
    EXPECT_DOUBLE_EQ(device.systemVersionNumber(), 7.1);
    EXPECT_DOUBLE_EQ(device.batteryLevel(), 0.5);
}

TEST_F(LocaleDeviceTest, vendorIdentifierIsARandomUpperCaseUuidKeptPerInstall) {
    // The process id keeps test runs at the same time from finding each other's identifiers.
    const std::string dir = ge::test::binaryDir() + "/host-docs-" + std::to_string(::getpid());
    Environment::current().documentsDirectory = dir + "/a/Documents";
    auto& device = host::Device::current();
    const std::string& id = device.identifierForVendor();
    ASSERT_EQ(id.size(), 36u);
    // 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12 with four hyphens between them make the
    // 36 characters.
    for (size_t i = 0; i < id.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(id[i], '-');
        else EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i])) && !std::islower(id[i])) << id;
    }
    EXPECT_EQ(&device.identifierForVendor(), &id);  // stable storage
    // A copy, because id refers to the device's own storage, which the resets below may change.
    const std::string first = id;

    std::string machineId;
    std::ifstream("/etc/machine-id") >> machineId;
    std::string stripped;
    // The machine id is written in lower case without hyphens, so the identifier is brought to
    // that form before the two are compared.
    for (char c : first)
        if (c != '-') stripped += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(stripped, machineId);

    device.reset();  // a new process with the same install keeps it
    EXPECT_EQ(device.identifierForVendor(), first);

    device.reset();  // another install gets another one
    // The folder changes after the reset but before the next request, which is when the identifier
    // is looked up.
    Environment::current().documentsDirectory = dir + "/b/Documents";
    EXPECT_NE(device.identifierForVendor(), first);
    struct stat st {};
    // Nothing in the test creates this folder, so the request for the identifier has to.
    EXPECT_EQ(::stat((dir + "/b/Documents").c_str(), &st), 0);
}

TEST_F(LocaleDeviceTest, withoutAHomeTheDocumentsFolderIsPrivateToTheProcess) {
    // Restoring in the destructor also covers a failed ASSERT, which returns from the test early.
    struct SavedVariable {
        const char* name;
        bool set;
        std::string value;
        // The members are initialized in the order of their declaration: value reads set, so set
        // must stay declared before it.
        explicit SavedVariable(const char* n) : name(n), set(std::getenv(n) != nullptr), value(set ? std::getenv(n) : "") {
            ::unsetenv(name);
        }
        ~SavedVariable() {
            if (set) ::setenv(name, value.c_str(), 1);
        }
    } home("HOME"), xdg("XDG_DATA_HOME");
    Environment::current().documentsDirectory.clear();
    const std::string dir = host::documentsDirectory();
    ASSERT_FALSE(dir.empty());
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(dir.rfind("/tmp/" + Environment::current().appName + "-", 0), 0u) << dir;
    EXPECT_NE(dir, "/tmp/" + Environment::current().appName + "/Documents");
    // The permissions are checked on the folder above the last component, the one whose name
    // belongs to this process.
    const std::string parent = dir.substr(0, dir.rfind('/'));
    struct stat st {};
    ASSERT_EQ(::stat(parent.c_str(), &st), 0) << parent;
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << (st.st_mode & 0777);
    EXPECT_EQ(host::documentsDirectory(), dir) << "one folder for the whole run";
}

} // namespace
