// The Linux file utilities: property-list files, atomic writes, the writable folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "platform/host/Environment.h"

using ge::FileUtils;
using ge::FileUtilsLinux;
using ge::Value;
using ge::ValueMap;
using ge::ValueVector;
using ge_test::TempDir;
using ge_test::writeFile;

namespace {

// Runs each test on a newly made FileUtils instance whose resource root is a temporary folder.
// Bare names such as "cfg.json" therefore resolve inside that folder, while writes are given full
// paths through dir.
class FileUtilsLinuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops an instance left from earlier so that its search paths and cached lookups do not
        // affect this test.
        FileUtils::destroyInstance();
        fu = static_cast<FileUtilsLinux*>(FileUtils::getInstance());
        ASSERT_NE(fu, nullptr);
        fu->setDefaultResourceRootPath(dir.path());
    }
    void TearDown() override { FileUtils::destroyInstance(); }
    TempDir dir;
    // Belongs to FileUtils. It is invalid after destroyInstance until a test fetches the instance
    // again.
    FileUtilsLinux* fu = nullptr;
};

TEST_F(FileUtilsLinuxTest, propertyListFileRoundTripKeepsEveryWritableKind) {
    ValueMap m{{"s", Value("text")},
               {"i", Value(7)},
               {"r", Value(1.5f)},
               {"b", Value(true)},
               {"d", Value(ValueMap{{"a", Value("x")}})},
               {"v", Value(ValueVector{Value(1), Value("two")})}};
    ASSERT_TRUE(fu->writeToFile(m, dir / "cfg.json"));
    ValueMap back = fu->getValueMapFromFile("cfg.json");
    ASSERT_EQ(back.size(), 6u);
    EXPECT_EQ(back.at("s").asString(), "text");
    EXPECT_EQ(back.at("i").getType(), Value::Type::INT);
    EXPECT_EQ(back.at("i").asInt(), 7);
    // The value went in as a float and comes back as a double. 1.5 has an exact binary form, so
    // the comparison can be exact.
    EXPECT_EQ(back.at("r").getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back.at("r").asDouble(), 1.5);
    EXPECT_TRUE(back.at("b").asBool());
    EXPECT_EQ(back.at("d").asValueMap().at("a").asString(), "x");
    EXPECT_EQ(back.at("v").asValueVector().at(1).asString(), "two");

    const std::string text = ge_test::readFile(dir / "cfg.json");
    // The same bytes passed from memory must parse like the file.
    ValueMap fromData = fu->getValueMapFromData(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(fromData.size(), 6u);
}

TEST_F(FileUtilsLinuxTest, unreadableOrWrongRootFilesGiveEmptyContainers) {
    ASSERT_TRUE(writeFile(dir / "list.plist", "<plist version=\"1.0\"><array><integer>4</integer></array></plist>"));
    ASSERT_TRUE(writeFile(dir / "broken.plist", "<plist><dict><key>a"));
    // A folder with a property-list name exists on disk but cannot be read as a file.
    ASSERT_TRUE(fu->createDirectory(dir / "folder.plist/"));

    EXPECT_TRUE(fu->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("broken.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("folder.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromData(nullptr, 3).empty());
    // The text is valid, and 23 is its exact length without the terminator. The result is empty
    // because the root is an array and not a dictionary.
    EXPECT_TRUE(fu->getValueMapFromData("<plist><array/></plist>", 23).empty());

    ValueVector list = fu->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].asInt(), 4);
    ASSERT_TRUE(fu->writeToFile(ValueMap{{"a", Value(1)}}, dir / "map.plist"));
    // The reverse case: a dictionary root gives an empty vector.
    EXPECT_TRUE(fu->getValueVectorFromFile("map.plist").empty());
}

