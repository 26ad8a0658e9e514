// ge::extension::AssetsManager. checkUpdate and update on the main thread; the transfer
// callbacks, downLoad and uncompress on the update's worker thread.
// Sections: Main-thread hand-over; Checking; Updating; Unpacking.
#include "extensions/assets-manager/AssetsManager.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "base/CityHash.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/UserDefault.h"
#include "extensions/assets-manager/ArchiveUnpacker.h"
#include "network/CurlSupport.h"
#include "network/TransferWorkers.h"

namespace ge {
namespace extension {

// Appended to storagePath. downLoad writes the archive there, uncompress reads it, and the task
// that records an installed version removes it.
const char* const AssetsManager::kTemporaryPackageName = "ge-update-temp-package.zip";
// A key prefix, not a whole key: keyWithHash appends the package URL's hash, so managers with
// different package URLs keep separate records.
const char* const AssetsManager::kCurrentVersionKey = "current-version-code";
// Set once a package has arrived, emptied once it is installed or has failed to unpack. A match
// with the server's version lets a later run skip the download.
const char* const AssetsManager::kDownloadedVersionKey = "downloaded-version-code";

namespace {

const long kAssetsManagerLowSpeedLimit = 1;  // bytes per second ...
const long kAssetsManagerLowSpeedTime = 5;   // ... during this many seconds aborts

// Forwards to the three functions given to create.
class DelegateProtocolImpl : public AssetsManagerDelegateProtocol {
public:
    DelegateProtocolImpl(const AssetsManager::ErrorCallback& error, const AssetsManager::ProgressCallback& progress,
                         const AssetsManager::SuccessCallback& success)
        : errorCallback(error), progressCallback(progress), successCallback(success) {}
    void onError(AssetsManager::ErrorCode errorCode) override {
        // The enum crosses to the callback as its number, so NETWORK_FAILED arrives as 1.
        if (errorCallback) errorCallback(static_cast<int>(errorCode));
    }
    void onProgress(int percent) override {
        if (progressCallback) progressCallback(percent);
    }
    void onSuccess() override {
        if (successCallback) successCallback();
    }

private:
    AssetsManager::ErrorCallback errorCallback;
    AssetsManager::ProgressCallback progressCallback;
    AssetsManager::SuccessCallback successCallback;
};

} // namespace

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : packageUrl(packageUrl ? packageUrl : ""),
      versionFileUrl(versionFileUrl ? versionFileUrl : ""),
      workers(new network::TransferWorkers([this] {
          // The stop comes first because the worker still uses the manager's members, and dropping
          // the hold may delete them.
          workers->stop();
          dropUpdateHold();  // the worker's last task will never run: may free the manager
      })) {
    setStoragePath(storagePath);
}

AssetsManager::~AssetsManager() {
    workers->stop();  // joins the worker first: it uses the transfer and the paths
    releaseTransfer();
    if (ownsDelegate) delete delegate;
}

void AssetsManager::setDelegate(AssetsManagerDelegateProtocol* newDelegate) {
    // Without this return, passing the current delegate again would delete an owned one and then
    // keep the dead pointer.
    if (newDelegate == delegate) return;
    // A delegate of create's own would otherwise be lost, and the one given here deleted later.
    if (ownsDelegate) delete delegate;
    ownsDelegate = false;
    delegate = newDelegate;
}

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                     const ErrorCallback& errorCallback, const ProgressCallback& progressCallback,
                                     const SuccessCallback& successCallback) {
    auto* manager = new AssetsManager(packageUrl, versionFileUrl, storagePath);
    manager->setDelegate(new DelegateProtocolImpl(errorCallback, progressCallback, successCallback));
    // Set after setDelegate, which clears the flag for whatever it is given.
    manager->ownsDelegate = true;
    manager->autorelease();
    return manager;
}

void AssetsManager::setStoragePath(const char* path) {
    storagePath = path ? path : "";
    // "data/pkg" becomes "data/pkg/", while "data/" and "" stay as they are, so file names can be
    // appended directly.
    if (!storagePath.empty() && storagePath.back() != '/') storagePath += '/';
}

std::string AssetsManager::keyWithHash(const char* prefix) const {
    // The key follows the current package URL: after setPackageUrl, versions recorded under the
    // old URL are no longer found. A hash with all 64 bits set prints as -1 where ssize_t has 64
    // bits, giving "current-version-code-1".
    const uint64_t hash = cityHash64(packageUrl.data(), packageUrl.size());
    // Stored keys carry the hash as a signed number.
    return formatString("%s%zd", prefix, static_cast<ssize_t>(hash));
}

std::string AssetsManager::getVersion() {
    return UserDefault::getInstance()->getStringForKey(keyWithHash(kCurrentVersionKey).c_str());
}

void AssetsManager::deleteVersion() {
    // Stores an empty text instead of erasing the key. checkUpdate compares it with the fetched
    // text, so any non-empty version then counts as new.
    UserDefault::getInstance()->setStringForKey(keyWithHash(kCurrentVersionKey).c_str(), "");
}

// [SECTION] Main-thread hand-over

void AssetsManager::postToMainThread(const std::function<void()>& fn) {
    if (!MainThreadHandOff::isMainThread()) {
        // No reference is taken here, since updateHold already covers the worker's tasks. Once the
        // workers are stopping, fn is dropped, so a delegate call or a stored record may not
        // happen.
        if (!workers->isStopping()) MainThreadHandOff::performInMainThread(fn);
        return;
    }
    // The hold ends right after fn has run, or at once when nothing will run it.
    MainThreadHandOff::performInMainThread([keep = RefPtr<AssetsManager>(this), fn]() mutable {
        fn();
        keep.reset();
    });
}

// May delete the manager, so nothing that calls this touches a member afterwards.
void AssetsManager::dropUpdateHold() { updateHold.reset(); }

void AssetsManager::postError(ErrorCode code) {
    postToMainThread([this, code] {
        // The delegate is read when the task runs, so one set after the error was posted gets the
        // call, and a null one is skipped.
        if (delegate) delegate->onError(code);
    });
}

// One handle serves both requests: checkUpdate makes it and downLoad reuses it. Resetting the
// pointer lets this be called again with nothing open.
void AssetsManager::releaseTransfer() {
    if (transfer) curl_easy_cleanup(static_cast<CURL*>(transfer));
    transfer = nullptr;
}

// [SECTION] Checking

size_t AssetsManager::versionWriter(void* data, size_t size, size_t count, void* userdata) {
    auto* text = static_cast<std::string*>(userdata);
    // libcurl may deliver the body in several pieces, hence the append. Returning fewer bytes than
    // were given would abort the transfer.
    text->append(static_cast<const char*>(data), size * count);
    return size * count;
}

// Fetches the version text into `version` and compares it with the recorded one. On true the
// handle stays open with its options set, because downLoad goes on with it; the false paths after
// the handle is made release it.
bool AssetsManager::checkUpdate() {
    if (versionFileUrl.empty()) return false;
    network::initCurlOnce();
    releaseTransfer();
    transfer = curl_easy_init();
    if (!transfer) {
        ge::logWarning("can not init curl");
        return false;
    }
    CURL* curl = static_cast<CURL*>(transfer);

    // versionWriter only appends, so text from an earlier check would end up in front of the new
    // one.
    version.clear();
    // The chain stops at the first option that fails. The request is then not made, and
    // CURLE_FAILED_INIT takes the same path as a network failure.
    bool ok = network::restrictToWebProtocols(curl) == CURLE_OK &&
              network::requireAuthenticatedSources(curl) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_URL, versionFileUrl.c_str()) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AssetsManager::versionWriter) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEDATA, &version) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kAssetsManagerLowSpeedLimit) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kAssetsManagerLowSpeedTime) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              // An error page is a failed fetch, not a version text or a package.
              curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    if (ok && connectionTimeout != 0)
        ok = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectionTimeout)) == CURLE_OK;
    CURLcode result = ok ? curl_easy_perform(curl) : CURLE_FAILED_INIT;
    if (result != CURLE_OK) {
        ge::logWarning("can not get version file content, error code is %d", static_cast<int>(result));
        // A broken transfer may already have delivered part of the text.
        version.clear();
        postError(ErrorCode::NETWORK_FAILED);
        releaseTransfer();
        return false;
    }

    const std::string recorded = UserDefault::getInstance()->getStringForKey(keyWithHash(kCurrentVersionKey).c_str());
    // Plain equality, with no ordering: with "1.10" recorded, a server that answers "1.9" also
    // counts as having a new version, and so does a text differing only by a trailing newline.
    if (recorded == version) {
        ge::log("there is not new version");
        postError(ErrorCode::NO_NEW_VERSION);
        // Nothing is installed in this run, but the folder filled by an earlier one still has to
        // be searched first.
        setSearchPath();
        releaseTransfer();
        return false;
    }
    ge::log("there is a new version: %s", version.c_str());
    return true;
}

