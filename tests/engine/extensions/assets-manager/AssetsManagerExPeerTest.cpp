// Manifest-based assets manager against the update-server peer: first update, nothing to fetch,
// a failing file fetched again, resumption by a new manager, manifest failures, archives,
// refused paths, digest checks and progress.
#include <gtest/gtest.h>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/CMD5Checksum.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "engine/network/NetworkTestSupport.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "support/PeerFixture.h"

namespace ge {
namespace extension {
namespace {

using Code = EventAssetsManagerEx::EventCode;
using State = AssetsManagerEx::State;

// Values copied out of an event while its listener runs, so that a test can look at them after the
// dispatch is over.
struct Heard {
    Code code;
    std::string assetId;
    std::string message;
    int curle;
    int curlm;
    float percent;
    float percentByFile;
};

// A linear congruential generator on wrapping unsigned arithmetic: the same size and seed give the
// same bytes. A test can therefore call it again to get the expected contents instead of keeping
// them. Each byte is taken from bits 16 to 23 of the state, since the lowest bits of such a
// generator repeat after short periods.
std::string randomBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 7;
    for (auto& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

// A zip archive written with minizip; entries keep their raw names.
bool writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // Once a call fails, ok short-circuits the later ones, but the archive is still closed
        // below to give the handle back.
        ok = ok && zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Runs a real manager against a local update server. A test fills the served tree, starts the
// peer, writes a package manifest that points at it, makes a manager and pumps the main thread
// until an ending event is heard. The order matters: the peer's port goes into base, and base goes
// into the package manifest. The storage folder outlives a manager, which is how a second one in
// the same test finds what the first installed or left unfinished.
class AssetsManagerExPeerTest : public test::PeerFixture {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("assets");
        root = folder + "root/";
        tree = root + "tree/";
        storage = folder + "storage/";
        // Made here because a test may serve no file at all, and the peer still gets this folder
        // as its tree.
        std::filesystem::create_directories(tree);
        dispatcher = Director::getInstance()->getEventDispatcher();
        // The dispatcher and the search paths belong to shared instances. The tests need events
        // enabled, and installing a manifest changes the search paths, so both are saved for
        // TearDown.
        wasEnabled = dispatcher->isEnabled();
        dispatcher->setEnabled(true);
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    }

    void TearDown() override {
        // The manager goes first, while its dispatcher, the peer and the storage folder are still
        // there; the folder is removed last.
        dropManager();
        dispatcher->setEnabled(wasEnabled);
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        test::PeerFixture::TearDown();
        test::removeTree(folder);
    }

    // A file of the served tree.
    void serve(const std::string& path, const std::string& bytes) {
        // A nested path such as "src/game/rules.lua" needs its parent folders before it can be
        // written.
        std::filesystem::create_directories(std::filesystem::path(tree + path).parent_path());
        test::writeWholeFile(tree + path, bytes);
    }

    // Starts the peer with the tree "hot" taken from the folder; extra keys go into the tree.
    bool startServer(const std::string& treeExtra = "", const std::string& routes = "{}", bool tls = false) {
        // With treeExtra "searchPaths": ["gone"] the tree reads {"dir": "tree", "version": "2",
        // "searchPaths": ["gone"]}. An empty treeExtra adds no comma, which would make the JSON
        // invalid.
        std::string script = R"({"trees": {"hot": {"dir": "tree", "version": "2")" +
                             (treeExtra.empty() ? std::string() : ", " + treeExtra) + "}}, \"routes\": " + routes + "}";
        std::vector<std::string> args = {"--root", root};
        if (tls) args.push_back("--tls");
        // A second call overwrites peer, so a test that needs the earlier server keeps its own
        // pointer to it.
        peer = startPeer("update_server.py", args, script);
        if (!peer) return false;
        // Known only once the peer has its port, so packageManifest must come after startServer.
        // The closing slash lets file names be appended directly.
        base = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(peer->port()) + "/hot/";
        return true;
    }

    // The application package's manifest, pointing at the peer.
    std::string packageManifest(const std::string& assets = "{}", bool withVersionUrl = true) {
        // The package says version 1 and the served tree version 2, so the remote side counts as
        // newer from the start.
        std::string text = "{\"version\": \"1\", \"remoteManifestUrl\": \"" + base + "project.manifest\", ";
        // Without this address a check goes straight to the project manifest, which makes its
        // requests easy to count.
        if (withVersionUrl) text += "\"remoteVersionUrl\": \"" + base + "version.manifest\", ";
        text += "\"packageUrl\": \"" + base + "\", \"assets\": " + assets + "}";
        // The path is fixed, so a later call replaces the manifest, for instance with the address
        // of a newly started peer.
        const std::string path = folder + "app/project.manifest";
        std::filesystem::create_directories(folder + "app");
        test::writeWholeFile(path, text);
        return path;
    }

    // Replaces the current manager and starts with an empty event list, but leaves the storage
    // folder alone. Calling it twice with the same package manifest therefore plays an application
    // that is started again.
    AssetsManagerEx* makeManager(const std::string& manifestPath) {
        dropManager();
        manager = new AssetsManagerEx(manifestPath, storage);
        heard.clear();
        // The listener keeps its own copy of the pointer, so it compares events with the manager
        // it was made for and not with whatever the member points to later.
        AssetsManagerEx* m = manager;
        listener = EventListenerAssetsManagerEx::create(m, [this, m](EventAssetsManagerEx* e) {
            EXPECT_EQ(e->getAssetsManagerEx(), m);
            heard.push_back(Heard{e->getEventCode(), e->getAssetId(), e->getMessage(), e->getCURLECode(),
                                  e->getCURLMCode(), e->getPercent(), e->getPercentByFile()});
        });
        // Lower fixed priorities are called first, so this listener has recorded an event before a
        // test's own listener at priority 2 sees it.
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        return manager;
    }

    // The listener is removed before the manager it refers to is released. This runs from
    // makeManager, from some tests and from TearDown, so it has to cope with having nothing to
    // drop; clearing the listener pointer keeps it from being removed twice.
    void dropManager() {
        if (listener) dispatcher->removeEventListener(listener);
        listener = nullptr;
        safeRelease(manager);
    }

    // Looks at everything since heard was last cleared. A test that asks about a second step has
    // to clear the list first, or an event of the first step answers for it.
    bool heardCode(Code code) const {
        return std::any_of(heard.begin(), heard.end(), [code](const Heard& h) { return h.code == code; });
    }
    // Returns copies in the order heard, so they stay valid when heard is cleared or grows.
    std::vector<Heard> ofCode(Code code) const {
        std::vector<Heard> out;
        for (const auto& h : heard)
            if (h.code == code) out.push_back(h);
        return out;
    }
    // Gives up after 90 seconds with false. Events arrive while the main thread is pumped, so
    // blocking here instead would keep them from coming.
    bool waitFor(Code code) {
        return test::pumpMainThreadUntil([&] { return heardCode(code); }, 90);
    }
    // Any of these five codes ends a flow. A failed file is not among them: FILE_DOWNLOAD_FAILED
    // is followed by UPDATE_FAILED once the other files are through. An ending already in heard
    // makes this return at once.
    bool waitForEnd() {
        return test::pumpMainThreadUntil([&] {
            return heardCode(Code::UPDATE_DONE) || heardCode(Code::UP_TO_DATE) || heardCode(Code::UPDATE_FAILED) ||
                   heardCode(Code::MANIFEST_DOWNLOAD_FAILED) || heardCode(Code::MANIFEST_PARSE_FAILED);
        }, 90);
    }

    // Paths of the GET requests the peer saw for files of the tree (manifests and range probes
    // left out).
    std::multiset<std::string> fileRequests() {
        // A multiset keeps repeats, so count() can tell a file fetched twice from one fetched
        // once.
        std::multiset<std::string> paths;
        rapidjson::Document doc = test::parseJson(peer->request(R"({"op": "requests"})"));
        if (!doc.HasMember("requests")) return paths;
        for (const auto& r : doc["requests"].GetArray()) {
            std::string path = r["path"].GetString();
            if (std::string(r["method"].GetString()) != "GET") continue;
            if (path.find(".manifest") == std::string::npos) paths.insert(path);
        }
        return paths;
    }

    // Unlike fileRequests this counts manifests too, and requests of whatever method. The path has
    // no leading slash, as in "hot/version.manifest".
    size_t requestCount(const std::string& path) {
        rapidjson::Document doc = test::parseJson(peer->request(R"({"op": "requests"})"));
        size_t n = 0;
        if (doc.HasMember("requests"))
            for (const auto& r : doc["requests"].GetArray()) n += path == r["path"].GetString();
        return n;
    }

    // The peer serves from root and takes tree as its "hot" tree; storage is where updates are
    // installed. The folder paths and base end with a slash, so names are simply appended.
    std::string folder, root, tree, storage, base;
    test::PeerProcess* peer = nullptr;
    EventDispatcher* dispatcher = nullptr;
    bool wasEnabled = false;
    std::vector<std::string> savedSearchPaths;
    AssetsManagerEx* manager = nullptr;
    EventListenerAssetsManagerEx* listener = nullptr;
    std::vector<Heard> heard;
};

// The whole way of a first update: events, stored files, installed manifest, search paths, and
// what the manager answers afterwards.
TEST_F(AssetsManagerExPeerTest, firstUpdateFetchesEveryFileAndInstallsTheManifest) {
    serve("src/main.lua", "print('main')");
    serve("src/game/rules.lua", "return {}");
    serve("res/img.bin", randomBytes(3000, 1));
    ASSERT_TRUE(startServer(R"("searchPaths": ["src", "res"])"));
    // The package lists main.lua with its right digest, but the file is not in the storage folder.
    const std::string md5 = CMD5Checksum::DigestToHex("print('main')", 13);
    // The digest equals the one the server will list, so comparing manifests alone would leave
    // main.lua out and count 2 files. The expected count of 3 shows that a file missing from
    // storage is fetched regardless.
    AssetsManagerEx* m = makeManager(packageManifest(R"({"src/main.lua": {"md5": ")" + md5 + "\"}}"));
    EXPECT_TRUE(m->getLocalManifest()->isLoaded());
    m->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE)) << "last code " << static_cast<int>(heard.back().code);
    EXPECT_EQ(heard.back().code, Code::UPDATE_DONE);
    EXPECT_EQ(m->getState(), State::UPDATED);
    EXPECT_TRUE(heardCode(Code::UPDATE_AVAILABLE));

