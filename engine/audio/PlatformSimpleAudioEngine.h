// sound::PlatformSimpleAudioEngine: the shared object behind the simple audio facade: music on
// the audio manager's channel 0, effects on the sound engine in source group 0 with a sound id
// per file from the buffer manager. Main thread; the shared object is made and ended under a
// class-wide lock.
#pragma once

#include <AL/al.h>

#include <memory>
#include <string>

namespace sound {

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;
class CDSoundSource;

class PlatformSimpleAudioEngine {
public:
    // Made on first use, with the shared audio manager (made too when needed).
    static PlatformSimpleAudioEngine* sharedEngine();
    // The shared object when there is one; never makes it.
    static PlatformSimpleAudioEngine* existingEngine();
    // Ends the audio manager (and with it the sound engine), then releases the buffer manager
    // and the shared object. A later sharedEngine makes all of them again.
    static void end();

    // One per process: a second while one exists is a programming error and aborts.
    PlatformSimpleAudioEngine();
    ~PlatformSimpleAudioEngine();
    PlatformSimpleAudioEngine(const PlatformSimpleAudioEngine&) = delete;
    PlatformSimpleAudioEngine& operator=(const PlatformSimpleAudioEngine&) = delete;

    void preloadBackgroundMusic(const std::string& filePath);
    // Without a loop flag the music loops.
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    // The full path of the music last started, until it is stopped; empty when none.
    const std::string& backgroundMusicFile() const { return backgroundMusicFile_; }
    bool willPlayBackgroundMusic() const;
    float backgroundMusicVolume() const;
    void setBackgroundMusicVolume(float volume);
    float effectsVolume() const;
    void setEffectsVolume(float volume);

    // The OpenAL source name that plays the effect, or kCDPlayRefused / kCDNoFreeSource.
    ALuint playEffect(const std::string& filePath, bool loop);
    ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    // Handles go to the sound engine unchecked.
    void stopEffect(ALuint soundHandle);
    void pauseEffect(ALuint soundHandle);
    void resumeEffect(ALuint soundHandle);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source of group 0 held for the caller with the file's buffer attached, or null.
    CDSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    CDAudioManager* audioManager() const { return audioManager_; }
    CDSoundEngine* soundEngine() const { return soundEngine_; }
    CDBufferManager* bufferManager() const { return bufferManager_.get(); }

private:
    CDAudioManager* audioManager_;  // the shared manager; ended by end()
    CDSoundEngine* soundEngine_;    // the manager's
    std::unique_ptr<CDBufferManager> bufferManager_;
    std::string backgroundMusicFile_;
    bool mute_ = false;
    bool enabled_ = true;
};

} // namespace sound
