// host::AudioDevice: the one OpenAL device and context of the process, shared by both audio
// engines and counted by its holders (alcMakeContextCurrent is process-wide, so two contexts
// would leave one engine's names pointing into the other's). The opener is the seam that
// picks the device: the default output in production; a failing opener, OpenAL Soft's null
// driver (ALSOFT_DRIVERS=null) or its loopback device in tests. Main thread, except that a
// holder may be released on the thread that held it last.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace host {

class AudioDevice {
public:
    struct Opened {
        ALCdevice* device = nullptr;
        std::vector<ALCint> contextAttributes;  // without the closing 0
        bool loopback = false;
    };
    using Opener = std::function<Opened(int mixerRate)>;

    // The shared device and context, opened on the first call while nobody holds them; null
    // when no device or context opens, which is logged once (again after a device opened or
    // the opener changed). The context is not made current here.
    static std::shared_ptr<AudioDevice> acquire(int mixerRate);
    // An empty opener goes back to openDefault. Takes effect at the next opening.
    static void setOpener(Opener opener);

    // The default output device, mixing at mixerRate. The libraries probe quietly: no output
    // is an expected case, which acquire logs once as "sound is off".
    static Opened openDefault(int mixerRate);
    // Runs probe with ALSA's error printing off and OpenAL Soft's log off unless the user set
    // its level (ALSOFT_LOGLEVEL).
    static void quietProbe(const std::function<void()>& probe);
    // OpenAL Soft's loopback device: 16-bit stereo at mixerRate, rendered on demand.
    static Opened openLoopback(int mixerRate);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }
    // Mixes frames of 16-bit stereo from a loopback device into buffer; false on any other.
    bool renderSamples(int16_t* buffer, int frames);

private:
    AudioDevice() = default;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
};

} // namespace host