    auto started = std::find_if(heard.begin(), heard.end(), [](const Heard& h) {
        // This message marks the start of the batch and carries the number of files that will be
        // fetched.
        return h.code == Code::PROGRESS && h.message == "Start to update 3 files from remote package.";
    });
    ASSERT_NE(started, heard.end());
    std::set<std::string> updated;
    for (const auto& h : ofCode(Code::FILE_UPDATED)) updated.insert(h.assetId);
    EXPECT_EQ(updated, (std::set<std::string>{"src/main.lua", "src/game/rules.lua", "res/img.bin"}));
    EXPECT_FLOAT_EQ(heard.back().percentByFile, 100.0f);

    EXPECT_EQ(test::readWholeFile(storage + "src/game/rules.lua"), "return {}");
    EXPECT_EQ(test::readWholeFile(storage + "res/img.bin"), randomBytes(3000, 1));
    EXPECT_TRUE(test::fileExists(storage + "project.manifest"));
    // The temporary manifest exists while an update is unfinished. One left over here would make
    // the next manager resume an update that is complete.
    EXPECT_FALSE(test::fileExists(storage + "project.manifest.temp"));
    const auto& paths = FileUtils::getInstance()->getSearchPaths();
    ASSERT_GE(paths.size(), 3u);
    // The manifest's search paths come first and in their own order, each placed under the storage
    // folder, followed by the storage folder itself. Files from the update are thus found before
    // those of the package.
    EXPECT_EQ(paths[0], storage + "src/");
    EXPECT_EQ(paths[1], storage + "res/");
    EXPECT_EQ(paths[2], storage);
    // Installing turns the remote manifest into the local one, so there is no remote one left and
    // the local version is now 2.
    EXPECT_EQ(m->getRemoteManifest(), nullptr);
    EXPECT_EQ(m->getLocalManifest()->getVersion(), "2");

