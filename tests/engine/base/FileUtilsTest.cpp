// File utilities: name resolution order, the list setters, the cache, the lookup dictionary,
// and the directory and file operations.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "base/FileUtils.h"
#include "engine/platform/FileTestSupport.h"

using ge::FileUtils;
using ge::Value;
using ge::ValueMap;
using ge_test::TempDir;
using ge_test::writeFile;

namespace {

// Answers existence from a fixed set and records every path it was asked about.
class RecordingFileUtils : public FileUtils {
public:
    // The base part is already built when this body runs, so virtual calls made inside init()
    // reach the overrides of this class.
    RecordingFileUtils() { init(); }
    std::string getWritablePath() const override { return "/nowhere/"; }
    std::vector<std::string> existing;
    // Mutable because the const existence check appends to it.
    mutable std::vector<std::string> asked;

protected:
    bool isFileExistInternal(const std::string& path) const override {
        // Recorded before the lookup, so misses count as well as hits. The tests use the length of
        // this list to tell how many candidates were tried, and an empty list to show that none
        // was.
        asked.push_back(path);
        for (const auto& e : existing) {
            if (e == path) return true;
        }
        return false;
    }
};

TEST(FileUtilsResolution, triesEverySearchPathWithEveryResolutionDirectoryInOrder) {
    RecordingFileUtils fu;
    fu.setSearchPaths({"A/", "B"});
    fu.setSearchResolutionsOrder({"hd", ""});
    // With nothing in existing, every candidate fails and the name comes back as it was given.
    EXPECT_EQ(fu.fullPathForFilename("img/x.png"), "img/x.png");
    // Stops the test before begin() + 4 could run past the end. At least four, not exactly four,
    // because further candidates may follow those of the two given paths.
    ASSERT_GE(fu.asked.size(), 4u);
    const std::vector<std::string> firstFour(fu.asked.begin(), fu.asked.begin() + 4);
    // The resolution directory goes between the folder of the name and its file: "A/" with "hd"
    // and "img/x.png" gives "A/img/hd/x.png". The empty entry gives the plain folder, and "B" has
    // gained its slash. Resolutions vary fastest, so A is used up before B is tried.
    EXPECT_EQ(firstFour, (std::vector<std::string>{"A/img/hd/x.png", "A/img/x.png", "B/img/hd/x.png", "B/img/x.png"}));

    fu.asked.clear();
    fu.existing = {"B/img/hd/x.png", "B/img/x.png"};
    EXPECT_EQ(fu.fullPathForFilename("img/x.png"), "B/img/hd/x.png");
    // Two misses under A, then the hit on "B/img/hd/x.png". "B/img/x.png" exists too but is not
    // asked about, since the first hit ends the search. The failed lookup above was not kept as an
    // answer, or this one would have returned the bare name.
    EXPECT_EQ(fu.asked.size(), 3u);
}

TEST(FileUtilsResolution, emptyAbsoluteAndUnresolvedNames) {
    RecordingFileUtils fu;
    EXPECT_EQ(fu.fullPathForFilename(""), "");
    EXPECT_EQ(fu.fullPathForFilename("/abs/file.png"), "/abs/file.png");
    // Neither the empty name nor the absolute one reaches the existence check, so an absolute path
    // is returned without proof that the file is there.
    EXPECT_TRUE(fu.asked.empty());
    EXPECT_EQ(fu.getFullPathIfFound("/abs/file.png"), "/abs/file.png");

    EXPECT_EQ(fu.fullPathForFilename("missing.png"), "missing.png");
    // The two calls differ only on a miss: fullPathForFilename falls back to the given name, while
    // this one returns an empty string that a caller can test for.
    EXPECT_EQ(fu.getFullPathIfFound("missing.png"), "");
    EXPECT_FALSE(fu.isFileExist("missing.png"));
}

TEST(FileUtilsResolution, aResolvedNameIsCachedUnderTheRequestedName) {
    RecordingFileUtils fu;
    fu.setFilenameLookupDictionary(ValueMap{{"old.png", Value("new.png")}});
    fu.existing = {"new.png"};
    EXPECT_EQ(fu.fullPathForFilename("old.png"), "new.png");
    fu.asked.clear();
    // From here no file exists for the recorder, so a right answer with nothing asked can only
    // come from the cache.
    fu.existing.clear();
    EXPECT_EQ(fu.fullPathForFilename("old.png"), "new.png");
    EXPECT_TRUE(fu.asked.empty());
    fu.purgeCachedEntries();
    // After the purge the name is searched again as "new.png" and missed. The fallback is the
    // requested "old.png", not its replacement from the dictionary.
    EXPECT_EQ(fu.fullPathForFilename("old.png"), "old.png");
}

TEST(FileUtilsResolution, setSearchPathsPrefixesTheRootAndAppendsItWhenAbsent) {
    RecordingFileUtils fu;
    fu.setDefaultResourceRootPath("/root");
    // Setting the root is enough to put it in the search list, with its missing slash added.
    EXPECT_EQ(fu.getSearchPaths(), (std::vector<std::string>{"/root/"}));

    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Relative entries get the root in front and absolute ones stay. The root goes last unless the
    // list already holds it, in which case it keeps its place. An empty entry turns into the root
    // itself, so the third row yields one "/root/" and not two.
    const Case cases[] = {
        {{"a", "/abs/b/"}, {"/root/a/", "/abs/b/", "/root/"}},
        {{"/root/", "x/"}, {"/root/", "/root/x/"}},
        {{""}, {"/root/"}},
        {{}, {"/root/"}},
    };
    for (const auto& c : cases) {
        fu.setSearchPaths(c.given);
        EXPECT_EQ(fu.getSearchPaths(), c.expected);
        EXPECT_EQ(fu.copySearchPaths(), c.expected);
    }
    // The last case left only "/root/", so the true flag must put this entry before it, and the
    // call below must add its own after it. Both follow the same prefix and slash rules as the
    // setter.
    fu.addSearchPath("front", true);
    fu.addSearchPath("/back");
    EXPECT_EQ(fu.getSearchPaths().front(), "/root/front/");
    EXPECT_EQ(fu.getSearchPaths().back(), "/back/");
}

TEST(FileUtilsResolution, setSearchResolutionsOrderKeepsOrAppendsTheEmptyEntry) {
    RecordingFileUtils fu;
    // The starting list holds one empty entry, which stands for no resolution folder at all.
    EXPECT_EQ(fu.getSearchResolutionsOrder(), (std::vector<std::string>{""}));
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Nonempty entries gain a missing slash. An empty entry that was given keeps its position,
    // here between "hd/" and "sd/"; otherwise one is appended, so that the plain folder is still
    // tried last.
    const Case cases[] = {
        {{"hd", "", "sd/"}, {"hd/", "", "sd/"}},
        {{"hd", "sd"}, {"hd/", "sd/", ""}},
        {{}, {""}},
    };
    for (const auto& c : cases) {
        fu.setSearchResolutionsOrder(c.given);
        EXPECT_EQ(fu.getSearchResolutionsOrder(), c.expected);
    }
    fu.addSearchResolutionsOrder("ipad", true);
    fu.addSearchResolutionsOrder("last/");
    EXPECT_EQ(fu.copySearchResolutionsOrder().front(), "ipad/");
    EXPECT_EQ(fu.copySearchResolutionsOrder().back(), "last/");
}

TEST(FileUtilsResolution, addSearchPathAtTheFrontKeepsCachedAnswersUntilPurged) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "front").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(dir / "x.png", "root"));
    ASSERT_TRUE(writeFile(dir / "front/x.png", "front"));
    RecordingFileUtils fu;
    fu.setDefaultResourceRootPath(dir.path());
    fu.existing = {dir / "x.png", dir / "front/x.png"};
    EXPECT_EQ(fu.fullPathForFilename("x.png"), dir / "x.png");
    fu.addSearchPath("front", true);
    // "front/" now comes first in the search and holds a match, but the answer cached by the first
    // lookup wins. Code that adds a path at the front must purge to see its files.
    EXPECT_EQ(fu.fullPathForFilename("x.png"), dir / "x.png");
    fu.purgeCachedEntries();
    EXPECT_EQ(fu.fullPathForFilename("x.png"), dir / "front/x.png");
}

