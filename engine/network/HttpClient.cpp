// HttpClient: the worker thread, the immediate threads, the transfer and the main-thread dispatch.
// Queues are locked only around appends and removals; callbacks run on the main thread only.
#include "network/HttpClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Vector.h"
#include "network/CurlSupport.h"

namespace ge {
namespace network {

// One worker's queues. A new worker after destroyInstance gets new ones, so requests sent to a
// new client never land behind an old worker's stop sentinel; dispatch tasks hold them shared,
// so a queue is never used after it was freed.
struct HttpClient::WorkerQueues {
    WorkerQueues() : stopSentinel(new HttpRequest()) {}
    ~WorkerQueues() { stopSentinel->release(); }

    std::mutex requestMutex;
    std::condition_variable requestCondition;  // waited on with requestMutex
    Vector<HttpRequest*> requests;
    std::mutex responseMutex;
    Vector<HttpResponse*> responses;
    // Never sent: the worker ends when it takes this from the queue.
    HttpRequest* const stopSentinel;
};

namespace {

constexpr size_t kHttpErrorBufferSize = 256;
constexpr long kHttpMaxRedirects = 30;
const char* const kHttpCookieFileName = "cookieFile.txt";

std::atomic<HttpClient*> g_httpClientInstance{nullptr};
std::shared_ptr<HttpClient::WorkerQueues> g_httpWorkerQueues;  // main thread only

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
// Serialises reading the cookie file into a transfer and writing it back at clean-up, across
// the worker and the immediate threads.
std::mutex& httpCookieFileMutex() {
    static std::mutex mutex;
    return mutex;
}

// Cookies are session secrets: the file is kept private to the user (U3: 0600).
void makeCookieFilePrivate(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
}

// Hands the cookie file's lines to the transfer, in the library's own line format.
bool loadHttpCookieFile(CURL* handle, const std::string& path) {
    std::lock_guard<std::mutex> lock(httpCookieFileMutex());
    makeCookieFilePrivate(path);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#' && line.compare(0, 10, "#HttpOnly_") != 0) continue;  // a comment
        if (curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str()) != CURLE_OK) return false;
    }
    return true;
}

size_t httpAppendToVector(char* data, size_t size, size_t count, void* userData) {
    size_t bytes = size * count;
    try {
        auto* sink = static_cast<std::vector<char>*>(userData);
        sink->insert(sink->end(), data, data + bytes);
    } catch (...) {
        return 0;  // out of memory: fails the transfer instead of throwing through the library
    }
    return bytes;
}

Scheduler* retainMainScheduler() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (scheduler) scheduler->retain();
    return scheduler;
}

void deliverHttpResponse(HttpResponse* response) {
    HttpRequest* request = response->getRequest();
    HttpClient* client = g_httpClientInstance.load();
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

bool configureHttpTransfer(CURL* handle, HttpRequest* request, HttpResponse* response,
                           char* errorBuffer, int connectTimeout, int transferTimeout,
                           const HttpTransferSettings& settings, curl_slist*& headerList) {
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
        if (curl_easy_setopt(handle, CURLOPT_COOKIEJAR, settings.cookieFile.c_str()) != CURLE_OK)
            return false;
        if (!loadHttpCookieFile(handle, settings.cookieFile)) return false;
    }

    if (restrictToWebProtocols(handle) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_URL, request->getUrl()) != CURLE_OK) return false;
    if (curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &httpAppendToVector) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_WRITEDATA, response->getResponseData()) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &httpAppendToVector) != CURLE_OK)
        return false;
    if (curl_easy_setopt(handle, CURLOPT_HEADERDATA, response->getResponseHeader()) != CURLE_OK)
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

bool performHttpTransfer(CURL* handle, char* errorBuffer, long* responseCode) {
    CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) {
        // A failure always carries a text, even where the library wrote none.
        if (errorBuffer[0] == '\0') {
            std::strncpy(errorBuffer, curl_easy_strerror(code), kHttpErrorBufferSize - 1);
            errorBuffer[kHttpErrorBufferSize - 1] = '\0';
        }
        return false;
    }
    long status = -1;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
    *responseCode = status;
    return status >= 200 && status <= 299;
}

} // namespace

// --- The client ------------------------------------------------------------------------------

HttpClient* HttpClient::getInstance() {
    HttpClient* client = g_httpClientInstance.load();
    if (!client) {
        initCurlOnce();
        client = new HttpClient();
        g_httpClientInstance.store(client);
    }
    return client;
}

void HttpClient::destroyInstance() {
    delete g_httpClientInstance.load();
    g_httpClientInstance.store(nullptr);
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    if (g_httpWorkerQueues) {
        {
            std::lock_guard<std::mutex> lock(g_httpWorkerQueues->requestMutex);
            g_httpWorkerQueues->requests.pushBack(g_httpWorkerQueues->stopSentinel);
        }
        g_httpWorkerQueues->requestCondition.notify_all();
        g_httpWorkerQueues.reset();
    }
    if (g_httpClientInstance.load() == this) g_httpClientInstance.store(nullptr);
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
    if (g_httpWorkerQueues) return g_httpWorkerQueues;
    Scheduler* scheduler = retainMainScheduler();
    if (!scheduler) return nullptr;
    auto queues = std::make_shared<WorkerQueues>();
    try {
        std::thread(&HttpClient::networkThread, queues, scheduler, timeoutForConnect, timeoutForRead)
            .detach();
    } catch (const std::system_error& e) {
        log("HttpClient: cannot start the network thread: %s", e.what());
        scheduler->release();
        return nullptr;
    }
    g_httpWorkerQueues = queues;
    return queues;
}

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    std::shared_ptr<WorkerQueues> queues = lazyInitNetworkThread();
    if (!queues) return;
    request->retain();  // the client's hold, given up after the callback
    {
        std::lock_guard<std::mutex> lock(queues->requestMutex);
        queues->requests.pushBack(request);
    }
    queues->requestCondition.notify_all();
}

