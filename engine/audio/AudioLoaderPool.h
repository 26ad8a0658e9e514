// ge::experimental::AudioLoaderPool: the audio implementation's loader threads. Six workers,
// one task slot each; a task that finds every slot taken gets a new slot and a new worker.
// addTask and stop on the main thread; the tasks run on the workers.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ge {
namespace experimental {

class AudioLoaderPool {
public:
    static constexpr int kInitialWorkers = 6;

    AudioLoaderPool();
    // Stops: tasks still waiting in their slots are dropped, running ones finish first.
    ~AudioLoaderPool();
    AudioLoaderPool(const AudioLoaderPool&) = delete;
    AudioLoaderPool& operator=(const AudioLoaderPool&) = delete;

    void addTask(const std::function<void()>& task);
    // Ends every worker and joins them in start order.
    void stop();
    int workerCount() const;

private:
    void worker(size_t index);

    bool running_ = true;
    std::vector<std::thread> workers_;
    // A slot stays taken until its task has finished.
    std::vector<std::function<void()>> slots_;
    int workerCount_ = kInitialWorkers;
    // One lock for the slots and the wake condition, so that no wake-up is missed.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
};

} // namespace experimental
} // namespace ge
