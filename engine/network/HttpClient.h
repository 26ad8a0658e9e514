// HttpClient: GET, POST, PUT and DELETE transfers off the main thread. Queued requests are served
// in order by one worker thread, immediate ones by a thread each; every response is handed back
// to the main thread through the scheduler and its callback runs there. Call it on the main thread.
#pragma once

#include <memory>
#include <string>

#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace ge {

class Scheduler;

namespace network {

class HttpClient {
public:
    // The one client, made on first use.
    static HttpClient* getInstance();
    // Deletes the client. Requests still queued are transferred, but their callbacks no longer run.
    static void destroyInstance();

    // Keeps cookies in the library's cookie-file format in cookieFile, or, when it is null, in
    // "cookieFile.txt" of the writable folder. Applies to every transfer configured afterwards.
    void enableCookies(const char* cookieFile);
    // Certificates to trust instead of the system store; "" goes back to the system store.
    // Peer and host are verified either way.
    void setCaFile(const std::string& caFile);
    std::string getCaFile() const;

    // Queued path: served by the worker after the requests sent before. Null is ignored.
    void send(HttpRequest* request);
    // Served at once on a thread of its own. Null is ignored.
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
    static void networkThread(std::shared_ptr<WorkerQueues> queues, Scheduler* scheduler,
                              int connectTimeout, int transferTimeout);
    static void networkThreadAlone(HttpRequest* request, Scheduler* scheduler, int connectTimeout,
                                   int transferTimeout);
    static void dispatchResponseCallbacks(const std::shared_ptr<WorkerQueues>& queues);
    static void processResponse(HttpResponse* response, char* errorBuffer, int connectTimeout,
                                int transferTimeout);

    int timeoutForConnect = 30;
    int timeoutForRead = 60;
};

} // namespace network
} // namespace ge
