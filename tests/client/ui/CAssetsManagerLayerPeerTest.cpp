// Hot-update dialog with the engine's assets manager against the update server of tools/sim:
// the missing required manifest, up to date and finished updates, failed assets downloaded
// again up to four times before giving up, and the update events as the dialog reads them
// (handed in through the manager's listener), none of which reaches a dialog that has left.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "client/support/PlazaFixture.h"
#include "client/ui/CAssetsManagerLayer.h"
#include "client/ui/ScreenOverlays.h"
#include "network/Downloader.h"
#include "engine/base/StdoutCapture.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "support/PeerProcess.h"
#include "ui/UILoadingBar.h"

namespace {

using Code = ge::extension::EventAssetsManagerEx::EventCode;

// Runs the dialog in two ways and collects what it hands to its callback as Result records. In the
// server tests a local manifest goes to disk, showDialog opens the dialog on owner, and the main
// thread is pumped until results is no longer empty; the manifest must be there before the dialog
// is shown. In the event tests send dispatches the manager's events directly and no server runs.
// The failure count belongs to the dialog's class, not to one dialog, so tests that make updates
// fail check that it is back at 0.
struct Result {
    ge::Ref* sender;
    int code;
    std::string text;
};

class CAssetsManagerLayerPeerTest : public plazatest::PlazaFixture {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is asked for here
    // before scene is used. owner becomes the parent of each dialog and is what the callback is
    // expected to get as its sender; as a child of the scene it stays alive after this function.
    void SetUp() override {
        PlazaFixture::SetUp();
        if (HasFatalFailure()) return;
        owner = ge::Node::create();
        scene->addChild(owner);
    }
    void TearDown() override {
        // Tests that only hand in events never start a server, so peer may be null here. The
        // process is stopped while the base fixture is still up.
        if (peer) peer->stop();
        PlazaFixture::TearDown();
    }
    bool startUpdateServer(const std::string& script) {
        // Assigning a new PeerProcess destroys the one before, so a test can call this once per
        // case with another script. The test failure is recorded here with the peer's own error;
        // the caller only has to stop on false.
        peer = std::make_unique<ge::test::PeerProcess>();
        if (!peer->start("update_server.py", {}, script)) {
            ADD_FAILURE() << peer->error();
            return false;
        }
        return true;
    }
    // Ends in a slash, which writeLocalManifest relies on when it joins addresses. Without a peer
    // the port is 1, so the address can still be formed.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(peer ? peer->port() : 1) + "/"; }
    // The local manifest of the tree published under name, at that version.
    void writeLocalManifest(const std::string& folder, const std::string& name, const std::string& version,
                            const std::string& server) {
        std::filesystem::create_directories(folder);
        ge::test::writeWholeFile(folder + "/project.manifest",
                                 R"({"packageUrl": ")" + server + name + R"(/", "remoteManifestUrl": ")" + server + name +
                                     R"(/project.manifest", "remoteVersionUrl": ")" + server + name +
                                     R"(/version.manifest", "version": ")" + version +
                                     R"(", "engineVersion": "ge 1.0", "assets": {}, "searchPaths": []})");
    }
    // The dialog as the plaza shows it, on owner, recording its results.
    CAssetsManagerLayer* showDialog(const std::string& storage, int requireManifest) {
        // The callback can run before this call returns, as it does when a required manifest is
        // missing, so results may already hold an entry when the dialog is looked up. The lookup
        // still finds it then, because an ended dialog is only hidden at first and leaves its
        // parent two ticks later.
        ShowAssetsManagerLayer(
            owner, "正在检查更新，请稍后...", storage,
            [this](ge::Ref* sender, int code, void* text) {
                // The text is copied into a std::string, so the record does not depend on the
                // dialog's buffer. A null text is recorded as "<null>" to keep it apart from an
                // empty one.
                results.push_back({sender, code, text ? static_cast<const char*>(text) : "<null>"});
            },
            requireManifest);
        return dynamic_cast<CAssetsManagerLayer*>(owner->getChildByTag(kAssetsManagerLayerTag));
    }
    // Takes the event name from the manager, so the event reaches the listener the dialog
    // registered for that manager. The dialog must still have its manager: it has none after a
    // missing required manifest, nor once it has left its parent. ASSERT_NE returns only from
    // send, so the calling test goes on after such a failure. byFile is the percentage of the
    // current file; the overall percentage is passed as 0.
    static void send(CAssetsManagerLayer* dialog, Code code, const std::string& assetId = "", float byFile = 0) {
        ge::extension::AssetsManagerEx* manager = dialog->GetAssetsManager();
        ASSERT_NE(manager, nullptr);
        ge::extension::EventAssetsManagerEx event(manager->getEventName(), manager, code, 0, byFile, assetId);
        // The listeners run inside this call, so callers can check results on the next line
        // without a tick, and the event can live on the stack.
        ge::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    }
    // Downloads of the path (size probes left out).
    int downloadsOf(const std::string& path) {
        auto reply = ge::test::parseJson(peer->request(R"({"op": "requests", "path": ")" + path + R"("})"));
        // -1 keeps a reply without a request list apart from a path that was never fetched, which
        // gives 0.
        if (!reply.HasMember("requests")) return -1;
        int gets = 0;
        // The comparison adds 1 for a GET and 0 for other methods, so one probe followed by one
        // download counts as 1.
        for (const auto& request : reply["requests"].GetArray()) gets += std::string(request["method"].GetString()) == "GET";
        return gets;
    }

    ge::Node* owner = nullptr;
    std::vector<Result> results;
    std::unique_ptr<ge::test::PeerProcess> peer;
};