TEST(FileUtilsResolution, fullPathFromRelativeFileUsesTheFolderOfTheOtherFile) {
    RecordingFileUtils fu;
    fu.setFilenameLookupDictionary(ValueMap{{"a.png", Value("b.png")}});
    // The name goes through the dictionary first, then joins the folder of the other file:
    // "/res/sheets/" plus "b.png". The result needs no existing file.
    EXPECT_EQ(fu.fullPathFromRelativeFile("a.png", "/res/sheets/s.plist"), "/res/sheets/b.png");
    // "s.plist" has no folder part, so nothing is put before the name.
    EXPECT_EQ(fu.fullPathFromRelativeFile("c.png", "s.plist"), "c.png");
    EXPECT_EQ(fu.getNewFilename("a.png"), "b.png");
    EXPECT_EQ(fu.getNewFilename("c.png"), "c.png");
}

TEST(FileUtilsResolution, popupNotifyIsStoredAndStartsOn) {
    RecordingFileUtils fu;
    EXPECT_TRUE(fu.isPopupNotify());
    fu.setPopupNotify(false);
    EXPECT_FALSE(fu.isPopupNotify());
    fu.setPopupNotify(true);
}

class FileUtilsFixture : public ::testing::Test {
protected:
    // The instance is shared by the whole process, so it is dropped and made anew here; otherwise
    // search paths, cache and dictionary of one test would leak into the next. A failed ASSERT in
    // SetUp keeps the test body from running with a null fu.
    void SetUp() override {
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        ASSERT_NE(fu, nullptr);
        fu->setDefaultResourceRootPath(dir.path());
    }
    // Runs before the members are destroyed, so the temporary folder still exists while the
    // instance goes away. The fixture does not own fu, and the pointer must not be used after
    // this.
    void TearDown() override { FileUtils::destroyInstance(); }
    TempDir dir;
    FileUtils* fu = nullptr;
};

