// The shared OpenAL device and context and the device openers.
#include "platform/host/AudioDevice.h"

#include <AL/alext.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "base/Log.h"

namespace host {

namespace {

std::mutex& audioDeviceMutex() {
    static std::mutex m;
    return m;
}

std::weak_ptr<AudioDevice>& audioDeviceShared() {
    static std::weak_ptr<AudioDevice> shared;
    return shared;
}

AudioDevice::Opener& audioDeviceOpener() {
    static AudioDevice::Opener opener;
    return opener;
}

// The output's absence is said once until a device opens again or the opener changes.
bool& audioDeviceAbsenceSaid() {
    static bool said = false;
    return said;
}

// ALSA's error handler, which libasound prints through by default.
using AudioDeviceAlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                            const char* fmt, ...);
using AudioDeviceAlsaSetHandler = int (*)(AudioDeviceAlsaErrorHandler handler);

void audioDeviceAlsaSilent(const char*, int, const char*, int, const char*, ...) {}

// libasound as OpenAL Soft loads it (the same library object), or null where it is missing.
AudioDeviceAlsaSetHandler audioDeviceAlsaSetHandler() {
    static AudioDeviceAlsaSetHandler set = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        return alsa ? reinterpret_cast<AudioDeviceAlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))
                    : nullptr;
    }();
    return set;
}

} // namespace

void AudioDevice::quietProbe(const std::function<void()>& probe) {
    // OpenAL Soft reads its log level when it first starts; a user who set one keeps it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    AudioDeviceAlsaSetHandler set = audioDeviceAlsaSetHandler();
    if (set) set(audioDeviceAlsaSilent);
    probe();
    // ALSA's later messages (an output that fails while playing) are not probing.
    if (set) set(nullptr);
}

std::shared_ptr<AudioDevice> AudioDevice::acquire(int mixerRate) {
    std::lock_guard<std::mutex> lock(audioDeviceMutex());
    if (auto existing = audioDeviceShared().lock()) return existing;
    Opened opened = audioDeviceOpener() ? audioDeviceOpener()(mixerRate) : openDefault(mixerRate);
    // Expected on a machine without sound: the program goes on silently.
    auto absent = [] {
        if (!audioDeviceAbsenceSaid()) {
            audioDeviceAbsenceSaid() = true;
            ge::logWarning("host: no sound output device opened; sound is off");
        }
        return nullptr;
    };
    if (!opened.device) return absent();
    opened.contextAttributes.push_back(0);
    ALCcontext* context = alcCreateContext(opened.device, opened.contextAttributes.data());
    if (!context) {
        alcCloseDevice(opened.device);
        return absent();
    }
    std::shared_ptr<AudioDevice> made(new AudioDevice());
    made->device_ = opened.device;
    made->context_ = context;
    made->loopback_ = opened.loopback;
    audioDeviceShared() = made;
    audioDeviceAbsenceSaid() = false;
    return made;
}

void AudioDevice::setOpener(Opener opener) {
    std::lock_guard<std::mutex> lock(audioDeviceMutex());
    audioDeviceOpener() = std::move(opener);
    audioDeviceAbsenceSaid() = false;
}

AudioDevice::Opened AudioDevice::openDefault(int mixerRate) {
    Opened opened;
    quietProbe([&opened] { opened.device = alcOpenDevice(nullptr); });
    if (mixerRate > 0) opened.contextAttributes = {ALC_FREQUENCY, mixerRate};
    return opened;
}

AudioDevice::Opened AudioDevice::openLoopback(int mixerRate) {
    Opened opened;
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!openLoop) return opened;
    opened.device = openLoop(nullptr);
    opened.contextAttributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                ALC_FREQUENCY, mixerRate > 0 ? mixerRate : 44100};
    opened.loopback = true;
    return opened;
}

AudioDevice::~AudioDevice() {
    // The last holder is gone: a later acquire opens afresh.
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool AudioDevice::renderSamples(int16_t* buffer, int frames) {
    if (!loopback_ || !buffer || frames <= 0) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    if (!render) return false;
    render(device_, buffer, frames);
    return true;
}

} // namespace host
