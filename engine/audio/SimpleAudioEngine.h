// sound::SimpleAudioEngine: the audio facade the lobby, the readers and the game scripts play
// through: one background music stream and short effects, named by file. Each call resolves
// the file through the file utilities and goes on to the shared PlatformSimpleAudioEngine. A
// subclass installed with setInstance takes the calls instead (tests). Main thread.
#pragma once

namespace sound {

class SimpleAudioEngine {
public:
    // The installed instance, or the built-in one made on first use.
    static SimpleAudioEngine* getInstance();
    // Deletes the built-in instance (an installed one is only forgotten), then ends the shared
    // engine with its audio manager, sound engine and buffer manager.
    static void end();
    // Routes every later getInstance to engine (not owned); null goes back to the built-in one.
    static void setInstance(SimpleAudioEngine* engine);

    virtual ~SimpleAudioEngine();

    // Loads the music into channel 0 without playing it.
    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The flag has no effect: the music data stays.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    // Whether the audio manager's mode lets music play (no other application playing audio).
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Both volumes are clamped to 0..1; a value that is not a number becomes 1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);

    // The OpenAL source name that plays the effect, or kCDPlayRefused (0xFEEDBAB: the file
    // cannot be loaded, or playing is refused) or kCDNoFreeSource (0xFEEDFAC).
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    // Handles go to the sound engine unchecked: a result code only records an OpenAL error.
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    // The names scripts know the music operations and end by; each is the operation above.
    static void destroyInstance() { end(); }
    void preloadMusic(const char* filePath) { preloadBackgroundMusic(filePath); }
    void playMusic(const char* filePath, bool loop = false) { playBackgroundMusic(filePath, loop); }
    void stopMusic(bool releaseData = false) { stopBackgroundMusic(releaseData); }
    void pauseMusic() { pauseBackgroundMusic(); }
    void resumeMusic() { resumeBackgroundMusic(); }
    void rewindMusic() { rewindBackgroundMusic(); }
    bool willPlayMusic() { return willPlayBackgroundMusic(); }
    bool isMusicPlaying() { return isBackgroundMusicPlaying(); }
    float getMusicVolume() { return getBackgroundMusicVolume(); }
    void setMusicVolume(float volume) { setBackgroundMusicVolume(volume); }

protected:
    SimpleAudioEngine();
};

} // namespace sound
