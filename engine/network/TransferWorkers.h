// ge::network::TransferWorkers: the joinable worker threads of one owner (the HTTP client, a
// downloader, an updater) and the switch that ends them: a stop aborts the transfers they run,
// wakes them and joins them. The director's withdrawal of the main-thread hand-off (its purge)
// stops them too, before the engine's services go. start and stop on the main thread; wake from
// any thread; attach, detach, perform and isStopping on the workers.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace ge {
namespace network {

class TransferWorkers {
public:
    // onWithdraw runs on the main thread when the director withdraws the hand-off; it defaults
    // to stop(). An owner that keeps what its workers left passes its own (stop, then release).
    explicit TransferWorkers(std::function<void()> onWithdraw = nullptr);
    // Stops: the owner's members stay valid until its workers are joined.
    ~TransferWorkers();
    TransferWorkers(const TransferWorkers&) = delete;
    TransferWorkers& operator=(const TransferWorkers&) = delete;

    // Runs body on a new worker; false (body not run) when no thread can be started.
    bool start(std::function<void()> body);
    // Aborts every transfer of the workers, wakes them and joins them; returns within
    // milliseconds of their next check. Workers may be started again afterwards.
    void stop();
    bool isStopping() const { return stopping.load(); }
    bool hasWorkers() const { return !workers.empty(); }

    // Wakes every worker waiting in curl_multi_poll on an attached handle.
    void wake();
    // While attached, a multi handle's poll is woken by wake and stop. Detach before cleanup.
    void attach(CURLM* multi);
    void detach(CURLM* multi);
    // curl_easy_perform that ends early, with CURLE_ABORTED_BY_CALLBACK, when a stop comes.
    CURLcode perform(CURL* easy);

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void joinFinished();

    std::list<Worker> workers;  // main thread
    std::atomic<bool> stopping{false};
    std::mutex attachedMutex;
    std::vector<CURLM*> attached;  // guarded by attachedMutex
};

} // namespace network
} // namespace ge
