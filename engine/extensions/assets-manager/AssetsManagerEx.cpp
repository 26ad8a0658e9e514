// ge::extension::AssetsManagerEx: the hot-update flow (version check, manifest download,
// batch of differing files, resumption, unpacking, installation). Main thread only, but for the
// workers that read the manifest and unpack the archives.
// Sections: Construction; The local manifest; Checking and updating; Reading the manifest;
// The batch; Downloads; Installing; Unpacking.
#include "extensions/assets-manager/AssetsManagerEx.h"

#include <cctype>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <new>
#include <utility>

#include "base/CMD5Checksum.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "extensions/assets-manager/ArchiveUnpacker.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "network/CurlSupport.h"

namespace ge {
namespace extension {

const char* const AssetsManagerEx::VERSION_ID = "@version";
const char* const AssetsManagerEx::MANIFEST_ID = "@manifest";
const char* const AssetsManagerEx::BATCH_UPDATE_ID = "@batch_update";

namespace {

const char* const kAssetsVersionFilename = "version.manifest";
const char* const kAssetsManifestFilename = "project.manifest";
const char* const kAssetsTempManifestFilename = "project.manifest.temp";

// Keeps the manager alive while a listener that it calls might drop the last reference.
using AssetsManagerKeepAlive = RefPtr<Ref>;

std::string assetsUpperHex(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string assetsDirectoryOf(const std::string& path) {
    size_t found = path.find_last_of("/\\");
    return found == std::string::npos ? std::string() : path.substr(0, found + 1);
}

// The scheduler whose frames the workers' results are taken up in; none without a director.
Scheduler* frameScheduler() {
    Director* director = Director::getInstance();
    return director ? director->getScheduler() : nullptr;
}

} // namespace

// [SECTION] Construction

AssetsManagerEx* AssetsManagerEx::create(const std::string& manifestUrl, const std::string& storagePath) {
    auto* manager = new (std::nothrow) AssetsManagerEx(manifestUrl, storagePath);
    if (manager) manager->autorelease();
    return manager;
}

AssetsManagerEx::AssetsManagerEx(const std::string& manifestUrl_, const std::string& storagePath_)
    : eventName(EventListenerAssetsManagerEx::eventNameFor(this)),
      eventDispatcher(Director::getInstance()->getEventDispatcher()),
      fileUtils(FileUtils::getInstance()),
      downloader(std::make_shared<Downloader>()) {
    downloader->setConnectionTimeout(8);
    // What an update fetches is code: its redirects meet the rule its first address meets.
    downloader->setAuthenticatedSourcesOnly(true);
    downloader->errorCallback = [this](const Downloader::Error& error) {
        AssetsManagerKeepAlive alive(this);
        onError(error);
    };
    downloader->progressCallback = [this](double total, double downloaded, const std::string& url,
                                          const std::string& customId) {
        AssetsManagerKeepAlive alive(this);
        onProgress(total, downloaded, url, customId);
    };
    downloader->successCallback = [this](const std::string& srcUrl, const std::string& path,
                                         const std::string& customId) {
        AssetsManagerKeepAlive alive(this);
        onSuccess(srcUrl, path, customId);
    };

    storagePath = storagePath_;
    if (!storagePath.empty() && storagePath.back() != '/') storagePath += '/';
    fileUtils->createDirectory(storagePath);
    cacheVersionPath = storagePath + kAssetsVersionFilename;
    cacheManifestPath = storagePath + kAssetsManifestFilename;
    tempManifestPath = storagePath + kAssetsTempManifestFilename;
    manifestUrl = manifestUrl_;
    createManifests();
}

AssetsManagerEx::~AssetsManagerEx() {
    stopParsing();
    stopUnpacking();
    // Reports still queued for the main thread then find no one to call.
    downloader->errorCallback = nullptr;
    downloader->progressCallback = nullptr;
    downloader->successCallback = nullptr;
}

void AssetsManagerEx::setCaFile(const std::string& caFile) { downloader->setCaFile(caFile); }

void AssetsManagerEx::dispatchUpdateEvent(EventCode code, const std::string& assetId, const std::string& message,
                                          int curleCode, int curlmCode, bool storageFull,
                                          EventAssetsManagerEx::Refusal refusal) {
    if (!eventDispatcher) return;
    EventAssetsManagerEx event(eventName, this, code, percent, percentByFile, assetId, message, curleCode,
                               curlmCode, storageFull, refusal);
    eventDispatcher->dispatchEvent(&event);
}

// [SECTION] The local manifest

void AssetsManagerEx::createManifests() {
    inited = true;
    localManifest = RefPtr<Manifest>::adopt(new (std::nothrow) Manifest());
    if (localManifest) openLocalManifest();
    tempManifest = RefPtr<Manifest>::adopt(new (std::nothrow) Manifest());
    if (tempManifest) {
        tempManifest->parse(tempManifestPath);
        if (!tempManifest->isLoaded()) fileUtils->removeFile(tempManifestPath);
    }
    remoteManifest = RefPtr<Manifest>::adopt(new (std::nothrow) Manifest());
    if (!localManifest || !tempManifest || !remoteManifest) {
        inited = false;
        localManifest.reset();
        tempManifest.reset();
        remoteManifest.reset();
    }
}

void AssetsManagerEx::openLocalManifest() {
    RefPtr<Manifest> cachedManifest;
    if (fileUtils->isFileExist(cacheManifestPath)) {
        cachedManifest = RefPtr<Manifest>::adopt(new (std::nothrow) Manifest());
        if (cachedManifest) {
            cachedManifest->parse(cacheManifestPath);
            if (!cachedManifest->isLoaded()) {
                fileUtils->removeFile(cacheManifestPath);
                cachedManifest.reset();
            }
        }
    }
    if (cachedManifest) {
        // The installed manifest wins over the application package's, whatever its version.
        localManifest = std::move(cachedManifest);
    } else {
        localManifest->parse(manifestUrl);
    }
    if (localManifest->isLoaded())
        refreshLocalDigests();
    else
        dispatchUpdateEvent(EventCode::LOCAL_MANIFEST_MISSING);
}

std::string AssetsManagerEx::digestOfFile(const std::string& path) const {
    Data data = fileUtils->getDataFromFile(path);
    CMD5Checksum md5;
    const unsigned char* bytes = data.getBytes();
    ssize_t left = data.isNull() ? 0 : data.getSize();
    while (left > 0) {
        const uint32_t piece = left > (1 << 30) ? (1u << 30) : static_cast<uint32_t>(left);
        md5.Update(bytes, piece);
        bytes += piece;
        left -= piece;
    }
    return assetsUpperHex(md5.Final());
}

void AssetsManagerEx::refreshLocalDigests() {
    localAssets = &localManifest->getAssets();
    // The stored files' digests are read off the main thread with the next remote manifest,
    // before the two are compared (parseManifest).
    localManifest->applySearchPaths();
}

// [SECTION] Checking and updating

void AssetsManagerEx::checkUpdate() {
    AssetsManagerKeepAlive alive(this);
    if (!inited || !localManifest->isLoaded()) {
        dispatchUpdateEvent(EventCode::LOCAL_MANIFEST_MISSING);
        return;
    }
    switch (state) {
    case State::IDLE:
    case State::VERSION_PENDING:
        downloadVersion();
        break;
    case State::UPDATE_READY:
    case State::PARTLY_UPDATED:
        dispatchUpdateEvent(EventCode::UPDATE_AVAILABLE);
        break;
    case State::UPDATED:
        dispatchUpdateEvent(EventCode::UP_TO_DATE);
        break;
    default:
        break;
    }
}

void AssetsManagerEx::update() {
    AssetsManagerKeepAlive alive(this);
    if (!inited || !localManifest->isLoaded()) {
        dispatchUpdateEvent(EventCode::LOCAL_MANIFEST_MISSING);
        return;
    }
    waitToUpdate = true;
    switch (state) {
    case State::IDLE:
        state = State::VERSION_PENDING;
        downloadVersion();
        break;
    case State::VERSION_PENDING:
        downloadVersion();
        break;
    case State::VERSION_DOWNLOADED:
        parseVersion();
        break;
    case State::MANIFEST_PENDING:
        downloadManifest();
        break;
    case State::MANIFEST_DOWNLOADED:
        parseManifest();
        break;
    case State::UPDATE_READY:
        if (remoteManifest->isLoaded()) {
            startUpdate();
        } else {
            state = State::MANIFEST_PENDING;
            downloadManifest();
        }
        break;
    case State::UPDATING:
    case State::UPDATED:
        waitToUpdate = false;
        break;
    default:  // downloading: the flow goes on when it ends; partly updated: downloadFailedAssets
        break;
    }
}

void AssetsManagerEx::downloadVersion() {
    if (state != State::IDLE && state != State::VERSION_PENDING) return;
    const std::string& versionUrl = localManifest->getVersionFileUrl();
    if (!versionUrl.empty() && !network::isAuthenticatedSource(versionUrl))
        logWarning("AssetsManagerEx: the version file %s is not fetched: an update comes over https or from this "
                   "machine only",
                   versionUrl.c_str());
    if (versionUrl.empty() || !network::isAuthenticatedSource(versionUrl)) {
        state = State::MANIFEST_PENDING;
        downloadManifest();
        return;
    }
    state = State::VERSION_DOWNLOADING;
    downloader->downloadAsync(versionUrl, cacheVersionPath, VERSION_ID);
}

void AssetsManagerEx::parseVersion() {
    if (state != State::VERSION_DOWNLOADED) return;
    remoteManifest->parseVersion(cacheVersionPath);
    if (!remoteManifest->isVersionLoaded()) {
        state = State::MANIFEST_PENDING;
        downloadManifest();
        return;
    }
    // Whether any file differs is decided by the digests once the update starts.
    state = State::UPDATE_READY;
    dispatchUpdateEvent(EventCode::UPDATE_AVAILABLE);
    if (waitToUpdate && state == State::UPDATE_READY) {
        state = State::MANIFEST_PENDING;
        downloadManifest();
    }
}

void AssetsManagerEx::downloadManifest() {
    if (state != State::MANIFEST_PENDING) return;
    const std::string& url = localManifest->getManifestFileUrl();
    if (url.empty()) {
        // The state first: a handler may start again from the event, and the transfer it
        // starts must not be reset under it.
        state = State::IDLE;
        dispatchUpdateEvent(EventCode::MANIFEST_DOWNLOAD_FAILED);
        return;
    }
    if (!network::isAuthenticatedSource(url)) {
        const std::string why = "the manifest " + url +
                                " is not fetched: an update comes over https or from this machine only";
        logWarning("AssetsManagerEx: %s", why.c_str());
        state = State::IDLE;
        dispatchUpdateEvent(EventCode::MANIFEST_DOWNLOAD_FAILED, MANIFEST_ID, why);
        return;
    }
    state = State::MANIFEST_DOWNLOADING;
    downloader->downloadAsync(url, tempManifestPath, MANIFEST_ID);
}

// [SECTION] Reading the manifest

// What the parse worker reads and hands back; the main thread touches it once `done` is set.
struct AssetsManagerEx::ParseJob {
    std::string manifestPath;
    RefPtr<Manifest> manifest;
    // The local manifest's assets, their digests replaced by those of the stored files ("" for
    // a file that is not there; safe paths only), and their comparison with the parsed manifest.
    Manifest::AssetMap stored;
    std::string storagePath;
    std::unordered_map<std::string, Manifest::AssetDiff> diff;
    std::atomic<bool> stop{false};  // the manager goes: the digests left are not read
    std::atomic<bool> done{false};
};

void AssetsManagerEx::parseManifest() {
    if (state != State::MANIFEST_DOWNLOADED || parseJob) return;
    auto job = std::make_shared<ParseJob>();
    job->manifestPath = tempManifestPath;
    job->manifest = RefPtr<Manifest>::adopt(new (std::nothrow) Manifest());
    if (!job->manifest) {
        state = State::IDLE;
        dispatchUpdateEvent(EventCode::MANIFEST_PARSE_FAILED);
        return;
    }
    job->stored = localManifest->assets;
    job->storagePath = storagePath;
    parsedDiff.reset();
    parseJob = job;
    parser = std::thread([job, this] {
        job->manifest->parse(job->manifestPath);
        // What counts is what the storage folder holds, not what the manifest file claims.
        for (auto& [key, asset] : job->stored) {
            if (job->stop) return;
            const std::string path = job->storagePath + asset.path;
            asset.md5 = Manifest::isSafeRelativePath(asset.path) && fileUtils->isFileExist(path) ? digestOfFile(path)
                                                                                                   : std::string();
        }
        if (job->manifest->isLoaded()) job->diff = Manifest::diffAssets(job->stored, job->manifest);
        job->done = true;
    });
    if (Scheduler* scheduler = frameScheduler()) {
        scheduler->schedule(GE_SCHEDULE_SELECTOR(AssetsManagerEx::checkParsed), this, 0.0f, false);
    } else {
        // No frames to wait on: the parse is waited for here.
        parser.join();
        checkParsed(0);
    }
}

void AssetsManagerEx::checkParsed(float) {
    if (!parseJob || !parseJob->done) return;
    if (parser.joinable()) parser.join();
    if (Scheduler* scheduler = frameScheduler())
        scheduler->unschedule(GE_SCHEDULE_SELECTOR(AssetsManagerEx::checkParsed), this);
    const std::shared_ptr<ParseJob> job = std::move(parseJob);
    AssetsManagerKeepAlive alive(this);
    if (state != State::MANIFEST_DOWNLOADED) return;
    for (auto& [key, asset] : localManifest->assets) {
        auto stored = job->stored.find(key);
        asset.md5 = stored == job->stored.end() ? std::string() : std::move(stored->second.md5);
    }
    remoteManifest = job->manifest;
    parsedDiff = std::move(job->diff);
    useParsedManifest();
}

void AssetsManagerEx::stopParsing() {
    if (!parseJob) return;
    parseJob->stop = true;
    if (parser.joinable()) parser.join();
    if (Scheduler* scheduler = frameScheduler())
        scheduler->unschedule(GE_SCHEDULE_SELECTOR(AssetsManagerEx::checkParsed), this);
    parseJob.reset();
}

void AssetsManagerEx::useParsedManifest() {
    if (!remoteManifest->isLoaded()) {
        state = State::IDLE;
        dispatchUpdateEvent(EventCode::MANIFEST_PARSE_FAILED);
        return;
    }
    const std::string& packageUrl = remoteManifest->getPackageUrl();
    if (!packageUrl.empty() && !network::isAuthenticatedSource(packageUrl)) {
        const std::string why = "the package " + packageUrl +
                                " is not fetched: an update comes over https or from this machine only";
        logWarning("AssetsManagerEx: %s", why.c_str());
        state = State::IDLE;
        dispatchUpdateEvent(EventCode::MANIFEST_PARSE_FAILED, MANIFEST_ID, why);
        return;
    }
    state = State::UPDATE_READY;
    dispatchUpdateEvent(EventCode::UPDATE_AVAILABLE);
    if (waitToUpdate && state == State::UPDATE_READY) startUpdate();
}

// [SECTION] The batch

void AssetsManagerEx::rejectUnsafeUnit(const std::string& customId) {
    logWarning("AssetsManagerEx: asset %s has a path outside the storage folder; not fetched", customId.c_str());
    rejectedUnits.push_back(customId);
}

void AssetsManagerEx::startUpdate() {
    if (state != State::UPDATE_READY) return;
    state = State::UPDATING;
    std::optional<std::unordered_map<std::string, Manifest::AssetDiff>> madeWithTheParse = std::move(parsedDiff);
    parsedDiff.reset();
    failedUnits.clear();
    downloadUnits.clear();
    rejectedUnits.clear();
    compressedFiles.clear();
    finishedFiles.clear();
    downloadedSize.clear();
    totalDownloaded = 0;
    totalToDownload = totalWaitToDownload = 0;
    totalSize = 0;
    sizeCollected = 0;
    percent = percentByFile = 0;
    totalSizeKnown = 0;

    // An unfinished batch is continued only from where the remote manifest now sends files: one
    // left by another server would keep the client on that server's package for good.
    const bool resumable = tempManifest->isLoaded() && tempManifest->hasSameVersion(remoteManifest);
    if (resumable && tempManifest->getPackageUrl() != remoteManifest->getPackageUrl())
        logWarning("AssetsManagerEx: the unfinished update from %s is started again from %s, the package of the "
                   "current remote manifest",
                   tempManifest->getPackageUrl().c_str(), remoteManifest->getPackageUrl().c_str());
    if (resumable && tempManifest->getPackageUrl() == remoteManifest->getPackageUrl()) {
        // Resumption of an earlier batch of the same remote version.
        Downloader::DownloadUnits unfinished;
        tempManifest->collectUnfinishedUnits(unfinished);
        const Manifest::AssetMap& tempAssets = tempManifest->getAssets();
        for (auto& [key, unit] : unfinished) {
            auto asset = tempAssets.find(key);
            if (asset == tempAssets.end() || !Manifest::isSafeRelativePath(asset->second.path))
                rejectUnsafeUnit(key);
            else
                downloadUnits.emplace(key, unit);
        }
        totalToDownload = totalWaitToDownload = static_cast<int32_t>(downloadUnits.size() + rejectedUnits.size());
        downloader->batchDownloadAsync(downloadUnits, BATCH_UPDATE_ID);
        dispatchUpdateEvent(EventCode::PROGRESS, "",
                            formatString("Resuming from previous unfinished update, %d files remains to be finished.",
                                         totalToDownload));
    } else {
        tempManifest = remoteManifest;
        // Made with the parse, off the main thread; an update without one compares here.
        std::unordered_map<std::string, Manifest::AssetDiff> diffMap =
            madeWithTheParse ? std::move(*madeWithTheParse) : localManifest->diffAssets(remoteManifest);
        if (diffMap.empty()) {
            // Every file already matches: the tree was up to date, which the listener hears as such.
            updateSucceed(EventCode::UP_TO_DATE);
            waitToUpdate = false;
            return;
        }
        const std::string& packageUrl = remoteManifest->getPackageUrl();
        std::vector<std::string> refusedRemovals;
        // Each folder made once, however many files it takes.
        std::unordered_set<std::string> madeFolders;
        for (const auto& [key, diff] : diffMap) {
            const Manifest::Asset& asset = diff.asset;
            const bool safe = Manifest::isSafeRelativePath(asset.path);
            if (diff.type == Manifest::DiffType::REMOVED) {
                // Never deletes outside the storage folder.
                if (safe)
                    fileUtils->removeFile(storagePath + asset.path);
                else
                    refusedRemovals.push_back(key);
                continue;
            }
            if (!safe) {
                rejectUnsafeUnit(key);
                continue;
            }
            const std::string path = storagePath + asset.path;
            const std::string dir = assetsDirectoryOf(path);
            if (!dir.empty() && madeFolders.insert(dir).second) fileUtils->createDirectory(dir);
            Downloader::DownloadUnit unit;
            unit.srcUrl = packageUrl + network::encodeUrlPath(asset.path);
            unit.storagePath = path;
            unit.customId = key;
            unit.resumeDownload = false;
            downloadUnits.emplace(key, std::move(unit));
        }
        for (const auto& entry : remoteManifest->getAssets())
            if (!diffMap.count(entry.first))
                tempManifest->setAssetDownloadState(entry.first, Manifest::DownloadState::DOWNLOADED);
        totalToDownload = totalWaitToDownload = static_cast<int32_t>(downloadUnits.size() + rejectedUnits.size());
        downloader->batchDownloadAsync(downloadUnits, BATCH_UPDATE_ID);
        const std::string firstId = downloadUnits.empty() ? std::string() : downloadUnits.begin()->first;
        dispatchUpdateEvent(EventCode::PROGRESS, firstId,
                            formatString("Start to update %d files from remote package.", totalToDownload));
        for (const auto& key : refusedRemovals)
            dispatchUpdateEvent(EventCode::FILE_DOWNLOAD_FAILED, key, "Asset path leaves the storage folder");
    }
    for (const auto& key : rejectedUnits)
        dispatchUpdateEvent(EventCode::FILE_DOWNLOAD_FAILED, key, "Asset path leaves the storage folder");
    waitToUpdate = false;
}

// [SECTION] Downloads

void AssetsManagerEx::onProgress(double total, double downloaded, const std::string& /*url*/,
                                 const std::string& customId) {
    if (customId == VERSION_ID || customId == MANIFEST_ID) {
        percent = total > 0 ? static_cast<float>(downloaded * 100 / total) : 0.0f;
        dispatchUpdateEvent(EventCode::PROGRESS, customId);
        return;
    }
    settleFinishedFiles(false);
    // The sum is kept as the files report, so a report costs one look-up, not a walk of every
    // file of the batch.
    auto known = downloadedSize.find(customId);
    if (known != downloadedSize.end()) {
        totalDownloaded += downloaded - known->second;
        known->second = downloaded;
    } else {
        tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::DOWNLOADING);
        downloadedSize.emplace(customId, downloaded);
        totalDownloaded += downloaded;
        totalSize += total;
        ++sizeCollected;
        // Files refused for their path never report a size.
        if (sizeCollected == totalToDownload - static_cast<int32_t>(rejectedUnits.size())) totalSizeKnown = 1;
    }
    if (totalSizeKnown && state == State::UPDATING && totalSize > 0) {
        const float currentPercent = static_cast<float>(totalDownloaded * 100 / totalSize);
        if (static_cast<int>(currentPercent) != static_cast<int>(percent)) {
            percent = currentPercent;
            dispatchUpdateEvent(EventCode::PROGRESS, customId);
        }
    }
}

void AssetsManagerEx::onSuccess(const std::string& /*srcUrl*/, const std::string& path, const std::string& customId) {
    if (customId == VERSION_ID) {
        state = State::VERSION_DOWNLOADED;
        parseVersion();
        return;
    }
    if (customId == MANIFEST_ID) {
        state = State::MANIFEST_DOWNLOADED;
        parseManifest();
        return;
    }
    if (customId == BATCH_UPDATE_ID) {
        if (state != State::UPDATING) return;
        settleFinishedFiles(true);
        if (failedUnits.empty() && totalWaitToDownload <= 0) {
            updateSucceed();
        } else {
            tempManifest->saveToFile(tempManifestPath);
            unpackThen([this] {
                state = State::PARTLY_UPDATED;
                dispatchUpdateEvent(EventCode::UPDATE_FAILED);
            });
        }
        return;
    }

    // A file of a batch reports success before the downloader has moved it into place; it is
    // checked and counted once its temporary file is gone.
    finishedFiles.emplace_back(customId, path);
    settleFinishedFiles(false);
}

void AssetsManagerEx::settleFinishedFiles(bool batchEnded) {
    std::vector<std::pair<std::string, std::string>> ready;
    for (auto it = finishedFiles.begin(); it != finishedFiles.end();) {
        if (!fileUtils->isFileExist(it->second + ".temp")) {
            ready.push_back(*it);
            it = finishedFiles.erase(it);
        } else if (batchEnded) {
            // Never moved into place: the downloader has reported that file as failed.
            it = finishedFiles.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [customId, path] : ready) finishDownloadedFile(customId, path);
}

void AssetsManagerEx::finishDownloadedFile(const std::string& customId, const std::string& path) {
    const Manifest::AssetMap* remoteAssets = remoteManifest ? &remoteManifest->getAssets() : nullptr;
    auto asset = remoteAssets ? remoteAssets->find(customId) : Manifest::AssetMap::const_iterator();
    const bool known = remoteAssets && asset != remoteAssets->end();
    // Nothing is installed, renamed or unpacked unless its bytes are the ones the manifest states.
    if (known && !asset->second.md5.empty()) {
        const std::string digest = digestOfFile(path);
        if (digest != assetsUpperHex(asset->second.md5)) {
            fileUtils->removeFile(path);
            tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::NOT_STARTED);
            // Final for this update: fetched again it would be the same bytes.
            failedUnits.erase(customId);
            dispatchUpdateEvent(EventCode::FILE_DOWNLOAD_FAILED, customId,
                                "Downloaded file does not match the manifest's MD5 digest: " + path, 0, 0, false,
                                EventAssetsManagerEx::Refusal::DAMAGED);
            return;
        }
    }
    if (known) {
        tempManifest->setAssetDownloadState(customId, Manifest::DownloadState::DOWNLOADED);
        if (asset->second.compressed) compressedFiles.push_back(path);
    }
    if (downloadUnits.count(customId)) {
        --totalWaitToDownload;
        percentByFile = totalToDownload > 0
            ? static_cast<float>(totalToDownload - totalWaitToDownload) * 100.0f / static_cast<float>(totalToDownload)
            : 0.0f;
        dispatchUpdateEvent(EventCode::PROGRESS, customId);
    }
    dispatchUpdateEvent(EventCode::FILE_UPDATED, customId);
    failedUnits.erase(customId);
}

void AssetsManagerEx::onError(const Downloader::Error& error) {
    if (error.customId == VERSION_ID) {
        // Without a version file the remote manifest itself is checked.
        state = State::MANIFEST_PENDING;
        downloadManifest();
        return;
    }
    if (error.customId == MANIFEST_ID) {
        dispatchUpdateEvent(EventCode::MANIFEST_DOWNLOAD_FAILED, error.customId, error.message, error.curleCode,
                            error.curlmCode, error.storageFull);
        return;
    }
    // A file that could not be moved into place after its transfer is not finished.
    for (auto it = finishedFiles.begin(); it != finishedFiles.end();)
        it = it->first == error.customId ? finishedFiles.erase(it) : it + 1;
    settleFinishedFiles(false);
    // A file past the download ceiling is refused for good: a retry would fetch it whole again.
    auto unit = downloadUnits.find(error.customId);
    if (unit != downloadUnits.end() && !error.tooLarge) failedUnits.emplace(error.customId, unit->second);
    dispatchUpdateEvent(EventCode::FILE_DOWNLOAD_FAILED, error.customId, error.message, error.curleCode,
                        error.curlmCode, error.storageFull,
                        error.tooLarge ? EventAssetsManagerEx::Refusal::TOO_LARGE : EventAssetsManagerEx::Refusal::NONE);
}

void AssetsManagerEx::restartUnits(const Downloader::DownloadUnits& units) {
    if (units.empty()) return;
    state = State::UPDATING;
    downloadUnits = units;
    downloader->batchDownloadAsync(downloadUnits, BATCH_UPDATE_ID);
}

void AssetsManagerEx::downloadFailedAssets() {
    AssetsManagerKeepAlive alive(this);
    if (!inited || !localManifest->isLoaded()) {
        dispatchUpdateEvent(EventCode::LOCAL_MANIFEST_MISSING);
        return;
    }
    if (state == State::UPDATING || !remoteManifest || !remoteManifest->isLoaded()) return;
    if (!failedUnits.empty()) {
        // The copy: the batch's own failures refill failedUnits while it runs.
        const Downloader::DownloadUnits units = failedUnits;
        restartUnits(units);
    } else if (totalWaitToDownload == 0) {
        updateSucceed();
    }
}

// [SECTION] Installing

void AssetsManagerEx::updateSucceed(EventCode code) {
    fileUtils->renameFile(storagePath, kAssetsTempManifestFilename, kAssetsManifestFilename);
    localManifest = std::move(remoteManifest);
    refreshLocalDigests();
    unpackThen([this, code] {
        state = State::UPDATED;
        dispatchUpdateEvent(code);
    });
}

// [SECTION] Unpacking

struct AssetsManagerEx::UnpackJob {
    std::vector<std::string> archives;
    std::vector<std::string> failed;  // written by the worker before done
    std::atomic<bool> done{false};
    std::atomic<bool> stop{false};
};

void AssetsManagerEx::unpackThen(std::function<void()> next) {
    if (compressedFiles.empty()) {
        next();
        return;
    }
    // Taken first: the next batch may bring archives of its own.
    auto job = std::make_shared<UnpackJob>();
    job->archives.swap(compressedFiles);
    unpackJob = job;
    afterUnpack = std::move(next);
    // The frames go on while a large archive inflates; the state stays UPDATING meanwhile.
    unpacker = std::thread([job] {
        for (const auto& zip : job->archives) {
            const size_t slash = zip.find_last_of("/\\");
            const bool ok = slash != std::string::npos &&
                            unpackArchive(zip, zip.substr(0, slash + 1), [&job] { return job->stop.load(); });
            if (!ok) job->failed.push_back(zip);
            std::error_code ignored;
            std::filesystem::remove(zip, ignored);
            if (job->stop) break;
        }
        job->done = true;
    });
    if (Scheduler* scheduler = frameScheduler()) {
        scheduler->schedule(GE_SCHEDULE_SELECTOR(AssetsManagerEx::checkUnpacked), this, 0.0f, false);
    } else {
        // No frames to wait on: the unpack is waited for here.
        unpacker.join();
        checkUnpacked(0);
    }
}

void AssetsManagerEx::checkUnpacked(float) {
    if (!unpackJob || !unpackJob->done) return;
    if (unpacker.joinable()) unpacker.join();
    if (Scheduler* scheduler = frameScheduler())
        scheduler->unschedule(GE_SCHEDULE_SELECTOR(AssetsManagerEx::checkUnpacked), this);
    const std::shared_ptr<UnpackJob> job = std::move(unpackJob);
    std::function<void()> next = std::move(afterUnpack);
    AssetsManagerKeepAlive alive(this);
    for (const auto& zip : job->failed)
        dispatchUpdateEvent(EventCode::UNZIP_FAILED, "", "Unable to decompress file " + zip);
    if (next) next();
}

void AssetsManagerEx::stopUnpacking() {
    if (!unpackJob) return;
    unpackJob->stop = true;
    if (unpacker.joinable()) unpacker.join();
    if (Scheduler* scheduler = frameScheduler())
        scheduler->unschedule(GE_SCHEDULE_SELECTOR(AssetsManagerEx::checkUnpacked), this);
    unpackJob.reset();
    afterUnpack = nullptr;
}

} // namespace extension
} // namespace ge