TEST_F(CAssetsManagerLayerPeerTest, missingRequiredManifestEndsAtOnceWithoutADownload) {
    CAssetsManagerLayer* dialog = nullptr;
    // Only the call that shows the dialog is captured, so the warning has to be written during it
    // and not on a later frame. The folder is never created, and the last argument 1 makes its
    // manifest required.
    const std::string said = getest::captureStderr([&] { dialog = showDialog("update/src/game/nothing", 1); });
    EXPECT_NE(said.find("warning: plaza: hot update of \"update/src/game/nothing\" ended with 1 ("), std::string::npos)
        << said;
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 1);
    EXPECT_EQ(results[0].text, "更新失败，本地更新配置文件不存在，请重新下载安装或联系官方客服！");
    EXPECT_EQ(results[0].sender, owner) << "the callback gets the dialog's parent";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetAssetsManager(), nullptr) << "no manager, so no download";
    tick();
    EXPECT_EQ(owner->getChildByTag(kAssetsManagerLayerTag), dialog);
    tick();
    EXPECT_EQ(owner->getChildByTag(kAssetsManagerLayerTag), nullptr) << "gone on the second tick";
    // An update would start half a second after the dialog is shown; 0.7 seconds goes past that,
    // so a start left scheduled would show up as a second result.
    ge::test::pumpMainThreadFor(0.7);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(CAssetsManagerLayerPeerTest, upToDateAndFinishedUpdatesEndWithTheirResults) {
    // "same" holds nothing the local tree lacks: it is up to date (7); "cards" has two files more,
    // which the update fetches (8).
    ASSERT_TRUE(startUpdateServer(R"({"trees": {"game/same": {"version": "1.0.0"},
        "game/cards": {"version": "1.0.1", "files": {"icon.png": "icon bytes", "main.lua": "return 1"}}}})"));
    const struct {
        const char* game;
        int code;
        const char* text;
        bool downloaded;
    } cases[] = {{"same", 7, "已经更新到最新版本！", false}, {"cards", 8, "更新完成！", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        results.clear();
        const std::string storage = scratch + "update/src/game/" + c.game;
        // The local version is 1.0.0 in both cases. "same" is published at 1.0.0 as well and ends
        // with 7; "cards" is at 1.0.1 and ends with 8 after its two files were fetched.
        writeLocalManifest(storage, std::string("game/") + c.game, "1.0.0", base());
        CAssetsManagerLayer* dialog = showDialog(std::string("update/src/game/") + c.game, 1);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->GetAssetsManager(), nullptr);
        EXPECT_TRUE(results.empty()) << "the update starts half a second later";
        std::string told;
        // The two captures are nested so that one run of the update fills both: the inner one
        // takes stdout, where the info line goes, the outer one stderr, where a warning would go.
        const std::string warned = getest::captureStderr([&] {
            told = getest::captureStdout([&] { ge::test::pumpMainThreadUntil([&] { return !results.empty(); }, 20); });
        });
        ASSERT_FALSE(results.empty());
        // A good end is an info line, not a warning.
        EXPECT_NE(told.find("plaza: hot update of"), std::string::npos) << told;
        EXPECT_EQ(warned.find("hot update of"), std::string::npos) << warned;
        EXPECT_EQ(results[0].code, c.code);
        EXPECT_EQ(results[0].text, c.text);
        // The same check covers both cases: icon.png must be there after "cards" and must not be
        // after "same".
        EXPECT_EQ(ge::test::fileExists(storage + "/icon.png"), c.downloaded);
        if (c.downloaded) {
            EXPECT_EQ(ge::test::readWholeFile(storage + "/main.lua"), "return 1");
            // The pump stops as soon as the result is in, before the frames that remove the
            // dialog, so the pointer can still be used here. After the next pump it must not be.
            EXPECT_FLOAT_EQ(dialog->GetProgressBar()->getPercent(), 100);
        }
        // Gives the dialog time to leave owner. The next case looks its own dialog up by the same
        // tag on the same parent.
        ge::test::pumpMainThreadFor(0.1);
        EXPECT_EQ(results.size(), 1u) << "one result per dialog";
        EXPECT_EQ(owner->getChildByTag(kAssetsManagerLayerTag), nullptr);
    }
}

