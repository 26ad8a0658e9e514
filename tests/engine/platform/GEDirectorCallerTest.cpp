// The frame driver: interval arithmetic, one display link at a time, frames through the handler.
#include <gtest/gtest.h>

#include "engine/platform/host/HostFixture.h"
#include "platform/GEDirectorCaller.h"
#include "platform/host/Application.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/Environment.h"
#include "platform/host/RunLoop.h"

namespace {

// Each test starts from a reset environment and a host on the virtual clock, and removes the
// shared caller and its frame handler afterwards, because both are static state that the next test
// would inherit.
class GEDirectorCallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override {
        GEDirectorCaller::destroy();
        // The tests' handlers capture a local counter by reference, so one left installed would
        // write to a dead stack variable on a later frame.
        GEDirectorCaller::setFrameHandler(nullptr);
        hosttest::resetHostAsANewProcessHasIt();
    }
};

TEST_F(GEDirectorCallerTest, animationIntervalTruncatesSixtiethsToTheFrameInterval) {
    // The interval is seconds times 60, cut to a whole number: 1/40 gives 1.5 and so 1, while 0.25
    // gives 15.
    const std::pair<double, int> cases[] = {{1.0 / 60, 1}, {1.0 / 30, 2}, {1.0 / 40, 1}, {1.0 / 20, 3},
                                            {0.25, 15}};
    auto* caller = GEDirectorCaller::sharedDirectorCaller();
    for (auto& [seconds, interval] : cases) {
        caller->setAnimationInterval(seconds);
        EXPECT_EQ(caller->interval(), interval) << seconds;
        ASSERT_NE(caller->displayLink(), nullptr);
        EXPECT_EQ(caller->displayLink()->frameInterval(), interval);
        EXPECT_EQ(host::DisplayLink::activeCount(), 1);
    }
}

TEST_F(GEDirectorCallerTest, framesRunTheHandlerEveryIntervalAndStopWhenStopped) {
    int frames = 0;
    GEDirectorCaller::setFrameHandler([&] { ++frames; });
    auto* caller = GEDirectorCaller::sharedDirectorCaller();
    EXPECT_EQ(caller->interval(), 1);
    caller->startMainLoop();
    // A second start must not add a link, or the handler would run twice per refresh and ten
    // refreshes would count 20.
    caller->startMainLoop();
    EXPECT_EQ(host::DisplayLink::activeCount(), 1);
    host::RunLoop::main().runFrames(10);
    EXPECT_EQ(frames, 10);
    caller->setAnimationInterval(1.0 / 30);
    host::RunLoop::main().runFrames(10);
    // At interval 2, ten refreshes add five calls to the earlier ten.
    EXPECT_EQ(frames, 15);
    caller->stopMainLoop();
    EXPECT_EQ(caller->displayLink(), nullptr);
    host::RunLoop::main().runFrames(10);
    EXPECT_EQ(frames, 15);
}

TEST_F(GEDirectorCallerTest, tooShortAnIntervalRunsEveryRefresh) {
    int frames = 0;
    GEDirectorCaller::setFrameHandler([&] { ++frames; });
    auto* caller = GEDirectorCaller::sharedDirectorCaller();
    // 60/120 is 0.5, which truncates to 0, yet the interval must not fall below 1.
    caller->setAnimationInterval(1.0 / 120);
    EXPECT_EQ(caller->interval(), 1);
    EXPECT_EQ(caller->displayLink()->frameInterval(), 1);
    host::RunLoop::main().runFrames(6);
    EXPECT_EQ(frames, 6);
}

TEST_F(GEDirectorCallerTest, destroyStopsTheLinkAndTheNextCallerIsNew) {
    auto* caller = GEDirectorCaller::sharedDirectorCaller();
    // 4 differs from the starting value of 1, so reading 1 after destroy() shows that the state
    // was not carried over.
    caller->setInterval(4);
    caller->startMainLoop();
    GEDirectorCaller::destroy();
    EXPECT_EQ(host::DisplayLink::activeCount(), 0);
    EXPECT_EQ(GEDirectorCaller::sharedDirectorCaller()->interval(), 1);
}

} // namespace
