// HttpClient: the worker thread and its transfers, and the main-thread dispatch. Queues are
// locked only around appends and removals; requests and responses are released on the main
// thread only, and callbacks run there.
#include "network/HttpClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <vector>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/RefPtr.h"
#include "network/CurlSupport.h"
#include "network/TransferWorkers.h"

namespace ge {
namespace network {

// One worker's queues. A new worker after a stop gets new ones, so requests sent to a new client
// never meet an old worker; dispatch tasks hold them shared, so a queue is never used after it
// was freed. Every request in them carries the client's hold, every response its own count.
// They hold plain pointers: the worker reads and moves them, and counts change on the main
// thread only, which takes them back (stopNetworkThread, dispatchResponseCallbacks).
struct HttpClient::WorkerQueues {
    std::mutex mutex;
    std::deque<HttpRequest*> requests;    // queued path, in order
    std::deque<HttpRequest*> immediates;  // to start at once
    std::deque<HttpResponse*> responses;  // finished, waiting for the main thread
    bool delivering = true;               // main thread only; cleared when the worker stops
};

namespace {

constexpr size_t kHttpErrorBufferSize = 256;
constexpr long kHttpMaxRedirects = 30;
const char* const kHttpCookieFileName = "cookieFile.txt";

HttpClient* g_httpClientInstance = nullptr;  // main thread

// Process-wide transfer settings: set on the main thread, copied by each transfer.
std::mutex& httpSettingsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& httpCookieFilePath() {
    static std::string path;
    return path;
}
std::string& httpCaFilePath() {
    static std::string path;
    return path;
}
// Serialises reading the cookie file into a transfer and writing it back at clean-up, so the
// file is never read half-written, whichever worker a client has.
std::mutex& httpCookieFileMutex() {
    static std::mutex mutex;
    return mutex;
}

// Cookies are session secrets: the file is kept private to the user (0600). A file that is
// not there is not made here: nothing would be read from it, and it would stay behind empty.
void makeCookieFilePrivate(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
}

// Writes the transfer's cookies back in the library's own file format, through an owner-only
// temporary renamed over the old file, so a failed write leaves the old file whole and says why.
// Without cookies the file is left as it is.
void saveHttpCookieFile(CURL* handle, const std::string& path) {
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &cookies) != CURLE_OK || !cookies) return;
    std::string text = "# Netscape HTTP Cookie File\n\n";
    for (curl_slist* item = cookies; item; item = item->next) {
        text += item->data;
        text += '\n';
    }
    curl_slist_free_all(cookies);
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        logWarning("HttpClient: cannot write %s: %s", path.c_str(), std::strerror(errno));
        return;
    }
    int cause = 0;
    for (size_t done = 0; done < text.size() && cause == 0;) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) cause = n < 0 ? errno : EIO;
        else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && cause == 0) cause = errno;
    if (cause == 0 && ::rename(temp.c_str(), path.c_str()) != 0) cause = errno;
    if (cause != 0) {
        logWarning("HttpClient: cannot write %s: %s", path.c_str(), std::strerror(cause));
        ::unlink(temp.c_str());
    }
}

// One cookie jar for every transfer that uses cookies, shared through the library: a cookie one
// transfer receives is sent by the next at once, and whichever ends last writes every cookie
// back, not its own old list over a newer one.
struct SharedCookieJar {
    CURLSH* share = nullptr;
    std::string loadedPath;  // the file whose cookies the jar holds ("" none yet)
    std::mutex locks[CURL_LOCK_DATA_LAST];

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* jar) {
        static_cast<SharedCookieJar*>(jar)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* jar) { static_cast<SharedCookieJar*>(jar)->locks[data].unlock(); }
};

