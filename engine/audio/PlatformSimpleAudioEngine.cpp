// The simple audio engine's shared object: forwarding to the audio manager and the sound engine.
#include "audio/PlatformSimpleAudioEngine.h"

#include <atomic>
#include <mutex>

#include "audio/CDAudioManager.h"
#include "audio/CDBufferManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDUtilities.h"

namespace sound {

namespace {
// Holds the process-wide engine object and passes its calls on: music to the audio manager,
// effects to the manager's sound engine. An effect's path is first turned into a sound id by the
// buffer manager, and that id is then played. The mutex guards the shared pointer while it is
// made, read or ended, but not the calls made through it. Little is kept here beyond the music
// file name and the mute and enabled flags; volumes live in the objects below.
std::mutex g_simpleEngineMutex;
PlatformSimpleAudioEngine* g_simpleEngine = nullptr;
// Separate from the pointer because the constructor is public: an object made directly never sets
// g_simpleEngine, yet must still count as the one instance.
std::atomic<bool> g_simpleEngineAllocated{false};
// Every effect plays in the single group made at start-up.
constexpr int kSimpleEffectsSourceGroup = 0;
} // namespace

PlatformSimpleAudioEngine* PlatformSimpleAudioEngine::sharedEngine() {
    std::lock_guard<std::mutex> lock(g_simpleEngineMutex);
    // The constructor runs with the lock held, and the mutex is not recursive, so nothing it calls
    // may come back to sharedEngine or existingEngine.
    if (!g_simpleEngine) g_simpleEngine = new PlatformSimpleAudioEngine();
    return g_simpleEngine;
}

PlatformSimpleAudioEngine* PlatformSimpleAudioEngine::existingEngine() {
    std::lock_guard<std::mutex> lock(g_simpleEngineMutex);
    return g_simpleEngine;
}

void PlatformSimpleAudioEngine::end() {
    std::lock_guard<std::mutex> lock(g_simpleEngineMutex);
    if (g_simpleEngine) {
        // Both objects are about to go with the manager, so the pointers are cleared before it
        // ends; bufferManager_ lasts until the delete below.
        g_simpleEngine->audioManager_ = nullptr;
        g_simpleEngine->soundEngine_ = nullptr;
    }
    // Runs even when no shared engine exists, so a manager made on its own is ended too.
    CDAudioManager::end();
    delete g_simpleEngine;
    g_simpleEngine = nullptr;
}

PlatformSimpleAudioEngine::PlatformSimpleAudioEngine() {
    // exchange returns the previous value: the first instance gets false and passes true on, a
    // second gets true, passes false and aborts.
    CDUtilities::assertFirstInstance(!g_simpleEngineAllocated.exchange(true));
    audioManager_ = CDAudioManager::sharedManager();
    // The order matters: the sound engine comes from the manager, and the buffer manager is built
    // on the sound engine.
    soundEngine_ = audioManager_->soundEngine();
    bufferManager_ = std::make_unique<CDBufferManager>(soundEngine_);
}

// Lets a new instance be constructed after end() without tripping the check.
PlatformSimpleAudioEngine::~PlatformSimpleAudioEngine() { g_simpleEngineAllocated = false; }

void PlatformSimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
    audioManager_->preloadBackgroundMusic(filePath);
}

// Loops by default, unlike the SimpleAudioEngine facade, whose loop argument defaults to false.
void PlatformSimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }

void PlatformSimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
    // Recorded before the manager is asked to play, so the name is kept whether or not playback
    // starts.
    backgroundMusicFile_ = filePath;
    audioManager_->playBackgroundMusic(filePath, loop);
}

void PlatformSimpleAudioEngine::stopBackgroundMusic() {
    backgroundMusicFile_.clear();
    audioManager_->stopBackgroundMusic();
}

void PlatformSimpleAudioEngine::pauseBackgroundMusic() { audioManager_->pauseBackgroundMusic(); }

void PlatformSimpleAudioEngine::resumeBackgroundMusic() { audioManager_->resumeBackgroundMusic(); }

void PlatformSimpleAudioEngine::rewindBackgroundMusic() { audioManager_->rewindBackgroundMusic(); }

bool PlatformSimpleAudioEngine::isBackgroundMusicPlaying() const { return audioManager_->isBackgroundMusicPlaying(); }

bool PlatformSimpleAudioEngine::willPlayBackgroundMusic() const { return audioManager_->willPlayBackgroundMusic(); }

float PlatformSimpleAudioEngine::backgroundMusicVolume() const { return audioManager_->backgroundMusic()->volume(); }

void PlatformSimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    audioManager_->backgroundMusic()->setVolume(volume);
}

// Effects volume is the sound engine's master gain, separate from the gain given to a single
// playEffect.
float PlatformSimpleAudioEngine::effectsVolume() const { return soundEngine_->masterGain(); }

void PlatformSimpleAudioEngine::setEffectsVolume(float volume) { soundEngine_->setMasterGain(volume); }

ALuint PlatformSimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
    // Neutral values: normal pitch, centred pan, full gain.
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

ALuint PlatformSimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                             float gain) {
    const int soundId = bufferManager_->bufferForFile(filePath, true);
    // Without a sound id the sound engine is not called; the caller gets the same code as for a
    // refused play.
    if (soundId == kCDNoSoundId) return kCDPlayRefused;
    return soundEngine_->playSound(soundId, kSimpleEffectsSourceGroup, pitch, pan, gain, loop);
}

void PlatformSimpleAudioEngine::stopEffect(ALuint soundHandle) { soundEngine_->stopSound(soundHandle); }

void PlatformSimpleAudioEngine::pauseEffect(ALuint soundHandle) { soundEngine_->pauseSound(soundHandle); }

void PlatformSimpleAudioEngine::resumeEffect(ALuint soundHandle) { soundEngine_->resumeSound(soundHandle); }

void PlatformSimpleAudioEngine::pauseAllEffects() { soundEngine_->pauseAllSounds(); }

void PlatformSimpleAudioEngine::resumeAllEffects() { soundEngine_->resumeAllSounds(); }

void PlatformSimpleAudioEngine::stopAllEffects() { soundEngine_->stopAllSounds(); }

// The same lookup playEffect makes, with the id dropped, so a failed load is not reported to the
// caller.
void PlatformSimpleAudioEngine::preloadEffect(const std::string& filePath) { bufferManager_->bufferForFile(filePath, true); }

// Takes the file path, not the handle playEffect returned.
void PlatformSimpleAudioEngine::unloadEffect(const std::string& filePath) {
    bufferManager_->releaseBufferForFile(filePath);
}

CDSoundSource* PlatformSimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
    const int soundId = bufferManager_->bufferForFile(filePath, true);
    if (soundId == kCDNoSoundId) return nullptr;
    return soundEngine_->soundSourceForSound(soundId, kSimpleEffectsSourceGroup);
}

void PlatformSimpleAudioEngine::setMute(bool mute) {
    // Only a change reaches the manager. The flag records what was last set here, so muting the
    // manager directly does not show in mute().
    if (mute == mute_) return;
    mute_ = mute;
    audioManager_->setMute(mute);
}

void PlatformSimpleAudioEngine::setEnabled(bool enabled) {
    // enabled_ starts true, so a first setEnabled(true) does nothing.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    audioManager_->setEnabled(enabled);
}

} // namespace sound
