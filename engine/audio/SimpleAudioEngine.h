// sound::SimpleAudioEngine: the audio facade the lobby and the game scripts play through.
// So far it keeps what was asked (current music, effect ids) without an output device; a
// subclass installed with setInstance can take the calls. Main thread only.
#pragma once

#include <string>

namespace sound {

class SimpleAudioEngine {
public:
    // The installed instance, or the built-in one made on first use.
    static SimpleAudioEngine* getInstance();
    // Releases the built-in instance (at exit); an installed one is only forgotten.
    static void end();
    // Routes every later getInstance to engine (not owned); null goes back to the built-in one.
    static void setInstance(SimpleAudioEngine* engine);

    virtual ~SimpleAudioEngine();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    // Whether other audio would keep the music from playing; never, without a device.
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);

    // An id for the effect (never 0); 0 for no file.
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

protected:
    SimpleAudioEngine();

private:
    std::string musicFile_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    unsigned int lastEffectId_ = 0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

} // namespace sound
