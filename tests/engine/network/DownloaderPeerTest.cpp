// Downloader against the update-server peer on loopback: preparation errors, single downloads,
// batches in groups, resume, incomplete files, files without a length, aborting, TLS.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/network/NetworkTestSupport.h"
#include "network/Downloader.h"
#include "support/PeerFixture.h"

namespace ge {
namespace extension {
namespace {

using test::pumpMainThreadUntil;

// Runs the downloader against a scripted server process on loopback and judges it by three things:
// the callbacks it makes, the files it leaves and the requests the server saw. Each callback
// becomes one of these records, appended to a single list, so a test can check order as well as
// content. A typical test puts files under the server's root, starts the server to learn its port,
// starts a download and pumps the main thread until the awaited record appears. Waiting without
// pumping would deliver no transfer results.
struct DownloadEvent {
    // The error is not a parameter: it keeps its default value unless the error callback fills it
    // in afterwards.
    DownloadEvent(char k, std::string u, std::string p, std::string id, double t = 0, double d = 0)
        : kind(k), url(std::move(u)), path(std::move(p)), customId(std::move(id)), total(t), downloaded(d) {}
    char kind;  // 'e' error, 'p' progress, 's' success
    std::string url;
    std::string path;
    std::string customId;
    double total = 0;
    double downloaded = 0;
    Downloader::Error error;
};

// Gives repeatable bytes: the same size and seed always yield the same string, so a test can
// rebuild the expected content instead of keeping it. The bytes vary with their position, which
// makes a part written at the wrong offset visible. Unsigned arithmetic wraps by definition, and
// bits 16 to 23 are taken because the lowest bits of such a generator repeat after short periods.
std::string patternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Holds what a test shares: a scratch folder with the server's root inside it, the downloader, and
// the list its callbacks write to. The peer and the base address are set only by startServer, so a
// test that needs them must call it first. Downloads go to the scratch folder itself, beside the
// root, and so never overwrite the served files.
class DownloaderPeerTest : public test::PeerFixture {
protected:
    void SetUp() override {
        folder = test::makeScratchFolder("download");
        root = folder + "root/";
        std::filesystem::create_directories(root);
        downloader = std::make_shared<Downloader>();
        attach(*downloader);
    }

    void TearDown() override {
        // The ceiling is static and outlives the downloader. Left at the 100000 bytes one test
        // sets, it would stop the larger downloads of later tests.
        Downloader::setMaxDownloadSize(0);
        // Released before the server and the folder go away, so that no transfer is still running
        // while its files are removed.
        downloader.reset();
        test::PeerFixture::TearDown();
        test::removeTree(folder);
    }

    void attach(Downloader& d) {
        // The callbacks keep a bare pointer to the list, so the list must outlive the downloader.
        // The members alone would not ensure that, since they are destroyed in reverse order and
        // the list goes first; the release in TearDown does.
        auto* log = &events;
        d.errorCallback = [log](const Downloader::Error& e) {
            // The id is copied out of the error so that ofKind can filter all three kinds of
            // record in the same way.
            DownloadEvent ev{'e', "", "", e.customId};
            ev.error = e;
            log->push_back(ev);
        };
        d.progressCallback = [log](double total, double now, const std::string& url, const std::string& id) {
            DownloadEvent ev{'p', url, "", id};
            ev.total = total;
            ev.downloaded = now;
            log->push_back(ev);
        };
        d.successCallback = [log](const std::string& url, const std::string& path, const std::string& id) {
            log->push_back(DownloadEvent{'s', url, path, id});
        };
    }

    // The script is JSON that tells the server how to answer each route; by default the files are
    // served plainly. Each call gives a new port and so a new base address, and URLs built before
    // it no longer fit. On failure it returns false with a null peer, hence the ASSERT_TRUE around
    // each call.
    bool startServer(const std::string& script = "{}", std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--root", root});
        peer = startPeer("update_server.py", args, script);
        if (!peer) return false;
        base = "http://127.0.0.1:" + std::to_string(peer->port()) + "/";
        return true;
    }

