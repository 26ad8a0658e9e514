// sound::CDLongAudioSource: one channel of the audio manager that streams a long file (music)
// through the platform's file player, with its own volume, mute, enable and loop count, and
// the pause/stop/system-pause flags the manager reads. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/AudioFilePlayer.h"

namespace sound {

class CDLongAudioSource;

class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    // The file came to its natural end (main thread).
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* /*source*/) {}
    // load: put another file in.
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* /*source*/) {}
};

enum : int { kLASInit = 0, kLASLoaded = 1 };

class CDLongAudioSource : private host::AudioFilePlayerDelegate {
public:
    CDLongAudioSource();
    ~CDLongAudioSource() override;
    CDLongAudioSource(const CDLongAudioSource&) = delete;
    CDLongAudioSource& operator=(const CDLongAudioSource&) = delete;

    // The same file again restarts it from its beginning and plays it; another file replaces
    // the player. A file the player cannot open leaves the source silent.
    void load(const std::string& filePath);
    void play();
    void stop();
    void pause();
    // Back to the start of the file, playing.
    void rewind();
    // Continues after pause; nothing after stop.
    void resume();
    bool isPlaying() const;

    float volume() const { return volume_; }
    void setVolume(float volume);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    // Disabling pauses the player and puts it back to the start of its file; play, rewind and
    // resume do not start it until the source is enabled again.
    void setEnabled(bool enabled);
    int64_t numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int64_t loops);

    host::AudioFilePlayer* audioSourcePlayer() const { return player_.get(); }
    const std::string& audioSourceFilePath() const { return filePath_; }
    CDLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }  // not owned
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
    bool paused() const { return paused_; }
    bool stopped() const { return stopped_; }
    int state() const { return state_; }

    // Set by the audio manager when the application resigns with the pause-and-restore
    // behaviour: whether the source was playing, and where.
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool systemPaused) { systemPaused_ = systemPaused; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }

private:
    void audioPlayerDidFinishPlaying(host::AudioFilePlayer& player, bool successfully) override;
    void audioPlayerBeginInterruption(host::AudioFilePlayer& player) override;
    void audioPlayerEndInterruption(host::AudioFilePlayer& player) override;

    std::shared_ptr<host::AudioFilePlayer> player_;
    std::string filePath_;
    int64_t numberOfLoops_ = 0;
    float volume_ = 1.0f;
    CDLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0;
    int state_ = kLASInit;
};

} // namespace sound
