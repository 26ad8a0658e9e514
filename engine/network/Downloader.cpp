// Downloader: preparation on the caller's thread, single downloads and batches on the
// downloader's workers (batches in groups over the multi interface), results handed to the main
// thread.
// Sections: Hand-over to the main thread; Transfer-library callbacks (worker threads); Preparation;
// Single download; Batches.
#include "network/Downloader.h"

#include <cerrno>
#include <type_traits>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/SizeLimit.h"
#include "network/CurlSupport.h"
#include "network/TransferWorkers.h"

namespace ge {
namespace extension {

// Fetches files over http and https into a temporary name beside the target and renames them
// afterwards. The two async calls pass the work to worker threads: a single download runs one easy
// transfer, while a batch probes for range support and then runs groups of transfers on a multi
// handle. prepareDownload fills the two records that curl's callbacks receive and
// configureTransfer ties them to the handle, so both records must outlive the transfer. Workers
// report through tasks on the main thread that hold a weak pointer, which is why a shared pointer
// has to own the downloader.
static_assert(std::is_same<curl_off_t, int64_t>::value, "progress callbacks take curl_off_t");

namespace {

// Bounds how many transfers, and so how many open temporary files, one group holds at once.
constexpr size_t kDownloaderGroupSize = 20;
// Upper bound of one wait in groupBatchDownload; activity on a transfer ends the wait sooner.
constexpr int kDownloaderWaitMs = 30000;
constexpr long kDownloaderLowSpeedLimit = 1;  // bytes per second...
constexpr long kDownloaderLowSpeedTime = 5;   // ...during this many seconds
constexpr long kDownloaderBatchRedirects = 2;
const char* const kDownloaderTempSuffix = ".temp";

} // namespace

Downloader::Downloader() : fileUtils(FileUtils::getInstance()), workers(new network::TransferWorkers()) {
    // The director publishes the main-thread queue the callbacks come back through.
    Director::getInstance();
}

Downloader::~Downloader() {
    workers->stop();  // aborts and joins first: the workers use everything below
    clearBatchDownloadData();
}

// A negative value is ignored and the previous one stays. With 0, configureTransfer sets no
// connect limit and curl's default applies.
void Downloader::setConnectionTimeout(int timeout) {
    if (timeout >= 0) connectionTimeout.store(timeout);
}

// Workers copy this string while setting up a transfer, so both sides take the lock. A change
// reaches transfers configured after it.
void Downloader::setCaFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(caFileMutex);
    caFile = path;
}

// [SECTION] Hand-over to the main thread

void Downloader::performInMainThread(const std::function<void()>& task) {
    // Once a stop has begun, reports are dropped rather than queued for a downloader that is going
    // away.
    if (workers->isStopping()) return;
    MainThreadHandOff::performInMainThread(task);
}

void Downloader::notifyError(ErrorCode code, const std::string& message, const std::string& customId,
                             int curleCode, int curlmCode) {
    Error error;
    error.code = code;
    error.message = message;
    error.customId = customId;
    error.curleCode = curleCode;
    error.curlmCode = curlmCode;
    notifyError(error);
}

void Downloader::notifyError(const Error& error) {
    // The task may run after the downloader is gone. A weak pointer lets it find that out and do
    // nothing, where a captured this would dangle.
    std::weak_ptr<Downloader> weak = weak_from_this();
    performInMainThread([weak, error] {
        std::shared_ptr<Downloader> self = weak.lock();
        if (self && self->errorCallback) self->errorCallback(error);
    });
}

// Copies what the callbacks need out of data, because the record may be freed before the main
// thread runs the task. With fileDone, progress and success travel in one task, so the listener
// sees the last progress first.
void Downloader::notifyProgress(const ProgressData& data, double total, double downloaded, bool fileDone) {
    std::weak_ptr<Downloader> weak = data.downloader;
    std::string url = data.url;
    std::string customId = data.customId;
    std::string storagePath = data.path + data.name;
    performInMainThread([weak, total, downloaded, url, customId, storagePath, fileDone] {
        std::shared_ptr<Downloader> self = weak.lock();
        if (!self) return;
        if (self->progressCallback) self->progressCallback(total, downloaded, url, customId);
        if (fileDone && self->successCallback) self->successCallback(url, storagePath, customId);
    });
}

void Downloader::notifySuccess(const std::string& url, const std::string& storagePath,
                               const std::string& customId) {
    std::weak_ptr<Downloader> weak = weak_from_this();
    performInMainThread([weak, url, storagePath, customId] {
        std::shared_ptr<Downloader> self = weak.lock();
        if (self && self->successCallback) self->successCallback(url, storagePath, customId);
    });
}

// [SECTION] Transfer-library callbacks (worker threads)

namespace {

// An exhausted quota counts as full storage too: in both cases the cure is to make room.
bool downloaderIsSpaceError(int error) { return error == ENOSPC || error == EDQUOT; }

// Built on first use, and the language guarantees that happens once even when several workers
// arrive together.
SizeLimit& downloaderMaxSize() {
    static SizeLimit limit("GE_MAX_DOWNLOAD_SIZE", Downloader::kDefaultMaxDownloadSize);
    return limit;
}

// Closes the file; a failed flush loses bytes, and its cause is kept as a failed write's is.
bool downloaderClose(Downloader::FileDescriptor& fDesc) {
    // Cleared first, so that an old errno is not taken for the cause of this failure; EIO stands
    // in when fclose sets none.
    errno = 0;
    const bool closed = fclose(fDesc.fp) == 0;
    if (!closed && fDesc.writeErrno == 0) fDesc.writeErrno = errno ? errno : EIO;
    // After fclose the stream is gone even on failure, so the pointer must not be used or closed
    // again.
    fDesc.fp = nullptr;
    return closed;
}

} // namespace

// One limit for the whole process. fileWriteFunc asks for it with every chunk rather than keeping
// a copy per transfer.
size_t Downloader::getMaxDownloadSize() { return downloaderMaxSize().get(); }
void Downloader::setMaxDownloadSize(size_t bytes) { downloaderMaxSize().set(bytes); }

// Curl hands each piece of the body here and takes any return other than the piece's size as a
// failure, which ends the transfer with CURLE_WRITE_ERROR. The flags left in the descriptor tell
// the later error handling which failure it was.
size_t Downloader::fileWriteFunc(void* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* fDesc = static_cast<FileDescriptor*>(userdata);
    const size_t n = size * nmemb;
    // Counted by what arrives, so a body without end or with a lying length stops at the ceiling.
    if (fDesc->bytes + static_cast<long long>(n) > static_cast<long long>(getMaxDownloadSize())) {
        // The chunk that would cross the limit is refused whole: with 900 bytes held, a limit of
        // 1000 and 200 arriving, none of the 200 is written.
        fDesc->tooLarge = true;
        return 0;
    }
    // A short write makes the library fail the transfer; why is kept for the error.
    errno = 0;
    const size_t written = fwrite(ptr, 1, n, fDesc->fp);
    // Counts what was really written, so after a short write the total still matches what the
    // stream accepted.
    fDesc->bytes += static_cast<long long>(written);
    if (written != n && fDesc->writeErrno == 0) fDesc->writeErrno = errno ? errno : EIO;
    return written;
}

Downloader::Error Downloader::tooLargeError(const ProgressData& data, const std::string& customId) {
    Error error;
    error.code = ErrorCode::TRANSFER_FAILED;
    // Curl itself reports a write error here, because fileWriteFunc refused the data. This code
    // and the tooLarge flag give the real reason.
    error.curleCode = CURLE_FILESIZE_EXCEEDED;
    error.customId = customId;
    error.tooLarge = true;
    error.message = formatString("Unable to download %s from %s: it is larger than the %zu bytes a download may have "
                                 "(GE_MAX_DOWNLOAD_SIZE)",
                                 data.name.c_str(), data.url.c_str(), getMaxDownloadSize());
    return error;
}

Downloader::Error Downloader::storageFullError(const ProgressData& data, const std::string& customId) {
    Error error;
    error.code = ErrorCode::CREATE_FILE_FAILED;
    error.curleCode = CURLE_WRITE_ERROR;
    error.customId = customId;
    // CREATE_FILE_FAILED is also used for files that cannot be opened or renamed; this flag sets a
    // full storage apart.
    error.storageFull = true;
    error.message = formatString("Unable to write %s: the storage of %s is full", data.name.c_str(), data.path.c_str());
    return error;
}

// Curl calls this often, also when nothing has moved, so a report goes out only when the byte
// count has changed. Returning 0 lets the transfer go on; another value could abort it.
int Downloader::downloadProgressFunc(void* userdata, int64_t totalToDownload, int64_t nowDownloaded,
                                     int64_t, int64_t) {
    auto* data = static_cast<ProgressData*>(userdata);
    const double total = static_cast<double>(totalToDownload);
    const double now = static_cast<double>(nowDownloaded);
    // The total is 0 until the server has announced a length; the first known value is then kept.
    if (data->totalToDownload == 0) data->totalToDownload = total;
    if (now == data->downloaded) return 0;
    data->downloaded = now;
    data->owner->notifyProgress(*data, total, now, false);
    return 0;
}

// Filters like downloadProgressFunc, but also holds back the final count: at 600 of 600 bytes
// nothing is sent from here, since the transfer's result is not known yet. takeFinishedTransfers
// sends that report.
int Downloader::batchDownloadProgressFunc(void* userdata, int64_t totalToDownload,
                                          int64_t nowDownloaded, int64_t, int64_t) {
    auto* data = static_cast<ProgressData*>(userdata);
    const double total = static_cast<double>(totalToDownload);
    const double now = static_cast<double>(nowDownloaded);
    if (data->totalToDownload == 0) data->totalToDownload = total;
    if (now == data->downloaded) return 0;
    data->downloaded = now;
    // The last report of a file comes with its success once the transfer has ended well.
    if (total > 0 && now == total) return 0;
    data->owner->notifyProgress(*data, total, now, false);
    return 0;
}

// [SECTION] Preparation

bool Downloader::prepareDownload(const std::string& srcUrl, const std::string& storagePath,
                                 const std::string& customId, bool resumeDownload,
                                 FileDescriptor* fDesc, ProgressData* pData, Error* failure) {
    // The weak pointer is for tasks on the main thread, which may outlive the downloader. The
    // plain owner pointer is for curl's callbacks on the workers, which the destructor joins
    // before anything is freed.
    pData->downloader = weak_from_this();
    pData->owner = this;
    pData->customId = customId;
    pData->url = srcUrl;
    pData->downloaded = 0;
    pData->totalToDownload = 0;
    pData->completed = false;
    fDesc->fp = nullptr;
    fDesc->curl = nullptr;

    failure->customId = customId;
    failure->curleCode = 0;
    failure->curlmCode = 0;
    // Either separator is accepted. "/data/res/a.png" splits into path "/data/res/" and name
    // "a.png"; a bare "a.png" is refused.
    size_t found = storagePath.find_last_of("/\\");
    if (found == std::string::npos) {
        failure->code = ErrorCode::INVALID_URL_OR_PATH;
        failure->message = "Invalid url or filename not exist error: " + srcUrl;
        return false;
    }
    pData->name = storagePath.substr(found + 1);
    pData->path = storagePath.substr(0, found + 1);

    // Data goes to the temporary name first, so a partly written file does not appear under the
    // final one.
    const std::string tempPath = storagePath + kDownloaderTempSuffix;
    // Appending needs a server that answers ranges, a caller that wants it and a file left from
    // before. Otherwise "wb" empties any leftover, so that old and new bytes cannot mix.
    const bool append = supportResuming.load() && resumeDownload && fileUtils &&
                        fileUtils->isFileExist(tempPath);
    fDesc->fp = fopen(tempPath.c_str(), append ? "ab" : "wb");
    fDesc->bytes = 0;
    fDesc->tooLarge = false;
    if (fDesc->fp && append) {
        // Bytes already on disk count towards the size limit, which therefore covers the whole
        // file and not just the resumed part.
        const long long had = fileUtils->getFileSize(tempPath);
        if (had > 0) fDesc->bytes = had;
    }
    if (!fDesc->fp) {
        failure->code = ErrorCode::CREATE_FILE_FAILED;
        failure->message = formatString("Can not create file %s: errno %d", tempPath.c_str(), errno);
        return false;
    }
    return true;
}

// Applies the options shared by both kinds of download. The chain stops at the first option curl
// refuses, and the false result tells the caller not to start the transfer. Curl copies the
// strings it is given but keeps the fDesc and data pointers.
bool Downloader::configureTransfer(void* handle, const std::string& srcUrl, FileDescriptor* fDesc,
                                   ProgressData* data, bool batch, long long resumeFrom) {
    CURL* curl = static_cast<CURL*>(handle);
    std::string trusted;
    {
        // Copied under the lock so that the lock is not held while the handle is set up.
        std::lock_guard<std::mutex> lock(caFileMutex);
        trusted = caFile;
    }
    const int timeout = connectionTimeout.load();
    // FAILONERROR turns statuses of 400 and above into failures, so an error page is not saved as
    // the file. NOSIGNAL keeps curl from using signals for timeouts, which do not suit worker
    // threads.
    bool ok = network::restrictToWebProtocols(curl) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_URL, srcUrl.c_str()) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Downloader::fileWriteFunc) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEDATA, fDesc) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION,
                               batch ? &Downloader::batchDownloadProgressFunc
                                     : &Downloader::downloadProgressFunc) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_XFERINFODATA, data) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kDownloaderLowSpeedLimit) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kDownloaderLowSpeedTime) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (ok && timeout != 0)
        ok = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout)) == CURLE_OK;
    if (ok && !trusted.empty()) ok = curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str()) == CURLE_OK;
    if (ok && authenticatedOnly.load()) ok = network::requireAuthenticatedSources(curl) == CURLE_OK;
    // Redirects are followed for batches only. CURLOPT_PRIVATE lets takeFinishedTransfers get from
    // a finished handle back to its record.
    if (ok && batch) {
        ok = curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kDownloaderBatchRedirects) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_PRIVATE, data) == CURLE_OK;
        // The offset has to equal the size of the file opened for appending, or the new bytes
        // would not join the old ones.
        if (ok && resumeFrom > 0)
            ok = curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(resumeFrom)) ==
                 CURLE_OK;
    }
    return ok;
}

