// The newer engine's streamed playing, rendered through OpenAL Soft's loopback device at the
// file's own rate, 0.1 s (one streaming buffer) at a time: time keeping, seeking, pausing,
// gapless looping and the end of a file that does not loop.
#include <AL/al.h>

#include <cstdlib>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "engine/audio/AudioEngineTestSupport.h"

namespace {

using ge::experimental::AudioEngine;

constexpr int kRate = 96000;
constexpr int kStepFrames = kRate / 10;

class AudioPlayerTest : public ge_test::AudioEngineTestBase {
protected:
    void SetUp() override {
        host::AudioDevice::setOpener([](int) { return host::AudioDevice::openLoopback(kRate); });
        // 3 s of stereo at 96 kHz is past 1 MiB, so it streams. The last 0.5 s is louder, so
        // the rendered sound shows where the file ends and starts again.
        ge_test::WavLayout layout;
        layout.channels = 2;
        layout.rate = kRate;
        path_ = dir_ / "long.wav";
        ASSERT_TRUE(ge_test::writeWav(path_, layout,
                                      ge_test::constantPcm16(kRate * 5 / 2, 2, 4000) +
                                          ge_test::constantPcm16(kRate / 2, 2, 12000)));
    }

    int start(bool loop) {
        const int id = AudioEngine::play2d(path_, loop);
        EXPECT_TRUE(playing(id));
        EXPECT_TRUE(impl()->player(id) && impl()->player(id)->isStreamed());
        EXPECT_EQ(3, queued(id));
        return id;
    }

    static ALint processed(int id) {
        ALint n = 0;
        alGetSourcei(impl()->source(id), AL_BUFFERS_PROCESSED, &n);
        return n;
    }
    static ALint queued(int id) {
        ALint n = 0;
        alGetSourcei(impl()->source(id), AL_BUFFERS_QUEUED, &n);
        return n;
    }

    // Renders 0.1 s and waits until the streaming thread has refilled what was played (while it
    // still streams); the mean level of the left channel, and whether any sample was silent.
    struct Step {
        double level = 0;
        bool silent = false;
    };
    static Step step(int id) {
        std::vector<int16_t> out(kStepFrames * 2);
        EXPECT_TRUE(host::AudioDevice::acquire(0)->renderSamples(out.data(), kStepFrames));
        waitForRefill(id);
        Step s;
        for (int i = 0; i < kStepFrames; ++i) {
            s.level += std::abs(out[2 * i]);
            if (std::abs(out[2 * i]) < 100) s.silent = true;
        }
        s.level /= kStepFrames;
        return s;
    }
    static void waitForRefill(int id) {
        for (int i = 0; i < 500; ++i) {
            ge::experimental::AudioPlayer* player = impl()->player(id);
            // Refilled: nothing played is left, and what was taken off the queue is back on it
            // (the thread unqueues a buffer before it queues it again).
            if (!player || player->reachedEnd() || (processed(id) == 0 && queued(id) == 3)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the streaming thread did not refill";
    }

    std::string path_;
};

TEST_F(AudioPlayerTest, countsATenthOfASecondPerRefilledBuffer) {
    const int id = start(false);
    EXPECT_EQ(0.0f, AudioEngine::getCurrentTime(id));
    EXPECT_FLOAT_EQ(3.0f, AudioEngine::getDuration(id));
    float expected = 0.0f;
    for (int i = 0; i < 4; ++i) {
        step(id);
        expected += 0.1f;
        EXPECT_EQ(expected, AudioEngine::getCurrentTime(id));
        EXPECT_EQ(3, queued(id));
    }
}

TEST_F(AudioPlayerTest, streamsOnASourceThatLoopedASoundBefore) {
    const std::string tone = monoWav("tone.wav", 0.5);
    const struct {
        const char* name;
        void (*free)(int id);
    } frees[] = {{"stop", [](int id) { AudioEngine::stop(id); }}, {"stopAll", [](int) { AudioEngine::stopAll(); }}};
    for (const auto& f : frees) {
        SCOPED_TRACE(f.name);
        const int looped = AudioEngine::play2d(tone, true);
        ASSERT_TRUE(playing(looped));
        const ALuint source = impl()->source(looped);
        tick();
        f.free(looped);
        // Sources are taken first-free: the streamed file gets the one that looped.
        const int id = start(false);
        ASSERT_EQ(source, impl()->source(id));
        ALint looping = -1;
        alGetSourcei(source, AL_LOOPING, &looping);
        EXPECT_EQ(AL_FALSE, looping);
        for (int i = 0; i < 3; ++i) step(id);
        EXPECT_FLOAT_EQ(0.3f, AudioEngine::getCurrentTime(id));
        AudioEngine::stop(id);
    }
}

TEST_F(AudioPlayerTest, refillsNothingWhilePaused) {
    const int id = start(false);
    step(id);
    std::vector<int16_t> out(kStepFrames * 2);
    host::AudioDevice::acquire(0)->renderSamples(out.data(), kStepFrames);
    AudioEngine::pause(id);
    const ALint waiting = processed(id);  // 1, unless the thread came first
    const float time = AudioEngine::getCurrentTime(id);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(waiting, processed(id));
    EXPECT_EQ(time, AudioEngine::getCurrentTime(id));
    AudioEngine::resume(id);
    waitForRefill(id);
    EXPECT_EQ(0, processed(id));
    EXPECT_FLOAT_EQ(0.2f, AudioEngine::getCurrentTime(id));
}

TEST_F(AudioPlayerTest, loopsFromTheEndIntoTheStartWithoutAGap) {
    const int id = start(true);
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, 3.0f));
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, 7.0f));
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, -1.0f));
    // Takes effect after the 0.3 s already queued.
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 2.75f));
    std::vector<Step> steps;
    for (int i = 0; i < 12; ++i) steps.push_back(step(id));
    const double quiet = steps[1].level;
    bool loudSeen = false, quietAfterLoud = false;
    for (size_t i = 1; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(steps[i].silent);
        if (steps[i].level > 2 * quiet) loudSeen = true;
        if (loudSeen && steps[i].level < 1.2 * quiet) quietAfterLoud = true;
    }
    EXPECT_TRUE(loudSeen);
    EXPECT_TRUE(quietAfterLoud);
    // The time went back to the start with the file.
    EXPECT_LT(AudioEngine::getCurrentTime(id), 1.0f);
    EXPECT_EQ(AudioEngine::kStatePlaying, AudioEngine::getState(id));
}

TEST_F(AudioPlayerTest, endsAfterTheQueuedBuffersWhenNotLooping) {
    const int id = start(false);
    int finished = 0;
    AudioEngine::setFinishCallback(id, [&finished](int, const std::string&) { ++finished; });
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 2.75f));
    bool endSeen = false;
    int steps = 0;
    for (; steps < 30 && !finished; ++steps) {
        step(id);
        ge::experimental::AudioPlayer* player = impl()->player(id);
        if (player && player->reachedEnd() && !endSeen) {
            endSeen = true;
            // Queued sound still plays, but the stream can no longer be made to loop.
            EXPECT_FALSE(player->setLoop(true));
            EXPECT_FALSE(player->setTime(0.5f));
            EXPECT_NE(AudioEngine::kStatePaused, AudioEngine::getState(id));
        }
        tick();
    }
    EXPECT_TRUE(endSeen);
    EXPECT_EQ(1, finished);
    // 0.3 s queued at the start, then 0.25 s from the new position.
    EXPECT_LE(steps, 8);
    EXPECT_EQ(-1, AudioEngine::getState(id));
}

} // namespace