TEST_F(FileUtilsFixture, lookupDictionaryOfVersionOneReplacesTheDictionary) {
    // Builds the file layout the loader expects: a version under "metadata" and the name pairs
    // under "filenames". Only the version differs between the two files written below.
    auto dictFile = [](int version) {
        return ValueMap{{"metadata", Value(ValueMap{{"version", Value(version)}})},
                        {"filenames", Value(ValueMap{{"a.png", Value("b.png")}})}};
    };
    ASSERT_TRUE(writeFile(dir / "b.png", "b"));
    ASSERT_TRUE(writeFile(dir / "a.png", "a"));
    ASSERT_TRUE(fu->writeToFile(dictFile(2), dir / "v2.plist"));
    ASSERT_TRUE(fu->writeToFile(dictFile(1), dir / "v1.plist"));
    ASSERT_TRUE(fu->writeToFile(ValueMap{{"metadata", Value("x")}}, dir / "bad.plist"));

    // Puts a.png in the cache before any dictionary is loaded, which the last check of this test
    // depends on.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), dir / "a.png");
    fu->loadFilenameLookupDictionaryFromFile("v2.plist");
    fu->loadFilenameLookupDictionaryFromFile("bad.plist");
    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    // A wrong version, metadata that is not a map and a missing file each leave the dictionary as
    // it was.
    EXPECT_EQ(fu->getNewFilename("a.png"), "a.png");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), dir / "a.png");

    fu->loadFilenameLookupDictionaryFromFile("v1.plist");
    EXPECT_EQ(fu->getNewFilename("a.png"), "b.png");
    // The cache was emptied, so the earlier answer for a.png is gone.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), dir / "b.png");
}

