// Operation threads: started per operation, joined rather than detached.
#include "platform/host/OperationQueue.h"

namespace host {

namespace {
// The queue whose operation runs on this thread; compared, never followed.
thread_local const OperationQueue* tOperationQueue = nullptr;
} // namespace

OperationQueue::~OperationQueue() { waitUntilAllOperationsAreFinished(); }

void OperationQueue::addOperation(Operation operation) {
    if (!operation) return;
    reapFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(mutex_);
    // The thread never follows the queue pointer (it only marks itself), so an operation may
    // destroy its own queue.
    std::thread thread([queue = this, finished, operation = std::move(operation)]() {
        tOperationQueue = queue;
        operation();
        *finished = true;
    });
    running_.push_back({std::move(thread), std::move(finished)});
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::vector<Running> taken;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken.swap(running_);
    }
    const std::thread::id self = std::this_thread::get_id();
    for (Running& r : taken) {
        // An operation that waits for its own queue cannot join itself; it ends on its own
        // once it returns, so only its handle is let go.
        if (r.thread.get_id() == self)
            r.thread.detach();
        else if (r.thread.joinable())
            r.thread.join();
    }
}

size_t OperationQueue::operationCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t count = 0;
    for (const Running& r : running_)
        if (!*r.finished) ++count;
    return count;
}

bool OperationQueue::isQueueThread() const { return tOperationQueue == this; }

void OperationQueue::reapFinished() {
    std::vector<Running> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = running_.begin(); it != running_.end();) {
            if (*it->finished) {
                done.push_back(std::move(*it));
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Running& r : done)
        if (r.thread.joinable()) r.thread.join();
}

} // namespace host
