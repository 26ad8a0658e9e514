// Loading the sound engine's buffers in the background: every file tried in order, the
// progress in equal steps to exactly 1 (also past a file that fails), then the notification;
// the main thread plays from the buffer table while a load grows it (checked under TSan/ASan).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "audio/CDAsynchBufferLoader.h"
#include "audio/CDSoundEngine.h"
#include "engine/audio/AudioTestFiles.h"
#include "platform/host/NotificationCenter.h"

namespace {

using namespace sound;

class CDAsynchBufferLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        host::NotificationCenter::defaultCenter().addObserver(
            this, kCDN_AsynchLoadComplete, nullptr, [this](const host::Notification&) {
                progressAtPost_ = engine_.asynchLoadProgress();
                postedOn_ = std::this_thread::get_id();
                ++posted_;
            });
    }
    void TearDown() override { host::NotificationCenter::defaultCenter().removeObserver(this); }

    // Loads the requests and watches the progress until the notification; the values seen.
    std::set<float> load(const std::vector<CDBufferLoadRequest>& requests) {
        std::set<float> seen;
        engine_.loadBuffersAsynchronously(requests);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (posted_ == 0 && std::chrono::steady_clock::now() < end) seen.insert(engine_.asynchLoadProgress());
        seen.insert(engine_.asynchLoadProgress());
        return seen;
    }

    CDSoundEngine engine_;
    ge_test::TempDir dir_;
    std::atomic<int> posted_{0};
    std::atomic<float> progressAtPost_{-1.0f};
    std::thread::id postedOn_;
};

TEST_F(CDAsynchBufferLoaderTest, raisesTheProgressInQuartersToOneAlsoPastAFailedFile) {
    std::vector<CDBufferLoadRequest> requests;
    for (int i = 0; i < 4; ++i) {
        const std::string path = dir_ / ("s" + std::to_string(i) + ".wav");
        // The third file is missing.
        if (i != 2) {
            ASSERT_TRUE(ge_test::writeWav(path, ge_test::WavLayout(), ge_test::constantPcm16(44100, 1)));
        }
        requests.emplace_back(10 + i, path);
    }
    const std::set<float> seen = load(requests);
    ASSERT_EQ(1, posted_.load());
    EXPECT_EQ(1.0f, progressAtPost_.load());
    EXPECT_NE(std::this_thread::get_id(), postedOn_);
    for (float p : seen) EXPECT_TRUE(p == 0.0f || p == 0.25f || p == 0.5f || p == 0.75f || p == 1.0f) << p;
    EXPECT_EQ(1.0f, engine_.asynchLoadProgress());
    EXPECT_TRUE(engine_.validateBufferId(10));
    EXPECT_TRUE(engine_.validateBufferId(11));
    EXPECT_EQ(kCDBufferFailed, engine_.bufferInfo(12)->bufferState);
    EXPECT_TRUE(engine_.validateBufferId(13));
}

TEST_F(CDAsynchBufferLoaderTest, playingWhileALoadGrowsTheBufferTableReadsOnlyWholeRecords) {
    const std::string path = dir_ / "short.wav";
    ASSERT_TRUE(ge_test::writeWav(path, ge_test::WavLayout(), ge_test::constantPcm16(441, 1)));
    ASSERT_TRUE(engine_.loadBuffer(0, path));
    ASSERT_TRUE(engine_.defineSourceGroups(std::vector<int>{8}.data(), 1));
    // Ids far past the initial table make the loader grow it several times.
    std::vector<CDBufferLoadRequest> requests;
    for (int i = 0; i < 40; ++i) requests.emplace_back(64 + i * 16, path);
    const int first = engine_.bufferTotal();
    engine_.loadBuffersAsynchronously(requests);
    int plays = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // At least one play, even when a busy machine lets the loader finish before the first one.
    do {
        EXPECT_TRUE(engine_.validateBufferId(0));
        EXPECT_GT(engine_.bufferDurationInSeconds(0), 0.0f);
        const ALuint played = engine_.playSound(0, 0, 1.0f, 0.0f, 0.0f, false);
        if (played != kCDNoFreeSource && played != kCDPlayRefused) ++plays;
    } while (posted_ == 0 && std::chrono::steady_clock::now() < end);
    ASSERT_EQ(1, posted_.load());
    EXPECT_GT(plays, 0);
    EXPECT_GT(engine_.bufferTotal(), first);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(engine_.validateBufferId(64 + i * 16)) << i;
}

TEST_F(CDAsynchBufferLoaderTest, anEmptyListEndsAtOneAtOnce) {
    load({});
    EXPECT_EQ(1, posted_.load());
    EXPECT_EQ(1.0f, engine_.asynchLoadProgress());
}

TEST_F(CDAsynchBufferLoaderTest, theEngineWaitsForItsLoaderWhenItGoes) {
    std::vector<CDBufferLoadRequest> requests;
    const std::string path = dir_ / "long.wav";
    ASSERT_TRUE(ge_test::writeWav(path, ge_test::WavLayout(), ge_test::constantPcm16(441000, 1)));
    for (int i = 0; i < 8; ++i) requests.emplace_back(i, path);
    {
        CDSoundEngine engine;
        engine.loadBuffersAsynchronously(requests);
    }
    // Gone only after its loader posted (the observer reads this fixture's engine, not that one).
    EXPECT_EQ(1, posted_.load());
}

} // namespace
