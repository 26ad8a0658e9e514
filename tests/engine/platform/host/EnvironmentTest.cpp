// Settings: parsing, files, variables, arguments and the start-up refusal of bad values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "HostFixture.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Environment.h"

using host::Environment;

namespace {

class EnvironmentTest : public HostFixture {};

std::string tempFile(const std::string& name, const std::string& text) {
    std::string path = std::string(GE_BINARY_DIR) + "/" + name;
    std::ofstream(path) << text;
    return path;
}

struct BadCase {
    const char* key;
    const char* value;
};

TEST_F(EnvironmentTest, refusesBadValuesNamingTheKey) {
    const BadCase cases[] = {{"status_bar_orientation", "7"}, {"status_bar_orientation", "0"},
                             {"scale", "0"},        {"scale", "-2"},
                             {"idiom", "tablet"},   {"refresh_rate", "0"},
                             {"clock", "fast"},     {"window", "maybe"},
                             {"run_frames", "ten"}, {"app_name", "../x"}};
    for (const auto& c : cases) {
        Environment env;
        std::string error;
        EXPECT_FALSE(env.set(c.key, c.value, &error)) << c.key << "=" << c.value;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
    std::string error;
    Environment env;
    EXPECT_FALSE(env.set("no_such_key", "1", &error));
    EXPECT_NE(error.find("no_such_key"), std::string::npos);
}

TEST_F(EnvironmentTest, validateNamesTheFirstOutOfRangeKey) {
    Environment env;
    EXPECT_EQ(env.validate(), "");
    env.statusBarOrientation = 7;
    EXPECT_NE(env.validate().find("status_bar_orientation"), std::string::npos);
    env.statusBarOrientation = 4;
    env.scale = 0;
    EXPECT_NE(env.validate().find("scale"), std::string::npos);
}

TEST_F(EnvironmentTest, readsIniAndJsonFiles) {
    Environment ini;
    std::string error;
    ASSERT_TRUE(ini.loadFile(tempFile("host-env.ini", "# comment\n[screen]\nscale = 3\n"
                                                      "idiom = pad\nlanguages = pt-BR, en\n"
                                                      "system_version = 8.1\nwindow = true\n"),
                             &error))
        << error;
    EXPECT_DOUBLE_EQ(ini.scale, 3.0);
    EXPECT_EQ(ini.idiom, host::Idiom::Pad);
    EXPECT_EQ(ini.languages, (std::vector<std::string>{"pt-BR", "en"}));
    EXPECT_EQ(ini.systemVersion, "8.1");
    EXPECT_TRUE(ini.window);

    Environment json;
    ASSERT_TRUE(json.loadFile(tempFile("host-env.json", R"({"refresh_rate": 30, "clock": "virtual",
        "languages": ["zh-Hans"], "wifi": false, "screen_width": 480.5})"),
                              &error))
        << error;
    EXPECT_DOUBLE_EQ(json.refreshRate, 30.0);
    EXPECT_EQ(json.clock, host::ClockMode::Virtual);
    EXPECT_EQ(json.languages, (std::vector<std::string>{"zh-Hans"}));
    EXPECT_FALSE(json.wifiReachable);
    EXPECT_DOUBLE_EQ(json.screenWidth, 480.5);

    Environment bad;
    EXPECT_FALSE(bad.loadFile(tempFile("host-env-bad.json", R"({"status_bar_orientation": 9})"), &error));
    EXPECT_NE(error.find("status_bar_orientation"), std::string::npos);
    EXPECT_FALSE(bad.loadFile(tempFile("host-env-broken.json", "{ not json"), &error));
    EXPECT_FALSE(bad.loadFile("/nonexistent/host.ini", &error));
}

TEST_F(EnvironmentTest, variablesAndArgumentsOverrideDefaults) {
    ::setenv("GE_HOST_REFRESH_RATE", "50", 1);
    ::setenv("GE_HOST_STATUS_BAR_ORIENTATION", "1", 1);
    Environment env;
    std::string error;
    EXPECT_TRUE(env.loadVariables(&error)) << error;
    ::unsetenv("GE_HOST_REFRESH_RATE");
    ::unsetenv("GE_HOST_STATUS_BAR_ORIENTATION");
    EXPECT_DOUBLE_EQ(env.refreshRate, 50.0);
    EXPECT_EQ(env.statusBarOrientation, 1);

    const char* argv[] = {"plaza", "--window", "--run-frames", "5", "--unrelated", "--run-seconds", "1.5",
                          "--out", "/tmp/shots"};
    EXPECT_TRUE(env.loadArguments(9, const_cast<char**>(argv), &error)) << error;
    EXPECT_TRUE(env.window);
    EXPECT_EQ(env.runFrames, 5);
    EXPECT_DOUBLE_EQ(env.runSeconds, 1.5);
    EXPECT_EQ(env.outDirectory, "/tmp/shots");

    const char* missing[] = {"plaza", "--run-frames"};
    EXPECT_FALSE(env.loadArguments(2, const_cast<char**>(missing), &error));
}

TEST_F(EnvironmentTest, applicationMainRefusesAnInvalidSettingAtStartUp) {
    ::setenv("GE_HOST_STATUS_BAR_ORIENTATION", "7", 1);
    const char* argv[] = {"plaza"};
    int code = host::ApplicationMain(1, const_cast<char**>(argv), "NoSuchDelegate");
    ::unsetenv("GE_HOST_STATUS_BAR_ORIENTATION");
    EXPECT_EQ(code, 2);

    Environment::reset();
    Environment::current().scale = 0;
    EXPECT_EQ(host::ApplicationMain(1, const_cast<char**>(argv), "NoSuchDelegate"), 2);
}

} // namespace
