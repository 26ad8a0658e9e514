// ge::extension::AssetsManagerEx: brings a local resource and script tree up to date from an
// update server described by manifests, reporting each step as an EventAssetsManagerEx.
// Main thread only; the downloader hands its reports to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/Manifest.h"
#include "network/Downloader.h"

namespace ge {

class EventDispatcher;
class FileUtils;

namespace extension {

class AssetsManagerEx : public Ref {
public:
    enum class State : int32_t {
        IDLE = 0,
        VERSION_PENDING = 1,
        VERSION_DOWNLOADING = 2,
        VERSION_DOWNLOADED = 3,
        MANIFEST_PENDING = 4,
        MANIFEST_DOWNLOADING = 5,
        MANIFEST_DOWNLOADED = 6,
        UPDATE_READY = 7,
        UPDATING = 8,
        UPDATED = 9,
        PARTLY_UPDATED = 10,
    };

    // Custom ids of the version file, the remote manifest and the batch as a whole.
    static const char* const VERSION_ID;
    static const char* const MANIFEST_ID;
    static const char* const BATCH_UPDATE_ID;

    // Autoreleased; also made when no local manifest loads (it then reports that when driven).
    static AssetsManagerEx* create(const std::string& manifestUrl, const std::string& storagePath);

    AssetsManagerEx(const std::string& manifestUrl, const std::string& storagePath);
    ~AssetsManagerEx() override;

    // Finds out whether an update exists, without fetching files.
    void checkUpdate();
    // Runs the whole flow: version file, remote manifest, the batch of differing files.
    void update();
    // Fetches the files of the last batch that failed.
    void downloadFailedAssets();

    State getState() const { return state; }
    const std::string& getStoragePath() const { return storagePath; }
    const Manifest* getLocalManifest() const { return localManifest; }
    const Manifest* getRemoteManifest() const { return remoteManifest; }
    const std::string& getEventName() const { return eventName; }

    // Certificates trusted for the transfers instead of the system store (tests); verification
    // stays on.
    void setCaFile(const std::string& caFile);

protected:
    virtual void onError(const Downloader::Error& error);
    virtual void onProgress(double total, double downloaded, const std::string& url, const std::string& customId);
    virtual void onSuccess(const std::string& srcUrl, const std::string& storagePath, const std::string& customId);

private:
    using EventCode = EventAssetsManagerEx::EventCode;

    void dispatchUpdateEvent(EventCode code, const std::string& assetId = std::string(),
                             const std::string& message = std::string(), int curleCode = 0, int curlmCode = 0,
                             bool storageFull = false,
                             EventAssetsManagerEx::Refusal refusal = EventAssetsManagerEx::Refusal::NONE);
    void createManifests();
    void openLocalManifest();
    void refreshLocalDigests();
    void downloadVersion();
    void parseVersion();
    void downloadManifest();
    // Reads the downloaded manifest, and the digests of the stored files the diff compares, on a
    // worker while the frames go on; checkParsed takes them up on the main thread.
    void parseManifest();
    void checkParsed(float);
    void stopParsing();
    void useParsedManifest();
    void startUpdate();
    void startBatch();
    void restartUnits(const Downloader::DownloadUnits& units);
    // Installs the remote manifest and reports code: UPDATE_DONE after downloads, UP_TO_DATE
    // when nothing differed.
    void updateSucceed(EventCode code = EventCode::UPDATE_DONE);
    // Unpacks the downloaded archives on a worker, then, on the main thread, reports each that
    // failed (UNZIP_FAILED) and calls next. With no archive, next is called at once.
    void unpackThen(std::function<void()> next);
    void checkUnpacked(float);
    void stopUnpacking();
    void settleFinishedFiles(bool batchEnded);
    void finishDownloadedFile(const std::string& customId, const std::string& path);
    // Files the manifest paths that must not be joined to the storage path.
    void rejectUnsafeUnit(const std::string& customId);
    std::string digestOfFile(const std::string& path) const;

    std::string eventName;
    RefPtr<EventDispatcher> eventDispatcher;
    FileUtils* fileUtils = nullptr;
    State state = State::IDLE;
    std::shared_ptr<Downloader> downloader;
    const Manifest::AssetMap* localAssets = nullptr;
    std::string storagePath;
    std::string cacheVersionPath;
    std::string cacheManifestPath;
    std::string tempManifestPath;
    std::string manifestUrl;
    // Each holds one reference; temporary may be the same object as remote or local.
    RefPtr<Manifest> localManifest;
    RefPtr<Manifest> tempManifest;
    RefPtr<Manifest> remoteManifest;
    bool waitToUpdate = false;
    Downloader::DownloadUnits downloadUnits;
    Downloader::DownloadUnits failedUnits;
    // Assets of the batch refused for their path; counted as never finished.
    std::vector<std::string> rejectedUnits;
    std::vector<std::string> compressedFiles;
    struct ParseJob;
    std::shared_ptr<ParseJob> parseJob;
    // The comparison of the stored files with the remote manifest, made by the parse worker and
    // taken by the update that follows; empty once taken.
    std::optional<std::unordered_map<std::string, Manifest::AssetDiff>> parsedDiff;
    std::thread parser;
    struct UnpackJob;
    std::shared_ptr<UnpackJob> unpackJob;
    std::thread unpacker;
    std::function<void()> afterUnpack;
    // Files whose transfer ended, waiting to be moved into place: (custom id, local path).
    std::vector<std::pair<std::string, std::string>> finishedFiles;
    float percent = 0;
    float percentByFile = 0;
    int32_t totalSizeKnown = 0;
    int32_t sizeCollected = 0;
    double totalSize = 0;
    std::map<std::string, double> downloadedSize;
    double totalDownloaded = 0;  // the sum of downloadedSize
    int32_t totalToDownload = 0;
    int32_t totalWaitToDownload = 0;
    bool inited = false;
};

} // namespace extension
} // namespace ge