// [SECTION] Single download

void Downloader::downloadAsync(const std::string& srcUrl, const std::string& storagePath,
                               const std::string& customId) {
    // Without a shared owner the weak pointers in the tasks could never be locked, and the results
    // would be lost silently.
    if (weak_from_this().expired()) {
        logWarning("Downloader: downloadAsync needs a downloader owned by a shared pointer");
        return;
    }
    // The worker's lambda shares ownership of both records, which keeps them alive after this call
    // returns.
    auto fDesc = std::make_shared<FileDescriptor>();
    auto pData = std::make_shared<ProgressData>();
    Error failure;
    // Failures found before a worker starts are reported directly, on the caller's thread and
    // before this call returns.
    if (!prepareDownload(srcUrl, storagePath, customId, false, fDesc.get(), pData.get(), &failure)) {
        if (errorCallback) errorCallback(failure);
        return;
    }
    // Capturing this is sound because the destructor stops and joins the workers before members go
    // away.
    if (!workers->start([this, srcUrl, customId, fDesc, pData] { download(srcUrl, customId, *fDesc, *pData); })) {
        // No worker took the job, so the open stream and its temporary file are still this call's
        // to clear up.
        fclose(fDesc->fp);
        if (fileUtils) fileUtils->removeFile(storagePath + kDownloaderTempSuffix);
        failure.code = ErrorCode::TRANSFER_FAILED;
        failure.message = formatString("Unable to download file: [curl error]%s",
                                       curl_easy_strerror(CURLE_FAILED_INIT));
        failure.curleCode = CURLE_FAILED_INIT;
        if (errorCallback) errorCallback(failure);
    }
}

