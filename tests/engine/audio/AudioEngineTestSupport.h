// The newer audio engine's test fixture: sound files in a temporary folder, a scheduler pump
// that waits for the loader threads, and a clean facade after every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "base/Director.h"
#include "base/Clock.h"
#include "base/Scheduler.h"
#include "engine/audio/AudioTestFiles.h"
#include "platform/host/AudioDevice.h"

namespace ge_test {

class AudioEngineTestBase : public testing::Test {
protected:
    using AudioEngine = ge::experimental::AudioEngine;

    void TearDown() override {
        AudioEngine::end();
        ge::setClock(nullptr);
        AudioEngine::setMaxAudioInstance(32);
        // Starts handed to the main thread for the engine just ended must find it gone.
        ge::Director::getInstance()->getScheduler()->update(0.05f);
        host::AudioDevice::setOpener(nullptr);
    }

    static ge::experimental::AudioEngineImpl* impl() { return AudioEngine::implementation(); }

    // One scheduler tick of 0.05 s (the engine's update and the starts from the loaders).
    static void tick() { ge::Director::getInstance()->getScheduler()->update(0.05f); }

    // Ticks until done() holds, for at most seconds of real time.
    template <class Done>
    static bool pumpUntil(Done done, double seconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            tick();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    static bool playing(int id) {
        return pumpUntil([id] { return AudioEngine::getState(id) == AudioEngine::kStatePlaying; });
    }

    // A mono 16-bit WAV of the given length at 44.1 kHz.
    std::string monoWav(const std::string& name, double seconds) {
        WavLayout layout;
        const std::string path = dir_ / name;
        EXPECT_TRUE(writeWav(path, layout, constantPcm16(static_cast<size_t>(seconds * 44100), 1)));
        return path;
    }

    // What the block printed to standard error: the engine's warnings, without their prefix.
    template <class Block>
    static std::string printed(Block block) {
        testing::internal::CaptureStderr();
        block();
        fflush(stderr);
        std::string text = testing::internal::GetCapturedStderr();
        static const std::string kPrefix = "warning: ";
        for (size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at))
            if (at == 0 || text[at - 1] == '\n') text.erase(at, kPrefix.size());
            else at += kPrefix.size();
        return text;
    }

    TempDir dir_;
};

} // namespace ge_test