// [SECTION] Updating

void AssetsManager::update() {
    // Tests and sets in one step. Each early exit below has to clear the flag again, or later
    // calls would return here.
    if (downloading.exchange(true)) return;
    // ".zip" may stand anywhere in the URL, so "pkg.zip?v=2" passes. This refusal is only logged;
    // the delegate hears nothing.
    if (versionFileUrl.empty() || packageUrl.empty() || packageUrl.find(".zip") == std::string::npos) {
        ge::logWarning("no version file url, or no package url, or the package is not a zip file");
        downloading = false;
        return;
    }
    for (const std::string* url : {&versionFileUrl, &packageUrl}) {
        if (network::isAuthenticatedSource(*url)) continue;
        ge::logWarning("the update %s is not fetched: an update comes over https or from this machine only",
                       url->c_str());
        downloading = false;
        postError(ErrorCode::NETWORK_FAILED);
        return;
    }
    if (!checkUpdate()) {
        downloading = false;
        return;
    }
    // Read here so that the worker only compares strings and leaves user defaults to the main
    // thread.
    downloadedVersion = UserDefault::getInstance()->getStringForKey(keyWithHash(kDownloadedVersionKey).c_str());
    lastReportedPercent = 0;
    // Taken before the worker starts, since the task that gives it up may be posted at any time
    // after that.
    updateHold = this;
    if (!workers->start([this] { downloadAndUncompress(); })) {
        // With no worker, the final task that would drop the hold never comes, so both are undone
        // here.
        downloading = false;
        dropUpdateHold();
    }
}