    // Puts a file under the server's root, creating subfolders for names such as b/f0. The bytes
    // are returned so that a caller can keep them as the expected content.
    std::string serve(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(root + name).parent_path());
        test::writeWholeFile(root + name, bytes);
        return bytes;
    }

    // Returns copies in order of arrival, so the result stays valid after the list is cleared. The
    // id "*" matches every record.
    std::vector<DownloadEvent> ofKind(char kind, const std::string& id = "*") const {
        std::vector<DownloadEvent> out;
        for (const auto& e : events)
            if (e.kind == kind && (id == "*" || e.customId == id)) out.push_back(e);
        return out;
    }

    // A batch ends with a success that carries the batch id and an empty URL. The success of a
    // single file has its URL filled in, so it cannot be taken for the end even if the ids were
    // equal.
    bool waitForBatchEnd(const std::string& batchId) {
        return pumpMainThreadUntil([&] {
            for (const auto& e : events)
                if (e.kind == 's' && e.url.empty() && e.customId == batchId) return true;
            return false;
        }, 90);
    }

    // Needs a running server: before startServer the peer is null.
    rapidjson::Document requests() { return test::parseJson(peer->request(R"({"op": "requests"})")); }

    std::string folder;
    std::string root;
    std::string base;
    test::PeerProcess* peer = nullptr;
    std::shared_ptr<Downloader> downloader;
    std::vector<DownloadEvent> events;
};

// Headers come as pairs of name and value. Names are compared without regard to case, as HTTP
// requires, and a missing header gives an empty string, which the resume test uses to show that no
// Range was sent.
std::string headerOf(const rapidjson::Value& record, const char* name) {
    for (const auto& pair : record["headers"].GetArray())
        if (strcasecmp(pair[0].GetString(), name) == 0) return pair[1].GetString();
    return std::string();
}

TEST_F(DownloaderPeerTest, preparationErrorsArriveBeforeTheCallReturnsAndOpenNoFile) {
    const std::string url = "http://127.0.0.1:9/x.bin";
    // A bare name without a folder is refused before a file is opened. The second path is well
    // formed, but its folder does not exist and is not created for the caller, which gives errno
    // 2.
    downloader->downloadAsync(url, "nofile", "id7");
    downloader->downloadAsync(url, folder + "missing/dir/x.bin", "id0");
    ASSERT_EQ(events.size(), 2u);  // delivered at once, no frame needed
    EXPECT_EQ(events[0].error.code, Downloader::ErrorCode::INVALID_URL_OR_PATH);
    EXPECT_EQ(events[0].error.message, "Invalid url or filename not exist error: " + url);
    EXPECT_EQ(events[0].customId, "id7");
    EXPECT_FALSE(test::fileExists("nofile.temp"));
    EXPECT_EQ(events[1].error.code, Downloader::ErrorCode::CREATE_FILE_FAILED);
    EXPECT_EQ(events[1].error.message, "Can not create file " + folder + "missing/dir/x.bin.temp: errno 2");
    // Neither curl code is set, as no transfer was begun.
    for (const auto& e : events) EXPECT_EQ(e.error.curleCode + e.error.curlmCode, 0);

    // Only a downloader owned by a shared pointer runs transfers.
    Downloader loose;
    // Its callbacks write to the same list, so the unchanged count of two below proves that
    // neither an error nor a result came from this object.
    attach(loose);
    loose.downloadAsync(url, folder + "x.bin", "loose");
    loose.setConnectionTimeout(-3);
    // A negative timeout is not taken over; the value reads back as 5.
    EXPECT_EQ(loose.getConnectionTimeout(), 5);
    test::pumpMainThreadFor(0.2);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(DownloaderPeerTest, singleDownloadWritesTemporaryFileThenReplacesFinalFile) {
    const std::string bytes = serve("big.bin", patternBytes(150000, 1));
    // 150000 bytes at 50000 a second take about three seconds, long enough for several progress
    // reports while the old final file is still in place.
    ASSERT_TRUE(startServer(R"({"routes": {"big.bin": {"file": true, "rate": 50000}}})"));
    const std::string target = folder + "big.bin";
    test::writeWholeFile(target, "old");
    // Longer than the new file, so any leftover bytes would show up in the final content.
    test::writeWholeFile(target + ".temp", std::string(500000, 'j'));  // emptied, not continued
    // Progress tasks may run after the rename, so it is enough that some ran during the transfer.
    bool sawTempWhileFinalWasOld = false, finalDoneAtSuccess = false;
    // Replaces the callback set by attach, so it has to record the event itself.
    downloader->progressCallback = [&](double total, double now, const std::string& url, const std::string& id) {
        events.push_back(DownloadEvent{'p', url, "", id, total, now});
        if (test::fileExists(target + ".temp") && test::readWholeFile(target) == "old")
            sawTempWhileFinalWasOld = true;
    };
    downloader->successCallback = [&](const std::string& url, const std::string& path, const std::string& id) {
        events.push_back(DownloadEvent{'s', url, path, id});
        // Checked inside the callback, because a look after the wait could not tell whether the
        // rename came before or after the success.
        finalDoneAtSuccess = test::readWholeFile(target) == bytes && !test::fileExists(target + ".temp");
    };
    downloader->downloadAsync(base + "big.bin", target, "one");
    // An error also ends the wait, so a failure is reported at once instead of after the time
    // limit.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !ofKind('s').empty() || !ofKind('e').empty(); }, 60));
    ASSERT_TRUE(ofKind('e').empty()) << ofKind('e')[0].error.message;
    auto progress = ofKind('p');
    ASSERT_GE(progress.size(), 2u);
    // Strictly greater: a report that repeats the previous count is a failure too.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i].downloaded, progress[i - 1].downloaded);
    EXPECT_EQ(progress.back().downloaded, 150000);
    EXPECT_EQ(progress.back().total, 150000);
    EXPECT_EQ(events.back().kind, 's');
    EXPECT_EQ(events.back().path, target);
    EXPECT_EQ(events.back().url, base + "big.bin");
    EXPECT_EQ(events.back().customId, "one");
    EXPECT_TRUE(sawTempWhileFinalWasOld);
    EXPECT_TRUE(finalDoneAtSuccess);
}

TEST_F(DownloaderPeerTest, failedSingleDownloadDeletesTemporaryFileAndNamesTheLibraryError) {
    ASSERT_TRUE(startServer());
    struct Case {
        std::string url;
        int curleCode;
    };
    // The three fail at different stages: the server answers with an HTTP error, the scheme is not
    // allowed, and nothing listens on the port.
    const Case cases[] = {
        {base + "absent.bin", CURLE_HTTP_RETURNED_ERROR},
        {"file:///etc/hostname", CURLE_UNSUPPORTED_PROTOCOL},
        {"http://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/x", CURLE_COULDNT_CONNECT},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        events.clear();
        const std::string target = folder + "f" + std::to_string(index++);
        // An earlier final file must survive the failure, since only a finished download may
        // replace it.
        test::writeWholeFile(target, "keep");
        downloader->downloadAsync(c.url, target, "bad");
        ASSERT_TRUE(pumpMainThreadUntil([&] { return !events.empty() && events.back().kind == 'e'; }));
        const auto& e = events.back().error;
        EXPECT_EQ(e.code, Downloader::ErrorCode::TRANSFER_FAILED);
        EXPECT_EQ(e.curleCode, c.curleCode);
        // The text is taken from curl at run time, so the test does not depend on the wording of
        // one curl version.
        EXPECT_EQ(e.message, std::string("Unable to download file: [curl error]") +
                                 curl_easy_strerror(static_cast<CURLcode>(c.curleCode)));
        EXPECT_EQ(e.customId, "bad");
        EXPECT_FALSE(test::fileExists(target + ".temp"));
        EXPECT_EQ(test::readWholeFile(target), "keep");
    }
}

// A storage with no space left (the device that is always full stands in for it): the error
// says the storage is full and names its folder, for single downloads and batches alike.
TEST_F(DownloaderPeerTest, aFullStorageIsToldAsSuchAndNamesTheFolder) {
    serve("small.bin", "tiny");
    serve("big.bin", patternBytes(100000, 5));
    ASSERT_TRUE(startServer());
    // Opening the temporary file then follows the link to a device that accepts the open but fails
    // each write with no space left. A four-byte and a 100000-byte body are both tried, because a
    // short one can sit in a buffer until it is flushed.
    auto fillUp = [this](const std::string& name) {
        std::filesystem::create_symlink("/dev/full", folder + name + ".temp");
    };
    for (const char* name : {"small.bin", "big.bin"}) {
        SCOPED_TRACE(name);
        events.clear();
        fillUp(name);
        downloader->downloadAsync(base + name, folder + name, name);
        ASSERT_TRUE(pumpMainThreadUntil([&] { return !events.empty() && events.back().kind == 'e'; }));
        const Downloader::Error& e = events.back().error;
        EXPECT_TRUE(e.storageFull);
        EXPECT_EQ(e.customId, name);
        EXPECT_EQ(e.message, std::string("Unable to write ") + name + ": the storage of " + folder + " is full");
        EXPECT_FALSE(test::fileExists(folder + name));
    }
    events.clear();
    fillUp("b.bin");
    // A unit is written as source URL, target path, id and whether to resume. Only b.bin has the
    // full device behind it, so the other file shows that one failure does not stop the batch.
    downloader->batchDownloadAsync({{"b", {base + "big.bin", folder + "b.bin", "b", false}},
                                    {"ok", {base + "small.bin", folder + "ok.bin", "ok", false}}},
                                   "batch");
    ASSERT_TRUE(waitForBatchEnd("batch"));
    auto errors = ofKind('e', "b");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].error.storageFull);
    EXPECT_EQ(errors[0].error.message, "Unable to write b.bin: the storage of " + folder + " is full");
    EXPECT_TRUE(ofKind('e', "ok").empty()) << "a file with room is written";
    EXPECT_EQ(test::readWholeFile(folder + "ok.bin"), "tiny");
    // Other failures are no full storage.
    events.clear();
    downloader->downloadAsync(base + "absent.bin", folder + "absent.bin", "absent");
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !events.empty() && events.back().kind == 'e'; }));
    EXPECT_FALSE(events.back().error.storageFull);
}

