// The host movie player on a generated test movie: the position on the virtual clock once the
// movie opened, the frame due shown in its view, the end, stops, seeks, sources that cannot be
// played, the notifications each change posts, and its sound as OpenAL Soft's wave output writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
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

// The movie's sound as OpenAL Soft's wave output writes it: in a process of its own, as OpenAL
// Soft takes its driver and settings once per process.
using MovieSoundDeathTest = HostFixture;

// The folder with the movie, the output's settings and the file written (inherited by the child).
const char* const kMovieSoundFolder = "GE_TEST_MOVIE_SOUND_FOLDER";
// Played until this much tone was written (0.4 s), then paused until 0.7 s more was written.
constexpr int kToneBlocksWanted = 8;
constexpr size_t kQuietFramesWanted = 44100 * 7 / 10;
// The bound of each wait on a busy machine under a sanitizer.
constexpr double kListenLimitSeconds = 90;

// Interleaved 16-bit stereo of a WAV file (plain or extensible PCM), or a message of what is wrong.
// A file still being written (growing) has its data to the end, whatever its header says yet.
std::vector<int16_t> readStereoWave(const std::string& path, std::string* error, bool growing = false) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        *error = "not a WAV file (" + std::to_string(bytes.size()) + " bytes)";
        return {};
    }
    bool pcm16Stereo = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt " && size >= 16 && body + size <= bytes.size()) {
            const unsigned tag = u16(body);
            const bool pcm = tag == 1 || (tag == 0xfffe && size >= 26 && u16(body + 24) == 1);
            pcm16Stereo = pcm && u16(body + 2) == 2 && u32(body + 4) == 44100 && u16(body + 14) == 16;
        } else if (id == "data") {
            if (!pcm16Stereo) {
                *error = "not 16-bit stereo PCM at 44100 Hz";
                return {};
            }
            const size_t n = (growing ? bytes.size() - body : std::min(size, bytes.size() - body)) / 2;
            std::vector<int16_t> samples(n);
            for (size_t i = 0; i < n; ++i) samples[i] = static_cast<int16_t>(u16(body + 2 * i));
            return samples;
        }
        at = body + size + (size & 1);
    }
    *error = "no data chunk";
    return {};
}

// What the left channel holds, in blocks of 50 ms: the blocks at the tone's level, the first
// and last of them, and the spacings of the zero crossings inside them. A crossing is counted
// between samples well clear of zero, so that the quiet after the pause (a sample or two either
// side of zero) adds none.
constexpr size_t kToneBlock = 2205;
struct ToneHeard {
    size_t blocks = 0;
    int toneBlocks = 0, firstTone = -1, lastTone = -1;
    std::vector<size_t> spacings;
};
ToneHeard listenForTone(const std::vector<int16_t>& heard) {
    ToneHeard tone;
    tone.blocks = heard.size() / 2 / kToneBlock;
    const int clearOfZero = 1000;
    for (size_t b = 0; b < tone.blocks; ++b) {
        double power = 0;
        int side = 0;
        size_t lastCrossing = 0;
        std::vector<size_t> blockSpacings;
        for (size_t i = b * kToneBlock; i < (b + 1) * kToneBlock; ++i) {
            const int16_t s = heard[2 * i];
            power += static_cast<double>(s) * s;
            const int now = s > clearOfZero ? 1 : s < -clearOfZero ? -1 : 0;
            if (now != 0 && side != 0 && now != side) {
                if (lastCrossing != 0) blockSpacings.push_back(i - lastCrossing);
                lastCrossing = i;
            }
            if (now != 0) side = now;
        }
        if (std::abs(std::sqrt(power / kToneBlock) / 32768 - 0.5 / std::sqrt(2.0)) < 0.05) {
            ++tone.toneBlocks;
            tone.spacings.insert(tone.spacings.end(), blockSpacings.begin(), blockSpacings.end());
            if (tone.firstTone < 0) tone.firstTone = static_cast<int>(b);
            tone.lastTone = static_cast<int>(b);
        }
    }
    return tone;
}