// Runs on the worker. Each break leads to the common end, so the flag and the hold are given up
// after a failure as well. User defaults, search paths and the delegate are reached only through
// posted tasks.
void AssetsManager::downloadAndUncompress() {
    do {
        // Equal when an earlier run fetched this version but did not get as far as installing it;
        // the package on disk is then unpacked directly.
        if (downloadedVersion != version) {
            if (!downLoad()) break;
            // Copied because the task runs later, when another check may have changed `version`.
            const std::string downloaded = version;
            postToMainThread([this, downloaded] {
                UserDefault* defaults = UserDefault::getInstance();
                defaults->setStringForKey(keyWithHash(kDownloadedVersionKey).c_str(), downloaded);
                defaults->flush();
            });
        }
        if (!uncompress()) {
            postToMainThread([this] {
                UserDefault* defaults = UserDefault::getInstance();
                // Emptied so the next update downloads again instead of unpacking the same bad
                // archive. If unpacking ended because the workers are stopping, this task is
                // dropped and a record already stored remains.
                defaults->setStringForKey(keyWithHash(kDownloadedVersionKey).c_str(), "");
                defaults->flush();
                if (delegate) delegate->onError(ErrorCode::UNCOMPRESS_FAILED);
            });
            break;
        }
        const std::string installed = version;
        // The delegate comes last, so onSuccess already finds the new version recorded and the
        // folder in the search paths.
        postToMainThread([this, installed] {
            UserDefault* defaults = UserDefault::getInstance();
            defaults->setStringForKey(keyWithHash(kCurrentVersionKey).c_str(), installed);
            defaults->setStringForKey(keyWithHash(kDownloadedVersionKey).c_str(), "");
            defaults->flush();
            setSearchPath();
            const std::string package = storagePath + kTemporaryPackageName;
            if (remove(package.c_str()) != 0) ge::logWarning("can not remove downloaded zip file %s", package.c_str());
            if (delegate) delegate->onSuccess();
        });
    } while (false);

    downloading = false;
    // The hold taken by update, after every task of this run. With no director to run it, the
    // director's purge gives it up.
    postToMainThread([this] { dropUpdateHold(); });
}