// Runs on a worker and owns the open stream from here on. Each path closes it once, and then
// either removes the temporary file or tries to rename it.
void Downloader::download(const std::string& srcUrl, const std::string& customId,
                          FileDescriptor& fDesc, ProgressData& data) {
    const std::string tempName = data.name + kDownloaderTempSuffix;
    CURL* curl = curl_easy_init();
    if (!curl) {
        // The empty temporary file would otherwise stay behind with its stream open.
        fclose(fDesc.fp);
        if (fileUtils) fileUtils->removeFile(data.path + tempName);
        notifyError(ErrorCode::TRANSFER_FAILED, "Can not init curl with curl_easy_init", customId);
        return;
    }
    // This value stands when configureTransfer fails, so a handle that was not fully configured is
    // reported as an error and never performed.
    CURLcode res = CURLE_FAILED_INIT;
    if (configureTransfer(curl, srcUrl, &fDesc, &data, false, 0)) res = workers->perform(curl);
    curl_easy_cleanup(curl);
    // A failed flush loses bytes: the file is not complete, whatever the transfer said.
    if (!downloaderClose(fDesc) && res == CURLE_OK) res = CURLE_WRITE_ERROR;

    if (res != CURLE_OK) {
        // A single download is never resumed, so unlike in a batch its partial file has no further
        // use.
        if (fileUtils) fileUtils->removeFile(data.path + tempName);
        // Too large and storage full both reach this point as CURLE_WRITE_ERROR; the descriptor
        // tells them apart before the general message is used.
        if (fDesc.tooLarge) {
            notifyError(tooLargeError(data, customId));
            return;
        }
        if (res == CURLE_WRITE_ERROR && downloaderIsSpaceError(fDesc.writeErrno)) {
            notifyError(storageFullError(data, customId));
            return;
        }
        notifyError(ErrorCode::TRANSFER_FAILED,
                    formatString("Unable to download file: [curl error]%s", curl_easy_strerror(res)),
                    customId, res);
        return;
    }
    if (!fileUtils || !fileUtils->renameFile(data.path, tempName, data.name)) {
        // Success would point at a file that is not there.
        notifyError(ErrorCode::CREATE_FILE_FAILED,
                    formatString("Can not create file %s: errno %d", (data.path + data.name).c_str(), errno),
                    customId);
        return;
    }
    notifySuccess(srcUrl, data.path + data.name, customId);
}

