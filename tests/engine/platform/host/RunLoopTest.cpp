// The run loop: virtual clock stepping, display links, delayed tasks, timers, stop paths.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include <thread>

#include "HostFixture.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Timer.h"

using host::DisplayLink;
using host::RunLoop;

namespace {

class RunLoopTest : public HostFixture {};

struct IntervalCase {
    int interval;
    long refreshes;
    uint64_t fires;
};

TEST_F(RunLoopTest, displayLinkFiresOnEveryNthRefresh) {
    const IntervalCase cases[] = {{1, 60, 60}, {2, 60, 30}, {3, 60, 20}, {0, 60, 60}, {-4, 10, 10}, {7, 6, 0}};
    for (const auto& c : cases) {
        host::resetHost(host::ClockMode::Virtual);
        uint64_t fired = 0;
        auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
        link->setFrameInterval(c.interval);
        link->addToRunLoop();
        RunLoop::main().runFrames(c.refreshes);
        EXPECT_EQ(fired, c.fires) << "interval " << c.interval;
        EXPECT_GE(link->frameInterval(), 1);
        link->invalidate();
    }
}

TEST_F(RunLoopTest, invalidatedLinkNeverFiresAgain) {
    int fired = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
    link->addToRunLoop();
    RunLoop::main().runFrames(5);
    link->invalidate();
    RunLoop::main().runFrames(5);
    EXPECT_EQ(fired, 5);
    link->addToRunLoop();  // an invalidated link cannot come back
    RunLoop::main().runFrames(5);
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(DisplayLink::activeCount(), 0);
}

TEST_F(RunLoopTest, linkInvalidatedInsideItsCallbackStopsAtOnce) {
    int fired = 0;
    std::shared_ptr<DisplayLink> link = DisplayLink::create([&](DisplayLink& l) {
        ++fired;
        l.invalidate();
    });
    link->addToRunLoop();
    link.reset();  // the run loop held the last reference
    RunLoop::main().runFrames(4);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(DisplayLink::liveCount(), 0);
}

TEST_F(RunLoopTest, performAfterDelayZeroRunsOnTheNextPassNeverInsideTheCall) {
    int ran = 0;
    host::performAfterDelay([&] { ++ran; }, 0);
    EXPECT_EQ(ran, 0);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ran, 1);
    // A task scheduled by a task waits for the following pass (-1 marks the end of a pass).
    std::vector<int> order;
    int observer = RunLoop::main().addPassObserver([&] {
        order.push_back(-1);
        return false;
    });
    host::performAfterDelay(
        [&] {
            order.push_back(1);
            host::performAfterDelay([&] { order.push_back(3); }, 0);
            order.push_back(2);
        },
        0);
    RunLoop::main().runUntilIdle();
    RunLoop::main().removePassObserver(observer);
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ((std::vector<int>(order.begin(), order.begin() + 5)), (std::vector<int>{1, 2, -1, 3, -1}));
}

TEST_F(RunLoopTest, delayedTasksRunAtTheirTimeInTimeOrder) {
    std::vector<int> order;
    host::performAfterDelay([&] { order.push_back(2); }, 0.5);
    host::performAfterDelay([&] { order.push_back(1); }, 0.25);
    host::performAfterDelay([&] { order.push_back(3); }, 0.5);
    RunLoop::main().advance(0.24);
    EXPECT_TRUE(order.empty());
    RunLoop::main().advance(0.01);
    EXPECT_EQ(order, (std::vector<int>{1}));
    RunLoop::main().advance(0.25);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(RunLoop::main().now(), 0.5);
}

TEST_F(RunLoopTest, repeatingTimerFiresEveryIntervalUntilInvalidated) {
    int repeats = 0, once = 0;
    auto timer = host::Timer::schedule(0.1, true, [&](host::Timer&) { ++repeats; });
    auto single = host::Timer::schedule(0.3, false, [&](host::Timer&) { ++once; });
    RunLoop::main().advance(1.0);
    EXPECT_EQ(repeats, 10);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
    timer->invalidate();
    RunLoop::main().advance(1.0);
    EXPECT_EQ(repeats, 10);
}

TEST_F(RunLoopTest, refreshesAdvanceTheClockBySixtiethsOfASecond) {
    RunLoop::main().runFrames(60);
    EXPECT_EQ(RunLoop::main().refreshCount(), 60u);
    EXPECT_NEAR(RunLoop::main().now(), 1.0, 1e-9);
    RunLoop::main().setRefreshRate(30);
    RunLoop::main().runFrames(30);
    EXPECT_NEAR(RunLoop::main().now(), 2.0, 1e-9);
}

