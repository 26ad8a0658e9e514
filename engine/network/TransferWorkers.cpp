// ge::network::TransferWorkers. The multi handles a stop must wake are listed under one lock,
// so a wake-up never reaches a handle that its worker has already cleaned up.
#include "network/TransferWorkers.h"

#include <algorithm>
#include <system_error>

#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "network/CurlSupport.h"

namespace ge {
namespace network {

namespace {
// Upper bound of one wait: wake-ups end it at once, this only bounds a lost one.
constexpr int kTransferWorkersPollMs = 1000;
}

TransferWorkers::TransferWorkers(std::function<void()> onWithdraw) {
    initCurlOnce();
    if (!onWithdraw) onWithdraw = [this] { stop(); };
    MainThreadHandOff::addWithdrawListener(this, onWithdraw);
}

TransferWorkers::~TransferWorkers() {
    MainThreadHandOff::removeWithdrawListener(this);
    stop();
}

void TransferWorkers::joinFinished() {
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->finished.load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

bool TransferWorkers::start(std::function<void()> body) {
    joinFinished();
    workers.emplace_back();
    Worker& worker = workers.back();
    try {
        worker.thread = std::thread([body, &worker] {
            body();
            worker.finished.store(true);
        });
    } catch (const std::system_error& e) {
        logWarning("TransferWorkers: cannot start a worker thread: %s", e.what());
        workers.pop_back();
        return false;
    }
    return true;
}

void TransferWorkers::stop() {
    if (workers.empty()) return;
    stopping.store(true);
    wake();
    for (Worker& worker : workers) worker.thread.join();
    workers.clear();
    stopping.store(false);
}

void TransferWorkers::wake() {
    std::lock_guard<std::mutex> lock(attachedMutex);
    for (CURLM* multi : attached) curl_multi_wakeup(multi);
}

void TransferWorkers::attach(CURLM* multi) {
    std::lock_guard<std::mutex> lock(attachedMutex);
    attached.push_back(multi);
}

void TransferWorkers::detach(CURLM* multi) {
    std::lock_guard<std::mutex> lock(attachedMutex);
    attached.erase(std::remove(attached.begin(), attached.end(), multi), attached.end());
}

CURLcode TransferWorkers::perform(CURL* easy) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    attach(multi);
    // Checked after attaching: a stop that came before is seen here, a later one wakes the poll.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!stopping.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        CURLMsg* message = curl_multi_info_read(multi, &left);
        if (message && message->msg == CURLMSG_DONE) {
            result = message->data.result;
            break;
        }
        if (running == 0) {
            result = CURLE_FAILED_INIT;  // ended without a result: not seen in practice
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, kTransferWorkersPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    detach(multi);
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

} // namespace network
} // namespace ge
