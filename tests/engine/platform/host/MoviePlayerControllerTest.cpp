// The host movie player on a generated test movie: the position on the virtual clock once the
// movie opened, the frame due shown in its view, the end, stops, seeks, sources that cannot be
// played, and the notifications each change posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "platform/host/AudioDevice.h"
#include "engine/platform/FileTestSupport.h"
#include "platform/host/MoviePlayerController.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "support/TestMovie.h"

namespace movie_player_controller_test {

using host::MovieFinishReason;
using host::MoviePlaybackState;
using host::MoviePlayerController;

class MoviePlayerControllerTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        ge::test::TestMovieClip clip;
        clip.seconds = 2;
        clip.width = 64;
        clip.height = 48;
        std::string error;
        ASSERT_TRUE(ge::test::writeTestMovie(dir / "clip.mp4", clip, &error)) << error;
        movieURL = "file://" + dir / "clip.mp4";
    }
    void TearDown() override {
        host::AudioDevice::setOpener({});
        host::NotificationCenter::defaultCenter().removeObserver(this);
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
    // Passes at the current virtual time until done() (the decoder works in real time).
    static bool settle(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            advance(0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static int shownFrame(const MoviePlayerController& player) {
        const host::Image& shown = player.view()->content();
        if (shown.empty()) return -1;
        return ge::test::testMovieFrameNumber(shown.rgba.data(), shown.width * 4, 0, 0, shown.width, shown.height);
    }
    static bool showsFrame(const std::shared_ptr<MoviePlayerController>& player, int frame) {
        return settle([&] { return shownFrame(*player) == frame; });
    }

    ge_test::TempDir dir;
    std::string movieURL;
    std::vector<std::string> log;
};

TEST_F(MoviePlayerControllerTest, positionRunsOnTheClockAndTheMovieEndsAtItsEnd) {
    auto player = observed(movieURL);
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
    EXPECT_EQ(player->duration(), 0);  // unknown before it opened
    player->play();
    ASSERT_TRUE(settle([&] { return player->isPreparedToPlay(); }));
    EXPECT_NEAR(player->duration(), 2.0, 0.05);
    advance(0.55);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.55);
    EXPECT_TRUE(showsFrame(player, 5));
    player->pause();
    advance(5);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 0.55);  // a paused movie keeps its place
    EXPECT_EQ(shownFrame(*player), 5);                        // and its picture
    player->pause();                                         // and a second pause posts nothing
    player->play();
    player->setCurrentPlaybackTime(1.5);
    advance(0.22);
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), 1.72);
    EXPECT_TRUE(showsFrame(player, 17));
    EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:2", "state:1"}));

    // The end: paused at the duration, then the finish.
    log.clear();
    advance(0.5);
    EXPECT_TRUE(settle([&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"state:2", "finish:0"}));
    EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), player->duration());
    EXPECT_EQ(shownFrame(*player), 19);  // the last picture stays
    // Played again, it starts over.
    player->play();
    advance(0.35);
    EXPECT_NEAR(player->currentPlaybackTime(), 0.35, 1e-9);
    EXPECT_TRUE(showsFrame(player, 3));
}

TEST_F(MoviePlayerControllerTest, stopReturnsToTheStartAndFinishesAsTheUsersExit) {
    auto player = observed(movieURL);
    player->stop();  // already stopped: nothing
    EXPECT_TRUE(log.empty());
    player->play();
    ASSERT_TRUE(settle([&] { return player->isPreparedToPlay(); }));
    advance(0.3);
    ASSERT_TRUE(showsFrame(player, 3));
    player->stop();
    EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:0", "finish:2"}));
    EXPECT_EQ(player->currentPlaybackTime(), 0);
    EXPECT_TRUE(player->view()->content().empty());
    // Played again, from the start.
    log.clear();
    player->play();
    advance(0.1);
    EXPECT_TRUE(showsFrame(player, 1));
    EXPECT_EQ(log, std::vector<std::string>{"state:1"});
}