    // Three calls on an updated manager give a single event between them. No frame is pumped here,
    // so that event has to be sent from inside the call.
    heard.clear();
    m->checkUpdate();
    m->update();
    m->downloadFailedAssets();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, Code::UP_TO_DATE);
}

TEST_F(AssetsManagerExPeerTest, equalDigestsDownloadNothingAndStillInstall) {
    serve("a.txt", "alpha");
    serve("dir/b.txt", "beta");
    ASSERT_TRUE(startServer());
    // Both managers start from this same package manifest, which lists no assets. What the second
    // one knows about the files comes from the storage folder.
    const std::string app = packageManifest();
    makeManager(app)->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    // The baseline for the second manager: two files, two requests.
    const size_t fetchedBefore = fileRequests().size();
    EXPECT_EQ(fetchedBefore, 2u);

    AssetsManagerEx* m = makeManager(app);
    m->checkUpdate();
    ASSERT_TRUE(waitFor(Code::UPDATE_AVAILABLE));
    EXPECT_EQ(m->getState(), State::UPDATE_READY);
    // Cleared so that the checks below see the update alone and not the UPDATE_AVAILABLE that
    // checkUpdate has already caused.
    heard.clear();
    m->update();
    ASSERT_TRUE(waitForEnd());
    // Nothing differed: the tree was up to date, and the update says so.
    EXPECT_TRUE(heardCode(Code::UP_TO_DATE));
    EXPECT_FALSE(heardCode(Code::UPDATE_DONE));
    EXPECT_EQ(m->getState(), State::UPDATED);
    EXPECT_TRUE(heardCode(Code::UPDATE_AVAILABLE)) << "the full manifest announces itself again";
    // One request comes from the first manager's update and one from the second's checkUpdate. The
    // update after that check goes on from its result, so a third request would mean it began
    // anew.
    EXPECT_EQ(requestCount("hot/version.manifest"), 2u) << "once per manager: update does not fetch it again";
    EXPECT_FALSE(heardCode(Code::FILE_UPDATED));
    // Equal to the baseline, so the second manager asked for no file.
    EXPECT_EQ(fileRequests().size(), fetchedBefore);
    EXPECT_TRUE(test::fileExists(storage + "project.manifest"));
    heard.clear();
    m->checkUpdate();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, Code::UP_TO_DATE);
}

// An update with nothing to fetch still has work to do when files have gone, and must reach its
// end without a finished download to drive it there.
TEST_F(AssetsManagerExPeerTest, updateThatOnlyRemovesFilesDeletesThemAndFinishes) {
    serve("keep.txt", "keep");
    serve("gone/old.txt", "old");
    ASSERT_TRUE(startServer(R"("searchPaths": ["gone"])"));
    const std::string app = packageManifest();
    makeManager(app)->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    ASSERT_TRUE(test::fileExists(storage + "gone/old.txt"));

    // The first update has installed this file, so taking it from the served tree makes it a
    // deletion for the next one. The peer is then told to describe the same folder as version 3.
    std::filesystem::remove(tree + "gone/old.txt");
    const std::string reply = peer->request(R"({"op": "tree", "name": "hot", "tree": {"dir": "tree", "version": "3"}})");
    ASSERT_NE(reply.find("\"ok\": true"), std::string::npos) << reply;
    AssetsManagerEx* m = makeManager(app);
    m->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    // Progress events with a message announce a batch; those of running transfers carry none.
    auto started = std::find_if(heard.begin(), heard.end(), [](const Heard& h) { return h.code == Code::PROGRESS && !h.message.empty(); });
    ASSERT_NE(started, heard.end());
    // No file is fetched, yet the flow ends with UPDATE_DONE and not UP_TO_DATE, because the
    // removal is a difference between the manifests.
    EXPECT_EQ(started->message, "Start to update 0 files from remote package.");
    EXPECT_EQ(started->assetId, "");
    EXPECT_FALSE(heardCode(Code::FILE_UPDATED));
    EXPECT_FALSE(test::fileExists(storage + "gone/old.txt"));
    EXPECT_EQ(test::readWholeFile(storage + "keep.txt"), "keep");
    EXPECT_EQ(m->getLocalManifest()->getVersion(), "3");
}

