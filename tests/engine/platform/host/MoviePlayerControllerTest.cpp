// The host movie player: position on the virtual clock, the end at the given duration, stops,
// seeks, sources that cannot be opened, and the notifications each change posts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "platform/host/MoviePlayerController.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"

namespace {

using host::MovieFinishReason;
using host::MoviePlaybackState;
using host::MoviePlayerController;

class MoviePlayerControllerTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        char pattern[] = "/tmp/ge-movie-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        moviePath = pattern;
    }
    void TearDown() override {
        std::remove(moviePath.c_str());
        HostFixture::TearDown();
    }

    // "state:N" for each state change (N the state after it), "finish:R" for each finish.
    std::shared_ptr<MoviePlayerController> observed(const std::string& url) {
        auto player = MoviePlayerController::create(url);
        MoviePlayerController* raw = player.get();
        auto& center = host::NotificationCenter::defaultCenter();
        center.addObserver(this, host::kMoviePlayerPlaybackStateDidChangeNotification, raw,
                           [this, raw](const host::Notification&) {
                               log.push_back("state:" + std::to_string(static_cast<int>(raw->playbackState())));
                           });
        center.addObserver(this, host::kMoviePlayerPlaybackDidFinishNotification, raw,
                           [this](const host::Notification& n) {
                               const double* reason = n.get<double>(host::kMoviePlayerPlaybackDidFinishReasonUserInfoKey);
                               log.push_back("finish:" + (reason ? std::to_string(static_cast<int>(*reason)) : "?"));
                           });
        return player;
    }
    static void advance(double seconds) { host::RunLoop::main().advance(seconds); }

    std::string moviePath;
    std::vector<std::string> log;
};

TEST_F(MoviePlayerControllerTest, positionRunsOnTheClockAndTheMovieEndsAtItsDuration) {
    auto player = observed("file://" + moviePath);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    player->setDuration(10);
    player->play();
    advance(2.5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 2.5);
    player->pause();
    advance(5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 2.5);  // a paused movie keeps its place
    player->pause();                                       // and a second pause posts nothing
    player->play();
    player->setCurrentPlaybackTime(8);
    advance(1.5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 9.5);
    EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:2", "state:1"}));

    // The end: paused at the duration, then the finish.
    log.clear();
    advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"state:2", "finish:0"}));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 10);
    // Played again, it starts over.
    player->play();
    advance(1);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1);
}

TEST_F(MoviePlayerControllerTest, stopReturnsToTheStartAndFinishesAsTheUsersExit) {
    auto player = observed("file://" + moviePath);
    player->stop();  // already stopped: nothing
    EXPECT_TRUE(log.empty());
    player->play();
    advance(3);
    player->stop();
    EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:0", "finish:2"}));
    EXPECT_EQ(player->currentPlaybackTime(), 0);
    // Without a duration the movie never ends by itself.
    log.clear();
    player->play();
    advance(3600);
    EXPECT_EQ(log, std::vector<std::string>{"state:1"});
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 3600);
}

TEST_F(MoviePlayerControllerTest, seeksAreClampedToTheMovie) {
    struct Case {
        double duration, seek, expected;
    };
    const Case cases[] = {{10, 4, 4}, {10, -3, 0}, {10, 25, 10}, {0, 25, 25}, {10, std::nan(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " " + std::to_string(c.seek));
        auto player = MoviePlayerController::create("file://" + moviePath);
        player->setDuration(c.duration);
        player->setCurrentPlaybackTime(c.seek);
        EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), c.expected);
    }
}

TEST_F(MoviePlayerControllerTest, aSourceThatCannotBeOpenedFinishesWithAnErrorOnTheNextPass) {
    struct Case {
        std::string url;
        bool hostFails;  // the host reports the address unreachable before the play
    };
    const Case cases[] = {
        {"file:///nonexistent/ge-movie.mp4", false},
        {"file:///tmp", false},  // a directory is no movie
        {"http://127.0.0.1:1/movie.mp4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.clear();
        auto player = observed(c.url);
        player->setDuration(5);
        if (c.hostFails) player->failPlayback();
        player->play();
        EXPECT_EQ(log, std::vector<std::string>{"state:1"});
        advance(0);
        EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:2", "finish:1"}));
        advance(10);  // and no end follows
        EXPECT_EQ(log.size(), 3u);
        host::NotificationCenter::defaultCenter().removeObserver(this);
    }

    // A failure the host reports while the movie plays finishes it at once.
    log.clear();
    auto streaming = observed("http://127.0.0.1:1/live");
    streaming->play();
    streaming->failPlayback();
    EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:2", "finish:1"}));
}

} // namespace