// A file is bounded by the bytes that arrive: a larger one with its length, one without a length
// and one that never ends are stopped at the ceiling and leave nothing, alone or in a batch.
TEST_F(DownloaderPeerTest, aDownloadPastTheSizeCeilingIsStoppedAndLeavesNothing) {
    // The ceiling is inclusive: fits.bin has exactly 100000 bytes and must pass, while large.bin
    // has one more and must not.
    Downloader::setMaxDownloadSize(100000);
    serve("fits.bin", patternBytes(100000, 3));
    serve("large.bin", patternBytes(100001, 4));
    serve("chunked.bin", patternBytes(300000, 5));
    ASSERT_TRUE(startServer(R"({"routes": {"chunked.bin": {"file": true, "chunked": true},
                                           "endless.bin": {"endless": true}}})"));
    for (const char* name : {"large.bin", "chunked.bin", "endless.bin"}) {
        SCOPED_TRACE(name);
        events.clear();
        downloader->downloadAsync(base + name, folder + name, name);
        ASSERT_TRUE(pumpMainThreadUntil([&] { return !events.empty() && events.back().kind == 'e'; }, 60));
        const Downloader::Error& e = events.back().error;
        EXPECT_TRUE(e.tooLarge);
        EXPECT_EQ(e.customId, name);
        EXPECT_EQ(e.message, std::string("Unable to download ") + name + " from " + base + name +
                                 ": it is larger than the 100000 bytes a download may have (GE_MAX_DOWNLOAD_SIZE)");
        EXPECT_FALSE(test::fileExists(folder + name));
        EXPECT_FALSE(test::fileExists(folder + name + ".temp"));
    }
    events.clear();
    Downloader::DownloadUnits units;
    // Each unit asks to be resumed, and still the temporary file of a refused one has to go. This
    // differs from a transfer that was merely cut off, whose part is kept.
    for (const char* name : {"fits.bin", "large.bin", "chunked.bin", "endless.bin"})
        units[name] = {base + name, folder + "batch-" + name, name, true};
    downloader->batchDownloadAsync(units, "batch");
    ASSERT_TRUE(waitForBatchEnd("batch"));
    EXPECT_TRUE(ofKind('e', "fits.bin").empty());
    EXPECT_EQ(test::readWholeFile(folder + "batch-fits.bin"), patternBytes(100000, 3));
    for (const char* name : {"large.bin", "chunked.bin", "endless.bin"}) {
        SCOPED_TRACE(name);
        const auto errors = ofKind('e', name);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].error.tooLarge);
        EXPECT_FALSE(test::fileExists(folder + "batch-" + name));
        EXPECT_FALSE(test::fileExists(folder + "batch-" + name + ".temp")) << "a refused file is not kept to resume";
    }
}

