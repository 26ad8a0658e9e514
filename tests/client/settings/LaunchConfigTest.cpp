// Launch configuration: config.json found through the search paths (and, with the development
// runtime on, in its folder first), every key's rules, and the orientation answers it drives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/app/RootViewController.h"
#include "client/settings/LaunchConfig.h"
#include "base/FileUtils.h"
#include "platform/FileUtilsLinux.h"

namespace {

namespace fs = std::filesystem;

// Runs the launch configuration against a private folder tree, with the file utilities pointed at
// its package and writable folders. A test writes a config.json, calls load() to drop the shared
// instance and build a new one, then checks the values or what the root controller answers from
// them. The search paths, writable path, shared instance and development switch are process-wide,
// so they are reset around each test and the old paths put back. Writing a file after load() needs
// another load() before its values are checked.
class LaunchConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        savedWritable = files->getWritablePath();
        savedPaths = files->getSearchPaths();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/plaza-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The final slash matters because the paths below are built by plain concatenation.
        dir = std::string(pattern) + "/";
        fs::create_directories(dir + "package");
        fs::create_directories(dir + "writable/debugruntime");
        files->setWritablePath(dir + "writable/");
        files->setSearchPaths({dir + "package/"});
        // An instance left by an earlier test would still hold values read through other search
        // paths.
        LaunchConfig::DestroyInstance();
        LaunchConfig::SetDevelopmentRuntimeOn(false);
    }
    void TearDown() override {
        LaunchConfig::DestroyInstance();
        LaunchConfig::SetDevelopmentRuntimeOn(false);
        files->setSearchPaths(savedPaths);
        files->setWritablePath(savedWritable);
        // With an error code the removal reports failure instead of throwing, so a leftover folder
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // following load(). Opening it truncates the file, so a second call replaces the first text.
    void writePackaged(const std::string& text) { std::ofstream(dir + "package/config.json") << text; }
    void writeDevelopment(const std::string& text) {
        std::ofstream(dir + "writable/debugruntime/config.json") << text;
    }
    LaunchConfig* load() {
        LaunchConfig::DestroyInstance();
        return LaunchConfig::GetInstance();
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string savedWritable;
    std::vector<std::string> savedPaths;
    std::string dir;
};

// Nothing is written to the package folder, so these values are the defaults that the later cases
// fall back to.
TEST_F(LaunchConfigTest, missingFileKeepsEveryDefault) {
    LaunchConfig* config = load();
    EXPECT_TRUE(config->IsLandscape());
    EXPECT_FALSE(config->IsWindowTop());
    EXPECT_EQ(config->GetInitViewWidth(), 960.0f);
    EXPECT_EQ(config->GetInitViewHeight(), 640.0f);
    EXPECT_EQ(config->GetName(), "kxplaza");
    EXPECT_EQ(config->GetEntry(), "src/main.lua");
    EXPECT_EQ(config->GetConsolePort(), 6010);
    EXPECT_EQ(config->GetUploadPort(), 6020);
    EXPECT_TRUE(config->GetScreenSizes().empty());
}

struct LaunchConfigCase {
    const char* name;
    const char* json;
    float width, height;
    bool landscape;
    int consolePort, uploadPort;
};

TEST_F(LaunchConfigTest, appliesInitKeysByTheirRules) {
    // Each case states all five results, so it also shows that a bad key leaves the others alone.
    // A size counts only as a pair: width 2000 without a height, or -5 with 100, leaves 960 by
    // 640. Ports are judged one by one: -5 gives the console default 6010 while 7000 beside it is
    // taken.
    const LaunchConfigCase cases[] = {
        {"portrait size is turned", R"({"init_cfg":{"width":640,"height":960}})", 960, 640, true, 6010, 6020},
        {"landscape size kept", R"({"init_cfg":{"width":1136,"height":640}})", 1136, 640, true, 6010, 6020},
        {"one side alone is ignored", R"({"init_cfg":{"width":2000}})", 960, 640, true, 6010, 6020},
        {"negative size is not unsigned", R"({"init_cfg":{"width":-5,"height":100}})", 960, 640, true, 6010, 6020},
        {"zero and negative ports select the defaults", R"({"init_cfg":{"consolePort":0,"uploadPort":-5}})", 960, 640,
         true, 6010, 6020},
        {"ports taken", R"({"init_cfg":{"consolePort":-5,"uploadPort":7000}})", 960, 640, true, 6010, 7000},
        {"a port given as text is ignored", R"({"init_cfg":{"consolePort":"7001"}})", 960, 640, true, 6010, 6020},
        {"landscape as a string is ignored", R"({"init_cfg":{"isLandscape":"false"}})", 960, 640, true, 6010, 6020},
        {"landscape false", R"({"init_cfg":{"isLandscape":false}})", 960, 640, false, 6010, 6020},
        {"init_cfg that is not an object", R"({"init_cfg":[{"isLandscape":false}]})", 960, 640, true, 6010, 6020},
        {"root that is not an object", R"([1,2,3])", 960, 640, true, 6010, 6020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePackaged(c.json);
        LaunchConfig* config = load();
        EXPECT_EQ(config->GetInitViewWidth(), c.width);
        EXPECT_EQ(config->GetInitViewHeight(), c.height);
        EXPECT_EQ(config->IsLandscape(), c.landscape);
        EXPECT_EQ(config->GetConsolePort(), c.consolePort);
        EXPECT_EQ(config->GetUploadPort(), c.uploadPort);
    }
}

TEST_F(LaunchConfigTest, readsTextsFlagsAndWholeScreenSizes) {
    writePackaged(R"({"init_cfg":{"name":"hall","entry":"src/boot.lua","isWindowTop":true,"name2":1},
        "simulator_screen_size":[{"title":"a","width":1,"height":2},{"title":"no height","width":3},
        {"title":7,"width":4,"height":5},"junk",{"title":"b","width":6,"height":7}]})");
    LaunchConfig* config = load();
    EXPECT_EQ(config->GetName(), "hall");
    EXPECT_EQ(config->GetEntry(), "src/boot.lua");
    EXPECT_TRUE(config->IsWindowTop());
    // Of five entries, the one without a height, the one with a numeric title and the bare string
    // are dropped whole. The kept ones close up, so "b", fifth in the file, is at index 1. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(config->GetScreenSizes().size(), 2u);
    EXPECT_EQ(config->GetScreenSizes()[0].title, "a");
    EXPECT_EQ(config->GetScreenSizes()[0].height, 2);
    EXPECT_EQ(config->GetScreenSizes()[1].title, "b");
    EXPECT_EQ(config->GetScreenSizes()[1].width, 6);
}

TEST_F(LaunchConfigTest, invalidJsonLogsTheFileAndKeepsLandscape) {
    // Both closing braces are missing. The false value stands before the error, yet it must not be
    // applied.
    writePackaged(R"({"init_cfg":{"isLandscape":false)");
    testing::internal::CaptureStderr();
    LaunchConfig* config = load();
    // This ends the capture, so it comes before the checks, whose own failure output should not be
    // swallowed.
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(config->IsLandscape());
    EXPECT_NE(out.find("read json file " + dir + "package/config.json failed because of "), std::string::npos) << out;
}

TEST_F(LaunchConfigTest, developmentFolderIsReadOnlyWhileTheDevelopmentRuntimeIsOn) {
    writePackaged(R"({"init_cfg":{"name":"packaged"}})");
    writeDevelopment(R"({"init_cfg":{"name":"development"}})");
    const std::vector<std::string> before = files->getSearchPaths();

    // Both files exist here, so this shows that the development one is passed over while the
    // switch is off.
    EXPECT_EQ(load()->GetName(), "packaged");

    LaunchConfig::SetDevelopmentRuntimeOn(true);
    EXPECT_EQ(LaunchConfig::GetDebugRuntimeFolder(), dir + "writable/debugruntime/");
    EXPECT_EQ(load()->GetName(), "development");
    // The folder was searched for this one file only.
    EXPECT_EQ(files->getSearchPaths(), before);
    EXPECT_EQ(files->fullPathForFilename("config.json"), dir + "package/config.json");
}

TEST_F(LaunchConfigTest, rootControllerFollowsTheLandscapeFlag) {
    RootViewController controller;
    EXPECT_TRUE(load()->IsLandscape());
    EXPECT_TRUE(controller.shouldAutorotate());
    // 24 is 8 + 16, so bits 3 and 4 are set, the same two numbers accepted one by one below.
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 24u);
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(3));
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(4));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(1));
    EXPECT_TRUE(controller.prefersStatusBarHidden());

    writePackaged(R"({"init_cfg":{"isLandscape":false}})");
    // The controller is not rebuilt, so its changed answers show that it asks the current
    // configuration instead of keeping a copy.
    load();
    EXPECT_FALSE(controller.shouldAutorotate());
    EXPECT_EQ(controller.supportedInterfaceOrientations(), 4u);
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(1));
    EXPECT_TRUE(controller.shouldAutorotateToInterfaceOrientation(2));
    EXPECT_FALSE(controller.shouldAutorotateToInterfaceOrientation(3));
}

} // namespace