TEST_F(FileUtilsFixture, aCacheKeyIsOnePerFileWhateverTheSpelling) {
    ASSERT_TRUE(fu->createDirectory(dir / "d/e/"));
    ASSERT_TRUE(writeFile(dir / "a.png", "a"));
    // The link leads to d/e, so "link/.." is d and "link/../a.png" means d/a.png. Striking out
    // "link/.." as plain text would give the a.png of the temporary folder, a different file.
    ASSERT_EQ(symlink((dir / "d/e").c_str(), (dir / "link").c_str()), 0);
    const std::string a = ge::fileCacheKey(dir / "a.png");
    EXPECT_EQ(a, dir / "a.png") << "a plain path is its own key";
    for (const std::string& spelling : {dir / "./a.png", dir / ".//a.png", dir / "d/../a.png", dir / "d/e/../../a.png"})
        EXPECT_EQ(ge::fileCacheKey(spelling), a) << spelling;
    // Through a link, ".." leaves the folder the link leads to.
    EXPECT_EQ(ge::fileCacheKey(dir / "link/../a.png"), ge::canonicalFilePath(dir / "d/a.png"));
    // A relative name stays relative and only loses its "./" parts.
    EXPECT_EQ(ge::fileCacheKey("./x/./y.png"), "x/y.png");
    EXPECT_EQ(ge::fileCacheKey(""), "");
}

TEST_F(FileUtilsFixture, createDirectoryMakesEveryLevel) {
    EXPECT_TRUE(fu->createDirectory(dir / "a/b/c/"));
    for (const char* sub : {"a", "a/b", "a/b/c"}) EXPECT_TRUE(fu->isDirectoryExist(dir / sub)) << sub;
    // The last level is made even without a trailing slash.
    EXPECT_TRUE(fu->createDirectory(dir / "a/b/d"));
    EXPECT_TRUE(fu->isDirectoryExist(dir / "a/b/d"));
    // A backslash in the path is accepted as well.
    EXPECT_TRUE(fu->createDirectory(dir / "a\\e/"));

    ASSERT_TRUE(writeFile(dir / "file", "x"));
    // "file" is a regular file, so no folder can be made below it and the call reports failure.
    EXPECT_FALSE(fu->createDirectory(dir / "file/sub/"));

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    // With a root that does not exist, a bare name can only succeed relative to the working
    // directory.
    fu->setDefaultResourceRootPath("/nonexistent-root");
    // The result is kept and checked later, so that the working directory, which belongs to the
    // whole process, is restored first.
    const bool made = fu->createDirectory("single");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(made);
    EXPECT_TRUE(fu->isDirectoryExist(dir / "single"));
}

TEST_F(FileUtilsFixture, isDirectoryExistSearchesRelativeNamesAndCachesThem) {
    ASSERT_TRUE(fu->createDirectory(dir / "sub/hd/"));
    fu->setSearchResolutionsOrder({"hd/"});
    EXPECT_TRUE(fu->isDirectoryExist("sub/"));
    EXPECT_FALSE(fu->isDirectoryExist("nothere/"));
    EXPECT_FALSE(fu->isDirectoryExist(dir / "nothere"));
}

TEST_F(FileUtilsFixture, removeDirectoryNeedsATrailingSlashAndKeepsLinkTargets) {
    ASSERT_TRUE(fu->createDirectory(dir / "tree/inner/"));
    ASSERT_TRUE(fu->createDirectory(dir / "outside/"));
    ASSERT_TRUE(writeFile(dir / "tree/inner/f", "x"));
    ASSERT_TRUE(writeFile(dir / "outside/keep", "x"));
    // A link inside the tree to a folder outside it: removal has to delete the link itself without
    // descending into its target.
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "tree/link").c_str()), 0);

    // Without the trailing slash the call is refused before anything is deleted, as the file
    // checked next shows.
    EXPECT_FALSE(fu->removeDirectory(dir / "tree"));
    EXPECT_TRUE(fu->isFileExist(dir / "tree/inner/f"));

    EXPECT_TRUE(fu->removeDirectory(dir / "tree/"));
    EXPECT_FALSE(fu->isDirectoryExist(dir / "tree"));
    EXPECT_TRUE(fu->isFileExist(dir / "outside/keep"));
    // The tree is already gone, and removing a missing folder counts as failure.
    EXPECT_FALSE(fu->removeDirectory(dir / "tree/"));
}

