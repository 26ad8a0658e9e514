// Settings: parsing, files, variables, arguments and the start-up refusal of bad values.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "HostFixture.h"
#include "engine/base/StdoutCapture.h"
#include "platform/host/ClassRegistry.h"
#include "platform/host/Environment.h"
#include "support/TestPaths.h"

using host::Environment;

namespace {

// Feeds settings to host::Environment through single keys, INI and JSON files, GE_HOST_ variables
// and command-line options, and checks the resulting fields or the text of the refusal. The last
// tests go through ApplicationMain, which works on the shared current settings and must turn a bad
// setting into an exit code. The process environment and the current settings outlive a single
// case, so the tests unset their variables and call Environment::reset where a fresh start
// matters.
class EnvironmentTest : public HostFixture {};

// Writes text to a file in the test binary directory and returns its path. The stream is a
// temporary, so it is flushed and closed at the end of its statement, before a caller opens the
// path. A repeated name overwrites the earlier file.
std::string tempFile(const std::string& name, const std::string& text) {
    std::string path = ge::test::binaryDir() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

struct BadCase {
    const char* key;
    const char* value;
};

TEST_F(EnvironmentTest, refusesBadValuesNamingTheKey) {
    // Orientation 0 and 7 lie on either side of the values 1 and 4 that other tests accept. The
    // remaining rows cover a number that is not positive, a word outside the known choices, text
    // where a number belongs, and a name with path parts.
    const BadCase cases[] = {{"status_bar_orientation", "7"}, {"status_bar_orientation", "0"},
                             {"scale", "0"},        {"scale", "-2"},
                             {"idiom", "tablet"},   {"refresh_rate", "0"},
                             {"clock", "fast"},     {"window", "maybe"},
                             {"run_frames", "ten"}, {"app_name", "../x"}};
    for (const auto& c : cases) {
        // A fresh object for each row, so no earlier refusal can influence the next.
        Environment env;
        std::string error;
        EXPECT_FALSE(env.set(c.key, c.value, &error)) << c.key << "=" << c.value;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
    std::string error;
    Environment env;
    // An unknown key is refused, not skipped, so a misspelt setting shows up.
    EXPECT_FALSE(env.set("no_such_key", "1", &error));
    EXPECT_NE(error.find("no_such_key"), std::string::npos);
}

TEST_F(EnvironmentTest, validateNamesTheFirstOutOfRangeKey) {
    Environment env;
    EXPECT_EQ(env.validate(), "");
    // Writing the field directly goes past the checks in set, which is why validate has to find
    // the value again.
    env.statusBarOrientation = 7;
    EXPECT_NE(env.validate().find("status_bar_orientation"), std::string::npos);
    // Back in range, so that scale is now the first bad key validate meets.
    env.statusBarOrientation = 4;
    env.scale = 0;
    EXPECT_NE(env.validate().find("scale"), std::string::npos);
}

TEST_F(EnvironmentTest, readsIniAndJsonFiles) {
    Environment ini;
    std::string error;
    // The section header is accepted but adds nothing to the key: scale under [screen] is still
    // plain scale. The language list is split at the comma and the blank after it is dropped.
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
    // JSON values keep their own types here: numbers, strings, an array and a boolean. The keys
    // are the same as in INI files; wifi sets wifiReachable.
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
    // Well-formed JSON still has its values checked, and the error names the key. Broken syntax
    // and a file that cannot be opened are refused in the same way, by returning false.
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
    // The variable name is the key in capitals after GE_HOST_. Both variables are unset right
    // after loading so that later tests in this process do not pick them up.
    EXPECT_TRUE(env.loadVariables(&error)) << error;
    ::unsetenv("GE_HOST_REFRESH_RATE");
    ::unsetenv("GE_HOST_STATUS_BAR_ORIENTATION");
    EXPECT_DOUBLE_EQ(env.refreshRate, 50.0);
    EXPECT_EQ(env.statusBarOrientation, 1);

    // The first entry is the program name and is not read as an option. The list mixes the
    // accepted forms: a flag alone meaning true, a value in the next argument, and a value after
    // an equals sign.
    const char* argv[] = {"plaza", "--window", "--run-frames", "5", "--run-seconds", "1.5",
                          "--out", "/tmp/shots", "--virtual-clock", "--capture=no"};
    EXPECT_TRUE(env.loadArguments(10, const_cast<char**>(argv), &error)) << error;
    EXPECT_TRUE(env.window);
    EXPECT_EQ(env.runFrames, 5);
    EXPECT_DOUBLE_EQ(env.runSeconds, 1.5);
    EXPECT_EQ(env.outDirectory, "/tmp/shots");
    EXPECT_EQ(env.clock, host::ClockMode::Virtual);
    EXPECT_FALSE(env.capture);
    EXPECT_FALSE(env.helpRequested);
}

TEST_F(EnvironmentTest, refusesUnknownOptionsStrayArgumentsAndBadValuesNamingThem) {
    // The text in named must appear in the error. Its spelling varies: a bad number is reported
    // under the settings key, run_frames, while an option lacking its value is reported under the
    // option name, run-frames.
    struct Case {
        std::vector<const char*> args;
        const char* named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--window", "--bogus=3"}, "--bogus=3"},
        {{"stray"}, "stray"},
        {{"--run-frames", "ten"}, "run_frames"},
        {{"--run-seconds=-1"}, "run_seconds"},
        {{"--window=maybe"}, "--window"},
        {{"--run-frames"}, "run-frames"},
        {{"--config", "/nonexistent/host.ini"}, "/nonexistent/host.ini"},
    };
    for (const Case& c : cases) {
        // The program name has to come first, or the first argument under test would be taken for
        // it.
        std::vector<const char*> argv{"plaza"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Environment env;
        std::string error;
        EXPECT_FALSE(env.loadArguments(static_cast<int>(argv.size()), const_cast<char**>(argv.data()), &error))
            << c.named;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
}

TEST_F(EnvironmentTest, aFlagReadsTheSameFromFilesVariablesAndOptions) {
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"1", true},  {"true", true},   {"yes", true}, {"on", true},  {"TRUE", true},
                 {"0", false}, {"false", false}, {"no", false}, {"off", false}, {"Off", false}};
    for (const Case& c : cases) {
        std::string error;
        Environment file;
        // Starts at the opposite of the expected value, so the check passes only if the loader
        // really wrote the field. For "no", window starts as true. The variable and the option
        // below do the same.
        file.window = !c.value;
        ASSERT_TRUE(file.loadFile(tempFile("host-flag.ini", std::string("window = ") + c.text + "\n"), &error))
            << error;
        EXPECT_EQ(file.window, c.value) << c.text;

        Environment variable;
        variable.window = !c.value;
        ::setenv("GE_HOST_WINDOW", c.text, 1);
        EXPECT_TRUE(variable.loadVariables(&error)) << error;
        ::unsetenv("GE_HOST_WINDOW");
        EXPECT_EQ(variable.window, c.value) << c.text;

        Environment option;
        option.window = !c.value;
        // Kept in a named string because argv holds only a pointer to its characters.
        const std::string arg = std::string("--window=") + c.text;
        const char* argv[] = {"plaza", arg.c_str()};
        EXPECT_TRUE(option.loadArguments(2, const_cast<char**>(argv), &error)) << error;
        EXPECT_EQ(option.window, c.value) << c.text;
    }
    // Only the listed words count as flags; other digits, a bare y or a related word are refused,
    // not guessed at.
    for (const char* bad : {"", "2", "y", "enabled"}) {
        bool out = false;
        EXPECT_FALSE(Environment::parseFlag(bad, &out)) << bad;
    }
}

TEST_F(EnvironmentTest, aBadVariableIsNamedAsWritten) {
    // The message must hold both spellings. The search is case-sensitive, so GE_HOST_SCALE does
    // not by itself satisfy the check for scale.
    struct Case {
        const char* variable;
        const char* value;
        const char* key;
    } cases[] = {{"GE_HOST_SCALE", "abc", "scale"}, {"GE_HOST_NO_SUCH_KEY", "1", "no_such_key"}};
    for (const Case& c : cases) {
        ::setenv(c.variable, c.value, 1);
        Environment env;
        std::string error;
        EXPECT_FALSE(env.loadVariables(&error));
        ::unsetenv(c.variable);
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_NE(error.find(c.variable), std::string::npos) << error;
    }
}

TEST_F(EnvironmentTest, iniLinesStandAloneWhateverTheirLengthIndentOrSemicolons) {
    // A path of 605 characters, longer than a small fixed line buffer would hold, which must come
    // back whole.
    const std::string longFolder = "/tmp/" + std::string(600, 'd');
    Environment env;
    std::string error;
    // The deeper indent of the scale line must not make it a continuation of idiom. A semicolon
    // starts a comment only at the front of a line, so /tmp/a;b keeps its second half.
    ASSERT_TRUE(env.loadFile(tempFile("host-lines.ini", "; comment\n  # indented comment\n[device]\n"
                                                        "  idiom = pad\n    scale = 3\n"
                                                        "documents_dir = " + longFolder + "\n"
                                                        "out_dir = /tmp/a;b\n"
                                                        "log_level = debug\n"),
                             &error))
        << error;
    EXPECT_EQ(env.idiom, host::Idiom::Pad);
    EXPECT_DOUBLE_EQ(env.scale, 3.0);
    EXPECT_EQ(env.documentsDirectory, longFolder);
    EXPECT_EQ(env.outDirectory, "/tmp/a;b");
    EXPECT_EQ(env.logLevel, ge::LogLevel::Debug);

    Environment bad;
    EXPECT_FALSE(bad.loadFile(tempFile("host-noeq.ini", "scale = 2\njust words\n"), &error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    EXPECT_FALSE(bad.loadFile(tempFile("host-badlevel.ini", "log_level = loud\n"), &error));
    EXPECT_NE(error.find("log_level"), std::string::npos) << error;
}

TEST_F(EnvironmentTest, helpListsEveryOptionAndEveryKeyWithItsDefault) {
    // Help wins over everything around it: the valid option before it is not applied and the
    // unknown one after it is not reported.
    const char* argv[] = {"plaza", "--run-frames", "5", "--help", "--bogus"};
    Environment env;
    std::string error;
    EXPECT_TRUE(env.loadArguments(5, const_cast<char**>(argv), &error)) << error;
    EXPECT_TRUE(env.helpRequested);
    EXPECT_EQ(env.runFrames, 0) << "nothing applied with --help";

    const std::string help = Environment::helpText("plaza");
    for (const char* option : {"--window", "--display", "--run-frames", "--run-seconds", "--virtual-clock",
                               "--capture", "--out", "--config", "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Every key the settings take appears, each with its default.
    for (const char* key : {"clock", "refresh_rate", "screen_width", "screen_height", "scale", "idiom",
                            "system_version", "vendor_identifier", "battery_level", "battery_from_system",
                            "wifi", "wwan", "status_bar_orientation", "open_url_answer", "languages",
                            "documents_dir", "app_name", "window", "display", "capture", "out_dir",
                            "run_frames", "run_seconds", "log_level", "store_receipt_key", "share_app_key",
                            "wechat_app_id", "wechat_app_secret"}) {
        // The newline, two blanks and trailing blank tie the match to the start of a key's own
        // line, so the key window is not satisfied by the option --window.
        const size_t at = help.find("\n  " + std::string(key) + " ");
        // Stops the test if the key is absent, since the position is used as the start of the next
        // search.
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_NE(help.find("[default: ", at), std::string::npos) << key;
    }
    EXPECT_NE(help.find("[default: 2]"), std::string::npos);
    EXPECT_NE(help.find("[default: info]"), std::string::npos);
}

TEST_F(EnvironmentTest, applicationMainRefusesAnInvalidSettingAtStartUp) {
    ::setenv("GE_HOST_STATUS_BAR_ORIENTATION", "7", 1);
    // The frame limit is there so that the refusal of endless headless runs cannot be what
    // produces this exit code.
    const char* argv[] = {"plaza", "--run-frames", "1"};
    std::string err = getest::captureStderr([&] {
        EXPECT_EQ(host::ApplicationMain(3, const_cast<char**>(argv), "NoSuchDelegate"), host::kExitBadSettings);
    });
    ::unsetenv("GE_HOST_STATUS_BAR_ORIENTATION");
    EXPECT_NE(err.find("error: host: invalid setting status_bar_orientation"), std::string::npos) << err;

    // Clears what the first run loaded. The zero scale is then put straight into the current
    // settings, which shows that ApplicationMain also checks values no loader has seen.
    Environment::reset();
    Environment::current().scale = 0;
    EXPECT_EQ(host::ApplicationMain(3, const_cast<char**>(argv), "NoSuchDelegate"), host::kExitBadSettings);
}

TEST_F(EnvironmentTest, applicationMainAnswersHelpAndRefusesBadOptionsAndEndlessHeadlessRuns) {
    // The last two rows name no limit. Without a window and without a number of frames or seconds,
    // a run would have no end, so it is refused; switching the window off explicitly changes
    // nothing.
    struct Case {
        std::vector<const char*> args;
        int code;
        const char* out;  // in standard output (help) or standard error (refusals)
    } cases[] = {
        {{"--help"}, host::kExitFinished, "--run-frames N"},
        {{"-h"}, host::kExitFinished, "log_level"},
        {{"--run-frames", "1", "--bogus"}, host::kExitBadSettings, "unknown option --bogus"},
        {{}, host::kExitBadSettings, "needs a limit"},
        {{"--window=off"}, host::kExitBadSettings, "needs a limit"},
    };
    for (const Case& c : cases) {
        // The settings are shared by the process, so a row would otherwise start with those of the
        // row before.
        Environment::reset();
        std::vector<const char*> argv{"plaza"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out;
        // The captures are nested so that both streams of one run are kept: the inner one fills
        // out, the outer one returns err.
        const std::string err = getest::captureStderr([&] {
            out = getest::captureStdout([&] {
                EXPECT_EQ(host::ApplicationMain(static_cast<int>(argv.size()), const_cast<char**>(argv.data()),
                                                "NoSuchDelegate"),
                          c.code)
                    << c.out;
            });
        });
        // The exit code picks the stream: 0 looks in standard output, where help goes, and other
        // codes look in standard error.
        EXPECT_NE((c.code == 0 ? out : err).find(c.out), std::string::npos) << out << err;
    }
}

} // namespace