// The child: the movie played once prepared until the output has written enough of its tone,
// then paused until the output has written a stretch after the pause, on the virtual clock kept
// in step with the real one (the output plays in real time). It waits for what it needs, up to
// generous bounds, so a loaded machine only makes it slower. Its end closes the device, which
// completes the file.
[[noreturn]] void playTheMovieThroughTheWaveOutput(const std::string& folder) {
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    ::setenv("ALSOFT_CONF", (folder + "alsoft.conf").c_str(), 1);
    bool prepared = false;
    {
        auto player = MoviePlayerController::create("file://" + folder + "clip.mp4");
        player->play();
        const auto start = std::chrono::steady_clock::now();
        double clock = 0, lastHeard = 0;
        std::vector<int16_t> heard;
        std::string ignored;
        auto runUntil = [&](const std::function<bool(double)>& done) {
            for (;;) {
                const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (now - lastHeard >= 0.1) {
                    heard = readStereoWave(folder + "sound.wav", &ignored, true);
                    lastHeard = now;
                }
                if (done(now)) return;
                if (prepared) host::RunLoop::main().advance(now - clock);
                else host::RunLoop::main().advance(0);
                clock = now;
                prepared = prepared || player->isPreparedToPlay();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        runUntil([&](double now) {
            if (now >= kListenLimitSeconds) return true;
            return prepared && listenForTone(heard).toneBlocks >= kToneBlocksWanted;
        });
        player->pause();
        const double pausedAt = clock;
        const size_t framesAtPause = heard.size() / 2;
        runUntil([&](double now) {
            return now >= pausedAt + kListenLimitSeconds || heard.size() / 2 >= framesAtPause + kQuietFramesWanted;
        });
    }
    std::exit(prepared ? 0 : 3);
}

TEST_F(MovieSoundDeathTest, theMoviesToneIsWrittenByTheWaveOutputAndStopsWhenPaused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::unique_ptr<ge_test::TempDir> dir;
    if (!std::getenv(kMovieSoundFolder)) {
        dir = std::make_unique<ge_test::TempDir>();
        ge::test::TestMovieClip clip;
        clip.seconds = 2;
        clip.width = 32;
        clip.height = 24;
        clip.toneHz = 660;
        std::string error;
        ASSERT_TRUE(ge::test::writeTestMovie(*dir / "clip.mp4", clip, &error)) << error;
        ASSERT_TRUE(ge_test::writeFile(*dir / "alsoft.conf", "[general]\nchannels = stereo\nsample-type = int16\n"
                                                             "frequency = 44100\n[wave]\nfile = " +
                                                                 *dir / "sound.wav" + "\n"));
        ::setenv(kMovieSoundFolder, dir->path().c_str(), 1);
    }
    const std::string folder = std::getenv(kMovieSoundFolder);
    EXPECT_EXIT(playTheMovieThroughTheWaveOutput(folder), testing::ExitedWithCode(0), "");
    ::unsetenv(kMovieSoundFolder);

    std::string error;
    const std::vector<int16_t> heard = readStereoWave(folder + "sound.wav", &error);
    ASSERT_FALSE(heard.empty()) << error;
    const ToneHeard tone = listenForTone(heard);
    const int toneBlocks = tone.toneBlocks, firstTone = tone.firstTone, lastTone = tone.lastTone;
    const size_t blocks = tone.blocks, block = kToneBlock;
    std::vector<size_t> spacings = tone.spacings;
    // The output plays in real time beside a decoder on a busy machine (under a sanitizer the
    // movie may take most of the time played to start): once it sounds, most of what is played
    // is the tone, whatever comes late.
    ASSERT_GE(toneBlocks, 4) << "of " << blocks << " blocks";
    EXPECT_GE(toneBlocks, (lastTone - firstTone + 1) * 6 / 10) << "from block " << firstTone << " to " << lastTone;
    // The pitch comes from the spacing of the crossings in blocks at the tone's level: the
    // middle half of the spacings, so a gap where the decoder came late, or the pause inside a
    // block, does not count as a long half-period.
    ASSERT_GE(spacings.size(), 4u);
    std::sort(spacings.begin(), spacings.end());
    double middle = 0;
    const size_t from = spacings.size() / 4, to = spacings.size() - spacings.size() / 4;
    for (size_t i = from; i < to; ++i) middle += static_cast<double>(spacings[i]);
    middle /= static_cast<double>(to - from);
    EXPECT_NEAR(44100 / (2 * middle), 660, 20);
    const size_t quietFrom = (static_cast<size_t>(lastTone) + 2) * block;
    EXPECT_GE(heard.size() / 2 - quietFrom, static_cast<size_t>(0.3 * 44100)) << "too little after the pause";
    for (size_t i = quietFrom; i < heard.size() / 2; ++i) ASSERT_LE(std::abs(heard[2 * i]), 2) << "at frame " << i;
}

} // namespace movie_player_controller_test