TEST_F(MoviePlayerControllerTest, seeksAreClampedToTheMovie) {
    struct Case {
        bool opened;
        double seek, expected;
    };
    // Before it opened the length is unknown, so there is no upper bound yet.
    const Case cases[] = {{true, 1.2, 1.2}, {true, -3, 0}, {true, 25, -1}, {false, 25, 25}, {true, std::nan(""), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opened) + " " + std::to_string(c.seek));
        auto player = MoviePlayerController::create(movieURL);
        if (c.opened) {
            player->play();
            ASSERT_TRUE(settle([&] { return player->isPreparedToPlay(); }));
            player->pause();
        }
        player->setCurrentPlaybackTime(c.seek);
        EXPECT_DOUBLE_EQ(player->currentPlaybackTime(), c.expected < 0 ? player->duration() : c.expected);
    }
}

TEST_F(MoviePlayerControllerTest, aSourceThatCannotBePlayedFinishesWithAnErrorOnALaterPass) {
    std::ifstream in(dir / "clip.mp4", std::ios::binary);
    const std::string movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(ge_test::writeFile(dir / "truncated.mp4", movie.substr(0, movie.size() / 2)));
    ASSERT_TRUE(ge_test::writeFile(dir / "notes.mp4", "not a movie at all"));
    const std::string cases[] = {
        "file:///nonexistent/ge-movie.mp4",
        "file://" + dir.path(),  // a directory is no movie
        "file://" + dir / "truncated.mp4",
        "file://" + dir / "notes.mp4",
        "http://127.0.0.1:1/movie.mp4",
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(url);
        log.clear();
        auto player = observed(url);
        player->play();
        EXPECT_EQ(log, std::vector<std::string>{"state:1"});
        EXPECT_TRUE(settle([&] { return log.size() >= 3; }));
        EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:2", "finish:1"}));
        advance(10);  // and no end follows
        EXPECT_EQ(log.size(), 3u);
        // Played again, it fails again.
        player->play();
        advance(0);
        EXPECT_EQ(log, (std::vector<std::string>{"state:1", "state:2", "finish:1", "state:1", "state:2", "finish:1"}));
        host::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

TEST_F(MoviePlayerControllerTest, theSoundPlaysThroughOpenAL) {
    // OpenAL Soft's loopback device mixes on demand, so the test hears exactly what was played.
    host::AudioDevice::setOpener(host::AudioDevice::openLoopback);
    auto player = MoviePlayerController::create(movieURL);
    player->play();
    ASSERT_TRUE(settle([&] { return player->isPreparedToPlay(); }));
    std::shared_ptr<host::AudioDevice> device = host::AudioDevice::acquire(44100);
    ASSERT_NE(device, nullptr);
    std::vector<int16_t> heard;
    const int step = 2205;  // 50 ms
    for (int i = 0; i < 30; ++i) {
        advance(0.05);
        // The decoder works in real time: give it a moment to have the sound due, then queue it.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        advance(0);
        std::vector<int16_t> block(static_cast<size_t>(step) * 2);
        ASSERT_TRUE(device->renderSamples(block.data(), step));
        heard.insert(heard.end(), block.begin(), block.end());
    }
    // 1.5 s rendered: the tone's level and pitch in the middle second, then silence once paused.
    double power = 0;
    int crossings = 0;
    const size_t from = 2 * 4410, to = 2 * 48510;
    for (size_t i = from; i < to; i += 2) {
        power += static_cast<double>(heard[i]) * heard[i];
        if ((heard[i] < 0) != (heard[i + 2] < 0)) ++crossings;
    }
    const double frames = (to - from) / 2.0;
    EXPECT_NEAR(std::sqrt(power / frames) / 32768, 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(crossings / 2.0 / (frames / 44100), 1000, 25);
    player->pause();
    std::vector<int16_t> after(static_cast<size_t>(step) * 2);
    ASSERT_TRUE(device->renderSamples(after.data(), step));
    ASSERT_TRUE(device->renderSamples(after.data(), step));
    // Silence, up to the mixer's dither.
    for (int16_t sample : after) ASSERT_LE(std::abs(sample), 2);
}

} // namespace movie_player_controller_test