SharedCookieJar& sharedCookieJar() {
    // Kept for the process: transfers of any worker may use it until the end.
    static SharedCookieJar* jar = [] {
        auto* made = new SharedCookieJar();
        made->share = curl_share_init();
        if (made->share) {
            curl_share_setopt(made->share, CURLSHOPT_LOCKFUNC, &SharedCookieJar::lock);
            curl_share_setopt(made->share, CURLSHOPT_UNLOCKFUNC, &SharedCookieJar::unlock);
            curl_share_setopt(made->share, CURLSHOPT_USERDATA, made);
            curl_share_setopt(made->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        return made;
    }();
    return *jar;
}

// Puts the transfer on the shared jar; the first transfer of a cookie file fills the jar with
// the file's lines, in the library's own line format.
bool loadHttpCookieFile(CURL* handle, const std::string& path) {
    std::lock_guard<std::mutex> lock(httpCookieFileMutex());
    SharedCookieJar& jar = sharedCookieJar();
    if (jar.share && curl_easy_setopt(handle, CURLOPT_SHARE, jar.share) != CURLE_OK) return false;
    if (jar.share && jar.loadedPath == path) return true;
    if (jar.share && !jar.loadedPath.empty() && curl_easy_setopt(handle, CURLOPT_COOKIELIST, "ALL") != CURLE_OK)
        return false;
    makeCookieFilePrivate(path);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#' && line.compare(0, 10, "#HttpOnly_") != 0) continue;  // a comment
        if (curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK) return false;
    }
    jar.loadedPath = path;
    return true;
}

// One transfer on the worker: the response it fills and the limits it keeps.
struct HttpTransfer {
    HttpResponse* response = nullptr;
    bool queued = false;  // from the queued path: the next queued request waits for it
    CURL* handle = nullptr;
    curl_slist* headerList = nullptr;
    std::string cookieFile;  // empty: cookies are off for this transfer
    size_t replyLimit = 0;
    size_t headerLimit = 0;
    std::string limitError;  // set when a sink stopped the transfer at a limit
    char errorBuffer[kHttpErrorBufferSize] = {};
};

size_t httpAppendWithin(HttpTransfer* transfer, std::vector<char>* sink, size_t limit, const char* what,
                        const char* data, size_t bytes) {
    if (sink->size() > limit || bytes > limit - sink->size()) {
        transfer->limitError = formatString("%s larger than the limit of %zu bytes", what, limit);
        return 0;  // fails the transfer
    }
    try {
        sink->insert(sink->end(), data, data + bytes);
    } catch (...) {
        return 0;  // out of memory: fails the transfer instead of throwing through the library
    }
    return bytes;
}

size_t httpBodySink(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<HttpTransfer*>(userData);
    return httpAppendWithin(transfer, transfer->response->getResponseData(), transfer->replyLimit, "Reply",
                            data, size * count);
}

size_t httpHeaderSink(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<HttpTransfer*>(userData);
    return httpAppendWithin(transfer, transfer->response->getResponseHeader(), transfer->headerLimit,
                            "Reply headers", data, size * count);
}

void deliverHttpResponse(HttpResponse* response) {
    HttpRequest* request = response->getRequest();
    HttpClient* client = g_httpClientInstance;
    if (request->getCallback()) {
        request->getCallback()(client, response);
    } else if (request->getTarget() && request->getSelector()) {
        Ref* target = request->getTarget();
        (target->*request->getSelector())(client, response);
    }
}

struct HttpTransferSettings {
    std::string cookieFile;
    std::string caFile;
};

bool configureHttpTransfer(CURL* handle, HttpRequest* request, HttpTransfer* transfer, int connectTimeout,
                           int transferTimeout, const HttpTransferSettings& settings) {
    char* errorBuffer = transfer->errorBuffer;
    curl_slist*& headerList = transfer->headerList;
    if (curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(transferTimeout)) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout)) !=
        CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) != CURLE_OK) return false;
    if (!settings.caFile.empty() &&
        curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str()) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) != CURLE_OK) return false;

    const std::vector<std::string> lines = request->getHeaders();
    if (!lines.empty()) {
        for (const std::string& line : lines) {
            curl_slist* grown = curl_slist_append(headerList, line.c_str());
            if (!grown) return false;
            headerList = grown;
        }
        if (curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList) != CURLE_OK) return false;
    }

    if (!settings.cookieFile.empty()) {
        // "" turns the cookie engine on without letting the library read the file unguarded when
        // the transfer starts; the file is read here under the lock instead.
        if (curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "") != CURLE_OK) return false;
        if (!loadHttpCookieFile(handle, settings.cookieFile)) return false;
    }

    if (restrictToWebProtocols(handle) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_URL, request->getUrl()) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &httpBodySink) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_WRITEDATA, transfer) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &httpHeaderSink) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_HEADERDATA, transfer) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_PRIVATE, transfer) != CURLE_OK) return false;
    // A length announced beyond the limit is refused before the body comes.
    if (curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->replyLimit)) !=
        CURLE_OK)
        return false;

    // An empty body still goes out as posted fields ("" with length 0), never read from elsewhere.
    const char* body = request->getRequestData() ? request->getRequestData() : "";
    const long bodySize = static_cast<long>(request->getRequestDataSize());
    switch (request->getRequestType()) {
    case HttpRequest::Type::GET:
        return curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kHttpMaxRedirects) == CURLE_OK;
    case HttpRequest::Type::POST:
        return curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, bodySize) == CURLE_OK;
    case HttpRequest::Type::PUT:
        return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, bodySize) == CURLE_OK;
    case HttpRequest::Type::DELETE:
        return curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
               curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kHttpMaxRedirects) == CURLE_OK;
    default:
        return false;
    }
}