// A failing file must not cost the others their result: the retry on the same manager fetches the
// failed file and nothing else.
TEST_F(AssetsManagerExPeerTest, failedFileIsRecordedAndFetchedAgainAlone) {
    serve("one.txt", "one");
    serve("two.txt", "two");
    serve("bad.txt", "bad");
    // The 404 is limited to one time, so the first request for bad.txt fails and the second gets
    // the file.
    ASSERT_TRUE(startServer("", R"({"hot/bad.txt": [{"status": 404, "times": 1}]})"));
    AssetsManagerEx* m = makeManager(packageManifest());
    m->update();
    ASSERT_TRUE(waitForEnd());
    auto failures = ofCode(Code::FILE_DOWNLOAD_FAILED);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].assetId, "bad.txt");
    EXPECT_FALSE(failures[0].message.empty());
    EXPECT_EQ(heard.back().code, Code::UPDATE_FAILED);
    EXPECT_EQ(m->getState(), State::PARTLY_UPDATED);

    // The temporary manifest is the record from which an update is taken up again. The two fetched
    // files carry state 2 there; the failed one may carry another state or none, but not 2.
    rapidjson::Document temp = test::parseJson(test::readWholeFile(storage + "project.manifest.temp"));
    ASSERT_TRUE(temp.HasMember("assets"));
    EXPECT_EQ(temp["assets"]["one.txt"]["downloadState"].GetInt(), 2);
    EXPECT_EQ(temp["assets"]["two.txt"]["downloadState"].GetInt(), 2);
    EXPECT_FALSE(temp["assets"]["bad.txt"].HasMember("downloadState") &&
                 temp["assets"]["bad.txt"]["downloadState"].GetInt() == 2);
    // With a file missing the new manifest must not be installed, or the next start would take the
    // storage folder for a complete version 2.
    EXPECT_FALSE(test::fileExists(storage + "project.manifest"));

    // After a partial update the check is answered at once from what the manager already knows,
    // without pumping a frame.
    heard.clear();
    m->checkUpdate();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, Code::UPDATE_AVAILABLE);
    heard.clear();
    m->downloadFailedAssets();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    // The counts cover both rounds: bad.txt was asked for twice, the 404 and the retry, and
    // one.txt once in the first round.
    EXPECT_EQ(fileRequests().count("hot/bad.txt"), 2u);
    EXPECT_EQ(fileRequests().count("hot/one.txt"), 1u);
    EXPECT_EQ(ofCode(Code::FILE_UPDATED).size(), 1u);
    // Progress by file reaches 100 although this round fetched one file of three.
    EXPECT_FLOAT_EQ(heard.back().percentByFile, 100.0f);
    EXPECT_EQ(test::readWholeFile(storage + "bad.txt"), "bad");
    EXPECT_EQ(m->getState(), State::UPDATED);
}

// The same retry as above, but by a manager that knows nothing of the first one except what it
// left in the storage folder.
TEST_F(AssetsManagerExPeerTest, newManagerResumesOnlyUnfinishedFiles) {
    serve("one.txt", "one");
    serve("two.txt", "two");
    serve("late.txt", "late");
    ASSERT_TRUE(startServer("", R"({"hot/late.txt": [{"status": 404, "times": 1}]})"));
    const std::string app = packageManifest();
    makeManager(app)->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(manager->getState(), State::PARTLY_UPDATED);

    AssetsManagerEx* m = makeManager(app);
    m->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    // One file remains out of three, which shows that the finished two were read from the
    // temporary manifest.
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const Heard& h) {
        return h.code == Code::PROGRESS &&
               h.message == "Resuming from previous unfinished update, 1 files remains to be finished.";
    }));
    // Across both managers late.txt is requested twice, while the two finished files keep their
    // single request from the first.
    EXPECT_EQ(fileRequests().count("hot/late.txt"), 2u);
    EXPECT_EQ(fileRequests().count("hot/one.txt"), 1u);
    EXPECT_EQ(fileRequests().count("hot/two.txt"), 1u);
    EXPECT_EQ(test::readWholeFile(storage + "late.txt"), "late");
}

// An update cut off on one server is not continued from it once the remote manifest names another
// package: the next start fetches everything from the new server, and says why.
TEST_F(AssetsManagerExPeerTest, anUnfinishedUpdateFromAnotherServerStartsAgainFromTheCurrentOne) {
    serve("one.txt", "one");
    serve("late.txt", "late");
    // This 404 has no limit on its times, so late.txt cannot be had from the first server.
    ASSERT_TRUE(startServer("", R"({"hot/late.txt": {"status": 404}})"));
    // Kept here because startServer is about to overwrite peer.
    test::PeerProcess* first = peer;
    const std::string firstBase = base;
    makeManager(packageManifest())->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(manager->getState(), State::PARTLY_UPDATED);
    // The address in the temporary manifest is what tells the next manager where the unfinished
    // update came from, so the test makes sure it is there.
    ASSERT_NE(test::readWholeFile(storage + "project.manifest.temp").find(firstBase), std::string::npos);
    dropManager();
    // With the first server gone, a file still requested from it would fail and keep the update
    // from finishing.
    first->stop();

    ASSERT_TRUE(startServer());
    // The new peer could be given the port that was just freed. The addresses would then be equal
    // and the test would prove nothing.
    ASSERT_NE(base, firstBase);
    AssetsManagerEx* m = makeManager(packageManifest());
    testing::internal::CaptureStderr();
    m->update();
    // The result is held back until the capture of stderr has ended. An assertion here would leave
    // the test with stderr still captured.
    const bool ended = waitForEnd();
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(heardCode(Code::UPDATE_DONE)) << printed;
    EXPECT_EQ(m->getState(), State::UPDATED);
    EXPECT_EQ(test::readWholeFile(storage + "late.txt"), "late");
    EXPECT_FALSE(test::fileExists(storage + "project.manifest.temp"));
    EXPECT_NE(printed.find("the unfinished update from " + firstBase + " is started again from " + base), std::string::npos)
        << printed;
}

