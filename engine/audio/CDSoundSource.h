// sound::CDSoundSource: one OpenAL source of the sound engine held by a caller, which sets its
// pitch, gain, pan and looping and plays it; its source stays out of the engine's rotation
// until the object is released. Made only by CDSoundEngine. Main thread.
#pragma once

#include <AL/al.h>

#include "base/Ref.h"

namespace sound {

class CDSoundEngine;

class CDSoundSource : public ge::Ref {
public:
    float pitch();
    void setPitch(float pitch);
    // While muted setGain only stores the gain for unmuting, and gain reports it.
    float gain();
    void setGain(float gain);
    // The x of the source position: -1 left, +1 right.
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    bool play();
    bool stop();
    bool pause();
    bool rewind();

    int soundId() const { return soundId_; }
    void setSoundId(int soundId);
    float durationInSeconds() const;
    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    ALenum lastError() const { return lastError_; }
    ALuint sourceId() const { return sourceId_; }
    int sourceIndex() const { return sourceIndex_; }

private:
    friend class CDSoundEngine;
    CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine* engine);
    ~CDSoundSource() override;
    // The call's OpenAL error, kept as lastError; true without one.
    bool check();

    ALenum lastError_ = AL_NO_ERROR;
    ALuint sourceId_;
    int sourceIndex_;
    CDSoundEngine* engine_;  // not retained; cleared when the engine goes first
    int soundId_ = -1;
    float preMuteGain_ = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

} // namespace sound