// Starts a transfer for request on the multi handle; false when it ended at once (a type that
// is not sent, or a failed option): then its response is complete, failed.
bool beginHttpTransfer(CURLM* multi, HttpTransfer* transfer, int connectTimeout, int transferTimeout) {
    HttpRequest* request = transfer->response->getRequest();
    const HttpRequest::Type type = request->getRequestType();
    const bool knownType = type == HttpRequest::Type::GET || type == HttpRequest::Type::POST ||
                           type == HttpRequest::Type::PUT || type == HttpRequest::Type::DELETE;
    if (!knownType) return false;
    HttpTransferSettings settings;
    {
        std::lock_guard<std::mutex> lock(httpSettingsMutex());
        settings.cookieFile = httpCookieFilePath();
        settings.caFile = httpCaFilePath();
    }
    transfer->cookieFile = settings.cookieFile;
    transfer->handle = curl_easy_init();
    if (!transfer->handle) return false;
    return configureHttpTransfer(transfer->handle, request, transfer, connectTimeout, transferTimeout, settings) &&
           curl_multi_add_handle(multi, transfer->handle) == CURLM_OK;
}

// Fills the response from the transfer's result and frees the transfer's handle.
void endHttpTransfer(HttpTransfer* transfer, CURLcode result, bool performed) {
    HttpResponse* response = transfer->response;
    long responseCode = -1;
    bool succeeded = false;
    if (performed && result == CURLE_OK) {
        long status = -1;
        if (curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) {
            responseCode = status;
            succeeded = status >= 200 && status <= 299;
        }
    } else if (performed) {
        if (!transfer->limitError.empty() || result == CURLE_FILESIZE_EXCEEDED) {
            if (transfer->limitError.empty())
                transfer->limitError =
                    formatString("Reply larger than the limit of %zu bytes", transfer->replyLimit);
            std::strncpy(transfer->errorBuffer, transfer->limitError.c_str(), kHttpErrorBufferSize - 1);
        } else if (result == CURLE_OUT_OF_MEMORY && transfer->errorBuffer[0] == '\0' &&
                   !response->getResponseHeader()->empty()) {
            // The library holds a header line whole before the sink sees it and gives up past
            // its own line limit with no text but "out of memory": after the status line, that
            // is a header too long to take, not a full memory.
            const std::string text =
                transfer->headerLimit <= CURL_MAX_HTTP_HEADER
                    ? formatString("Reply headers larger than the limit of %zu bytes", transfer->headerLimit)
                    : formatString("Reply header line larger than the limit of %d bytes", CURL_MAX_HTTP_HEADER);
            std::strncpy(transfer->errorBuffer, text.c_str(), kHttpErrorBufferSize - 1);
        } else if (transfer->errorBuffer[0] == '\0') {
            // A failure always carries a text, even where the library wrote none.
            std::strncpy(transfer->errorBuffer, curl_easy_strerror(result), kHttpErrorBufferSize - 1);
        }
        transfer->errorBuffer[kHttpErrorBufferSize - 1] = '\0';
    }
    if (transfer->handle) {
        if (!transfer->cookieFile.empty()) {
            std::lock_guard<std::mutex> lock(httpCookieFileMutex());
            saveHttpCookieFile(transfer->handle, transfer->cookieFile);
        }
        curl_easy_cleanup(transfer->handle);
        transfer->handle = nullptr;
    }
    curl_slist_free_all(transfer->headerList);
    transfer->headerList = nullptr;
    response->setResponseCode(responseCode);
    response->setSucceeded(succeeded);
    if (!succeeded) response->setErrorBuffer(transfer->errorBuffer);
}

} // namespace