TEST_F(FileUtilsLinuxTest, writeReplacesTheFileInsteadOfRewritingIt) {
    const std::string target = dir / "settings.plist";
    ASSERT_TRUE(fu->writeToFile(ValueMap{{"v", Value(1)}}, target));
    // A second name for the old file: an in-place rewrite would change what it shows.
    ASSERT_EQ(link(target.c_str(), (dir / "witness").c_str()), 0);
    const std::string before = ge_test::readFile(dir / "witness");
    ASSERT_TRUE(fu->writeToFile(ValueMap{{"v", Value(2)}}, target));
    // The hard link still shows the old bytes, so the target's name now points to a new file and
    // the old one was left untouched.
    EXPECT_EQ(ge_test::readFile(dir / "witness"), before);
    EXPECT_EQ(fu->getValueMapFromFile(target).at("v").asInt(), 2);

    // No temporary file is left beside the target.
    int entries = 0;
    std::string listing;
    if (DIR* d = opendir(dir.path().c_str())) {
        while (dirent* e = readdir(d)) {
            // Skips the folder's own "." and ".." entries.
            if (e->d_name[0] == '.') continue;
            ++entries;
            listing += std::string(e->d_name) + " ";
        }
        closedir(d);
    }
    // The two entries are settings.plist and its hard link.
    EXPECT_EQ(entries, 2) << listing;
}

TEST_F(FileUtilsLinuxTest, aKilledWriterLeavesACompleteFile) {
    const std::string target = dir / "big.plist";
    // A complete generation 0 exists before the first child starts, so a kill before the first
    // replacement still leaves a readable file.
    ASSERT_TRUE(fu->writeToFile(ValueMap{{"generation", Value(0)}}, target));
    ValueMap big;
    // The size makes a write slow enough for a kill to land in the middle of it.
    for (int i = 0; i < 100000; ++i) big["key" + std::to_string(i)] = Value("a value long enough to take time");
    big["generation"] = Value(1);

    // The delays vary where the kill falls: at once, or after the child has had time to write.
    for (int delayUs : {0, 2000, 10000, 30000}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loops until it is killed, so it does not return into the test framework.
            for (;;) fu->writeToFile(big, target);
        }
        usleep(static_cast<useconds_t>(delayUs));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing is writing while the file is read, and no
        // zombie process is left.
        waitpid(child, &status, 0);
        ValueMap now = fu->getValueMapFromFile(target);
        ASSERT_FALSE(now.empty()) << delayUs;
        const int generation = now.at("generation").asInt();
        // Generation 1 counts only with its full 100001 entries. Later rounds may start from a
        // file that an earlier child completed, so both generations are accepted in each round.
        EXPECT_TRUE(generation == 0 || (generation == 1 && now.size() == big.size())) << delayUs;
    }
}

TEST_F(FileUtilsLinuxTest, failedWritesReportFalse) {
    EXPECT_FALSE(fu->writeToFile(ValueMap{{"a", Value(1)}}, dir / "no/such/dir/file.plist"));
    ASSERT_TRUE(fu->createDirectory(dir / "occupied/"));
    ASSERT_TRUE(writeFile(dir / "occupied/x", "x"));
    // A file cannot be renamed over a directory, so the write must fail and leave the folder in
    // place.
    EXPECT_FALSE(fu->writeToFile(ValueMap{{"a", Value(1)}}, dir / "occupied"));
    EXPECT_FALSE(fu->writeToFile(ValueMap{{"a", Value(1)}}, ""));
}

// A failed write is a warning on standard error that names the file and the cause, and it
// leaves no temporary file behind.
TEST_F(FileUtilsLinuxTest, aFailedWriteWarnsWithTheFileAndTheCause) {
    ASSERT_TRUE(fu->createDirectory(dir / "occupied/"));
    ASSERT_TRUE(writeFile(dir / "occupied/x", "x"));
    const struct {
        std::string path;
        // The system's own error text for a missing path and for a directory in the way.
        const char* cause;
    } cases[] = {{dir / "no/such/dir/file.plist", "No such file or directory"}, {dir / "occupied", "Is a directory"}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const bool written = fu->writeToFile(ValueMap{{"a", Value(1)}}, c.path);
        // Ends the capture before the checks, so that their failure messages go to the real
        // standard error.
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written) << c.path;
        EXPECT_NE(log.find("warning: FileUtils: cannot write " + c.path + ": " + c.cause), std::string::npos) << log;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    // Lists the top level of the temporary folder, where a leftover temporary file beside
    // "occupied" would show up.
    EXPECT_EQ(left, std::vector<std::string>{"occupied"});
}

