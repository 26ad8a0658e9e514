// The fixture of the audio manager and simple audio engine tests: a fresh audio session, a
// scheduler published as the main thread's queue while the test runs (the end of a music file
// arrives through it), small MP3 and WAV files, and everything ended afterwards. OpenAL Soft's
// null output plays in real time.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "audio/CDAudioManager.h"
#include "audio/PlatformSimpleAudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "engine/audio/AudioTestFiles.h"
#include "engine/base/MainThreadHandOffTestSupport.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/AudioSession.h"
#include "platform/host/NotificationCenter.h"

class AudioManagerFixture : public testing::Test {
protected:
    void SetUp() override {
        host::AudioSession::shared().reset();
        scheduler_ = new ge::Scheduler();
        published_.reset(new ge_test::PublishedQueue(scheduler_));
        ASSERT_TRUE(ge_test::writeMp3(dir_ / "one.mp3", 1));                   // 1 s mono
        ASSERT_TRUE(ge_test::writeMp3(dir_ / "two.mp3", 2));                   // 1 s stereo
        ASSERT_TRUE(ge_test::writeMp3(dir_ / "short.mp3", 2, 44100, 13230));  // 0.3 s stereo
        ge_test::WavLayout mono;
        ASSERT_TRUE(ge_test::writeWav(dir_ / "click.wav", mono, ge_test::patternBytes(8820)));
        ASSERT_TRUE(ge_test::writeWav(dir_ / "horn.wav", mono, ge_test::patternBytes(4410)));
    }

    void TearDown() override {
        sound::SimpleAudioEngine::end();
        sound::CDAudioManager::end();
        sound::CDAudioManager::setRetrySleep(nullptr);
        host::AudioDevice::setOpener(nullptr);
        host::NotificationCenter::defaultCenter().reset();
        host::AudioSession::shared().reset();
        published_.reset();
        scheduler_->release();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    std::string path(const std::string& name) const { return dir_ / name; }

    // Runs the main thread's queue until done() holds or the time is up.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            scheduler_->update(0);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        scheduler_->update(0);
        return done();
    }

    static void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

    ge_test::TempDir dir_;
    ge::Scheduler* scheduler_ = nullptr;
    std::unique_ptr<ge_test::PublishedQueue> published_;
};