void HttpClient::sendImmediate(HttpRequest* request) {
    if (!request) return;
    Scheduler* scheduler = retainMainScheduler();
    if (!scheduler) return;
    request->retain();  // given up after the callback
    try {
        std::thread(&HttpClient::networkThreadAlone, request, scheduler, timeoutForConnect,
                    timeoutForRead)
            .detach();
    } catch (const std::system_error& e) {
        log("HttpClient: cannot start a request thread: %s", e.what());
        request->release();
        scheduler->release();
    }
}

// --- Threads ---------------------------------------------------------------------------------

void HttpClient::networkThread(std::shared_ptr<WorkerQueues> queues, Scheduler* scheduler,
                               int connectTimeout, int transferTimeout) {
    char errorBuffer[kHttpErrorBufferSize];
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(queues->requestMutex);
            queues->requestCondition.wait(lock, [&] { return !queues->requests.empty(); });
            request = queues->requests.front();
            queues->requests.erase(0);  // the client's hold keeps the request alive
        }
        if (request == queues->stopSentinel) break;

        HttpResponse* response = new HttpResponse(request);
        errorBuffer[0] = '\0';
        processResponse(response, errorBuffer, connectTimeout, transferTimeout);
        {
            std::lock_guard<std::mutex> lock(queues->responseMutex);
            queues->responses.pushBack(response);
        }
        if (g_httpClientInstance.load()) {
            scheduler->performFunctionInMainThread([queues] { dispatchResponseCallbacks(queues); });
        }
    }

    // Whatever is left is dropped without a transfer or callback, with the client's holds.
    {
        std::lock_guard<std::mutex> lock(queues->requestMutex);
        for (HttpRequest* left : queues->requests) {
            if (left != queues->stopSentinel) left->release();
        }
        queues->requests.clear();
    }
    std::vector<HttpResponse*> undelivered;
    {
        std::lock_guard<std::mutex> lock(queues->responseMutex);
        undelivered.assign(queues->responses.begin(), queues->responses.end());
        queues->responses.clear();  // each keeps the reference it was made with
    }
    for (HttpResponse* response : undelivered) {
        HttpRequest* request = response->getRequest();  // alive through the client's hold
        response->release();
        request->release();
    }
    scheduler->release();
}

void HttpClient::networkThreadAlone(HttpRequest* request, Scheduler* scheduler, int connectTimeout,
                                    int transferTimeout) {
    char errorBuffer[kHttpErrorBufferSize] = {};
    HttpResponse* response = new HttpResponse(request);
    processResponse(response, errorBuffer, connectTimeout, transferTimeout);
    scheduler->performFunctionInMainThread([response, request] {
        deliverHttpResponse(response);
        response->release();
        request->release();
    });
    scheduler->release();
}

void HttpClient::dispatchResponseCallbacks(const std::shared_ptr<WorkerQueues>& queues) {
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(queues->responseMutex);
        if (queues->responses.empty()) return;
        response = queues->responses.front();
        queues->responses.erase(0);  // the reference it was made with is left
    }
    HttpRequest* request = response->getRequest();
    deliverHttpResponse(response);
    response->release();  // frees it, and with it its hold on the request
    request->release();   // the client's hold from send
}

// --- One transfer ----------------------------------------------------------------------------

void HttpClient::processResponse(HttpResponse* response, char* errorBuffer, int connectTimeout,
                                 int transferTimeout) {
    HttpRequest* request = response->getRequest();
    long responseCode = -1;
    bool succeeded = false;
    const HttpRequest::Type type = request->getRequestType();
    const bool knownType = type == HttpRequest::Type::GET || type == HttpRequest::Type::POST ||
                           type == HttpRequest::Type::PUT || type == HttpRequest::Type::DELETE;
    if (knownType) {
        HttpTransferSettings settings;
        {
            std::lock_guard<std::mutex> lock(httpSettingsMutex());
            settings.cookieFile = httpCookieFilePath();
            settings.caFile = httpCaFilePath();
        }
        CURL* handle = curl_easy_init();
        curl_slist* headerList = nullptr;
        if (handle) {
            if (configureHttpTransfer(handle, request, response, errorBuffer, connectTimeout,
                                      transferTimeout, settings, headerList)) {
                succeeded = performHttpTransfer(handle, errorBuffer, &responseCode);
            }
            if (!settings.cookieFile.empty()) {
                // Clean-up writes the cookie file back.
                std::lock_guard<std::mutex> lock(httpCookieFileMutex());
                curl_easy_cleanup(handle);
            } else {
                curl_easy_cleanup(handle);
            }
        }
        curl_slist_free_all(headerList);
    }
    response->setResponseCode(responseCode);
    response->setSucceeded(succeeded);
    if (!succeeded) response->setErrorBuffer(errorBuffer);
}

} // namespace network
} // namespace ge