TEST_F(FileUtilsLinuxTest, writablePathComesFromTheSettingAndIsCreated) {
    fu->setWritablePath(dir / "w/docs");
    const std::string path = fu->getWritablePath();
    // The path is returned with a trailing slash, and the missing parent "w" is created as well.
    EXPECT_EQ(path, dir / "w/docs/");
    EXPECT_TRUE(fu->isDirectoryExist(path));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The folder must be closed to group and others: 0700 & 077 is 0, while 0755 & 077 would leave
    // 055.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(FileUtilsLinuxTest, writablePathFollowsTheHostDocumentsSetting) {
    host::Environment::current().documentsDirectory = dir / "setting/docs/";
    // The setting was changed after SetUp made its instance, so a new one is needed to pick it up.
    // From here on fu no longer points to a live object, and the test goes through getInstance.
    FileUtils::destroyInstance();
    const std::string path = FileUtils::getInstance()->getWritablePath();
    // Reset before the checks so that the setting does not stay behind; the path is already held
    // in a local copy.
    host::Environment::reset();
    EXPECT_EQ(path, dir / "setting/docs/");
    EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(path));
}

TEST_F(FileUtilsLinuxTest, writablePathComesFromTheEnvironment) {
    struct Case {
        const char* variable;
        std::string value;
        std::string expected;
    };
    // GE_WRITABLE_PATH is used as it stands with a slash added. The other two name a base folder,
    // below which the program's own folders are appended.
    const Case cases[] = {
        {"GE_WRITABLE_PATH", dir / "env", dir / "env/"},
        {"XDG_DATA_HOME", dir / "xdg", dir / "xdg/plaza/Documents/"},
        {"HOME", dir / "home", dir / "home/.local/share/plaza/Documents/"},
    };
    for (const auto& c : cases) {
        std::string saved[3];
        const char* names[] = {"GE_WRITABLE_PATH", "XDG_DATA_HOME", "HOME"};
        for (int i = 0; i < 3; ++i) {
            const char* v = getenv(names[i]);
            // An unset variable and an empty one are both saved as an empty string, and the loop
            // below restores both as unset.
            saved[i] = v ? v : "";
            // Clears all three so that the variable under test is the only source of the path.
            unsetenv(names[i]);
        }
        setenv(c.variable, c.value.c_str(), 1);
        // The new instance is made with the variable already set, and the path is read before the
        // old values return.
        FileUtils::destroyInstance();
        const std::string path = FileUtils::getInstance()->getWritablePath();
        for (int i = 0; i < 3; ++i) {
            if (saved[i].empty()) {
                unsetenv(names[i]);
            } else {
                setenv(names[i], saved[i].c_str(), 1);
            }
        }
        EXPECT_EQ(path, c.expected) << c.variable;
        EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(path)) << c.variable;
    }
}

TEST_F(FileUtilsLinuxTest, relativeNamesResolveUnderTheResourceRoot) {
    ASSERT_TRUE(fu->createDirectory(dir / "fonts/"));
    ASSERT_TRUE(writeFile(dir / "fonts/a.ttf", "font"));
    EXPECT_TRUE(fu->isFileExist("fonts/a.ttf"));
    EXPECT_EQ(fu->fullPathForFilename("fonts/a.ttf"), dir / "fonts/a.ttf");
    EXPECT_EQ(fu->getStringFromFile("fonts/a.ttf"), "font");
    EXPECT_FALSE(fu->isFileExist("fonts/b.ttf"));
    // An empty name must not match the root folder itself.
    EXPECT_FALSE(fu->isFileExist(""));
}

