// Operation queues: each operation on a thread of its own, joined before the queue is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/host/OperationQueue.h"

using host::OperationQueue;

namespace {

TEST(OperationQueueTest, runsEachOperationOnAThreadOfItsOwn) {
    OperationQueue queue;
    std::thread::id first, second;
    std::atomic<bool> firstSawQueueThread{false};
    queue.addOperation([&] {
        first = std::this_thread::get_id();
        firstSawQueueThread = queue.isQueueThread();
    });
    queue.addOperation([&] { second = std::this_thread::get_id(); });
    queue.addOperation(OperationQueue::Operation());  // ignored
    queue.waitUntilAllOperationsAreFinished();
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
        done = true;
    });
    while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(done);
}

} // namespace
