// The streaming file player on OpenAL Soft's null output, which plays in real time: refusals,
// pause and stop keeping the position, seeking, loop counts and the end told on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <AL/alext.h>

#include "engine/audio/AudioTestFiles.h"
#include "engine/base/StdoutCapture.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/AudioFilePlayer.h"
#include "platform/host/AudioSession.h"
#include "platform/host/ExtAudioFile.h"

using host::AudioFilePlayer;

namespace {

void playerSleep(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Stands in for the scheduler's function queue: tasks wait until the test thread runs them.
class PlayerMainQueue {
public:
    AudioFilePlayer::MainThreadDispatch dispatch() {
        return [this](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }
    void drain() {
        std::vector<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& t : tasks) t();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

struct PlayerEndRecorder : host::AudioFilePlayerDelegate {
    int finished = 0;
    int began = 0;
    int ended = 0;
    std::thread::id finishedOn;
    void audioPlayerDidFinishPlaying(AudioFilePlayer&, bool) override {
        ++finished;
        finishedOn = std::this_thread::get_id();
    }
    void audioPlayerBeginInterruption(AudioFilePlayer&) override { ++began; }
    void audioPlayerEndInterruption(AudioFilePlayer&) override { ++ended; }
};

class AudioFilePlayerTest : public testing::Test {
protected:
    void SetUp() override {
        host::AudioSession::shared().reset();
        ASSERT_TRUE(ge_test::writeMp3(dir_ / "one.mp3", 1));               // 1 s mono
        ASSERT_TRUE(ge_test::writeMp3(dir_ / "short.mp3", 2, 44100, 13230));  // 0.3 s stereo
    }

    std::shared_ptr<AudioFilePlayer> make(const std::string& name) {
        long error = 1;
        auto player = AudioFilePlayer::create(dir_ / name, &error, queue_.dispatch());
        EXPECT_TRUE(player) << name << " error " << error;
        if (player) player->setDelegate(&recorder_);
        return player;
    }

    // Runs the main queue until the recorder heard the end, or the time is up.
    bool waitForEnd(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            queue_.drain();
            if (recorder_.finished) return true;
            playerSleep(0.01);
        }
        return false;
    }

    ge_test::TempDir dir_;
    PlayerMainQueue queue_;
    PlayerEndRecorder recorder_;
};

TEST_F(AudioFilePlayerTest, refusesFilesItCannotPlay) {
    ge_test::WavLayout three;
    three.channels = 3;
    ASSERT_TRUE(ge_test::writeWav(dir_ / "three.wav", three, ge_test::patternBytes(600)));
    ASSERT_TRUE(ge_test::writeFile(dir_ / "noise.mp3", std::string(3000, '\x55')));
    // An 8 KB file whose header states a rate no output plays: its buffers would be sized by it.
    ge_test::WavLayout fast;
    fast.rate = 0x7FFFFFFF;
    ASSERT_TRUE(ge_test::writeWav(dir_ / "fast.wav", fast, ge_test::patternBytes(8000)));
    const struct {
        const char* name;
        long error;
    } cases[] = {
        {"missing.mp3", host::kExtAudioFileOpenError},
        {"noise.mp3", host::kExtAudioFileFormatError},
        {"three.wav", host::kAudioFilePlayerChannelsError},
        {"fast.wav", host::kExtAudioFileRateError},
    };
    for (const auto& c : cases) {
        long error = 0;
        std::shared_ptr<AudioFilePlayer> player;
        getest::captureStderr([&] { player = AudioFilePlayer::create(dir_ / c.name, &error); });
        EXPECT_FALSE(player) << c.name;
        EXPECT_EQ(c.error, error) << c.name;
    }
    host::AudioDevice::setOpener([](int) { return host::AudioDevice::Opened(); });
    long error = 0;
    EXPECT_FALSE(AudioFilePlayer::create(dir_ / "one.mp3", &error));
    EXPECT_EQ(host::kAudioFilePlayerNoOutputError, error);
    host::AudioDevice::setOpener(nullptr);
}

TEST_F(AudioFilePlayerTest, pauseAndStopKeepThePositionAndSeekingMovesIt) {
    auto player = make("one.mp3");
    ASSERT_TRUE(player);
    EXPECT_NEAR(1.0, player->duration(), 0.01);
    EXPECT_TRUE(player->prepareToPlay());
    EXPECT_DOUBLE_EQ(0.0, player->currentTime());
    ASSERT_TRUE(player->play());
    EXPECT_TRUE(player->isPlaying());
    playerSleep(0.3);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    const double paused = player->currentTime();
    // Loose bounds: a loaded machine mixes late and wakes late.
    EXPECT_GT(paused, 0.05);
    EXPECT_LT(paused, 0.95);
    playerSleep(0.15);
    EXPECT_DOUBLE_EQ(paused, player->currentTime());

    player->play();
    playerSleep(0.1);
    player->stop();
    const double stopped = player->currentTime();
    EXPECT_GT(stopped, paused);
    EXPECT_FALSE(player->isPlaying());
    playerSleep(0.1);
    EXPECT_DOUBLE_EQ(stopped, player->currentTime());

    player->setCurrentTime(0.5);
    EXPECT_NEAR(0.5, player->currentTime(), 0.001);
    player->setCurrentTime(7.0);
    EXPECT_NEAR(1.0, player->currentTime(), 0.01);
    player->setCurrentTime(-1.0);
    EXPECT_DOUBLE_EQ(0.0, player->currentTime());

    player->setVolume(0.25f);
    EXPECT_FLOAT_EQ(0.25f, player->volume());
    ALfloat gain = 0;
    auto device = host::AudioDevice::acquire(44100);  // the player's own, shared
    ASSERT_TRUE(device);
    alcMakeContextCurrent(device->context());
    alGetSourcef(player->sourceName(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.25f, gain);
    // Stopped before its end: no end is told.
    queue_.drain();
    EXPECT_EQ(0, recorder_.finished);
}

TEST_F(AudioFilePlayerTest, theNaturalEndIsToldOnTheMainQueueAndRewindsThePlayer) {
    auto player = make("short.mp3");
    ASSERT_TRUE(player);
    player->setNumberOfLoops(1);  // twice through: about 0.6 s
    const auto start = std::chrono::steady_clock::now();
    player->play();
    ASSERT_TRUE(waitForEnd(3.0));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(took, 0.5);
    EXPECT_EQ(std::this_thread::get_id(), recorder_.finishedOn);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_DOUBLE_EQ(0.0, player->currentTime());
    EXPECT_EQ(1, recorder_.finished);
}

TEST_F(AudioFilePlayerTest, loopingForEverKeepsPlayingPastTheEnd) {
    auto player = make("short.mp3");
    ASSERT_TRUE(player);
    player->setNumberOfLoops(-1);
    player->play();
    EXPECT_FALSE(waitForEnd(1.0));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->currentTime(), 0.31);
}

TEST_F(AudioFilePlayerTest, anInterruptionPausesAPlayingPlayerAndTellsOnlyItsDelegate) {
    auto player = make("one.mp3");
    ASSERT_TRUE(player);
    PlayerEndRecorder idleRecorder;
    auto idle = make("short.mp3");
    ASSERT_TRUE(idle);
    idle->setDelegate(&idleRecorder);
    player->play();
    playerSleep(0.1);
    host::AudioSession::shared().beginInterruption();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(1, recorder_.began);
    host::AudioSession::shared().endInterruption();
    EXPECT_EQ(1, recorder_.ended);
    EXPECT_EQ(0, idleRecorder.began + idleRecorder.ended);
    EXPECT_FALSE(idle->isPlaying());
    player->play();
    player.reset();
    // A player that is gone hears nothing more.
    host::AudioSession::shared().beginInterruption();
    EXPECT_EQ(1, recorder_.began);
}

// On the loopback device the mix advances only as the test renders it, sample for sample:
// a looped file of constant level must come out without a single silent frame at the wraps.
TEST_F(AudioFilePlayerTest, loopsFollowEachOtherWithoutAGap) {
    ge_test::WavLayout mono;
    std::string level;
    for (int i = 0; i < 4410; ++i) ge_test::wavPut(level, 12000, 2, false);  // 0.1 s
    ASSERT_TRUE(ge_test::writeWav(dir_ / "level.wav", mono, level));
    host::AudioDevice::setOpener(host::AudioDevice::openLoopback);
    {
        auto device = host::AudioDevice::acquire(44100);
        ASSERT_TRUE(device);
        auto player = make("level.wav");
        ASSERT_TRUE(player);
        player->setNumberOfLoops(-1);
        player->play();
        std::vector<int16_t> mix(2 * 441);
        int silent = 0, frames = 0;
        // 1.5 s in steps of 10 ms. The mix runs faster than real time, so each step first waits
        // (on a loaded machine, as long as it takes) until the decode thread has refilled at
        // least two of its 0.1 s buffers: a gap the test hears is then the player's, not the
        // scheduler's.
        static const auto setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        ASSERT_NE(setThreadContext, nullptr);
        auto buffersAhead = [&] {
            setThreadContext(device->context());
            ALint queued = 0, processed = 0;
            alGetSourcei(player->sourceName(), AL_BUFFERS_QUEUED, &queued);
            alGetSourcei(player->sourceName(), AL_BUFFERS_PROCESSED, &processed);
            setThreadContext(nullptr);
            return queued - processed;
        };
        for (int step = 0; step < 150; ++step) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (buffersAhead() < 2 && std::chrono::steady_clock::now() < giveUp) playerSleep(0.001);
            ASSERT_TRUE(device->renderSamples(mix.data(), 441));
            for (int f = 0; f < 441; ++f, ++frames)
                if (frames > 64 && (std::abs(mix[2 * f]) < 1000 || std::abs(mix[2 * f + 1]) < 1000)) ++silent;
            playerSleep(0.002);
        }
        EXPECT_EQ(0, silent);
        EXPECT_TRUE(player->isPlaying());
        // Fifteen times round a 0.1 s file: back near its start.
        EXPECT_LT(player->currentTime(), 0.1);
    }
    host::AudioDevice::setOpener(nullptr);
}

} // namespace
