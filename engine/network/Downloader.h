// Downloader: fetches files over HTTP into the file system, one at a time or as batches of
// parallel transfers that can continue interrupted files. Called on the main thread; transfers
// run on worker threads the downloader owns and every callback comes back on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ge {

class FileUtils;

namespace network {
class TransferWorkers;
}

namespace extension {

// Always owned through a std::shared_ptr, so that main-thread tasks reach it through weak
// references. Destroying it (on the main thread) aborts its transfers and joins its workers;
// files it was writing stay as ".temp" files, and no callback comes any more.
class Downloader : public std::enable_shared_from_this<Downloader> {
public:
    enum class ErrorCode : int32_t {
        CREATE_FILE_FAILED = 0,
        DOWNLOAD_INCOMPLETE = 1,
        MULTI_TRANSFER_FAILED = 5,
        TRANSFER_FAILED = 6,
        INVALID_URL_OR_PATH = 7,
    };

    struct Error {
        ErrorCode code = ErrorCode::CREATE_FILE_FAILED;
        int curlmCode = 0;
        int curleCode = 0;
        std::string message;
        std::string customId;  // empty for a failure of a whole group
        // The file could not be written because its storage is full (or over its quota): a
        // retry cannot succeed until space is made.
        bool storageFull = false;
        // The file was larger than getMaxDownloadSize(): it was stopped and removed.
        bool tooLarge = false;
    };

    // The most bytes one downloaded file may have, whatever its server sends or states. Starts
    // from the setting GE_MAX_DOWNLOAD_SIZE (bytes), else kDefaultMaxDownloadSize; 0 restores
    // the default.
    static constexpr size_t kDefaultMaxDownloadSize = size_t(256) << 20;
    static size_t getMaxDownloadSize();
    static void setMaxDownloadSize(size_t bytes);

    struct DownloadUnit {
        std::string srcUrl;
        std::string storagePath;
        std::string customId;
        bool resumeDownload = false;
    };
    // The key is the caller's own; units run in the map's iteration order.
    using DownloadUnits = std::unordered_map<std::string, DownloadUnit>;

    struct FileDescriptor {
        FILE* fp = nullptr;
        void* curl = nullptr;  // the transfer writing into fp (batches only)
        int writeErrno = 0;    // why the first write into fp failed, 0 while none did
        long long bytes = 0;   // in the file, what an earlier transfer left included
        bool tooLarge = false; // the transfer was stopped at the size ceiling
    };

    struct ProgressData {
        std::weak_ptr<Downloader> downloader;  // for main-thread tasks
        Downloader* owner = nullptr;           // for the workers, which it outlives
        std::string customId;
        std::string url;
        std::string path;  // up to and including the last separator
        std::string name;
        double downloaded = 0;
        double totalToDownload = 0;
        bool completed = false;  // the transfer itself ended well (batches)
        int result = 0;          // the transfer's CURLcode once it ended (batches)
    };

    using ErrorCallback = std::function<void(const Error&)>;
    using ProgressCallback = std::function<void(double total, double downloaded, const std::string& url,
                                                const std::string& customId)>;
    using SuccessCallback = std::function<void(const std::string& url, const std::string& storagePath,
                                               const std::string& customId)>;

    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Seconds; 0 sets no connect limit, a negative value is ignored.
    void setConnectionTimeout(int timeout);
    int getConnectionTimeout() const { return connectionTimeout.load(); }

    // Certificates to trust instead of the system store; "" is the system store. Peer and host
    // are verified either way.
    void setCaFile(const std::string& caFile);

    // For code: every request of every transfer (redirects included) must go over https or to
    // this machine; one sent elsewhere fails its file, said naming the address.
    void setAuthenticatedSourcesOnly(bool only) { authenticatedOnly.store(only); }

    // Errors of the preparation reach errorCallback before this returns.
    void downloadAsync(const std::string& srcUrl, const std::string& storagePath,
                       const std::string& customId = std::string());
    // One batch at a time: the next may start once this one's final success arrived.
    void batchDownloadAsync(const DownloadUnits& units, const std::string& batchId = std::string());

    // Assigned and called on the main thread only.
    ErrorCallback errorCallback;
    ProgressCallback progressCallback;
    SuccessCallback successCallback;

private:
    bool prepareDownload(const std::string& srcUrl, const std::string& storagePath,
                         const std::string& customId, bool resumeDownload, FileDescriptor* fDesc,
                         ProgressData* pData, Error* failure);
    void download(const std::string& srcUrl, const std::string& customId, FileDescriptor& fDesc,
                  ProgressData& data);
    void batchDownloadSync(const DownloadUnits& units, const std::string& batchId);
    void groupBatchDownload(const DownloadUnits& units);
    void clearBatchDownloadData();
    // Header-only probe asking for a range; true when the server answers 206.
    bool probeRangeSupport(const std::string& srcUrl);
    bool configureTransfer(void* curl, const std::string& srcUrl, FileDescriptor* fDesc, ProgressData* data,
                           bool batch, long long resumeFrom);
    // The error of a file whose writing failed for lack of space, naming its folder.
    static Error storageFullError(const ProgressData& data, const std::string& customId);
    static Error tooLargeError(const ProgressData& data, const std::string& customId);
    void notifyError(ErrorCode code, const std::string& message, const std::string& customId,
                     int curleCode = 0, int curlmCode = 0);
    void notifyError(const Error& error);
    // Progress of a transfer; with fileDone the same task then reports the file's success.
    void notifyProgress(const ProgressData& data, double total, double downloaded, bool fileDone);
    void notifySuccess(const std::string& url, const std::string& storagePath, const std::string& customId);
    // Drops the task once the workers are being stopped.
    void performInMainThread(const std::function<void()>& task);

    static size_t fileWriteFunc(void* ptr, size_t size, size_t nmemb, void* userdata);
    static int downloadProgressFunc(void* userdata, int64_t totalToDownload, int64_t nowDownloaded,
                                    int64_t totalToUpLoad, int64_t nowUpLoaded);
    static int batchDownloadProgressFunc(void* userdata, int64_t totalToDownload, int64_t nowDownloaded,
                                         int64_t totalToUpLoad, int64_t nowUpLoaded);

    std::atomic<int> connectionTimeout{5};
    std::atomic<bool> authenticatedOnly{false};
    std::vector<FileDescriptor*> files;
    std::vector<ProgressData*> progressDatas;
    FileUtils* fileUtils = nullptr;
    std::atomic<bool> supportResuming{false};
    mutable std::mutex caFileMutex;
    std::string caFile;
    std::unique_ptr<network::TransferWorkers> workers;
};

} // namespace extension
} // namespace ge
