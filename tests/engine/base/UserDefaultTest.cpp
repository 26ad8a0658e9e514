// UserDefault: the defaults store, its persistence, and the migration of the old XML file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/FileUtils.h"
#include "base/UserDefault.h"
#include "base/UserDefaultStore.h"
#include "platform/FileUtilsLinux.h"

namespace {

// Runs the real UserDefault against a temporary home directory and checks its answers together
// with the two files behind it, the old XML file and the store. A test usually writes XML, reads
// or sets keys through the instance, and then looks at what is left on disk. The instance is one
// per process and writes its pending values when it is destroyed, so the fixture destroys it
// before deleting files and before redirecting paths.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Also true for directories, which the check on the caches directory depends on.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Creates each level in turn: for "/a/b/c" that is "/a", "/a/b" and then the full path, when no
// further slash is found. The search starts at 1 to step over the leading slash. A level that
// exists already makes mkdir fail, which is ignored.
void makeDirs(const std::string& path) {
    for (size_t pos = path.find('/', 1); ; pos = path.find('/', pos + 1)) {
        mkdir(path.substr(0, pos).c_str(), 0700);
        if (pos == std::string::npos) break;
    }
}

class UserDefaultTest : public testing::Test {
protected:
    // One home per process: the XML path is computed once and kept.
    static std::string& home() {
        static std::string path;
        if (path.empty()) {
            // A writable array and not a pointer to a literal, because mkdtemp replaces the X
            // characters in place.
            char pattern[] = "/tmp/ge-userdefault-XXXXXX";
            path = mkdtemp(pattern);
        }
        return path;
    }
    static std::string& previousWritable() {
        static std::string path;
        return path;
    }

    static void SetUpTestSuite() {
        auto* files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        // Saved before the redirect, so that the suites that run later in this process get their
        // own path back.
        previousWritable() = files->getWritablePath();
        // The path is kept in a static while the teardown deletes the directory, so a repeated run
        // of the suite has to create it again.
        std::filesystem::create_directories(home());
        // Must come before the first use of UserDefault, since the XML path is computed once and
        // would otherwise stay outside the temporary home.
        files->setWritablePath(home() + "/Documents/");
    }

    static void TearDownTestSuite() {
        // Destroying the instance can write the store, so it happens while the path still points
        // to the temporary home and before that is deleted.
        ge::UserDefault::destroyInstance();
        if (auto* files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance()))
            files->setWritablePath(previousWritable());
        // With an error code passed in, remove_all reports a failure through it and does not
        // throw.
        std::error_code ignored;
        std::filesystem::remove_all(home(), ignored);
    }

    void SetUp() override {
        ge::UserDefault::destroyInstance();
        // An instance is created just to learn the two paths.
        ge::UserDefault::getInstance();
        xmlPath = ge::UserDefault::getXMLFilePath();
        storePath = ge::UserDefaultStore::defaultPath();
        ASSERT_FALSE(xmlPath.empty());
        // Destroyed again before the files are removed. A live instance could write the store back
        // later and would keep its old values in memory.
        ge::UserDefault::destroyInstance();
        remove(xmlPath.c_str());
        remove(storePath.c_str());
        cachesDir = xmlPath.substr(0, xmlPath.rfind('/'));
    }

    void TearDown() override {
        ge::UserDefault::destroyInstance();
        remove(xmlPath.c_str());
        remove(storePath.c_str());
    }

    // The stream is closed when the function returns, so the file is complete before a getter
    // reads it.
    void writeXml(const std::string& children) {
        makeDirs(cachesDir);
        std::ofstream out(xmlPath, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" << children << "</userDefaultRoot>\n";
    }

    // What a fresh store reads from the file, i.e. what was written through.
    static const ge::Value* persisted(ge::UserDefaultStore& store, const char* key) { return store.objectForKey(key); }

    // Fetched anew on each call, so a test can destroy the instance and go on with the next one
    // without holding a stale pointer.
    ge::UserDefault* ud() { return ge::UserDefault::getInstance(); }

    std::string xmlPath, storePath, cachesDir;
};

TEST_F(UserDefaultTest, withoutXmlFileTheStoreAnswersAndNothingIsWrittenToCaches) {
    // remove also deletes an empty directory. If the directory exists at the end, UserDefault must
    // have created it.
    remove(cachesDir.c_str());
    EXPECT_FALSE(ud()->getBoolForKey("missing"));
    EXPECT_TRUE(ud()->getBoolForKey("missing", true));
    EXPECT_EQ(ud()->getIntegerForKey("missing", 7), 7);
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("missing"), 0.0f);
    EXPECT_EQ(ud()->getStringForKey("missing", "d"), "d");
    ud()->setIntegerForKey("n", 4);
    ud()->flush();
    EXPECT_EQ(ud()->getIntegerForKey("n"), 4);
    EXPECT_FALSE(exists(cachesDir));
    EXPECT_TRUE(exists(storePath));
}

TEST_F(UserDefaultTest, xmlValueMovesIntoTheStoreAndTheEmptyFileIsDeleted) {
    writeXml("<volume>0.5</volume>");
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("volume"), 0.5f);
    {
        // A second store opened on the same path knows only what is on disk, so finding the key
        // shows that the getter did not leave the value in memory.
        ge::UserDefaultStore store(storePath);   // the getter wrote it through
        const ge::Value* v = persisted(store, "volume");
        ASSERT_NE(v, nullptr);
        EXPECT_FLOAT_EQ(v->asFloat(), 0.5f);
    }
    ASSERT_TRUE(exists(xmlPath));
    EXPECT_EQ(readText(xmlPath).find("volume"), std::string::npos);
    // The first getter took the last element out but left the file. This lookup, for a key that is
    // in neither place, meets the empty root and deletes the file.
    EXPECT_EQ(ud()->getIntegerForKey("anything"), 0);
    EXPECT_FALSE(exists(xmlPath));
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("volume"), 0.5f);
}