// An update server whose certificate nobody trusted signed: the player is told the server could
// not be verified, not to try again later.
TEST_F(CAssetsManagerLayerPeerTest, anUpdateServerThatCannotBeVerifiedIsToldAsSuch) {
    // Started by hand because startUpdateServer passes no arguments and this server needs "--tls".
    // The address is built by hand too, since base() gives an http one.
    peer = std::make_unique<ge::test::PeerProcess>();
    ASSERT_TRUE(peer->start("update_server.py", {"--tls"}, R"({"trees": {"game/signed": {"version": "2.0.0"}}})"))
        << peer->error();
    const std::string server = "https://127.0.0.1:" + std::to_string(peer->port()) + "/";
    const std::string storage = scratch + "update/src/game/signed";
    writeLocalManifest(storage, "game/signed", "1.0.0", server);
    ASSERT_NE(showDialog("update/src/game/signed", 1), nullptr);
    // Captured and thrown away: the failure is expected, and the test checks only the text the
    // player gets.
    testing::internal::CaptureStderr();
    const bool ended = ge::test::pumpMainThreadUntil([&] { return !results.empty(); }, 30);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_EQ(results[0].text, "更新失败，无法验证更新服务器的证书！");
}

TEST_F(CAssetsManagerLayerPeerTest, failedAssetsAreFetchedAgainFourTimesThenTheUpdateGivesUp) {
    // The manifest names an asset the server does not have.
    ASSERT_TRUE(startUpdateServer(
        R"({"trees": {"game/broken": {"version": "2.0.0", "files": {"ok.png": "fine"},
            "assets": {"gone.png": {"md5": "0123456789ABCDEF0123456789ABCDEF"}}}}})"));
    const std::string storage = scratch + "update/src/game/broken";
    writeLocalManifest(storage, "game/broken", "1.0.0", base());
    // The count is shared by all dialogs of the process. If an earlier test left it at 2, for
    // example, this update would give up after fewer retries and the five downloads expected below
    // would not come.
    ASSERT_EQ(CAssetsManagerLayer::GetFailureCount(), 0);
    CAssetsManagerLayer* dialog = showDialog("update/src/game/broken", 1);
    ASSERT_NE(dialog, nullptr);
    testing::internal::CaptureStderr();
    const bool ended = ge::test::pumpMainThreadUntil([&] { return !results.empty(); }, 30);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_NE(log.find("warning: plaza: the update file \"gone.png\" of \"update/src/game/broken\" was not downloaded: "),
              std::string::npos)
        << log;
    // The text names the file that failed, and ok.png stays in the storage although the update as
    // a whole failed.
    EXPECT_EQ(results[0].code, 6);
    EXPECT_EQ(results[0].text, "更新失败，下载错误！(gone.png)");
    EXPECT_EQ(downloadsOf("game/broken/gone.png"), 5) << "the first try and four more";
    EXPECT_EQ(CAssetsManagerLayer::GetFailureCount(), 0) << "giving up resets the shared count";
    EXPECT_TRUE(ge::test::fileExists(storage + "/ok.png"));
}

