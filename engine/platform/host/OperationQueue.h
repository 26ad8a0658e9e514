// host::OperationQueue: runs each added operation on a new thread of its own that the queue
// owns and joins (when waited for, and at the latest when the queue is destroyed), so no
// operation outlives the object that started it. Add and wait from any thread but the queue's
// own; the operations run on their threads.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class OperationQueue {
public:
    using Operation = std::function<void()>;

    OperationQueue() = default;
    // Waits for every operation that was added.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Starts operation on a new thread; an empty operation is ignored.
    void addOperation(Operation operation);
    // Blocks until every operation added so far has finished and its thread is joined.
    void waitUntilAllOperationsAreFinished();
    // Operations added and not yet finished.
    size_t operationCount() const;
    // Whether the calling thread is one of this queue's operation threads.
    bool isQueueThread() const;

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;  // set by the thread as its last step
    };
    // Joins the threads whose operations have finished; the rest stay.
    void reapFinished();

    mutable std::mutex mutex_;
    std::vector<Running> running_;
};

} // namespace host
