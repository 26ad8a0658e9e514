// sound::SimpleAudioEngine: the built-in instance, the installable stand-in, and forwarding
// with resolved paths to the shared engine. Main thread.
#include "audio/SimpleAudioEngine.h"

#include <cmath>
#include <string>

#include "audio/PlatformSimpleAudioEngine.h"
#include "base/FileUtils.h"

namespace sound {

namespace {
SimpleAudioEngine* g_simpleAudioBuiltIn = nullptr;
SimpleAudioEngine* g_simpleAudioInstalled = nullptr;

class BuiltInSimpleAudioEngine : public SimpleAudioEngine {};

PlatformSimpleAudioEngine* shared() { return PlatformSimpleAudioEngine::sharedEngine(); }

std::string fullPath(const char* filePath) {
    return ge::FileUtils::getInstance()->fullPathForFilename(filePath ? filePath : "");
}

float clampVolume(float volume) {
    if (std::isnan(volume) || volume >= 1.0f) return 1.0f;
    if (volume <= 0.0f) return 0.0f;
    return volume;
}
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
    PlatformSimpleAudioEngine::end();
}

void SimpleAudioEngine::setInstance(SimpleAudioEngine* engine) { g_simpleAudioInstalled = engine; }

SimpleAudioEngine::SimpleAudioEngine() = default;

SimpleAudioEngine::~SimpleAudioEngine() {
    if (g_simpleAudioInstalled == this) g_simpleAudioInstalled = nullptr;
    if (g_simpleAudioBuiltIn == this) g_simpleAudioBuiltIn = nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    shared()->preloadBackgroundMusic(fullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    shared()->playBackgroundMusic(fullPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) { shared()->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { shared()->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { shared()->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { shared()->rewindBackgroundMusic(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return shared()->willPlayBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return shared()->isBackgroundMusicPlaying(); }

float SimpleAudioEngine::getBackgroundMusicVolume() { return shared()->backgroundMusicVolume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    shared()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() { return shared()->effectsVolume(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { shared()->setEffectsVolume(clampVolume(volume)); }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    return shared()->playEffect(fullPath(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) { shared()->pauseEffect(soundId); }

void SimpleAudioEngine::pauseAllEffects() { shared()->pauseAllEffects(); }

void SimpleAudioEngine::resumeEffect(unsigned int soundId) { shared()->resumeEffect(soundId); }

void SimpleAudioEngine::resumeAllEffects() { shared()->resumeAllEffects(); }

void SimpleAudioEngine::stopEffect(unsigned int soundId) { shared()->stopEffect(soundId); }

void SimpleAudioEngine::stopAllEffects() { shared()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* filePath) { shared()->preloadEffect(fullPath(filePath)); }

void SimpleAudioEngine::unloadEffect(const char* filePath) { shared()->unloadEffect(fullPath(filePath)); }

} // namespace sound