// [SECTION] The client

HttpClient* HttpClient::getInstance() {
    if (!g_httpClientInstance) {
        initCurlOnce();
        g_httpClientInstance = new HttpClient();
    }
    return g_httpClientInstance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = g_httpClientInstance;
    g_httpClientInstance = nullptr;
    delete client;
}

HttpClient::HttpClient() : workers(new TransferWorkers([this] { stopNetworkThread(); })) {}

HttpClient::~HttpClient() {
    stopNetworkThread();
    workers.reset();
    if (g_httpClientInstance == this) g_httpClientInstance = nullptr;
}

void HttpClient::enableCookies(const char* cookieFile) {
    std::string path;
    if (cookieFile) {
        path = cookieFile;
    } else {
        FileUtils* fileUtils = FileUtils::getInstance();
        if (!fileUtils) return;
        path = fileUtils->getWritablePath() + kHttpCookieFileName;
    }
    std::lock_guard<std::mutex> lock(httpSettingsMutex());
    httpCookieFilePath() = path;
}

void HttpClient::setCaFile(const std::string& caFile) {
    std::lock_guard<std::mutex> lock(httpSettingsMutex());
    httpCaFilePath() = caFile;
}

std::string HttpClient::getCaFile() const {
    std::lock_guard<std::mutex> lock(httpSettingsMutex());
    return httpCaFilePath();
}

std::shared_ptr<HttpClient::WorkerQueues> HttpClient::lazyInitNetworkThread() {
    if (queues) return queues;
    // The director publishes the main-thread queue the responses come back through.
    Director::getInstance();
    auto started = std::make_shared<WorkerQueues>();
    if (!workers->start([this, started] { networkThread(started); })) return nullptr;
    queues = started;
    return queues;
}

void HttpClient::stopNetworkThread() {
    if (!queues) return;
    workers->stop();
    std::shared_ptr<WorkerQueues> stopped = std::move(queues);
    stopped->delivering = false;  // dispatch tasks still waiting in the main queue find nothing
    std::vector<RefPtr<HttpRequest>> requests;
    std::vector<RefPtr<HttpResponse>> responses;
    {
        std::lock_guard<std::mutex> lock(stopped->mutex);
        for (auto* queue : {&stopped->requests, &stopped->immediates}) {
            for (HttpRequest* request : *queue) requests.push_back(RefPtr<HttpRequest>::adopt(request));
            queue->clear();
        }
        for (HttpResponse* response : stopped->responses) responses.push_back(RefPtr<HttpResponse>::adopt(response));
        stopped->responses.clear();
    }
    // Dropped without a transfer or a callback, with the client's holds.
    requests.clear();
    for (RefPtr<HttpResponse>& response : responses) {
        // The client's hold from send, let go once the response (and its own hold) is gone.
        auto request = RefPtr<HttpRequest>::adopt(response->getRequest());
        response.reset();
    }
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    std::shared_ptr<WorkerQueues> worker = lazyInitNetworkThread();
    if (!worker) return;
    // The client's hold, given up after the callback: it travels with the request through the
    // worker's queues, which hold plain pointers, and the main thread takes it back.
    request->retain();
    {
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->requests.push_back(request);
    }
    workers->wake();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) return;
    std::shared_ptr<WorkerQueues> worker = lazyInitNetworkThread();
    if (!worker) return;
    request->retain();  // given up after the callback
    {
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->immediates.push_back(request);
    }
    workers->wake();
}