// The bundle folder is taken when the instance is made (a relative GE_RESOURCE_ROOT from the
// folder current then); search paths left relative by an empty root are looked up in it.
TEST_F(FileUtilsLinuxTest, relativeSearchPathsAnswerWithTheFullPathInTheBundle) {
    // The bundle holds x.png two folders down and its own top.png. The update folder, outside the
    // bundle, holds another top.png with different content.
    ASSERT_TRUE(fu->createDirectory(dir / "bundle/art/hd/"));
    ASSERT_TRUE(fu->createDirectory(dir / "update/"));
    ASSERT_TRUE(writeFile(dir / "bundle/art/hd/x.png", "hd"));
    ASSERT_TRUE(writeFile(dir / "bundle/top.png", "top"));
    ASSERT_TRUE(writeFile(dir / "update/top.png", "new"));
    const char* env = getenv("GE_RESOURCE_ROOT");
    const std::string savedRoot = env ? env : "";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

    // An absolute and a relative root must lead to the same bundle folder and the same answers.
    for (const std::string& root : {dir / "bundle", std::string("bundle")}) {
        SCOPED_TRACE(root);
        setenv("GE_RESOURCE_ROOT", root.c_str(), 1);
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        FileUtils::destroyInstance();
        fu = static_cast<FileUtilsLinux*>(FileUtils::getInstance());
        // Goes back at once, so the lookups below cannot succeed by way of the current folder.
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_NE(fu, nullptr);
        EXPECT_EQ(fu->getDefaultResourceRootPath(), dir / "bundle/");

        // With an empty root, the search path set next stays relative as "art/".
        fu->setDefaultResourceRootPath("");
        fu->setSearchPaths({"art"});
        fu->setSearchResolutionsOrder({"hd"});
        // The empty entry at the end is the default root, which is how top.png is found in the
        // bundle itself.
        EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"art/", ""}));
        // The path is built from the bundle, the search path, the resolution folder and the name:
        // bundle/ + art/ + hd/ + x.png.
        EXPECT_EQ(fu->fullPathForFilename("x.png"), dir / "bundle/art/hd/x.png");
        EXPECT_EQ(fu->fullPathForFilename("top.png"), dir / "bundle/top.png");
        EXPECT_EQ(fu->getStringFromFile("x.png"), "hd");
        // A name that is found nowhere comes back unchanged.
        EXPECT_EQ(fu->fullPathForFilename("none.png"), "none.png");
        // An absolute search path is on the file system itself.
        fu->addSearchPath(dir / "update", true);
        // top.png was resolved a few lines above, and a remembered answer would hide the new
        // search path.
        fu->purgeCachedEntries();
        EXPECT_EQ(fu->fullPathForFilename("top.png"), dir / "update/top.png");
    }
    if (savedRoot.empty()) {
        unsetenv("GE_RESOURCE_ROOT");
    } else {
        setenv("GE_RESOURCE_ROOT", savedRoot.c_str(), 1);
    }
}

TEST_F(FileUtilsLinuxTest, openStepFilesAndDataReadLikeTheOtherForms) {
    const std::string sheet =
        "// a sprite sheet in the text form\n"
        "{ frames = { \"a.png\" = { rotated = YES; offset = \"{1,2}\"; }; };\n"
        "  metadata = { format = 2; size = \"{64,32}\"; }; }\n";
    ASSERT_TRUE(writeFile(dir / "sheet.plist", sheet));
    ASSERT_TRUE(writeFile(dir / "list.plist", "( one, \"two\", <0fbd> )"));
    // The closing brace of the outer dictionary is missing, so the inner values must not come back
    // as a partial result.
    ASSERT_TRUE(writeFile(dir / "cut.plist", "{ frames = { a = b; }"));

    for (const ValueMap& m :
         {fu->getValueMapFromFile("sheet.plist"), fu->getValueMapFromData(sheet.data(), static_cast<int>(sheet.size()))}) {
        ASSERT_EQ(m.size(), 2u);
        const ValueMap& frame = m.at("frames").asValueMap().at("a.png").asValueMap();
        // Unquoted words are read as text, so YES stays a string, while asInt below turns the 2
        // into a number.
        EXPECT_EQ(frame.at("rotated").asString(), "YES");
        EXPECT_EQ(frame.at("offset").asString(), "{1,2}");
        EXPECT_EQ(m.at("metadata").asValueMap().at("format").asInt(), 2);
    }
    ValueVector list = fu->getValueVectorFromFile("list.plist");
    // The list has three items, but the data item <0fbd> is left out and the two strings remain.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asString(), "two");
    // The root type is checked in this form too: a list gives no map.
    EXPECT_TRUE(fu->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(fu->getValueMapFromFile("cut.plist").empty());
    EXPECT_TRUE(fu->getValueVectorFromFile("cut.plist").empty());
}

} // namespace
