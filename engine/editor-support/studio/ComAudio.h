// studio::ComAudio: a node's sound: a file, a loop flag, and the music and effect operations of
// the one process-wide simple audio engine (a component owns no channel: stopping "its" music
// stops whatever music plays). Main thread only.
#pragma once

#include <string>

#include "2d/node/Component.h"

namespace studio {

class ComAudio : public ge::Component {
public:
    static ComAudio* create();
    // The object factory's creator ("ComAudio").
    static ge::Ref* createInstance();

    ~ComAudio() override = default;

    bool init() override;
    void onEnter() override;
    // Leaving the stage stops the music (releasing its data) and every effect.
    void onExit() override;
    // Reads a scene record (a ComponentSerializeSource): "GEBackgroundAudio" preloads and starts
    // the music at once, "GEComAudio" preloads the effect.
    bool serialize(void* record) override;
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool b) override { enabled = b; }

    void end();
    void preloadBackgroundMusic(const char* path);
    void playBackgroundMusic(const char* path, bool loop);
    void playBackgroundMusic(const char* path);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char* path, bool loop);
    unsigned int playEffect(const char* path);
    unsigned int playEffect();
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);

    void setFile(const char* path) { filePath = path ? path : ""; }
    const char* getFile() const { return filePath.c_str(); }
    void setLoop(bool loop) { this->loop = loop; }
    bool isLoop() const { return loop; }

protected:
    ComAudio();

    std::string filePath;
    bool loop = false;
};

} // namespace studio
