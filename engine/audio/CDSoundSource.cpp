// A held source of the sound engine: its OpenAL properties and play state.
#include "audio/CDSoundSource.h"

#include "audio/CDSoundEngine.h"

namespace sound {

// Wraps one OpenAL source name: the methods make the AL call, then check() moves the AL error into
// lastError_. Attaching a buffer and asking its duration go through engine_ instead, which is null
// once the engine has gone first. Mute is built on gain, with preMuteGain_ holding the real value
// while the AL gain is 0.
CDSoundSource::CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine* engine)
    : sourceId_(sourceId), sourceIndex_(sourceIndex), engine_(engine) {
    // Drops any error left by earlier calls, so check() reports only the gain read.
    alGetError();
    alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
    check();
}

CDSoundSource::~CDSoundSource() {
    if (engine_) engine_->forgetSoundSource(this);
}

bool CDSoundSource::check() {
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

float CDSoundSource::pitch() {
    ALfloat value = 0.0f;
    alGetSourcef(sourceId_, AL_PITCH, &value);
    check();
    return value;
}

void CDSoundSource::setPitch(float pitch) {
    alSourcef(sourceId_, AL_PITCH, pitch);
    check();
}

float CDSoundSource::gain() {
    // The AL gain is 0 while muted, so the stored one is reported.
    if (mute_) return preMuteGain_;
    ALfloat value = 0.0f;
    alGetSourcef(sourceId_, AL_GAIN, &value);
    check();
    return value;
}

void CDSoundSource::setGain(float gain) {
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    alSourcef(sourceId_, AL_GAIN, gain);
    check();
}

float CDSoundSource::pan() {
    ALfloat x = 0.0f, y = 0.0f, z = 0.0f;
    alGetSource3f(sourceId_, AL_POSITION, &x, &y, &z);
    check();
    return x;
}

void CDSoundSource::setPan(float pan) {
    alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
    check();
}

bool CDSoundSource::looping() {
    ALint value = 0;
    alGetSourcei(sourceId_, AL_LOOPING, &value);
    check();
    return value != 0;
}

void CDSoundSource::setLooping(bool looping) {
    alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    check();
}

bool CDSoundSource::isPlaying() {
    ALint state = 0;
    alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
    check();
    return state == AL_PLAYING;
}

bool CDSoundSource::play() {
    if (!enabled_) return false;
    alSourcePlay(sourceId_);
    if (check()) return true;
    // Reached only after a failed play; plain refusal while disabled posts nothing.
    CDSoundEngine::postBadContextIfNone();
    return false;
}

bool CDSoundSource::stop() {
    alSourceStop(sourceId_);
    return check();
}

bool CDSoundSource::pause() {
    alSourcePause(sourceId_);
    return check();
}

bool CDSoundSource::rewind() {
    alSourceRewind(sourceId_);
    return check();
}

void CDSoundSource::setSoundId(int soundId) {
    if (engine_) engine_->attachBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds() const { return engine_ ? engine_->bufferDurationInSeconds(soundId_) : -1.0f; }

void CDSoundSource::setMute(bool mute) {
    // A repeated mute would run setGain(0) with mute_ already set, overwriting preMuteGain_ with
    // 0.
    if (mute == mute_) return;
    if (mute) {
        preMuteGain_ = gain();
        setGain(0.0f);
        // Set last, so setGain(0) above still reaches OpenAL: gain 0.8 is saved, the source goes
        // to 0.
        mute_ = true;
    } else {
        // Cleared first, or setGain would only store the gain and leave the source silent.
        mute_ = false;
        setGain(preMuteGain_);
    }
}

void CDSoundSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again does not restart the sound.
    if (!enabled_) stop();
}

} // namespace sound