// [SECTION] Batches

void Downloader::batchDownloadAsync(const DownloadUnits& units, const std::string& batchId) {
    if (weak_from_this().expired()) {
        logWarning("Downloader: batchDownloadAsync needs a downloader owned by a shared pointer");
        return;
    }
    // The lambda copies the units, so the caller's map may change or go away meanwhile.
    workers->start([this, units, batchId] { batchDownloadSync(units, batchId); });
}

// Asks for the headers only, with a range, and takes status 206 as proof that the server honours
// ranges. Any failure counts as no support, which costs a full download but does not end the
// batch.
bool Downloader::probeRangeSupport(const std::string& srcUrl) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    // An offset of 0 sends no Range header and would never get a 206: ask for "bytes=0-".
    // The probe also gets the transfers' limits, so a silent server cannot hold the batch forever.
    const int timeout = connectionTimeout.load();
    std::string trusted;
    {
        std::lock_guard<std::mutex> lock(caFileMutex);
        trusted = caFile;
    }
    bool ok = network::restrictToWebProtocols(curl) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_URL, srcUrl.c_str()) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOBODY, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_RANGE, "0-") == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kDownloaderLowSpeedLimit) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kDownloaderLowSpeedTime) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    if (ok && timeout != 0)
        ok = curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout)) == CURLE_OK;
    if (ok && !trusted.empty()) ok = curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.c_str()) == CURLE_OK;
    if (ok && authenticatedOnly.load()) ok = network::requireAuthenticatedSources(curl) == CURLE_OK;
    long status = 0;
    ok = ok && workers->perform(curl) == CURLE_OK &&
         curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 206;
    curl_easy_cleanup(curl);
    return ok;
}