// [SECTION] The worker

void HttpClient::networkThread(const std::shared_ptr<WorkerQueues>& worker) {
    CURLM* multi = curl_multi_init();
    if (!multi) {
        logWarning("HttpClient: cannot start the transfer library's multi interface");
        return;  // the requests stay queued; the client releases them when it stops
    }
    workers->attach(multi);
    std::vector<HttpTransfer*> active;
    bool queuedActive = false;

    // Hands a finished response to the main thread; when no director takes it, it waits in
    // the queue and the client releases it when it stops.
    auto finish = [&worker](HttpTransfer* transfer) {
        {
            std::lock_guard<std::mutex> lock(worker->mutex);
            worker->responses.push_back(transfer->response);
        }
        delete transfer;
        MainThreadHandOff::performInMainThread([worker] { dispatchResponseCallbacks(worker); });
    };

    while (!workers->isStopping()) {
        std::vector<HttpTransfer*> starting;
        {
            std::lock_guard<std::mutex> lock(worker->mutex);
            for (HttpRequest* request : worker->immediates) {
                auto* transfer = new HttpTransfer();
                transfer->response = new HttpResponse(request);
                starting.push_back(transfer);
            }
            worker->immediates.clear();
            if (!queuedActive && !worker->requests.empty()) {
                auto* transfer = new HttpTransfer();
                transfer->response = new HttpResponse(worker->requests.front());
                transfer->queued = true;
                worker->requests.pop_front();
                starting.push_back(transfer);
            }
        }
        for (HttpTransfer* transfer : starting) {
            transfer->replyLimit = replySizeLimit.load();
            transfer->headerLimit = headerSizeLimit.load();
            if (beginHttpTransfer(multi, transfer, timeoutForConnect, timeoutForRead)) {
                active.push_back(transfer);
                if (transfer->queued) queuedActive = true;
            } else {
                endHttpTransfer(transfer, CURLE_FAILED_INIT, false);
                finish(transfer);
            }
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        bool queuedEnded = false;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            HttpTransfer* transfer = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (!transfer) continue;
            const CURLcode result = message->data.result;
            curl_multi_remove_handle(multi, transfer->handle);
            active.erase(std::find(active.begin(), active.end(), transfer));
            if (transfer->queued) queuedEnded = true;
            endHttpTransfer(transfer, result, true);
            finish(transfer);
        }
        if (queuedEnded) {
            queuedActive = false;
            continue;  // the next queued request starts without waiting
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Stopped: transfers in flight are aborted; their responses go to the client unanswered.
    for (HttpTransfer* transfer : active) {
        curl_multi_remove_handle(multi, transfer->handle);
        endHttpTransfer(transfer, CURLE_ABORTED_BY_CALLBACK, true);
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->responses.push_back(transfer->response);
        delete transfer;
    }
    workers->detach(multi);
    curl_multi_cleanup(multi);
}

// [SECTION] Main-thread dispatch

void HttpClient::dispatchResponseCallbacks(const std::shared_ptr<WorkerQueues>& worker) {
    if (!worker->delivering) return;
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(worker->mutex);
        if (worker->responses.empty()) return;
        response = worker->responses.front();
        worker->responses.pop_front();
    }
    // The response dies first, and with it its hold on the request; then the client's hold.
    auto request = RefPtr<HttpRequest>::adopt(response->getRequest());  // the client's hold from send
    auto delivered = RefPtr<HttpResponse>::adopt(response);
    deliverHttpResponse(delivered);
}

} // namespace network
} // namespace ge
