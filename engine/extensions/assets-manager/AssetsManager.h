// ge::extension::AssetsManager: the single-package updater. Compares a version file on a web
// server with the version recorded in user defaults, downloads and unpacks one zip package into
// its storage folder, and puts that folder in front of the search paths. checkUpdate and update
// run on the main thread; the download and unpacking run on a worker thread of the manager, and
// every delegate call comes back on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"

namespace ge {
namespace network {
class TransferWorkers;
}
namespace extension {

class AssetsManagerDelegateProtocol;

class AssetsManager : public Node {
public:
    enum class ErrorCode : int32_t {
        CREATE_FILE_FAILED = 0,
        NETWORK_FAILED = 1,
        NO_NEW_VERSION = 2,
        UNCOMPRESS_FAILED = 3,
    };

    using ErrorCallback = std::function<void(int)>;
    using ProgressCallback = std::function<void(int)>;
    using SuccessCallback = std::function<void()>;

    // Null texts are taken as empty.
    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    ~AssetsManager() override;

    // Autoreleased, reporting to the three functions (each may be empty).
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath,
                                 const ErrorCallback& errorCallback, const ProgressCallback& progressCallback,
                                 const SuccessCallback& successCallback);

    // True when the server's version differs from the recorded one. Blocks for the request.
    virtual bool checkUpdate();
    // Checks, then downloads and unpacks on a worker thread; a second call meanwhile does nothing.
    virtual void update();

    const char* getPackageUrl() const { return packageUrl.c_str(); }
    void setPackageUrl(const char* url) { packageUrl = url ? url : ""; }
    const char* getStoragePath() const { return storagePath.c_str(); }
    // Appends "/" to a non-empty path without one.
    void setStoragePath(const char* path);
    const char* getVersionFileUrl() const { return versionFileUrl.c_str(); }
    void setVersionFileUrl(const char* url) { versionFileUrl = url ? url : ""; }

    // The version in use, recorded for this package URL.
    std::string getVersion();
    // Forgets the version in use, so the next check finds a new one.
    void deleteVersion();

    // Not owned (a delegate made by create is, and is deleted when another replaces it).
    void setDelegate(AssetsManagerDelegateProtocol* delegate);
    AssetsManagerDelegateProtocol* getDelegate() const { return delegate; }

    // Seconds; 0 sets no connect limit.
    void setConnectionTimeout(unsigned int timeout) { connectionTimeout = timeout; }
    unsigned int getConnectionTimeout() const { return connectionTimeout; }

    // The user-defaults key: prefix followed by the package URL's hash in signed decimal.
    std::string keyWithHash(const char* prefix) const;

    static const char* const kTemporaryPackageName;
    static const char* const kCurrentVersionKey;
    static const char* const kDownloadedVersionKey;

protected:
    void downloadAndUncompress();
    bool downLoad();
    bool uncompress();
    void setSearchPath();

private:
    // Hands fn to the main thread. From the main thread the manager is held until fn ran; the
    // worker's tasks are covered by the update's hold (and dropped while it is being stopped).
    void postToMainThread(const std::function<void()>& fn);
    // Main thread: gives up the hold update took, if it is still taken.
    void dropUpdateHold();
    void postError(ErrorCode code);
    void releaseTransfer();

    static size_t versionWriter(void* data, size_t size, size_t count, void* userdata);
    static size_t packageWriter(void* data, size_t size, size_t count, void* userdata);
    static int assetsManagerProgressFunc(void* userdata, int64_t total, int64_t downloaded, int64_t, int64_t);

    std::string storagePath;
    std::string version;
    std::string packageUrl;
    std::string versionFileUrl;
    std::string downloadedVersion;
    void* transfer = nullptr;  // the transfer library's easy handle
    unsigned int connectionTimeout = 0;
    AssetsManagerDelegateProtocol* delegate = nullptr;
    std::atomic<bool> downloading{false};
    bool ownsDelegate = false;
    // Per manager, so two managers' downloads do not interfere.
    std::atomic<int> lastReportedPercent{0};
    // Held: by itself, from update until the worker's last task ran. Taken and given up on the
    // main thread, so the worker never drops the last count.
    RefPtr<AssetsManager> updateHold;
    // The update's worker. The director's purge aborts it and gives up the update's hold.
    std::unique_ptr<network::TransferWorkers> workers;
};

class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() {}
    virtual void onError(AssetsManager::ErrorCode errorCode) { (void)errorCode; }
    virtual void onProgress(int percent) { (void)percent; }
    virtual void onSuccess() {}
};

} // namespace extension
} // namespace ge