TEST_F(DownloaderPeerTest, singleDownloadDoesNotFollowRedirects) {
    serve("real.bin", "real");
    ASSERT_TRUE(startServer(R"({"routes": {"moved": {"redirect": "/real.bin"}}})"));
    downloader->downloadAsync(base + "moved", folder + "m.bin", "m");
    // The end may be a success or an error. What counts is that the server saw a single request
    // and that the target's content was not stored.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !ofKind('s').empty() || !ofKind('e').empty(); }));
    auto recs = requests();
    ASSERT_EQ(recs["requests"].Size(), 1u);
    EXPECT_STREQ(recs["requests"][0]["path"].GetString(), "moved");
    EXPECT_NE(test::readWholeFile(folder + "m.bin"), "real");
}

TEST_F(DownloaderPeerTest, batchRunsInGroupsOfTwentyAndEndsOnce) {
    Downloader::DownloadUnits units;
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 45; ++i) {
        // The server is not running yet, so the base address is still empty here. The loop after
        // startServer fills in the real source URLs once the port is known.
        std::string name = "b/f" + std::to_string(i);
        contents[name] = serve(name, patternBytes(2000 + i, i));
        units[name] = Downloader::DownloadUnit{base, folder + "f" + std::to_string(i), name, false};
    }
    // The probe takes the first answer; every group is held until all its transfers have arrived.
    ASSERT_TRUE(startServer(R"({"routes": {"b/*": [{"file": true, "times": 1},
        {"file": true, "barrier": 20, "barrierTimeout": 60, "times": 40},
        {"file": true, "barrier": 5, "barrierTimeout": 60}]}})"));
    for (auto& entry : units) entry.second.srcUrl = base + entry.first;
    downloader->batchDownloadAsync(units, "batch45");
    ASSERT_TRUE(waitForBatchEnd("batch45"));

    EXPECT_EQ(ofKind('e').size(), 0u);
    // One end for the whole batch, not one for each group, and it is the last record of all.
    EXPECT_EQ(ofKind('s', "batch45").size(), 1u);
    EXPECT_EQ(events.back().customId, "batch45");
    EXPECT_EQ(events.back().path, "");
    for (const auto& entry : units) {
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(ofKind('s', entry.first).size(), 1u);
        EXPECT_EQ(test::readWholeFile(entry.second.storagePath), contents[entry.first]);
        EXPECT_FALSE(test::fileExists(entry.second.storagePath + ".temp"));
    }
    // A file's last progress and its success come from one task: nothing between them.
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind != 's' || events[i].customId == "batch45") continue;
        ASSERT_GT(i, 0u);
        EXPECT_EQ(events[i - 1].kind, 'p');
        EXPECT_EQ(events[i - 1].customId, events[i].customId);
        EXPECT_EQ(events[i - 1].downloaded, events[i - 1].total);
    }
    // Only GET requests are counted, which leaves out the probe. The map is ordered by burst
    // number, so the vector lists the groups in sequence: 20 + 20 + 5 = 45.
    std::map<int, int> perBurst;
    auto recs = requests();
    for (const auto& rec : recs["requests"].GetArray())
        if (std::string(rec["method"].GetString()) == "GET") ++perBurst[rec["burst"].GetInt()];
    std::vector<int> groups;
    for (const auto& b : perBurst) groups.push_back(b.second);
    EXPECT_EQ(groups, (std::vector<int>{20, 20, 5}));
    auto stats = test::parseJson(peer->request(R"({"op": "concurrency"})"));
    // The barrier shows that twenty transfers run at the same time; this shows that there are
    // never more.
    EXPECT_EQ(stats["maxActive"].GetInt(), 20);
}

TEST_F(DownloaderPeerTest, emptyBatchDeliversOnlyItsFinalSuccess) {
    // No server is started, as an empty batch has nothing to request.
    downloader->batchDownloadAsync({}, "nothing");
    ASSERT_TRUE(waitForBatchEnd("nothing"));
    // Pumps a little longer so that a second, unwanted event would still be caught.
    test::pumpMainThreadFor(0.1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].url, "");
    EXPECT_EQ(events[0].path, "");
}

TEST_F(DownloaderPeerTest, resumingUnitContinuesOnlyWhenThePeerServesRanges) {
    const std::string bytes = serve("r.bin", patternBytes(10000, 7));
    struct Case {
        bool ranges;
        std::string kept;
        const char* range;
    };
    // With ranges the kept part is the true first 4000 bytes, so the request continues at offset
    // 4000. Without them the kept part is filled with x, which would spoil the result unless the
    // file is started afresh.
    const Case cases[] = {{true, bytes.substr(0, 4000), "bytes=4000-"}, {false, std::string(4000, 'x'), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranges);
        events.clear();
        ASSERT_TRUE(startServer(c.ranges ? "{}" : R"({"routes": {"r.bin": {"file": true, "ranges": false}}})"));
        const std::string target = folder + (c.ranges ? "with.bin" : "without.bin");
        test::writeWholeFile(target + ".temp", c.kept);
        downloader->batchDownloadAsync({{"r", {base + "r.bin", target, "r", true}}}, "resume");
        ASSERT_TRUE(waitForBatchEnd("resume"));
        EXPECT_TRUE(ofKind('e').empty());
        EXPECT_EQ(test::readWholeFile(target), bytes);
        auto recs = requests();
        // A HEAD request with an open range first finds out whether the server honours ranges; the
        // GET follows. An empty Range in the second request means the whole file was asked for.
        ASSERT_EQ(recs["requests"].Size(), 2u);
        EXPECT_STREQ(recs["requests"][0]["method"].GetString(), "HEAD");
        EXPECT_EQ(headerOf(recs["requests"][0], "Range"), "bytes=0-");
        EXPECT_EQ(headerOf(recs["requests"][1], "Range"), c.range);
    }
}

TEST_F(DownloaderPeerTest, incompleteFilesKeepTheirTemporaryFileAndALaterBatchFinishesThem) {
    const std::string whole = serve("cut.bin", patternBytes(10000, 3));
    serve("ok.bin", "fine");
    ASSERT_TRUE(startServer(R"({"routes": {"cut.bin": [{"file": true, "dropAfter": 3000, "times": 2},
                                                       {"file": true}]}})"));
    // One unit succeeds, one meets an HTTP error and one loses its connection after 3000 of 10000
    // bytes, so the batch must report each by itself and still reach its end.
    Downloader::DownloadUnits units = {
        {"ok", {base + "ok.bin", folder + "ok.bin", "ok", false}},
        {"missing", {base + "missing.bin", folder + "missing.bin", "missing", false}},
        {"cut", {base + "cut.bin", folder + "cut.bin", "cut", false}},
    };
    downloader->batchDownloadAsync(units, "first");
    ASSERT_TRUE(waitForBatchEnd("first"));
    const std::map<std::string, std::string> causes = {
        {"missing", std::string("[curl error]") + curl_easy_strerror(CURLE_HTTP_RETURNED_ERROR)},
        {"cut", std::string("[curl error]") + curl_easy_strerror(CURLE_PARTIAL_FILE)},
    };
    for (const char* id : {"missing", "cut"}) {
        SCOPED_TRACE(id);
        auto errors = ofKind('e', id);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].error.code, Downloader::ErrorCode::DOWNLOAD_INCOMPLETE);
        EXPECT_EQ(errors[0].error.message, std::string("Unable to download ") + id + ".bin from " + base + id +
                                               ".bin: " + causes.at(id));
        EXPECT_TRUE(ofKind('s', id).empty());
        // Unlike a failed single download, a failed unit leaves its temporary file for a later
        // batch.
        EXPECT_TRUE(test::fileExists(folder + id + ".bin.temp"));
        EXPECT_FALSE(test::fileExists(folder + id + ".bin"));
    }
    EXPECT_EQ(test::readWholeFile(folder + "ok.bin"), "fine");
    // The part is a true prefix of the file, without which resuming at offset 3000 would produce
    // wrong content.
    EXPECT_EQ(test::readWholeFile(folder + "cut.bin.temp"), whole.substr(0, 3000));

    events.clear();
    // The resume flag is now set and the server no longer cuts the answer, so the kept part and
    // the rest must join to the whole file.
    downloader->batchDownloadAsync({{"cut", {base + "cut.bin", folder + "cut.bin", "cut", true}}}, "second");
    ASSERT_TRUE(waitForBatchEnd("second"));
    EXPECT_TRUE(ofKind('e').empty());
    EXPECT_EQ(ofKind('s', "cut").size(), 1u);
    EXPECT_EQ(test::readWholeFile(folder + "cut.bin"), whole);
}

TEST_F(DownloaderPeerTest, batchFilesWithoutLengthOrEmptyAreJudgedByTheTransfer) {
    const std::string chunked = serve("chunked.bin", patternBytes(9000, 5));
    serve("empty.bin", "");
    ASSERT_TRUE(startServer(R"({"routes": {"chunked.bin": {"file": true, "chunked": true}}})"));
    // A chunked answer announces no length and an empty file has length 0. Judging either by a
    // comparison of received and expected sizes could take a good transfer for an incomplete one.
    downloader->batchDownloadAsync({{"c", {base + "chunked.bin", folder + "chunked.bin", "c", false}},
                                    {"z", {base + "empty.bin", folder + "empty.bin", "z", false}}},
                                   "nolength");
    ASSERT_TRUE(waitForBatchEnd("nolength"));
    EXPECT_TRUE(ofKind('e').empty()) << ofKind('e')[0].customId;
    EXPECT_EQ(ofKind('s', "c").size(), 1u);
    EXPECT_EQ(ofKind('s', "z").size(), 1u);
    EXPECT_EQ(test::readWholeFile(folder + "chunked.bin"), chunked);
    // An empty file has to be created although no byte ever arrives for it.
    EXPECT_TRUE(test::fileExists(folder + "empty.bin"));
    EXPECT_EQ(test::readWholeFile(folder + "empty.bin"), "");
}

TEST_F(DownloaderPeerTest, releasingTheDownloaderAbortsItsTransfersAndDeliversNothing) {
    // Each file would take 20 s at this rate.
    serve("slow.bin", patternBytes(300000, 9));
    // A different seed gives the two files different contents.
    serve("slow2.bin", patternBytes(300000, 10));
    ASSERT_TRUE(startServer(R"({"routes": {"slow*": {"file": true, "rate": 15000}}})"));
    downloader->downloadAsync(base + "slow.bin", folder + "slow.bin", "slow");
    Downloader::DownloadUnits units;
    units["b"] = Downloader::DownloadUnit{base + "slow2.bin", folder + "slow2.bin", "b", false};
    downloader->batchDownloadAsync(units, "batch");
    // Both transfers have begun and reported progress.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !ofKind('p', "slow").empty() && !ofKind('p', "b").empty(); }));
    // Cleared here so that the empty list at the end proves that nothing was delivered after the
    // release.
    events.clear();

    const auto start = std::chrono::steady_clock::now();
    downloader.reset();
    // Letting the transfers run out would take 20 seconds, so a release within 5 shows that they
    // were aborted.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_FALSE(test::fileExists(folder + "slow.bin"));
    EXPECT_FALSE(test::fileExists(folder + "slow.bin.temp"));  // a failed single download leaves none
    EXPECT_FALSE(test::fileExists(folder + "slow2.bin"));
    EXPECT_TRUE(test::fileExists(folder + "slow2.bin.temp"));  // a batch's part stays to be resumed
    // Tasks queued before the release get their chance to run here and must not reach the
    // callbacks.
    test::pumpMainThreadFor(0.3);
    EXPECT_TRUE(events.empty());
}

TEST_F(DownloaderPeerTest, tlsPeerIsVerifiedAndTrustedOnlyThroughItsCertificate) {
    serve("s.bin", "sealed");
    ASSERT_TRUE(startServer("{}", {"--tls"}));
    auto info = test::parseJson(peer->request(R"({"op": "info"})"));
    ASSERT_TRUE(info.HasMember("cert") && info["cert"].IsString());
    const std::string url = "https://127.0.0.1:" + std::to_string(peer->port()) + "/s.bin";
    downloader->downloadAsync(url, folder + "s.bin", "tls");
    // Waits for the first event of any kind: it has to be the error, so no progress may be
    // reported before the certificate is checked.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !events.empty(); }));
    ASSERT_EQ(events.back().kind, 'e');
    EXPECT_EQ(events.back().error.curleCode, CURLE_PEER_FAILED_VERIFICATION);

    events.clear();
    // The certificate comes from the server itself, which reports its path. The same URL and
    // target then work, so the missing certificate authority was the only obstacle.
    downloader->setCaFile(info["cert"].GetString());
    downloader->downloadAsync(url, folder + "s.bin", "tls");
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !ofKind('s').empty() || !ofKind('e').empty(); }));
    EXPECT_TRUE(ofKind('e').empty());
    EXPECT_EQ(test::readWholeFile(folder + "s.bin"), "sealed");
}

TEST_F(DownloaderPeerTest, slowTransferBelowOneBytePerSecondIsAbortedAfterFiveSeconds) {
    // The body comes only after 20 seconds, so the low-speed limit has to end the transfer first;
    // otherwise the text would arrive and count as a success.
    ASSERT_TRUE(startServer(R"({"routes": {"stall": {"text": "late", "bodyDelay": 20}}})"));
    downloader->downloadAsync(base + "stall", folder + "stall.bin", "stall");
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !ofKind('e').empty() || !ofKind('s').empty(); }, 60));
    ASSERT_FALSE(ofKind('e').empty());
    // curl reports a transfer that stays too slow with the same code as any other timeout.
    EXPECT_EQ(ofKind('e')[0].error.curleCode, CURLE_OPERATION_TIMEDOUT);
    EXPECT_FALSE(test::fileExists(folder + "stall.bin.temp"));
}

} // namespace
} // namespace extension
} // namespace ge
