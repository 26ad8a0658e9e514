// The shared OpenAL device and context and the device openers.
#include "platform/host/AudioDevice.h"

#include <AL/alext.h>

#include <mutex>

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

} // namespace

std::shared_ptr<AudioDevice> AudioDevice::acquire(int mixerRate) {
    std::lock_guard<std::mutex> lock(audioDeviceMutex());
    if (auto existing = audioDeviceShared().lock()) return existing;
    Opened opened = audioDeviceOpener() ? audioDeviceOpener()(mixerRate) : openDefault(mixerRate);
    if (!opened.device) return nullptr;
    opened.contextAttributes.push_back(0);
    ALCcontext* context = alcCreateContext(opened.device, opened.contextAttributes.data());
    if (!context) {
        alcCloseDevice(opened.device);
        return nullptr;
    }
    std::shared_ptr<AudioDevice> made(new AudioDevice());
    made->device_ = opened.device;
    made->context_ = context;
    made->loopback_ = opened.loopback;
    audioDeviceShared() = made;
    return made;
}

void AudioDevice::setOpener(Opener opener) {
    std::lock_guard<std::mutex> lock(audioDeviceMutex());
    audioDeviceOpener() = std::move(opener);
}

AudioDevice::Opened AudioDevice::openDefault(int mixerRate) {
    Opened opened;
    opened.device = alcOpenDevice(nullptr);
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