TEST_F(FileUtilsFixture, fileSizeRenameAndRemove) {
    ASSERT_TRUE(writeFile(dir / "five", "12345"));
    ASSERT_TRUE(writeFile(dir / "target", "old"));
    EXPECT_EQ(fu->getFileSize("five"), 5);
    EXPECT_EQ(fu->getFileSize(dir / "five"), 5);
    // A relative name that cannot be resolved gives 0, but a missing absolute path gives -1. A
    // result of 0 therefore does not prove that an empty file exists.
    EXPECT_EQ(fu->getFileSize("unresolved-name"), 0);
    EXPECT_EQ(fu->getFileSize(dir / "missing"), -1);

    // "target" already exists, and the rename replaces its content instead of failing.
    EXPECT_TRUE(fu->renameFile(dir.path(), "five", "target"));
    EXPECT_EQ(ge_test::readFile(dir / "target"), "12345");
    EXPECT_FALSE(fu->isFileExist(dir / "five"));
    EXPECT_FALSE(fu->renameFile(dir.path(), "five", "other"));

    EXPECT_TRUE(fu->removeFile(dir / "target"));
    EXPECT_FALSE(fu->removeFile(dir / "target"));
}

TEST_F(FileUtilsFixture, resolvingOnAWorkerWhileTheMainThreadChangesSearchPaths) {
    ASSERT_TRUE(fu->createDirectory(dir / "p1/"));
    ASSERT_TRUE(fu->createDirectory(dir / "p2/"));
    ASSERT_TRUE(writeFile(dir / "p1/a.png", "1"));
    ASSERT_TRUE(writeFile(dir / "p2/a.png", "2"));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread worker([&] {
        // The count bounds the worker even if stop is never seen, and stop ends it early once the
        // main thread is done.
        for (int i = 0; i < 3000 && !stop; ++i) {
            std::string p = fu->fullPathForFilename("a.png");
            // Either folder is a right answer, depending on which list was in force. The bare name
            // is also valid, for instance before the first setSearchPaths, when only the root is
            // searched and it holds no a.png.
            if (p != dir / "p1/a.png" && p != dir / "p2/a.png" && p != "a.png") ++wrong;
            // The results of these calls are ignored; they are here to overlap with the changes
            // made by the main thread.
            fu->isDirectoryExist("p1/");
            fu->isFileExist("p2/a.png");
            (void)fu->copySearchPaths();
            (void)fu->getNewFilename("a.png");
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Even rounds set p2 and odd ones p1. The next call then puts p1 in front, so the right
        // answer keeps changing while the worker resolves.
        fu->setSearchPaths({i % 2 ? "p1" : "p2"});
        fu->addSearchPath("p1", true);
        fu->setSearchResolutionsOrder({"", "hd"});
        fu->setFilenameLookupDictionary(ValueMap{{"x", Value("y")}});
        fu->purgeCachedEntries();
    }
    stop = true;
    // The worker uses stop, wrong and the fixture by reference, so it must end before they do, and
    // before the count is read.
    worker.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace

namespace {

TEST(FileUtilsInstance, firstUseFromSeveralThreadsMakesOneInstance) {
    // Drops any instance left by an earlier test, so the threads below really race for the first
    // creation.
    FileUtils::destroyInstance();
    std::atomic<FileUtils*> seen[4];
    std::vector<std::thread> threads;
    // Each thread writes its own slot. The captured reference is to the array element, which
    // outlives the loop pass.
    for (auto& s : seen) threads.emplace_back([&s] { s = FileUtils::getInstance(); });
    for (auto& t : threads) t.join();
    for (auto& s : seen) EXPECT_EQ(s.load(), seen[0].load());
    // Four null pointers would also be equal, so the comparison alone is not enough.
    EXPECT_NE(seen[0].load(), nullptr);
    FileUtils::destroyInstance();
}

} // namespace
