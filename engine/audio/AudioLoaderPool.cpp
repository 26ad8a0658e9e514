// ge::experimental::AudioLoaderPool: slots, workers and their wake-ups.
#include "audio/AudioLoaderPool.h"

namespace ge {
namespace experimental {

// Gives every worker one slot of its own: worker i looks only at slots_[i], so slots and workers
// are added in pairs. addTask fills the first empty slot and wakes the workers; the slot's owner
// runs the task unlocked and empties the slot afterwards. The constructor holds mutex_ until its
// workers are all listed, so none reads a slot before that. After stop, addTask drops what it is
// given.
AudioLoaderPool::AudioLoaderPool() : slots_(kInitialWorkers) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < kInitialWorkers; ++i) workers_.emplace_back(&AudioLoaderPool::worker, this, i);
}

AudioLoaderPool::~AudioLoaderPool() { stop(); }

void AudioLoaderPool::addTask(const std::function<void()>& task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_) return;
        bool placed = false;
        for (std::function<void()>& slot : slots_) {
            if (!slot) {
                slot = task;
                placed = true;
                break;
            }
        }
        if (!placed) {
            slots_.push_back(task);
            // With six slots taken, the new slot and its worker get index 6 and the count becomes
            // 7.
            workers_.emplace_back(&AudioLoaderPool::worker, this, static_cast<size_t>(workerCount_));
            ++workerCount_;
        }
    }
    // Each worker waits for its own slot, so waking just one could reach the wrong thread.
    wake_.notify_all();
}

void AudioLoaderPool::stop() {
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        workers.swap(workers_);
    }
    wake_.notify_all();
    // Joined without the lock, which a worker needs to leave its wait.
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.clear();
}

int AudioLoaderPool::workerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return workerCount_;
}

void AudioLoaderPool::worker(size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (running_) {
        if (slots_[index]) {
            // Copied out, because addTask may grow and move slots_ while the task runs.
            std::function<void()> task = slots_[index];
            lock.unlock();
            task();
            task = nullptr;  // what it holds goes before the slot is offered again
            lock.lock();
            slots_[index] = nullptr;
        } else {
            wake_.wait(lock, [this, index] { return !running_ || slots_[index]; });
        }
    }
}

} // namespace experimental
} // namespace ge
