// host::MovieSound: the movie's streaming OpenAL source. Main thread.
#include "platform/host/MovieSound.h"

#include <AL/alc.h>

#include "platform/host/AudioDevice.h"

namespace host {

// A zero source_ marks a player without sound: queue(), pause(), resume() and flush() test it
// before they use device_.
MovieSound::MovieSound(int sampleRate) : sampleRate_(sampleRate), device_(AudioDevice::acquire(sampleRate)) {
    if (!device_) return;
    alcMakeContextCurrent(device_->context());
    // Clears any older error, so the check below sees only what alGenSources raised.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        device_.reset();
        return;
    }
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
}

MovieSound::~MovieSound() {
    if (!source_) return;
    alcMakeContextCurrent(device_->context());
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    reclaim();
    alDeleteSources(1, &source_);
    if (!free_.empty()) alDeleteBuffers(static_cast<ALsizei>(free_.size()), free_.data());
}

// Moves played buffers from the source to free_, where queue() picks them up again. Callers first
// check source_ and make the context current.
void MovieSound::reclaim() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (buffer) free_.push_back(buffer);
    }
}

void MovieSound::queue(const std::vector<int16_t>& samples) {
    if (!source_ || samples.size() < 2) return;
    alcMakeContextCurrent(device_->context());
    reclaim();
    ALuint buffer = 0;
    if (!free_.empty()) {
        buffer = free_.back();
        free_.pop_back();
    } else {
        alGenBuffers(1, &buffer);
    }
    // Only whole stereo pairs are passed on: 7 samples give 3 pairs, 12 bytes. OpenAL copies them,
    // so the caller's vector may go afterwards.
    alBufferData(buffer, AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>((samples.size() / 2) * 2 * sizeof(int16_t)), sampleRate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // A source that ran dry stops by itself; the next buffers start it again.
    if (!paused_ && state != AL_PLAYING) alSourcePlay(source_);
}

void MovieSound::pause() {
    // Pausing a source that is not playing does nothing, so this flag is what keeps queue() from
    // starting it.
    paused_ = true;
    if (!source_) return;
    alcMakeContextCurrent(device_->context());
    alSourcePause(source_);
}

void MovieSound::resume() {
    paused_ = false;
    if (!source_) return;
    alcMakeContextCurrent(device_->context());
    // With nothing queued, the next queue() starts the source instead.
    ALint queued = 0;
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) alSourcePlay(source_);
}

void MovieSound::flush() {
    if (!source_) return;
    alcMakeContextCurrent(device_->context());
    // Stopping marks every queued buffer processed, so reclaim() gets them all back. paused_ is
    // untouched: a seek while paused stays silent.
    alSourceStop(source_);
    reclaim();
    alSourceRewind(source_);
}

} // namespace host
