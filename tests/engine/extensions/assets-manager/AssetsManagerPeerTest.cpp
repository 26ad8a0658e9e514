// The single-package assets manager against the update-server peer: version checks, a whole
// update with progress, unpacking a package left by an earlier run, refused entries, missing
// folders, HTTP error statuses, the per-package version keys, how long a released manager lives
// and an update cut off by a purge.
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/CityHash.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/RefPtr.h"
#include "base/UserDefault.h"
#include "engine/network/NetworkTestSupport.h"
#include "extensions/assets-manager/AssetsManager.h"
#include "support/PeerFixture.h"

namespace ge {
namespace extension {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string assetsNoise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 11;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

// A zip package written with minizip; names are kept raw, so a test can put ".." in one.
bool writePackage(const std::string& path, const Entries& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The key as stored: the prefix and the package URL's CityHash64 as a signed decimal.
std::string storedKey(const char* prefix, const std::string& packageUrl) {
    const uint64_t hash = cityHash64(packageUrl.data(), packageUrl.size());
    return std::string(prefix) + std::to_string(static_cast<int64_t>(hash));
}

struct DelegateHeard {
    std::vector<int> errors;
    std::vector<int> percents;
    int successes = 0;
    bool ended() const { return !errors.empty() || successes > 0; }
};

class AssetsManagerPeerTest : public test::PeerFixture {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("package");
        root = folder + "root/";
        storage = folder + "storage/";
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(storage);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    }
    void TearDown() override {
        for (AssetsManager* m : managers) {
            for (const char* prefix : {AssetsManager::kCurrentVersionKey, AssetsManager::kDownloadedVersionKey})
                UserDefault::getInstance()->setStringForKey(m->keyWithHash(prefix).c_str(), "");
            m->release();
        }
        UserDefault::getInstance()->flush();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        test::PeerFixture::TearDown();
        test::removeTree(folder);
    }

    // Serves the root folder; routes as the peer's script takes them.
    bool startServer(const std::string& routes = "{}") {
        peer = startPeer("update_server.py", {"--root", root}, "{\"routes\": " + routes + "}");
        if (!peer) return false;
        base = "http://127.0.0.1:" + std::to_string(peer->port()) + "/";
        return true;
    }

    AssetsManager* makeManager(const std::string& package, const std::string& versionFile,
                               const std::string& storagePath, DelegateHeard* heard) {
        AssetsManager* m = AssetsManager::create(
            (base + package).c_str(), (base + versionFile).c_str(), storagePath.c_str(),
            [heard](int code) { heard->errors.push_back(code); },
            [heard](int percent) { heard->percents.push_back(percent); }, [heard] { heard->successes++; });
        m->retain();
        // Only the fixture's reference is left, so a release really frees the manager and
        // joins its worker; nothing else drains the pool between frames here.
        PoolManager::getInstance()->getCurrentPool()->clear();
        managers.push_back(m);
        return m;
    }

    bool waitForEnd(const DelegateHeard& heard) {
        return test::pumpMainThreadUntil([&] { return heard.ended(); }, 60);
    }
    // Runs frames until the manager's last task (the release of its hold) has run.
    void settle() { test::pumpMainThreadFor(0.3); }

    // Requests the peer saw for the path ("/pkg.zip"; the peer records it without its "/").
    size_t requestCount(std::string path) {
        if (!path.empty() && path[0] == '/') path.erase(0, 1);
        rapidjson::Document doc = test::parseJson(peer->request(R"({"op": "requests"})"));
        size_t n = 0;
        if (doc.HasMember("requests"))
            for (const auto& r : doc["requests"].GetArray()) n += path == r["path"].GetString();
        return n;
    }

    std::string current(AssetsManager* m) {
        return UserDefault::getInstance()->getStringForKey(m->keyWithHash(AssetsManager::kCurrentVersionKey).c_str());
    }
    std::string downloaded(AssetsManager* m) {
        return UserDefault::getInstance()->getStringForKey(
            m->keyWithHash(AssetsManager::kDownloadedVersionKey).c_str());
    }

    std::string folder, root, storage, base;
    test::PeerProcess* peer = nullptr;
    std::vector<std::string> savedSearchPaths;
    std::vector<AssetsManager*> managers;
};

TEST(AssetsManagerTest, storagePathGetsOneTrailingSlash) {
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {{"a/b", "a/b/"}, {"a/b/", "a/b/"}, {"", ""}, {nullptr, ""}};
    for (const Case& c : cases) {
        AssetsManager m(nullptr, nullptr, c.given);
        EXPECT_STREQ(m.getStoragePath(), c.stored) << (c.given ? c.given : "null");
        m.setStoragePath(c.given);
        EXPECT_STREQ(m.getStoragePath(), c.stored);
    }
    AssetsManager m;
    EXPECT_STREQ(m.getPackageUrl(), "");
    EXPECT_STREQ(m.getVersionFileUrl(), "");
    EXPECT_EQ(m.getConnectionTimeout(), 0u);
}

TEST(AssetsManagerTest, keysCarryThePackageUrlHashAsASignedNumber) {
    AssetsManager a("http://h/a.zip", "http://h/v", "s");
    AssetsManager b("http://h/b.zip", "http://h/v", "s");
    AssetsManager again("http://h/a.zip", "http://h/other", "t");
    EXPECT_EQ(a.keyWithHash("current-version-code"), storedKey("current-version-code", "http://h/a.zip"));
    EXPECT_NE(a.keyWithHash("current-version-code"), b.keyWithHash("current-version-code"));
    EXPECT_EQ(a.keyWithHash("x"), again.keyWithHash("x"));
    // Some URLs hash above 2^63 and print negative; both signs must come out as stored.
    bool negative = false;
    for (int i = 0; i < 64 && !negative; ++i) {
        AssetsManager m(("http://h/" + std::to_string(i) + ".zip").c_str(), nullptr, nullptr);
        negative = m.keyWithHash("k").compare(0, 2, "k-") == 0;
        EXPECT_EQ(m.keyWithHash("k"), storedKey("k", "http://h/" + std::to_string(i) + ".zip"));
    }
    EXPECT_TRUE(negative);
}

TEST_F(AssetsManagerPeerTest, equalVersionReportsNoNewVersionAndPutsTheStorageFirstEachTime) {
    ASSERT_TRUE(startServer(R"({"/version": {"text": "1.0\n"}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    UserDefault::getInstance()->setStringForKey(m->keyWithHash("current-version-code").c_str(), "1.0\n");
    m->update();
    ASSERT_TRUE(waitForEnd(heard));
    EXPECT_EQ(heard.errors, std::vector<int>{2});
    const auto& paths = FileUtils::getInstance()->getSearchPaths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], storage);

    heard = DelegateHeard();
    m->update();
    ASSERT_TRUE(waitForEnd(heard));
    EXPECT_EQ(heard.errors, std::vector<int>{2});
    const auto& twice = FileUtils::getInstance()->getSearchPaths();
    ASSERT_GE(twice.size(), 2u);
    EXPECT_EQ(twice[0], storage);
    EXPECT_EQ(twice[1], storage);
    EXPECT_EQ(requestCount("/pkg.zip"), 0u);
}

TEST_F(AssetsManagerPeerTest, checkFindsANewVersionByExactBytes) {
    ASSERT_TRUE(startServer(R"({"/version": {"text": "1.0\n"}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    struct Case {
        const char* recorded;
        bool fresh;
    } cases[] = {{"1.0", true}, {"1.0\n", false}, {"1.0\r\n", true}, {"", true}};
    for (const Case& c : cases) {
        UserDefault::getInstance()->setStringForKey(m->keyWithHash("current-version-code").c_str(), c.recorded);
        EXPECT_EQ(m->checkUpdate(), c.fresh) << c.recorded;
    }
    UserDefault::getInstance()->setStringForKey(m->keyWithHash("current-version-code").c_str(), "1.0\n");
    EXPECT_EQ(m->getVersion(), "1.0\n");
    m->deleteVersion();
    EXPECT_EQ(m->getVersion(), "");
    EXPECT_TRUE(m->checkUpdate());
    settle();
}

TEST_F(AssetsManagerPeerTest, updateWithoutZipInThePackageUrlDoesNothing) {
    ASSERT_TRUE(startServer(R"({"/version": {"text": "2"}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("package.tar", "version", storage, &heard);
    m->update();
    test::pumpMainThreadFor(0.5);
    EXPECT_FALSE(heard.ended());
    EXPECT_TRUE(heard.percents.empty());
    EXPECT_EQ(requestCount("/version"), 0u);
    EXPECT_EQ(current(m), "");
}

TEST_F(AssetsManagerPeerTest, updateDownloadsUnpacksAndRecordsTheNewVersion) {
    const std::string big = assetsNoise(120000, 3);
    ASSERT_TRUE(writePackage(root + "pkg.zip", {{"top.txt", "top"},
                                                 {"res/", ""},
                                                 {"res/image.bin", big},
                                                 {"src/game/deep/main.lua", "print(1)"}}));
    // Slow enough for many progress steps.
    ASSERT_TRUE(startServer(R"({"/version": {"text": "2.0"}, "/pkg.zip": {"file": true, "rate": 60000}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    UserDefault::getInstance()->setStringForKey(m->keyWithHash("current-version-code").c_str(), "1.0");
    m->update();
    // A second update while the first runs does nothing.
    m->update();
    ASSERT_TRUE(waitForEnd(heard));
    settle();

    EXPECT_TRUE(heard.errors.empty()) << heard.errors.front();
    EXPECT_EQ(heard.successes, 1);
    ASSERT_GE(heard.percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(heard.percents.begin(), heard.percents.end()));
    EXPECT_EQ(heard.percents.back(), 100);
    EXPECT_EQ(requestCount("/version"), 1u);
    EXPECT_EQ(requestCount("/pkg.zip"), 1u);

    EXPECT_EQ(test::readWholeFile(storage + "top.txt"), "top");
    EXPECT_EQ(test::readWholeFile(storage + "res/image.bin"), big);
    EXPECT_EQ(test::readWholeFile(storage + "src/game/deep/main.lua"), "print(1)");
    EXPECT_FALSE(test::fileExists(storage + AssetsManager::kTemporaryPackageName));

    EXPECT_EQ(UserDefault::getInstance()->getStringForKey(storedKey("current-version-code", base + "pkg.zip").c_str()),
              "2.0");
    EXPECT_EQ(downloaded(m), "");
    EXPECT_EQ(m->getVersion(), "2.0");
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths().at(0), storage);
}

TEST_F(AssetsManagerPeerTest, aDownloadedPackageIsUnpackedWithoutFetchingItAgain) {
    ASSERT_TRUE(writePackage(storage + AssetsManager::kTemporaryPackageName, {{"left.txt", "left over"}}));
    ASSERT_TRUE(startServer(R"({"/version": {"text": "3"}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    UserDefault::getInstance()->setStringForKey(m->keyWithHash("current-version-code").c_str(), "2");
    UserDefault::getInstance()->setStringForKey(m->keyWithHash("downloaded-version-code").c_str(), "3");
    m->update();
    ASSERT_TRUE(waitForEnd(heard));
    settle();
    EXPECT_EQ(heard.successes, 1);
    EXPECT_EQ(requestCount("/pkg.zip"), 0u);
    EXPECT_EQ(test::readWholeFile(storage + "left.txt"), "left over");
    EXPECT_EQ(current(m), "3");
    EXPECT_EQ(downloaded(m), "");
}

TEST_F(AssetsManagerPeerTest, entriesLeavingTheStorageFolderFailTheUnpacking) {
    ASSERT_TRUE(startServer(R"({"/version": {"text": "5"}})"));
    const std::string outside = folder + "escaped.txt";
    struct Case {
        const char* label;
        Entries entries;
    } cases[] = {
        {"dot-dot", {{"ok.txt", "ok"}, {"../escaped.txt", "x"}}},
        {"nested dot-dot", {{"a/../../escaped.txt", "x"}}},
        {"absolute", {{outside, "x"}}},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string package = "bad" + std::to_string(run++) + ".zip";
        ASSERT_TRUE(writePackage(root + package, c.entries));
        DelegateHeard heard;
        AssetsManager* m = makeManager(package, "version", storage, &heard);
        m->update();
        ASSERT_TRUE(waitForEnd(heard)) << c.label;
        settle();
        EXPECT_EQ(heard.errors, std::vector<int>{3}) << c.label;
        EXPECT_EQ(heard.successes, 0);
        EXPECT_FALSE(test::fileExists(outside)) << c.label;
        EXPECT_EQ(downloaded(m), "") << c.label;
        EXPECT_EQ(current(m), "") << c.label;
        // The package is kept for inspection.
        EXPECT_TRUE(test::fileExists(storage + AssetsManager::kTemporaryPackageName)) << c.label;
    }
}

TEST_F(AssetsManagerPeerTest, aMissingStorageFolderReportsCreateFileFailed) {
    ASSERT_TRUE(writePackage(root + "pkg.zip", {{"a.txt", "a"}}));
    ASSERT_TRUE(startServer(R"({"/version": {"text": "1"}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", folder + "missing/", &heard);
    m->update();
    ASSERT_TRUE(waitForEnd(heard));
    settle();
    EXPECT_EQ(heard.errors, std::vector<int>{0});
    EXPECT_FALSE(test::fileExists(folder + "missing"));
    EXPECT_EQ(requestCount("/pkg.zip"), 0u);
    EXPECT_EQ(current(m), "");
}

TEST_F(AssetsManagerPeerTest, anErrorStatusIsANetworkFailureAndRecordsNothing) {
    ASSERT_TRUE(writePackage(root + "pkg.zip", {{"a.txt", "a"}}));
    ASSERT_TRUE(startServer(R"({"/version": {"text": "1"}, "/gone.zip": {"status": 500, "text": "broken"}})"));
    struct Case {
        const char* label;
        const char* package;
        const char* versionFile;
        size_t packageRequests;
    } cases[] = {
        // No version file at that path: the peer answers 404 with an error page.
        {"version file 404", "pkg.zip", "no-such-version", 0},
        {"package 500", "gone.zip", "version", 1},
    };
    for (const Case& c : cases) {
        DelegateHeard heard;
        AssetsManager* m = makeManager(c.package, c.versionFile, storage, &heard);
        m->update();
        ASSERT_TRUE(waitForEnd(heard)) << c.label;
        settle();
        EXPECT_EQ(heard.errors, std::vector<int>{1}) << c.label;
        EXPECT_EQ(requestCount(std::string("/") + c.package), c.packageRequests) << c.label;
        EXPECT_EQ(current(m), "") << c.label;
        EXPECT_EQ(downloaded(m), "") << c.label;
        EXPECT_FALSE(test::fileExists(storage + AssetsManager::kTemporaryPackageName)) << c.label;
    }
}

// A package or version file over plain http to another host is refused before it is asked for.
TEST_F(AssetsManagerPeerTest, anUpdateOverPlainHttpToAnotherHostIsANetworkFailure) {
    ASSERT_TRUE(startServer(R"({"/version": {"text": "1"}})"));
    const std::string local = base;
    for (const char* where : {"http://updates.example.com/", "http://10.1.2.3/"}) {
        SCOPED_TRACE(where);
        for (bool packageElsewhere : {true, false}) {
            DelegateHeard heard;
            base = packageElsewhere ? local : where;
            AssetsManager* m = AssetsManager::create(
                ((packageElsewhere ? std::string(where) : local) + "pkg.zip").c_str(), (base + "version").c_str(),
                storage.c_str(), [&heard](int code) { heard.errors.push_back(code); }, [](int) {},
                [&heard] { heard.successes++; });
            m->retain();
            PoolManager::getInstance()->getCurrentPool()->clear();
            managers.push_back(m);
            testing::internal::CaptureStderr();
            m->update();
            const bool ended = waitForEnd(heard);
            const std::string printed = testing::internal::GetCapturedStderr();
            ASSERT_TRUE(ended);
            settle();
            EXPECT_EQ(heard.errors, std::vector<int>{1});
            EXPECT_NE(printed.find(std::string("the update ") + where), std::string::npos) << printed;
            EXPECT_NE(printed.find("is not fetched: an update comes over https or from this machine only"),
                      std::string::npos);
        }
    }
    base = local;
    EXPECT_EQ(requestCount("/version"), 0u);
}

TEST_F(AssetsManagerPeerTest, differentPackageUrlsKeepSeparateVersions) {
    ASSERT_TRUE(writePackage(root + "a.zip", {{"a.txt", "a"}}));
    ASSERT_TRUE(writePackage(root + "b.zip", {{"b.txt", "b"}}));
    ASSERT_TRUE(startServer(R"({"/version": {"text": "7"}})"));
    DelegateHeard heardA;
    DelegateHeard heardB;
    AssetsManager* a = makeManager("a.zip", "version", storage, &heardA);
    AssetsManager* b = makeManager("b.zip", "version", storage, &heardB);
    a->update();
    ASSERT_TRUE(waitForEnd(heardA));
    settle();
    EXPECT_EQ(heardA.successes, 1);
    EXPECT_EQ(a->getVersion(), "7");
    EXPECT_EQ(b->getVersion(), "");
    // B still sees a new version and updates on its own.
    b->update();
    ASSERT_TRUE(waitForEnd(heardB));
    settle();
    EXPECT_EQ(heardB.successes, 1);
    EXPECT_EQ(test::readWholeFile(storage + "b.txt"), "b");
    // A manager for the same package URL shares A's record.
    DelegateHeard heardSame;
    AssetsManager* same = makeManager("a.zip", "version", folder, &heardSame);
    EXPECT_EQ(same->getVersion(), "7");
}

TEST_F(AssetsManagerPeerTest, aManagerReleasedDuringItsUpdateLivesUntilItsLastReport) {
    ASSERT_TRUE(writePackage(root + "pkg.zip", {{"a.txt", assetsNoise(50000, 5)}}));
    ASSERT_TRUE(startServer(R"({"/version": {"text": "9"}, "/pkg.zip": {"file": true, "rate": 100000}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    const std::string key = m->keyWithHash(AssetsManager::kCurrentVersionKey);
    m->update();
    managers.clear();
    m->release();
    ASSERT_TRUE(waitForEnd(heard));
    settle();
    EXPECT_EQ(heard.successes, 1);
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey(key.c_str()), "9");
    UserDefault::getInstance()->setStringForKey(key.c_str(), "");
}

TEST_F(AssetsManagerPeerTest, aReportPostedOnTheMainThreadHoldsTheManagerUntilItIsHeard) {
    ASSERT_TRUE(startServer(R"({"/version": {"text": "1.0"}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    const std::string key = m->keyWithHash(AssetsManager::kCurrentVersionKey);
    UserDefault::getInstance()->setStringForKey(key.c_str(), "1.0");
    EXPECT_FALSE(m->checkUpdate());  // its "no new version" waits for the next frame
    const WeakRef<AssetsManager> watched(m);
    managers.clear();
    m->release();
    EXPECT_NE(watched.get(), nullptr) << "the queued report holds the manager";
    ASSERT_TRUE(waitForEnd(heard));
    EXPECT_EQ(heard.errors, std::vector<int>{2});
    EXPECT_EQ(watched.get(), nullptr) << "and lets it go once heard";
    UserDefault::getInstance()->setStringForKey(key.c_str(), "");
}

TEST_F(AssetsManagerPeerTest, theDirectorsPurgeAbortsAnUpdateAndGivesUpItsHold) {
    // The package would take some 25 s at this rate.
    ASSERT_TRUE(writePackage(root + "pkg.zip", {{"a.txt", assetsNoise(50000, 6)}}));
    ASSERT_TRUE(startServer(R"({"/version": {"text": "9"}, "/pkg.zip": {"file": true, "rate": 2000}})"));
    DelegateHeard heard;
    AssetsManager* m = makeManager("pkg.zip", "version", storage, &heard);
    const uint32_t held = m->getReferenceCount();
    m->update();
    EXPECT_EQ(m->getReferenceCount(), held + 1);
    ASSERT_TRUE(test::pumpMainThreadUntil([&] { return !heard.percents.empty(); }, 30));

    const auto start = std::chrono::steady_clock::now();
    MainThreadHandOff::withdraw();  // what the director's purge does first
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_EQ(m->getReferenceCount(), held);
    Director* director = Director::getInstance();
    MainThreadHandOff::publish(director->getScheduler(), director->getConsole());
    settle();
    EXPECT_FALSE(heard.ended());  // neither the failure nor the success of an aborted run
    EXPECT_EQ(current(m), "");
    EXPECT_FALSE(test::fileExists(storage + "a.txt"));
}

} // namespace
} // namespace extension
} // namespace ge
