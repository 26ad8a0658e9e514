// sound::SimpleAudioEngine: built-in instance and the installable stand-in. Main thread only.
#include "audio/SimpleAudioEngine.h"

namespace sound {

namespace {
SimpleAudioEngine* g_simpleAudioBuiltIn = nullptr;
SimpleAudioEngine* g_simpleAudioInstalled = nullptr;

class BuiltInSimpleAudioEngine : public SimpleAudioEngine {};
} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    if (g_simpleAudioInstalled) return g_simpleAudioInstalled;
    if (!g_simpleAudioBuiltIn) g_simpleAudioBuiltIn = new BuiltInSimpleAudioEngine();
    return g_simpleAudioBuiltIn;
}

void SimpleAudioEngine::end() {
    g_simpleAudioInstalled = nullptr;
    delete g_simpleAudioBuiltIn;
    g_simpleAudioBuiltIn = nullptr;
}

void SimpleAudioEngine::setInstance(SimpleAudioEngine* engine) { g_simpleAudioInstalled = engine; }

SimpleAudioEngine::SimpleAudioEngine() = default;

SimpleAudioEngine::~SimpleAudioEngine() {
    if (g_simpleAudioInstalled == this) g_simpleAudioInstalled = nullptr;
    if (g_simpleAudioBuiltIn == this) g_simpleAudioBuiltIn = nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char*) {}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool) {
    if (!filePath || !*filePath) return;
    musicFile_ = filePath;
    musicPlaying_ = true;
    musicPaused_ = false;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    musicPlaying_ = false;
    musicPaused_ = false;
    if (releaseData) musicFile_.clear();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (musicPlaying_) musicPaused_ = true;
}

void SimpleAudioEngine::resumeBackgroundMusic() { musicPaused_ = false; }

void SimpleAudioEngine::rewindBackgroundMusic() {}

bool SimpleAudioEngine::willPlayBackgroundMusic() { return false; }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return musicPlaying_ && !musicPaused_; }

float SimpleAudioEngine::getBackgroundMusicVolume() { return musicVolume_; }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { musicVolume_ = volume; }

float SimpleAudioEngine::getEffectsVolume() { return effectsVolume_; }

void SimpleAudioEngine::setEffectsVolume(float volume) { effectsVolume_ = volume; }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool, float, float, float) {
    if (!filePath || !*filePath) return 0;
    if (++lastEffectId_ == 0) lastEffectId_ = 1;
    return lastEffectId_;
}

void SimpleAudioEngine::pauseEffect(unsigned int) {}

void SimpleAudioEngine::pauseAllEffects() {}

void SimpleAudioEngine::resumeEffect(unsigned int) {}

void SimpleAudioEngine::resumeAllEffects() {}

void SimpleAudioEngine::stopEffect(unsigned int) {}

void SimpleAudioEngine::stopAllEffects() {}

void SimpleAudioEngine::preloadEffect(const char*) {}

void SimpleAudioEngine::unloadEffect(const char*) {}

} // namespace sound