TEST_F(UserDefaultTest, xmlTextsConvertPerType) {
    // Only the exact text "true" is true: "TRUE" and "1" give false even though the default passed
    // is true. Numbers are read from their leading digits, so "12abc" gives 12, and "nope" gives 0
    // and not the default 5, because the element does exist.
    writeXml("<a>true</a><b>TRUE</b><c>1</c><n>12abc</n><d>2.25</d><s>a &amp; b</s><t>x</t><f>nope</f>");
    EXPECT_TRUE(ud()->getBoolForKey("a", false));
    EXPECT_FALSE(ud()->getBoolForKey("b", true));
    EXPECT_FALSE(ud()->getBoolForKey("c", true));
    EXPECT_EQ(ud()->getIntegerForKey("n"), 12);
    EXPECT_DOUBLE_EQ(ud()->getDoubleForKey("d"), 2.25);
    EXPECT_EQ(ud()->getStringForKey("s"), "a & b");
    EXPECT_EQ(ud()->getIntegerForKey("f", 5), 0);
    // Migrated values are answered by the store from now on.
    EXPECT_FALSE(ud()->getBoolForKey("b", true));
    EXPECT_EQ(ud()->getStringForKey("s"), "a & b");
    // Migration goes key by key: "t" was not asked for and stays in the file, while the keys that
    // were read are gone.
    std::string left = readText(xmlPath);
    EXPECT_NE(left.find("<t>x</t>"), std::string::npos);
    EXPECT_EQ(left.find("<a>"), std::string::npos);
}

TEST_F(UserDefaultTest, emptyElementIsDeletedAndTheStoreAnswers) {
    // Stored before the XML is written, because a setter would remove the element from the file.
    // The empty element must not replace "stored" with an empty text.
    ud()->setStringForKey("name", "stored");
    writeXml("<name/><other>x</other>");
    EXPECT_EQ(ud()->getStringForKey("name"), "stored");
    std::string left = readText(xmlPath);
    EXPECT_EQ(left.find("name"), std::string::npos);
    EXPECT_NE(left.find("other"), std::string::npos);
}

TEST_F(UserDefaultTest, setterRemovesTheKeysElement) {
    writeXml("<level>3</level><keep>1</keep>");
    // The old element has to go along with the set. If it stayed, the next getter would migrate
    // the 3 over the new 9.
    ud()->setIntegerForKey("level", 9);
    std::string left = readText(xmlPath);
    EXPECT_EQ(left.find("level"), std::string::npos);
    EXPECT_NE(left.find("keep"), std::string::npos);
    EXPECT_EQ(ud()->getIntegerForKey("level"), 9);
}

TEST_F(UserDefaultTest, unreadableXmlIsReportedAndIgnored) {
    struct Case {
        const char* content;
        const char* message;
    } cases[] = {{"", "can not read xml file"}, {"not xml at all <<", "read root node error"}};
    ud()->setIntegerForKey("k", 3);
    for (const auto& c : cases) {
        makeDirs(cachesDir);
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the getter runs.
        std::ofstream(xmlPath, std::ios::binary) << c.content;
        testing::internal::CaptureStderr();
        // Both failures, an empty file and one without a root element, leave the store in charge,
        // so the 3 set earlier is still the answer.
        EXPECT_EQ(ud()->getIntegerForKey("k"), 3);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.content;
    }
}

TEST_F(UserDefaultTest, valuesPersistAcrossDestroyAndRecreate) {
    ud()->setBoolForKey("b", true);
    ud()->setIntegerForKey("i", -42);
    ud()->setFloatForKey("f", 1.25f);
    ud()->setDoubleForKey("d", 0.1);
    // Quotes, the ampersand and the angle brackets have to survive being written as text and read
    // back.
    ud()->setStringForKey("s", "text with \"quotes\" & <tags>");
    ud()->flush();
    // Without this the getters could answer from memory. The next call has to load the file again.
    ge::UserDefault::destroyInstance();
    EXPECT_TRUE(ud()->getBoolForKey("b"));
    EXPECT_EQ(ud()->getIntegerForKey("i"), -42);
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("f"), 1.25f);
    EXPECT_DOUBLE_EQ(ud()->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(ud()->getStringForKey("s"), "text with \"quotes\" & <tags>");
    // Unflushed values are written when the instance goes, as the system store would.
    ud()->setIntegerForKey("late", 1);
    ge::UserDefault::destroyInstance();
    EXPECT_EQ(ud()->getIntegerForKey("late"), 1);
}

TEST_F(UserDefaultTest, flushedValuesPersistIntoANewProcess) {
    // The child works on its own copy of the memory, so only the file can carry a value back. The
    // set-up left no instance alive, and the parent first asks for one after the wait, so it loads
    // what the child has flushed.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ge::UserDefault::getInstance()->setStringForKey("from-child", "hello");
        ge::UserDefault::getInstance()->flush();
        ge::UserDefault::getInstance()->setStringForKey("unflushed", "lost");
        _exit(0);   // no destructors: only what flush wrote survives
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Stops here if the child was killed by a signal, since the values below would then say
    // nothing about flushing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(ud()->getStringForKey("from-child"), "hello");
    EXPECT_EQ(ud()->getStringForKey("unflushed", "none"), "none");
}

} // namespace