// Runs a whole batch on one worker. The probe's answer is kept in supportResuming, where
// prepareDownload and groupBatchDownload read it, and is cleared again at the end.
void Downloader::batchDownloadSync(const DownloadUnits& units, const std::string& batchId) {
    if (!units.empty()) {
        supportResuming.store(false);
        // Only the first unit's address is probed; its answer is applied to the whole batch.
        if (probeRangeSupport(units.begin()->second.srcUrl)) supportResuming.store(true);

        DownloadUnits group;
        for (const auto& entry : units) {
            if (workers->isStopping()) break;
            // A full group is run before the next unit is added: 45 units go out as 20, 20 and 5,
            // the last group after the loop.
            if (group.size() == kDownloaderGroupSize) {
                groupBatchDownload(group);
                group.clear();
            }
            group.emplace(entry.first, entry.second);
        }
        if (!group.empty() && !workers->isStopping()) groupBatchDownload(group);
    }
    // Empty address and path mark the end of the batch. It is sent for an empty batch too, and
    // also when files failed, so it does not mean that each file arrived.
    notifySuccess("", "", batchId);
    supportResuming.store(false);
}

// Opens and adds the units, drives the multi handle until the transfers end or the workers stop,
// then closes the files and settles each one. A unit that cannot be prepared or added is reported
// and skipped, and the others go on.
void Downloader::groupBatchDownload(const DownloadUnits& units) {
    CURLM* multi = curl_multi_init();
    if (!multi) {
        notifyError(ErrorCode::MULTI_TRANSFER_FAILED,
                    formatString("Unable to continue the download process: [curl error]%s",
                                 curl_multi_strerror(CURLM_OUT_OF_MEMORY)),
                    "", 0, CURLM_OUT_OF_MEMORY);
        return;
    }
    for (const auto& entry : units) {
        const DownloadUnit& unit = entry.second;
        auto* fDesc = new FileDescriptor();
        auto* data = new ProgressData();
        Error failure;
        if (!prepareDownload(unit.srcUrl, unit.storagePath, unit.customId, unit.resumeDownload, fDesc,
                             data, &failure)) {
            notifyError(failure);
            delete fDesc;
            delete data;
            continue;
        }
        long long resumeFrom = 0;
        if (supportResuming.load() && unit.resumeDownload && fileUtils) {
            // The file is already open here. Opened with "wb" it has size 0, so resumeFrom stays 0
            // and the transfer starts at the beginning.
            long long size = fileUtils->getFileSize(unit.storagePath + kDownloaderTempSuffix);
            if (size != -1) resumeFrom = size;
        }
        CURL* curl = curl_easy_init();
        // This value remains when the handle could not be created or configured, so both cases
        // take the same error path.
        CURLMcode added = CURLM_BAD_EASY_HANDLE;
        if (curl && configureTransfer(curl, unit.srcUrl, fDesc, data, true, resumeFrom))
            added = curl_multi_add_handle(multi, curl);
        if (added != CURLM_OK) {
            fclose(fDesc->fp);
            if (curl) curl_easy_cleanup(curl);
            delete fDesc;
            delete data;
            notifyError(ErrorCode::MULTI_TRANSFER_FAILED,
                        formatString("Unable to add curl handler for %s: [curl error]%s",
                                     unit.customId.c_str(), curl_multi_strerror(added)),
                        unit.customId, 0, added);
            continue;
        }
        fDesc->curl = curl;
        // The two lists grow together: files[i] and progressDatas[i] belong to the same transfer,
        // and the loops below rely on that.
        files.push_back(fDesc);
        progressDatas.push_back(data);
    }

    // A transfer that ended well is complete; one that announced a length must also have it all
    // (a chunked or empty file has no length to compare with).
    auto takeFinishedTransfers = [this, multi] {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            ProgressData* data = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &data);
            if (!data) continue;
            // Kept even on failure, because the final loop builds its error message from it.
            data->result = msg->data.result;
            if (msg->data.result != CURLE_OK) continue;
            curl_off_t got = 0;
            curl_off_t length = -1;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_SIZE_DOWNLOAD_T, &got);
            curl_easy_getinfo(msg->easy_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // Both numbers cover this transfer alone, so resuming does not upset the test: a
            // 1000-byte file continued at 400 has got = 600 and length = 600.
            if (length >= 0 && got != length) continue;
            data->completed = true;
            const double downloaded = static_cast<double>(got);
            // Without an announced length the received count serves as the total, so the last
            // report still shows the file as complete.
            const double total = length > 0 ? static_cast<double>(length) : downloaded;
            data->downloaded = downloaded;
            if (data->totalToDownload == 0) data->totalToDownload = total;
            notifyProgress(*data, total, downloaded, true);
        }
    };

    workers->attach(multi);  // a stop wakes the wait below
    int running = 0;
    CURLMcode mc;
    do {
        mc = curl_multi_perform(multi, &running);
    } while (mc == CURLM_CALL_MULTI_PERFORM);
    // A failure here skips the waiting but not the clean-up below, which still has to release the
    // handles and files.
    if (mc != CURLM_OK) {
        notifyError(ErrorCode::MULTI_TRANSFER_FAILED,
                    formatString("Unable to continue the download process: [curl error]%s",
                                 curl_multi_strerror(mc)),
                    "", 0, mc);
    } else {
        takeFinishedTransfers();
        while (running > 0 && !workers->isStopping()) {
            // Sleeps until a transfer has something to do, the workers wake it or the time is up;
            // after a mere timeout the loop simply goes round again.
            if (curl_multi_poll(multi, nullptr, 0, kDownloaderWaitMs, nullptr) != CURLM_OK) break;
            if (workers->isStopping()) break;  // aborted: the files stay incomplete
            do {
                mc = curl_multi_perform(multi, &running);
            } while (mc == CURLM_CALL_MULTI_PERFORM);
            if (mc != CURLM_OK) {
                notifyError(ErrorCode::MULTI_TRANSFER_FAILED,
                            formatString("Unable to continue the download process: [curl error]%s",
                                         curl_multi_strerror(mc)),
                            "", 0, mc);
                break;  // a failing multi handle would fail again: end the group, files stay incomplete
            }
            takeFinishedTransfers();
        }
    }

    // Closing flushes the last buffered bytes and can still fail, so completeness is decided only
    // after this loop.
    std::vector<bool> written(files.size(), true);
    for (size_t i = 0; i < files.size(); ++i) {
        FileDescriptor* fDesc = files[i];
        if (!downloaderClose(*fDesc)) written[i] = false;  // lost bytes: not complete
        CURL* curl = static_cast<CURL*>(fDesc->curl);
        // Curl wants each easy handle taken off the multi handle before it is cleaned up, and the
        // multi handle released last.
        curl_multi_remove_handle(multi, curl);
        curl_easy_cleanup(curl);
        fDesc->curl = nullptr;
    }
    // Detached before it is freed, so that a stop cannot wake a multi handle that no longer
    // exists.
    workers->detach(multi);
    curl_multi_cleanup(multi);

    for (size_t i = 0; i < progressDatas.size(); ++i) {
        ProgressData* data = progressDatas[i];
        // Tested before the general case, which would keep the temporary file for a later batch.
        if (files[i]->tooLarge) {
            // Continuing it could only grow it further: nothing of it stays.
            if (fileUtils) fileUtils->removeFile(data->path + data->name + kDownloaderTempSuffix);
            notifyError(tooLargeError(*data, data->customId));
            continue;
        }
        if (downloaderIsSpaceError(files[i]->writeErrno)) {
            // What was written stays for a later batch to continue, once space is made.
            notifyError(storageFullError(*data, data->customId));
            continue;
        }
        if (!data->completed || !written[i]) {
            // The temporary file stays, so a later batch can continue it.
            // The address and the cause, for whoever reads the log: a file that never arrives
            // is otherwise a riddle.
            const std::string cause = data->result != CURLE_OK
                ? std::string("[curl error]") + curl_easy_strerror(static_cast<CURLcode>(data->result))
                : std::string(written[i] ? "the transfer ended before the whole file arrived" : "the file could not be written");
            notifyError(ErrorCode::DOWNLOAD_INCOMPLETE,
                        formatString("Unable to download %s from %s: %s", data->name.c_str(), data->url.c_str(),
                                     cause.c_str()),
                        data->customId, data->result);
            continue;
        }
        if (!fileUtils || !fileUtils->renameFile(data->path, data->name + kDownloaderTempSuffix, data->name)) {
            notifyError(ErrorCode::CREATE_FILE_FAILED,
                        formatString("Can not create file %s: errno %d", (data->path + data->name).c_str(),
                                     errno),
                        data->customId);
        }
    }
    // The next group fills the same lists from index 0, so they must be empty when this one
    // returns.
    clearBatchDownloadData();
}

// Frees the records of the group. Their handles must have been cleaned up already, since curl
// holds plain pointers to both kinds.
void Downloader::clearBatchDownloadData() {
    for (FileDescriptor* fDesc : files) delete fDesc;
    for (ProgressData* data : progressDatas) delete data;
    files.clear();
    progressDatas.clear();
}

} // namespace extension
} // namespace ge
