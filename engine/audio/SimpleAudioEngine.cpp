// sound::SimpleAudioEngine: the built-in instance, the installable stand-in, and forwarding
// with resolved paths to the shared engine. Main thread.
#include "audio/SimpleAudioEngine.h"

#include <cmath>
#include <string>

#include "audio/PlatformSimpleAudioEngine.h"
#include "base/FileUtils.h"
#include "base/Log.h"

namespace sound {

namespace {
SimpleAudioEngine* g_simpleAudioBuiltIn = nullptr;
SimpleAudioEngine* g_simpleAudioInstalled = nullptr;

// The base constructor is protected, so the built-in instance needs a subclass; it overrides
// nothing.
class BuiltInSimpleAudioEngine : public SimpleAudioEngine {};

// Asked for afresh on each call rather than cached, so a call after end() gets a new engine. Even
// a query such as getEffectsVolume makes the engine when there is none.
PlatformSimpleAudioEngine* simpleShared() { return PlatformSimpleAudioEngine::sharedEngine(); }

std::string simpleFullPath(const char* filePath) {
    return ge::FileUtils::getInstance()->fullPathForFilename(filePath ? filePath : "");
}

// The full path of a sound about to be played; a sound that cannot play is said, naming the
// file or the missing name, since all the player hears is silence.
std::string simplePlayedPath(const char* filePath, const char* call) {
    // Covers null and "" alike; the empty path returned still goes on to the engine.
    if (!filePath || !*filePath) {
        ge::logWarning("%s: no sound file given (nil or empty)", call);
        return std::string();
    }
    std::string fullPath = simpleFullPath(filePath);
    // Only warns: the path is passed on regardless. The message shows the name the caller gave,
    // not the resolved path.
    if (!ge::FileUtils::getInstance()->isFileExist(fullPath)) ge::logWarning("%s: no sound file \"%s\"", call, filePath);
    return fullPath;
}

float simpleClampVolume(float volume) {
    // NaN needs its own test, since both comparisons are false for it and it would fall through
    // unchanged. 1.5 gives 1, -0.2 gives 0 and 0.3 stays 0.3.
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
    simpleShared()->preloadBackgroundMusic(simpleFullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    // The warning names the call playMusic, the name scripts use for this operation.
    simpleShared()->playBackgroundMusic(simplePlayedPath(filePath, "playMusic"), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) { simpleShared()->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { simpleShared()->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { simpleShared()->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { simpleShared()->rewindBackgroundMusic(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return simpleShared()->willPlayBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return simpleShared()->isBackgroundMusicPlaying(); }

float SimpleAudioEngine::getBackgroundMusicVolume() { return simpleShared()->backgroundMusicVolume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamping happens here only; the platform engine passes a volume on as it gets it.
    simpleShared()->setBackgroundMusicVolume(simpleClampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() { return simpleShared()->effectsVolume(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { simpleShared()->setEffectsVolume(simpleClampVolume(volume)); }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain) {
    // Unlike the volumes, pitch, pan and gain are forwarded unclamped.
    return simpleShared()->playEffect(simplePlayedPath(filePath, "playEffect"), loop, pitch, pan, gain);
}

// Here and in resumeEffect and stopEffect, soundId is the value playEffect returned, an OpenAL
// source name, not a sound id of the buffer table.
void SimpleAudioEngine::pauseEffect(unsigned int soundId) { simpleShared()->pauseEffect(soundId); }

void SimpleAudioEngine::pauseAllEffects() { simpleShared()->pauseAllEffects(); }

void SimpleAudioEngine::resumeEffect(unsigned int soundId) { simpleShared()->resumeEffect(soundId); }

void SimpleAudioEngine::resumeAllEffects() { simpleShared()->resumeAllEffects(); }

void SimpleAudioEngine::stopEffect(unsigned int soundId) { simpleShared()->stopEffect(soundId); }

void SimpleAudioEngine::stopAllEffects() { simpleShared()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* filePath) { simpleShared()->preloadEffect(simpleFullPath(filePath)); }

// Resolves the name as preloadEffect does, so both hand the buffer manager a full path.
void SimpleAudioEngine::unloadEffect(const char* filePath) { simpleShared()->unloadEffect(simpleFullPath(filePath)); }

} // namespace sound