TEST_F(RunLoopTest, tasksFromOtherThreadsRunOnTheMainThread) {
    std::thread::id ranOn;
    bool mainFlag = false;
    std::thread worker([&] {
        RunLoop::main().performOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            mainFlag = host::isMainThread();
        });
    });
    worker.join();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(mainFlag);
}

// No fixture: the process's main thread is known whatever ran before (a run loop or none),
// and no other thread passes for it.
TEST(HostMainThread, isKnownBeforeTheFirstLoopAndOnlyThatThreadPasses) {
    EXPECT_TRUE(host::isMainThread());
    bool workerPassed = true;
    std::thread worker([&] { workerPassed = host::isMainThread(); });
    worker.join();
    EXPECT_FALSE(workerPassed);
}

TEST_F(RunLoopTest, runUntilIdleGivesUpOnWorkThatKeepsComing) {
    std::function<void()> again = [&] { host::performAfterDelay(again, 0); };
    host::performAfterDelay(again, 0);
    EXPECT_FALSE(RunLoop::main().runUntilIdle());
    host::resetHost(host::ClockMode::Virtual);  // drop the runaway task
    EXPECT_TRUE(RunLoop::main().runUntilIdle());
}

TEST_F(RunLoopTest, runStopsAtTheFrameLimitOrOnStop) {
    int fired = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
    link->addToRunLoop();
    RunLoop::main().setLimits(12, 0);
    EXPECT_EQ(RunLoop::main().run(), 0);
    EXPECT_EQ(fired, 12);

    RunLoop::main().setLimits(0, 0);
    link->setTarget([&](DisplayLink&) {
        if (++fired == 20) RunLoop::main().stop(7);
    });
    EXPECT_EQ(RunLoop::main().run(), 7);
    EXPECT_EQ(fired, 20);
}

TEST_F(RunLoopTest, runStopsAtTheTimeLimitWithNothingScheduled) {
    RunLoop::main().setLimits(0, 2.5);
    EXPECT_EQ(RunLoop::main().run(), 0);
    EXPECT_NEAR(RunLoop::main().now(), 2.5, 1e-9);
}

TEST_F(RunLoopTest, aStopSignalBecomesAStopOnTheNextPass) {
    // SIGHUP is a closed terminal: the same orderly stop as SIGTERM and SIGINT.
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        RunLoop::resetMain(host::ClockMode::Virtual);
        RunLoop& loop = RunLoop::main();
        loop.installSignalHandlers();
        int told = 0;
        loop.setSignalHandler([&] { ++told; });
        auto link = DisplayLink::create([&](DisplayLink& l) {
            if (l.fireCount() == 3) ::raise(signalNumber);
        });
        link->addToRunLoop();
        EXPECT_EQ(loop.run(), 128 + signalNumber) << signalNumber;
        EXPECT_EQ(told, 1) << signalNumber;
        EXPECT_EQ(link->fireCount(), 3u) << signalNumber;
        link->invalidate();
    }
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
}

// A second signal while the first waits for a loop that never comes round ends the process by
// the signal itself, so a stuck run can always be stopped.
TEST_F(RunLoopTest, aSecondSignalEndsTheProcessAtOnce) {
    // A child forked from a process that already runs other tests' threads may not get
    // signals delivered as a fresh process does (ThreadSanitizer stops its own handling there).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int sig : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                RunLoop::main().installSignalHandlers();
                ::raise(sig);
                std::fputs("survived the first\n", stderr);
                ::raise(sig);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(sig), "survived the first");
    }
    // A fresh installation counts from none again.
    RunLoop& loop = RunLoop::main();
    loop.installSignalHandlers();
    ::raise(SIGINT);
    EXPECT_EQ(loop.run(), 128 + SIGINT);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

TEST_F(RunLoopTest, realClockRunsLinksUntilTheTimeLimit) {
    host::resetHost(host::ClockMode::Real);
    int fired = 0;
    auto link = DisplayLink::create([&](DisplayLink&) { ++fired; });
    link->addToRunLoop();
    RunLoop::main().setLimits(0, 0.1);
    EXPECT_EQ(RunLoop::main().run(), 0);
    EXPECT_GE(RunLoop::main().now(), 0.1);
    EXPECT_GT(fired, 0);
    EXPECT_LE(fired, 7);  // never more often than the 60 Hz refresh
}

} // namespace