// Code the client runs comes over https or from this machine: a manifest or package elsewhere
// over plain http is refused before anything is fetched, naming the address.
TEST_F(AssetsManagerExPeerTest, anUpdateOverPlainHttpToAnotherHostIsRefused) {
    serve("one.txt", "one");
    // The peer serves the manifest itself from this machine, but the manifest names a package on
    // another host. The second case needs this combination.
    ASSERT_TRUE(startServer(R"("manifest": {"packageUrl": "http://updates.example.com/hot/"})"));
    struct Case {
        const char* what;
        std::string manifest;
        Code code;
        std::string logged;
    };
    const std::string elsewhere = "http://updates.example.com/hot/project.manifest";
    const std::string manifestElsewhere = folder + "app/elsewhere.manifest";
    std::filesystem::create_directories(folder + "app");
    test::writeWholeFile(manifestElsewhere, R"({"version": "1", "remoteManifestUrl": ")" + elsewhere +
                                                R"(", "remoteVersionUrl": "http://updates.example.com/v", "packageUrl": "http://updates.example.com/hot/", "assets": {}})");
    // The two refusals come at different points. In the first case the manifest's own address is
    // turned down, so nothing is downloaded. In the second the manifest arrives from the peer and
    // is rejected for its package address, which is reported as a parse failure.
    const Case cases[] = {
        {"the manifest elsewhere", manifestElsewhere, Code::MANIFEST_DOWNLOAD_FAILED,
         "the manifest " + elsewhere + " is not fetched: an update comes over https or from this machine only"},
        {"the package elsewhere", packageManifest(), Code::MANIFEST_PARSE_FAILED,
         "the package http://updates.example.com/hot/ is not fetched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetsManagerEx* m = makeManager(c.manifest);
        testing::internal::CaptureStderr();
        m->update();
        const bool ended = waitForEnd();
        const std::string printed = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended) << printed;
        EXPECT_TRUE(heardCode(c.code));
        EXPECT_NE(printed.find(c.logged), std::string::npos) << printed;
        // Both refusals bring the manager back to IDLE, so a later call could start again.
        EXPECT_EQ(m->getState(), State::IDLE);
        EXPECT_FALSE(heardCode(Code::UPDATE_DONE));
    }
    // One peer serves both rounds, so this covers them together. The manifest that the second case
    // did fetch is left out by fileRequests.
    EXPECT_TRUE(fileRequests().empty()) << "no file of the package was asked for";
    EXPECT_FALSE(test::fileExists(storage + "one.txt"));
}

