// The newer engine's loader threads: six workers, one more for each task that finds them all
// busy, every task run exactly once, and a stop that waits for running tasks.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "audio/AudioLoaderPool.h"

namespace {

using ge::experimental::AudioLoaderPool;

// Holds tasks until opened.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    int waiting = 0;

    void pass() {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    bool waitForWaiting(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return waiting >= n; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
};

TEST(AudioLoaderPool, startsAnotherWorkerWhenEverySlotIsBusy) {
    AudioLoaderPool pool;
    EXPECT_EQ(6, pool.workerCount());
    Gate gate;
    std::atomic<int> done{0};
    for (int i = 0; i < 6; ++i) pool.addTask([&] { gate.pass(); ++done; });
    ASSERT_TRUE(gate.waitForWaiting(6));
    EXPECT_EQ(6, pool.workerCount());
    pool.addTask([&] { gate.pass(); ++done; });
    EXPECT_EQ(7, pool.workerCount());
    // The seventh task runs on its own new worker while the six still wait.
    ASSERT_TRUE(gate.waitForWaiting(7));
    gate.release();
    for (int i = 0; i < 500 && done < 7; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(7, done.load());
    // Free slots are used again before the pool grows.
    for (int round = 1; round <= 10; ++round) {
        pool.addTask([&] { ++done; });
        for (int i = 0; i < 500 && done < 7 + round; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(17, done.load());
    EXPECT_EQ(7, pool.workerCount());
}

TEST(AudioLoaderPool, stopWaitsForTheRunningTaskAndTakesNoMore) {
    std::atomic<int> done{0};
    {
        AudioLoaderPool pool;
        Gate gate;
        pool.addTask([&] { gate.pass(); std::this_thread::sleep_for(std::chrono::milliseconds(50)); ++done; });
        ASSERT_TRUE(gate.waitForWaiting(1));
        gate.release();
        pool.stop();
        EXPECT_EQ(1, done.load());
        pool.addTask([&] { ++done; });  // after stop: never runs
    }
    EXPECT_EQ(1, done.load());
}

} // namespace
