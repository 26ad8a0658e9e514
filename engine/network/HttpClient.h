// HttpClient: GET, POST, PUT and DELETE transfers off the main thread. One worker thread of the
// client runs them all through the transfer library's multi interface: queued requests one after
// another, immediate ones at once beside them. Every response is handed back to the main thread
// through the scheduler and its callback runs there. Call it on the main thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace ge {
namespace network {

class TransferWorkers;

class HttpClient {
public:
    // Size limits of a reply, beyond which its request fails with a text naming the limit.
    static constexpr size_t kDefaultReplySizeLimit = 16 * 1024 * 1024;
    static constexpr size_t kDefaultHeaderSizeLimit = 64 * 1024;

    // The one client, made on first use.
    static HttpClient* getInstance();
    // Deletes the client: transfers in flight are aborted, requests still queued are dropped,
    // and no callback runs any more.
    static void destroyInstance();

    // Keeps cookies in the library's cookie-file format in cookieFile, or, when it is null, in
    // "cookieFile.txt" of the writable folder. Applies to every transfer configured afterwards.
    void enableCookies(const char* cookieFile);
    // Certificates to trust instead of the system store; "" goes back to the system store.
    // Peer and host are verified either way.
    void setCaFile(const std::string& caFile);
    std::string getCaFile() const;

    // Bytes of body, and of header lines of all redirect hops together, a reply may bring.
    // Apply to transfers started afterwards.
    void setReplySizeLimit(size_t bytes) { replySizeLimit.store(bytes); }
    size_t getReplySizeLimit() const { return replySizeLimit.load(); }
    void setHeaderSizeLimit(size_t bytes) { headerSizeLimit.store(bytes); }
    size_t getHeaderSizeLimit() const { return headerSizeLimit.load(); }

    // Queued path: served by the worker after the requests sent before. Null is ignored.
    void send(HttpRequest* request);
    // Served at once, beside the queue. Null is ignored.
    void sendImmediate(HttpRequest* request);

    // Seconds; the transfer limit covers the whole transfer.
    int getTimeoutForConnect() const { return timeoutForConnect; }
    int getTimeoutForRead() const { return timeoutForRead; }

    virtual ~HttpClient();

    struct WorkerQueues;

private:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The running worker's queues, starting the worker when there is none (null when it cannot).
    std::shared_ptr<WorkerQueues> lazyInitNetworkThread();
    void networkThread(const std::shared_ptr<WorkerQueues>& worker);
    // Main thread: aborts the worker's transfers, joins it and releases what it left.
    void stopNetworkThread();
    static void dispatchResponseCallbacks(const std::shared_ptr<WorkerQueues>& worker);

    int timeoutForConnect = 30;
    int timeoutForRead = 60;
    std::atomic<size_t> replySizeLimit{kDefaultReplySizeLimit};
    std::atomic<size_t> headerSizeLimit{kDefaultHeaderSizeLimit};
    std::shared_ptr<WorkerQueues> queues;  // main thread
    std::unique_ptr<TransferWorkers> workers;
};

} // namespace network
} // namespace ge