size_t AssetsManager::packageWriter(void* data, size_t size, size_t count, void* userdata) {
    // fwrite counts items, not bytes; libcurl passes a size of 1, so the two agree. A short write,
    // as on a full disk, makes libcurl abort the transfer.
    return fwrite(data, size, count, static_cast<FILE*>(userdata));
}

int AssetsManager::assetsManagerProgressFunc(void* userdata, int64_t total, int64_t downloaded, int64_t, int64_t) {
    auto* manager = static_cast<AssetsManager*>(userdata);
    // The total is 0 while the size is unknown, so no percentage can be formed. Returning 0 lets
    // the transfer go on.
    if (total <= 0) return 0;
    // Truncated: 1,500,000 of 4,000,000 bytes is 37.5 and gives 37.
    const int percent = static_cast<int>(static_cast<double>(downloaded) / static_cast<double>(total) * 100);
    // libcurl calls far more often than the percentage changes. As update starts the value at 0, 0
    // percent is not reported at the beginning.
    if (percent == manager->lastReportedPercent.load()) return 0;
    manager->lastReportedPercent = percent;
    // The task passes the newest percent at the time it runs.
    manager->postToMainThread([manager] {
        // If the tasks for 41 and 42 both run after 42 was stored, the delegate gets 42 twice.
        if (manager->delegate) manager->delegate->onProgress(manager->lastReportedPercent.load());
    });
    return 0;
}

bool AssetsManager::downLoad() {
    const std::string package = storagePath + kTemporaryPackageName;
    // "wb" empties a package left by an earlier run. The folder must already exist, as fopen makes
    // none.
    FILE* fp = fopen(package.c_str(), "wb");
    if (!fp) {
        postError(ErrorCode::CREATE_FILE_FAILED);
        ge::logWarning("can not create file %s", package.c_str());
        return false;
    }
    CURL* curl = static_cast<CURL*>(transfer);
    // Only what differs from the version request is set; redirects, certificate checks, time
    // limits and FAILONERROR carry over from checkUpdate. A null handle ends as CURLE_FAILED_INIT.
    bool ok = curl && network::requireAuthenticatedSources(curl) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_URL, packageUrl.c_str()) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AssetsManager::packageWriter) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEDATA, fp) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AssetsManager::assetsManagerProgressFunc) ==
                  CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this) == CURLE_OK;
    CURLcode result = ok ? workers->perform(curl) : CURLE_FAILED_INIT;
    // Released before the file is closed, since the handle still points at fp.
    releaseTransfer();
    fclose(fp);
    // Other failures may leave a partial file. It is not recorded as downloaded, so a later run
    // fetches again and overwrites it.
    if (result != CURLE_OK) {
        ge::logWarning("error when download package");
        // An error status brought no package at all: leave no empty file behind.
        if (result == CURLE_HTTP_RETURNED_ERROR) remove(package.c_str());
        postError(ErrorCode::NETWORK_FAILED);
        return false;
    }
    ge::log("succeed downloading package %s", packageUrl.c_str());
    return true;
}

// [SECTION] Unpacking

bool AssetsManager::uncompress() {
    const std::string package = storagePath + kTemporaryPackageName;
    // Unpacks into the storage folder itself. The stop question lets the destructor's join end
    // without waiting for a long archive to finish.
    return unpackArchive(package, storagePath, [this] { return workers->isStopping(); });
}

void AssetsManager::setSearchPath() {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return;
    std::vector<std::string> paths = files->getSearchPaths();
    // Placed in front so that updated files are found before those of the same name in the other
    // paths.
    paths.insert(paths.begin(), storagePath);
    files->setSearchPaths(paths);
}

} // namespace extension
} // namespace ge