// A file refused for its size or its digest is refused for good: fetched once, and the player is
// told which file and why, not "下载错误" after four more downloads of it.
TEST_F(CAssetsManagerLayerPeerTest, aFileTooLargeOrDamagedIsToldAtOnceWithoutARetry) {
    // The size limit is set through a static function and outlives the test. The destructor sets
    // it back to 0 even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { ge::extension::Downloader::setMaxDownloadSize(0); }
    } restore;
    // big.png has 5000 bytes and goes over this limit. bad.png has 26 and stays under it, so it
    // can only be refused for its digest.
    ge::extension::Downloader::setMaxDownloadSize(1000);
    const struct {
        const char* tree;
        const char* file;
        const char* assets;
        const char* told;
    } cases[] = {
        {"game/big", "big.png", R"({"big.png": {"size": 5000, "seed": 3}})", "更新失败，文件过大！(big.png)"},
        {"game/bad", "bad.png", R"({"bad.png": "not what the manifest says"})", "更新失败，文件已损坏！(bad.png)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        results.clear();
        // Only bad.png gets an "assets" entry, whose md5 does not belong to its content. For
        // big.png the string stays empty, so its size is the only reason to refuse it.
        const std::string digests = std::string(c.file) == "bad.png"
                                        ? R"(, "assets": {"bad.png": {"md5": "0123456789ABCDEF0123456789ABCDEF"}})"
                                        : "";
        ASSERT_TRUE(startUpdateServer(std::string(R"({"trees": {")") + c.tree + R"(": {"version": "2.0.0", "files": )" +
                                      c.assets + digests + "}}}"));
        const std::string storage = scratch + "update/src/" + c.tree;
        writeLocalManifest(storage, c.tree, "1.0.0", base());
        CAssetsManagerLayer* dialog = showDialog(std::string("update/src/") + c.tree, 1);
        ASSERT_NE(dialog, nullptr);
        testing::internal::CaptureStderr();
        const bool ended = ge::test::pumpMainThreadUntil([&] { return !results.empty(); }, 30);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_EQ(results[0].code, 6);
        EXPECT_EQ(results[0].text, c.told);
        // A failed download that may be retried is fetched five times, as in the test before; a
        // count of 1 shows that the refusal skipped the retries, and the failure count below stays
        // at 0 for the same reason.
        EXPECT_EQ(downloadsOf(std::string(c.tree) + "/" + c.file), 1) << "no retry of a final refusal";
        EXPECT_EQ(CAssetsManagerLayer::GetFailureCount(), 0);
        peer->stop();
    }
}

// The player is told only that the manifest did not come; the log names the downloader's cause,
// here a temporary file that cannot be made (a folder stands in its place).
TEST_F(CAssetsManagerLayerPeerTest, aManifestThatCannotBeStoredLogsTheDownloadersCause) {
    ASSERT_TRUE(startUpdateServer(R"({"trees": {"game/full": {"version": "1.0.1", "files": {"a.png": "a"}}}})"));
    const std::string storage = scratch + "update/src/game/full";
    writeLocalManifest(storage, "game/full", "1.0.0", base());
    // This is the path the downloader opens while it fetches the manifest. With a folder there the
    // open for writing fails with errno 21, EISDIR, which the log must carry together with the
    // path. The folder has to be made before the dialog starts the update.
    const std::string blocked = storage + "/project.manifest.temp.temp";
    std::filesystem::create_directories(blocked);
    CAssetsManagerLayer* dialog = showDialog("update/src/game/full", 1);
    ASSERT_NE(dialog, nullptr);
    testing::internal::CaptureStderr();
    const bool ended = ge::test::pumpMainThreadUntil([&] { return !results.empty(); }, 20);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    // Code 2 is the same result as for a manifest that could not be fetched from the server; only
    // the log tells the two apart.
    EXPECT_EQ(results[0].code, 2);
    EXPECT_EQ(results[0].text, "下载更新配置文件失败，请稍后重试！");
    EXPECT_NE(log.find("warning: plaza: the update manifest of \"update/src/game/full\" was not downloaded: "
                       "Can not create file " + blocked + ": errno 21"),
              std::string::npos)
        << log;
}

// A storage with no space left (the always-full device stands in for the files the update
// writes): the player reads that storage is full, not that the download failed and should be
// tried again; the log names the folder. The same for an asset of the update.
TEST_F(CAssetsManagerLayerPeerTest, aFullStorageIsToldAsSuchNotAsAFailedDownload) {
    ASSERT_TRUE(startUpdateServer(R"({"trees": {"game/full": {"version": "1.0.1", "files": {"a.png": "a"}},
        "game/fullasset": {"version": "1.0.1", "files": {"b.png": "bbbb"}}}})"));
    const struct {
        const char* name;
        std::vector<std::string> full;   // files of the storage that cannot be written
        int code;
    } cases[] = {
        {"game/full", {"version.manifest.temp", "project.manifest.temp.temp"}, 2},
        {"game/fullasset", {"b.png.temp"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        // The name handed to the dialog, without the scratch folder in front; the log is checked
        // for this one and for the full storage path. It hides the fixture's own dir inside this
        // loop.
        const std::string dir = std::string("update/src/") + c.name;
        const std::string storage = scratch + dir;
        writeLocalManifest(storage, c.name, "1.0.0", base());
        // /dev/full can be opened, but each write to it fails with ENOSPC, so the error comes from
        // writing and not from creating the file. The links must be in place before the update
        // opens these names. In the first case they block the manifests, which ends with 2; in the
        // second only the asset, which ends with 6.
        for (const std::string& file : c.full) std::filesystem::create_symlink("/dev/full", storage + "/" + file);
        CAssetsManagerLayer* dialog = showDialog(dir, 1);
        ASSERT_NE(dialog, nullptr);
        testing::internal::CaptureStderr();
        const bool ended = ge::test::pumpMainThreadUntil([&] { return !results.empty(); }, 30);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ended);
        EXPECT_EQ(results[0].code, c.code);
        // Both cases must give the same text although their codes differ: the code tells the stage
        // that failed, the text tells the player the cause.
        EXPECT_EQ(results[0].text, CAssetsManagerLayer::kStorageFullText);
        EXPECT_NE(log.find("warning: plaza: the update of \"" + dir + "\" cannot be written, the storage is full: "
                           "Unable to write "),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("the storage of " + storage + "/ is full"), std::string::npos) << log;
        EXPECT_EQ(CAssetsManagerLayer::GetFailureCount(), 0) << "no retry counted";
        // Waits until the old dialog has left owner, so that the next case starts without it.
        ge::test::pumpMainThreadUntil([&] { return owner->getChildByTag(kAssetsManagerLayerTag) == nullptr; }, 5);
    }
}

TEST_F(CAssetsManagerLayerPeerTest, eachEndingEventGivesItsResultOnce) {
    const struct {
        Code event;
        int code;
        const char* text;
    } cases[] = {
        {Code::LOCAL_MANIFEST_MISSING, 1, "更新失败，本地更新配置文件不存在，请重新下载安装或联系官方客服！"},
        {Code::MANIFEST_DOWNLOAD_FAILED, 2, "下载更新配置文件失败，请稍后重试！"},
        {Code::MANIFEST_PARSE_FAILED, 3, "解析更新配置文件失败，请稍后重试！"},
        {Code::UP_TO_DATE, 7, "已经更新到最新版本！"},
        {Code::UPDATE_DONE, 8, "更新完成！"},
        {Code::UNZIP_FAILED, 5, "文件解压失败，请稍后重试！"},
    };
    // Nothing listens on this port, so no real server can answer. No frame is pumped in the loop
    // either, which leaves the events sent below as the only source of results.
    writeLocalManifest(scratch + "update/src/game/ends", "game/ends", "1.0.0",
                       "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        results.clear();
        CAssetsManagerLayer* dialog = showDialog("update/src/game/ends", 1);
        ASSERT_NE(dialog, nullptr);
        send(dialog, c.event);
        // A second ending event must be ignored. In the LOCAL_MANIFEST_MISSING case, for example,
        // results must still hold just code 1 and not a further 8. The dialog keeps its manager
        // until it leaves its parent, so send still works on the hidden dialog.
        send(dialog, Code::UPDATE_DONE);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].code, c.code);
        EXPECT_EQ(results[0].text, c.text);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(CAssetsManagerLayerPeerTest, eventsAsTheDialogReadsThem) {
    const std::string storage = scratch + "update/src/game/events";
    writeLocalManifest(storage, "game/events", "1.0.0",
                       "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/");
    CAssetsManagerLayer* dialog = showDialog("update/src/game/events", 1);
    ASSERT_NE(dialog, nullptr);
    ge::ui::LoadingBar* bar = dialog->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(dialog->GetVersionPicture(), nullptr);
    // In numbers the picture stands at (480, 115) and the bar below it at (480, 82).
    EXPECT_EQ(dialog->GetVersionPicture()->getPosition(), ge::Vec2(480, 320 - 205));
    EXPECT_EQ(bar->getPosition(), ge::Vec2(480, 320 - 238));
    EXPECT_FLOAT_EQ(bar->getPercent(), 100) << "the bar's own value until the first file";

    // "@version" and "@manifest" are the ids of the manager's own two files. Their progress must
    // not move the bar, which stays at 100 until a real asset such as cards.png reports 40.
    send(dialog, Code::PROGRESS, "@version", 40);
    send(dialog, Code::PROGRESS, "@manifest", 40);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    send(dialog, Code::PROGRESS, "cards.png", 40);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);

    send(dialog, Code::UPDATE_AVAILABLE);
    send(dialog, Code::FILE_UPDATED, "cards.png");
    send(dialog, Code::FILE_DOWNLOAD_FAILED, "first.png");
    send(dialog, Code::FILE_DOWNLOAD_FAILED, "second.png");
    // A raw number in place of a named code: the dialog has to stay open on it and report nothing.
    send(dialog, static_cast<Code>(11));
    EXPECT_TRUE(results.empty()) << "none of these ends the dialog";
    EXPECT_EQ(dialog->GetFailedAssets(), (std::vector<std::string>{"first.png", "second.png"}));

    // Each of the first four failures raises the shared count by one and keeps the dialog open.
    // The fifth, sent after the loop, ends it with code 6 and sets the count back to 0.
    for (int i = 1; i <= 4; ++i) {
        send(dialog, Code::UPDATE_FAILED);
        EXPECT_TRUE(results.empty()) << "failure " << i;
        EXPECT_EQ(CAssetsManagerLayer::GetFailureCount(), i);
    }
    send(dialog, Code::UPDATE_FAILED);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].code, 6);
    // Two assets had failed; the text names the first of them, and the list still holds it after
    // four retries.
    EXPECT_EQ(results[0].text, "更新失败，下载错误！(first.png)");
    EXPECT_EQ(CAssetsManagerLayer::GetFailureCount(), 0);
    EXPECT_FALSE(dialog->isVisible());

    // Once it has left, the manager's events find no listener of it.
    const std::string eventName = dialog->GetAssetsManager()->getEventName();
    ge::extension::AssetsManagerEx* manager = dialog->GetAssetsManager();
    // The dialog gives up its manager when it leaves, and owner gives up the dialog. Both are
    // retained so that the late event can still name its manager and the dialog can be asked for
    // its parent and manager afterwards; the releases at the end balance this.
    manager->retain();
    dialog->retain();
    tick();
    tick();
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(dialog->GetAssetsManager(), nullptr);
    // Built by hand with the name saved earlier, because send takes the manager from the dialog,
    // which no longer has one.
    ge::extension::EventAssetsManagerEx late(eventName, manager, Code::UPDATE_DONE);
    ge::Director::getInstance()->getEventDispatcher()->dispatchEvent(&late);
    EXPECT_EQ(results.size(), 1u);
    dialog->release();
    manager->release();
}

TEST_F(CAssetsManagerLayerPeerTest, withoutTheFlagTheManifestOfTheSearchPathsIsEnough) {
    // The manifest goes into the fixture's folder and not into the "update" storage the dialog is
    // given, so the dialog can only find it through the search paths.
    writeLocalManifest(dir.path(), "client", "1.0.0",
                       "http://127.0.0.1:" + std::to_string(ge::test::unusedLoopbackPort()) + "/");
    // File lookups are cached; clearing the cache lets the manifest just written be found.
    files->purgeCachedEntries();
    CAssetsManagerLayer* dialog = showDialog("update", 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(results.empty());
    ASSERT_NE(dialog->GetAssetsManager(), nullptr);
    EXPECT_TRUE(dialog->GetAssetsManager()->getLocalManifest()->isLoaded());
    // Removed before a frame has run, so the update that would start half a second later does not
    // begin in this test.
    dialog->removeFromParent();
}

} // namespace
