// Operation queues: each operation on a thread of its own, joined before the queue is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/host/OperationQueue.h"

using host::OperationQueue;

namespace {

// Checks that operations run on separate threads, that waiting for or destroying a queue lasts
// until they end, and that an operation may delete its own queue. The cases control the overlap
// through atomics shared with the test thread. Operations capture locals by reference, so a case
// must not return before they finish.
TEST(OperationQueueTest, runsEachOperationOnAThreadOfItsOwn) {
    OperationQueue queue;
    std::thread::id first, second;
    std::atomic<bool> firstSawQueueThread{false};
    // Both wait until both run, so they overlap (a finished thread's id may be given again).
    std::atomic<int> running{0};
    auto meet = [&running] {
        ++running;
        // The deadline keeps a queue that runs one operation at a time from hanging the test.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (running < 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    queue.addOperation([&] {
        first = std::this_thread::get_id();
        firstSawQueueThread = queue.isQueueThread();
        meet();
    });
    queue.addOperation([&] {
        second = std::this_thread::get_id();
        meet();
    });
    queue.addOperation(OperationQueue::Operation());  // ignored
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(2, running);
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_NE(second, std::this_thread::get_id());
    EXPECT_NE(first, second);
    EXPECT_TRUE(firstSawQueueThread);
    EXPECT_FALSE(queue.isQueueThread());
    EXPECT_EQ(queue.operationCount(), 0u);
}

TEST(OperationQueueTest, destroyingTheQueueWaitsForItsOperations) {
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    auto queue = std::make_unique<OperationQueue>();
    for (int i = 0; i < 3; ++i)
        queue->addOperation([&] {
            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Keeps the operations busy after the release, so a reset() that did not wait would
            // find finished below 3.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++finished;
        });
    EXPECT_EQ(queue->operationCount(), 3u);
    release = true;
    queue.reset();
    EXPECT_EQ(finished, 3);
}

// Joining itself would throw and end the process.
TEST(OperationQueueTest, anOperationMayDestroyItsOwnQueue) {
    std::atomic<bool> done{false};
    auto* queue = new OperationQueue();
    queue->addOperation([&] {
        delete queue;
        // Reached only once the destructor has returned. It is set through the closure, which
        // therefore has to outlive the queue.
        done = true;
    });
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(done);
}

} // namespace