// Code an update fetches comes over https or from this machine, after every redirect too: a file
// sent on by plain http to another address (another server, the same bytes) fails, said naming
// where it was sent, and nothing of it is installed.
TEST_F(AssetsManagerExPeerTest, aFileRedirectedOverPlainHttpToAnotherAddressIsRefused) {
    // The other server hands out the very bytes the manifest's digest describes, so the digest
    // check would accept them. Only the check on the redirect can make this file fail.
    test::PeerProcess* other = startPeer("update_server.py", {"--root", root},
                                   R"({"routes": {"hot/one.txt": {"text": "one"}}})");
    ASSERT_NE(other, nullptr);
    // This is the loopback address written as an IPv6-mapped one. The second server can really be
    // reached through it, but the spelling is expected to count as another address.
    const std::string elsewhere = "http://[::ffff:127.0.0.1]:" + std::to_string(other->port()) + "/hot/one.txt";
    serve("one.txt", "one");
    ASSERT_TRUE(startServer("", R"({"hot/one.txt": {"redirect": ")" + elsewhere + R"("}})"));
    AssetsManagerEx* m = makeManager(packageManifest());
    testing::internal::CaptureStderr();
    m->update();
    const bool ended = waitForEnd();
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << printed;
    EXPECT_FALSE(heardCode(Code::UPDATE_DONE));
    EXPECT_TRUE(heardCode(Code::FILE_DOWNLOAD_FAILED));
    // The message has to name the place the transfer was sent to, not the address in the manifest,
    // which was a permitted one.
    EXPECT_NE(printed.find("a transfer of an update was sent on to http://[::ffff:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("which is neither https nor this machine; it is refused"), std::string::npos) << printed;
    EXPECT_FALSE(test::fileExists(storage + "one.txt"));
}

// Both ways a project manifest can fail: it arrives and makes no sense, or it does not arrive.
// Either ends the flow with one event and no file requested, but they leave the manager in
// different states.
TEST_F(AssetsManagerExPeerTest, manifestFailuresEndTheFlow) {
    struct Case {
        const char* name;
        const char* routes;
        Code code;
        std::string assetId;
        State state;
    };
    // A parse failure names no asset and returns to IDLE. A failed download names "@manifest" and
    // leaves the manager in MANIFEST_DOWNLOADING.
    const Case cases[] = {
        {"unparsable", R"({"hot/project.manifest": {"text": "{not json"}})", Code::MANIFEST_PARSE_FAILED, "",
         State::IDLE},
        {"missing", R"({"hot/project.manifest": {"status": 404}})", Code::MANIFEST_DOWNLOAD_FAILED, "@manifest",
         State::MANIFEST_DOWNLOADING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve("a.txt", "a");
        ASSERT_TRUE(startServer("", c.routes));
        AssetsManagerEx* m = makeManager(packageManifest());
        m->update();
        ASSERT_TRUE(waitForEnd());
        auto failures = ofCode(c.code);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].assetId, c.assetId);
        EXPECT_EQ(m->getState(), c.state);
        EXPECT_FALSE(heardCode(Code::FILE_UPDATED));
        EXPECT_TRUE(fileRequests().empty());
        // Nothing more happens on this manager.
        if (c.state == State::MANIFEST_DOWNLOADING) {
            // In that state neither call starts anything. The short pumping gives a late event
            // time to show itself before the list is found empty.
            heard.clear();
            m->update();
            m->checkUpdate();
            test::pumpMainThreadFor(0.3);
            EXPECT_TRUE(heard.empty());
        }
        // Each round starts with an empty storage folder. The manager is dropped first, so it is
        // gone before its folder is removed.
        dropManager();
        test::removeTree(storage);
    }
}

// A handler that starts again from every parse failure gets one transfer at a time: each retry
// fetches the manifest once more, and nothing the manager does afterwards resets it.
TEST_F(AssetsManagerExPeerTest, aHandlerRetryingFromEveryParseFailureRunsOneTransferAtATime) {
    ASSERT_TRUE(startServer("", R"({"hot/project.manifest": {"text": "{not json"}})"));
    // No version address is given, so the project manifest is the one thing requested and its
    // count equals the number of attempts.
    AssetsManagerEx* m = makeManager(packageManifest("{}", false));
    int retries = 0;
    auto* retrying = EventListenerAssetsManagerEx::create(m, [m, &retries](EventAssetsManagerEx* e) {
        // Five retries follow the first failure, so the sixth failure is let through and the chain
        // ends. The counter is raised before update() so the limit would hold even if a failure
        // came from inside that call.
        if (e->getEventCode() != Code::MANIFEST_PARSE_FAILED || retries == 5) return;
        ++retries;
        m->update();
        // The transfer begun one line earlier is still running. This second call must neither
        // start another nor move the state away from MANIFEST_DOWNLOADING.
        m->checkUpdate();
        EXPECT_EQ(m->getState(), State::MANIFEST_DOWNLOADING);
    });
    // The fixture's listener has priority 1 and records the failure first, so heard is up to date
    // when the retry starts.
    dispatcher->addEventListenerWithFixedPriority(retrying, 2);
    m->update();
    // One first attempt and five retries make 6 failures. The pumping afterwards shows that no
    // seventh follows.
    ASSERT_TRUE(test::pumpMainThreadUntil([&] { return ofCode(Code::MANIFEST_PARSE_FAILED).size() == 6; }, 90));
    test::pumpMainThreadFor(0.3);
    EXPECT_EQ(retries, 5);
    EXPECT_EQ(ofCode(Code::MANIFEST_PARSE_FAILED).size(), 6u);
    EXPECT_EQ(requestCount("hot/project.manifest"), 6u);
    EXPECT_EQ(m->getState(), State::IDLE);
    // The handler refers to a local variable of this test, so it must not stay registered after
    // the test returns.
    dispatcher->removeEventListener(retrying);
}

// The version file is a shortcut, so losing it is not an error: the manager goes on to the project
// manifest without sending a failure event.
TEST_F(AssetsManagerExPeerTest, versionFileFailureFallsThroughToTheManifest) {
    serve("a.txt", "a");
    ASSERT_TRUE(startServer("", R"({"hot/version.manifest": {"status": 404}})"));
    AssetsManagerEx* m = makeManager(packageManifest());
    m->update();
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(heardCode(Code::UPDATE_DONE));
    // With a readable version file the update is announced twice, once for it and once for the
    // full manifest. Here just the second is left.
    EXPECT_EQ(ofCode(Code::UPDATE_AVAILABLE).size(), 1u);
    EXPECT_FALSE(heardCode(Code::MANIFEST_DOWNLOAD_FAILED));
    EXPECT_FALSE(heardCode(Code::FILE_DOWNLOAD_FAILED));
    EXPECT_EQ(test::readWholeFile(storage + "a.txt"), "a");
    EXPECT_EQ(m->getState(), State::UPDATED);
}

TEST_F(AssetsManagerExPeerTest, archivesUnpackInPlaceAndEscapingEntriesAreRefused) {
    // up.zip lies at the top of the storage folder, so its "../x" would end up beside that folder,
    // which is here.
    const std::string outside = folder + "x";
    const std::string absolute = folder + "abs.txt";
    std::filesystem::create_directories(tree + "pack");
    // An archive unpacks into the folder it lies in, so these entries are expected under pack/ and
    // not at the top of the storage folder.
    ASSERT_TRUE(writeZip(tree + "pack/good.zip", {{"lib/util.lua", "return 1"}, {"top.txt", "top"}}));
    ASSERT_TRUE(writeZip(tree + "up.zip", {{"fine.txt", "fine"}, {"../x", "escaped"}}));
    ASSERT_TRUE(writeZip(tree + "abs.zip", {{absolute, "escaped"}}));
    ASSERT_TRUE(startServer(R"("compressedFiles": ["pack/good.zip", "up.zip", "abs.zip"])"));
    AssetsManagerEx* m = makeManager(packageManifest());
    m->update();
    ASSERT_TRUE(waitForEnd());
    // The update finishes although two of its three archives were refused; an application learns
    // of those from UNZIP_FAILED.
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    EXPECT_EQ(heard.back().code, Code::UPDATE_DONE);

    // Entries need no folder entries of their own.
    EXPECT_EQ(test::readWholeFile(storage + "pack/lib/util.lua"), "return 1");
    EXPECT_EQ(test::readWholeFile(storage + "pack/top.txt"), "top");
    // Once handled an archive is removed, whether it unpacked or, as checked further down, was
    // refused.
    EXPECT_FALSE(test::fileExists(storage + "pack/good.zip"));
    std::set<std::string> unzipFailures;
    for (const auto& h : ofCode(Code::UNZIP_FAILED)) unzipFailures.insert(h.message);
    EXPECT_EQ(unzipFailures, (std::set<std::string>{"Unable to decompress file " + storage + "up.zip",
                                                    "Unable to decompress file " + storage + "abs.zip"}));
    EXPECT_FALSE(test::fileExists(outside));
    EXPECT_FALSE(test::fileExists(absolute));
    EXPECT_FALSE(test::fileExists(storage + "up.zip"));
    EXPECT_FALSE(test::fileExists(storage + "abs.zip"));
}

// The archive unpacks on a worker while the frames go on: an entry whose file cannot be opened
// yet (a pipe nobody reads) holds the unpack, not the main thread, and the update is done only
// once it has unpacked.
TEST_F(AssetsManagerExPeerTest, anArchiveUnpacksWhileTheFramesGoOn) {
    // More than a pipe buffers by default, so the writer cannot finish before the reader takes the
    // bytes out.
    const std::string entry(300000, 'e');
    ASSERT_TRUE(writeZip(tree + "held.zip", {{"held.txt", entry}}));
    ASSERT_TRUE(startServer(R"("compressedFiles": ["held.zip"])"));
    // The entry inflates into the unpacking's staging folder first.
    std::filesystem::create_directories(storage + ".unpacking");
    // Named like the entry, so the unpacking opens this pipe where it expects to write a plain
    // file.
    const std::string pipe = storage + ".unpacking/held.txt";
    // Opening a pipe for writing blocks until somebody opens it for reading, which lets the test
    // hold the worker for as long as it likes.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The pipe is read when the test says so, or after a minute, so a fault cannot hang the test.
    std::mutex mutex;
    std::condition_variable wake;
    bool readNow = false;
    std::string read;
    std::thread reader([&] {
        {
            // The condition is checked under the lock, so a wake-up sent before this thread waits
            // is not lost. The inner block releases the mutex before the pipe is read.
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait_for(lock, std::chrono::seconds(60), [&] { return readNow; });
        }
        // Reads until the writer closes the pipe, which is the end of the entry.
        std::ifstream in(pipe, std::ios::binary);
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    AssetsManagerEx* m = makeManager(packageManifest());
    m->update();
    // Up to the join the results are only stored. An assertion that returned earlier would destroy
    // a running std::thread, and that ends the whole process.
    const bool downloaded = test::pumpMainThreadUntil([&] { return heardCode(Code::FILE_UPDATED); }, 60);
    int frames = 0;
    // Counts how often the pump asks its condition and stops at 20, which it can reach only if the
    // main thread is not held.
    test::pumpMainThreadUntil([&] { return ++frames >= 20; }, 10);
    // Taken before the reader is let go, so it shows the state while the archive is still
    // unpacking.
    const bool doneWhileHeld = heardCode(Code::UPDATE_DONE);
    const State stateWhileHeld = m->getState();
    {
        std::lock_guard<std::mutex> lock(mutex);
        readNow = true;
    }
    wake.notify_all();
    const bool ended = waitForEnd();
    reader.join();
    ASSERT_TRUE(downloaded);
    EXPECT_GE(frames, 20);
    EXPECT_FALSE(doneWhileHeld);
    EXPECT_EQ(stateWhileHeld, State::UPDATING);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(heardCode(Code::UPDATE_DONE));
    EXPECT_FALSE(heardCode(Code::UNZIP_FAILED));
    // The whole entry went through the pipe, which proves that the unpacking was really waiting on
    // it.
    EXPECT_EQ(read, entry);
    EXPECT_EQ(m->getState(), State::UPDATED);
    EXPECT_FALSE(test::fileExists(storage + "held.zip"));
}

TEST_F(AssetsManagerExPeerTest, theManifestAndTheStoredFilesAreReadWhileTheFramesGoOn) {
    serve("a.txt", "alpha");
    serve("dir/b.txt", "beta");
    ASSERT_TRUE(startServer());
    const std::string app = packageManifest();
    // Installs version 2 first, so that the second manager has stored files whose digests it can
    // compare.
    makeManager(app)->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    // A stored file changed behind the manager's back is fetched again: the digests compared
    // are read from the storage folder, off the main thread, before the comparison.
    test::writeWholeFile(storage + "dir/b.txt", "changed");
    AssetsManagerEx* m = makeManager(app);
    m->update();
    // Latched, because MANIFEST_DOWNLOADED passes again before the wait ends.
    bool seenParsing = false;
    ASSERT_TRUE(test::pumpMainThreadUntil([&] {
        // Between two frames: the downloaded manifest waits for its reading to end.
        seenParsing = seenParsing || m->getState() == State::MANIFEST_DOWNLOADED;
        // The two unwanted endings also stop the wait, so a wrong result fails at once instead of
        // after 90 seconds.
        return heardCode(Code::UPDATE_DONE) || heardCode(Code::UPDATE_FAILED) || heardCode(Code::UP_TO_DATE);
    }, 90));
    EXPECT_TRUE(seenParsing) << "the manifest was read inside the frame that downloaded it";
    EXPECT_TRUE(heardCode(Code::UPDATE_DONE));
    EXPECT_EQ(test::readWholeFile(storage + "dir/b.txt"), "beta");
}

// Covers writing and deleting: two remote assets would be written outside the storage folder, and
// one package asset would be deleted there.
TEST_F(AssetsManagerExPeerTest, assetPathsLeavingTheStorageFolderAreRefused) {
    serve("ok.txt", "ok");
    const std::string victim = folder + "victim.txt";
    test::writeWholeFile(victim, "keep me");
    const std::string absolute = folder + "absolute.lua";
    ASSERT_TRUE(startServer(R"("assets": {"climb": {"path": "../escape.lua", "md5": "00"},
                                         "abs": {"path": ")" + absolute + R"(", "md5": "00"}})"));
    // The package claims a file outside the storage folder that the remote tree no longer has.
    AssetsManagerEx* m = makeManager(packageManifest(R"({"old": {"path": "../victim.txt", "md5": "11"}})"));
    m->update();
    ASSERT_TRUE(waitForEnd());
    // The refused deletion is reported with the same code as the refused downloads, so all three
    // ids are expected together.
    std::set<std::string> failed;
    for (const auto& h : ofCode(Code::FILE_DOWNLOAD_FAILED)) failed.insert(h.assetId);
    EXPECT_EQ(failed, (std::set<std::string>{"climb", "abs", "old"}));
    EXPECT_TRUE(heardCode(Code::UPDATE_FAILED));
    EXPECT_FALSE(heardCode(Code::UPDATE_DONE));
    // The harmless file is still installed, but the refusals keep the update from being complete.
    EXPECT_EQ(m->getState(), State::PARTLY_UPDATED);
    EXPECT_EQ(test::readWholeFile(victim), "keep me");
    EXPECT_FALSE(test::fileExists(folder + "escape.lua"));
    EXPECT_FALSE(test::fileExists(absolute));
    EXPECT_EQ(test::readWholeFile(storage + "ok.txt"), "ok");
    // The refusal comes before the transfer: ok.txt is the one file the peer was ever asked for.
    EXPECT_EQ(fileRequests(), (std::multiset<std::string>{"hot/ok.txt"}));

    // Fetching the failed files again cannot install the manifest either.
    heard.clear();
    // No ending event is promised here, so the test pumps for a fixed time instead of waiting for
    // one.
    m->downloadFailedAssets();
    test::pumpMainThreadFor(0.3);
    EXPECT_FALSE(heardCode(Code::UPDATE_DONE));
}

TEST_F(AssetsManagerExPeerTest, downloadsAreCheckedAgainstTheirDigestInAnyCase) {
    serve("good.lua", "good");
    serve("forged.lua", "forged");
    // The peer writes its digests in lower case, and for forged.lua it lists a well-formed digest
    // that does not belong to the served bytes.
    ASSERT_TRUE(startServer(R"("md5Case": "lower", "assets": {"forged.lua": {"md5": "0123456789abcdef0123456789abcdef"}})"));
    AssetsManagerEx* m = makeManager(packageManifest());
    m->update();
    ASSERT_TRUE(waitForEnd());
    auto failures = ofCode(Code::FILE_DOWNLOAD_FAILED);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].assetId, "forged.lua");
    // The mention of MD5 tells this failure from one of the transfer, which itself succeeded.
    EXPECT_NE(failures[0].message.find("MD5"), std::string::npos) << failures[0].message;
    EXPECT_EQ(test::readWholeFile(storage + "good.lua"), "good") << "a lower-case digest matches";
    // A file that fails its digest must not stay under its final name, where it would be found and
    // loaded.
    EXPECT_FALSE(test::fileExists(storage + "forged.lua"));
    EXPECT_EQ(m->getState(), State::PARTLY_UPDATED);
    std::set<std::string> updated;
    for (const auto& h : ofCode(Code::FILE_UPDATED)) updated.insert(h.assetId);
    EXPECT_EQ(updated, (std::set<std::string>{"good.lua"}));
}

// The second manager compares digests of the stored files with the lower-case ones of the
// manifest. A comparison that minded the case would find both files changed and fetch them again.
TEST_F(AssetsManagerExPeerTest, lowerCaseDigestsDoNotRefetchUnchangedFiles) {
    serve("a.lua", "a");
    serve("b.lua", "b");
    ASSERT_TRUE(startServer(R"("md5Case": "lower")"));
    const std::string app = packageManifest();
    makeManager(app)->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    heard.clear();
    makeManager(app)->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UP_TO_DATE));
    EXPECT_FALSE(heardCode(Code::FILE_UPDATED));
    // Counted over both managers, so the two requests are those of the first update.
    EXPECT_EQ(fileRequests().size(), 2u);
}

TEST_F(AssetsManagerExPeerTest, secureTransfersVerifyTheServer) {
    serve("s.lua", "secure");
    ASSERT_TRUE(startServer("", "{}", true));
    // The peer tells which certificate file it uses; the second half of the test hands that file
    // to the manager as its authority.
    rapidjson::Document info = test::parseJson(peer->request(R"({"op": "info"})"));
    ASSERT_TRUE(info.HasMember("cert") && info["cert"].IsString());
    const std::string app = packageManifest();

    // First without the certificate file, so the peer's certificate cannot be verified and no
    // transfer gets through.
    AssetsManagerEx* m = makeManager(app);
    m->update();
    ASSERT_TRUE(waitForEnd());
    auto failures = ofCode(Code::MANIFEST_DOWNLOAD_FAILED);
    ASSERT_EQ(failures.size(), 1u) << "a certificate nobody vouches for is refused";
    EXPECT_EQ(failures[0].assetId, "@manifest");
    // A libcurl error code, so the transfer itself broke off and not a server's answer such as
    // 404.
    EXPECT_NE(failures[0].curle, 0);

    m = makeManager(app);
    // Set before update(), so that the first transfer already uses it.
    m->setCaFile(info["cert"].GetString());
    m->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));
    EXPECT_EQ(test::readWholeFile(storage + "s.lua"), "secure");
}

