// The shared audio device: a missing output said once in the log (again after a device opened
// or a new opener), and the libraries' probing kept off standard error.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "engine/base/StdoutCapture.h"
#include "platform/host/AudioDevice.h"

namespace {

using host::AudioDevice;

const char* const kNoDevice = "warning: host: no sound output device opened; sound is off\n";

class AudioDeviceTest : public testing::Test {
protected:
    void TearDown() override { AudioDevice::setOpener(nullptr); }

    static AudioDevice::Opened none(int) { return AudioDevice::Opened(); }
};

TEST_F(AudioDeviceTest, saysOnceThatNoOutputOpenedUntilOneOpensOrTheOpenerChanges) {
    AudioDevice::setOpener(none);
    std::string out = getest::captureStderr([] {
        EXPECT_EQ(AudioDevice::acquire(0), nullptr);
        EXPECT_EQ(AudioDevice::acquire(44100), nullptr);
    });
    EXPECT_EQ(out, kNoDevice);

    // OpenAL Soft's null output opens; losing the output after that is news again.
    AudioDevice::setOpener([](int rate) { return AudioDevice::openDefault(rate); });
    out = getest::captureStderr([] {
        auto device = AudioDevice::acquire(0);
        EXPECT_NE(device, nullptr);
    });
    EXPECT_EQ(out, "");
    AudioDevice::setOpener(none);
    out = getest::captureStderr([] { EXPECT_EQ(AudioDevice::acquire(0), nullptr); });
    EXPECT_EQ(out, kNoDevice);
}

TEST_F(AudioDeviceTest, probingKeepsALSAsConfigurationErrorsOffStandardError) {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) GTEST_SKIP() << "no libasound here";
    using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
    auto pcmOpen = reinterpret_cast<PcmOpen>(dlsym(alsa, "snd_pcm_open"));
    ASSERT_NE(pcmOpen, nullptr);
    // An output name no configuration has: ALSA prints why it cannot open it.
    auto probe = [pcmOpen] {
        void* pcm = nullptr;
        EXPECT_LT(pcmOpen(&pcm, "ge_test_no_such_output", 0, 0), 0);
    };
    EXPECT_NE(getest::captureStderr(probe).find("ge_test_no_such_output"), std::string::npos);
    EXPECT_EQ(getest::captureStderr([&] { AudioDevice::quietProbe(probe); }), "");
    // Outside the probe ALSA speaks again.
    EXPECT_NE(getest::captureStderr(probe).find("ge_test_no_such_output"), std::string::npos);
    dlclose(alsa);
}

} // namespace