TEST_F(AssetsManagerExPeerTest, progressIsReportedByBytesOnlyOnceEveryFileReported) {
    // Two large files of unequal size and a limited rate make the transfers last long enough for
    // progress to be reported in between. The one-byte file shows that file count and byte count
    // go separate ways.
    serve("big1.bin", randomBytes(400000, 2));
    serve("big2.bin", randomBytes(300000, 3));
    serve("small.txt", "s");
    ASSERT_TRUE(startServer("", R"({"hot/*": {"file": true, "rate": 400000}})"));
    AssetsManagerEx* m = makeManager(packageManifest());
    m->update();
    ASSERT_TRUE(waitForEnd());
    ASSERT_TRUE(heardCode(Code::UPDATE_DONE));

    bool sawVersionProgress = false, sawManifestProgress = false;
    std::vector<int> wholePercents;
    float lastPercent = 0, lastByFile = 0;
    bool batchStarted = false;
    for (const auto& h : heard) {
        // Checked over every event and not just the progress ones, starting from 0.
        EXPECT_GE(h.percentByFile, lastByFile) << "percent by file never goes back";
        lastByFile = h.percentByFile;
        if (h.code != Code::PROGRESS) continue;
        if (h.assetId == "@version") sawVersionProgress = true;
        if (h.assetId == "@manifest") sawManifestProgress = true;
        // The batch message sets the starting point. Percentages before it belong to the version
        // file and the manifest and must not be mixed with those of the files.
        if (!h.message.empty()) {
            batchStarted = true;
            lastPercent = h.percent;
            continue;
        }
        // Collects a percentage only when it differs from the one before, since an event can
        // repeat the current value. The cast cuts off the fraction, so 41.2 and 41.7 would both be
        // stored as 41.
        if (batchStarted && h.percent != lastPercent) wholePercents.push_back(static_cast<int>(h.percent));
        lastPercent = h.percent;
    }
    EXPECT_TRUE(sawVersionProgress);
    EXPECT_TRUE(sawManifestProgress);
    ASSERT_FALSE(wholePercents.empty());
    // At most one report per whole per cent, rising.
    EXPECT_TRUE(std::is_sorted(wholePercents.begin(), wholePercents.end()));
    // Sorting alone would accept 41, 41, 42. The set drops the repeat and has size 2 against 3, so
    // the comparison catches a second report within one per cent.
    EXPECT_EQ(std::set<int>(wholePercents.begin(), wholePercents.end()).size(), wholePercents.size());
    EXPECT_FLOAT_EQ(heard.back().percentByFile, 100.0f);
}

} // namespace
} // namespace extension
} // namespace ge
