// sound::CDAudioManager: the process-wide owner of the simple audio engine's sound: the sound
// engine for effects and two long audio source channels (channel 0 the background music). It
// picks the audio-session category from its mode, keeps OpenAL alive across audio-session
// interruptions and, when asked, follows the application leaving and regaining the foreground.
// Main thread; the class operations are locked, because the asynchronous creation makes the
// manager on an operation-queue thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/CDLongAudioSource.h"
#include "platform/host/AudioSession.h"

namespace sound {

class CDSoundEngine;

enum : int {
    kCDModeEffectsOnly = 0,
    kCDModeEffectsPlusMusic = 1,
    kCDModeEffectsPlusMusicIfNoOtherAudio = 2,  // the default
    kCDModeMediaPlayback = 3,
    kCDModePlayAndRecord = 4,
};
enum : int { kCDManagerUninitialised = 0, kCDManagerInitialising = 1, kCDManagerInitialised = 2 };
enum : int { kCDResignNone = 0, kCDResignPauseAndRestore = 1, kCDResignStop = 2 };
enum : int { kASC_Left = 0, kASC_Right = 1 };
constexpr int kCDLongAudioSourceChannels = 2;

// Posted (no object) on the thread that made the shared manager.
extern const char* const kCDN_AudioManagerInitialised;

class CDAudioManager : public CDLongAudioSourceDelegate, private host::AudioSessionDelegate {
public:
    // The shared manager, made on first use in the configured mode (2 unless configure was
    // called).
    static CDAudioManager* sharedManager();
    // The shared manager when there is one; never makes it.
    static CDAudioManager* existingManager();
    static int sharedManagerState();
    // The mode of the manager made next.
    static void configure(int mode);
    // Only while there is no manager and none is being made: makes it on an operation-queue
    // thread.
    static void initAsynchronously(int mode);
    // Releases the shared manager (waiting for an asynchronous creation first).
    static void end();
    // How audioSessionResumed waits between activation attempts; empty restores the real
    // sleep (tests).
    static void setRetrySleep(std::function<void(double seconds)> sleep);

    // One per process: a second while one exists is a programming error and aborts.
    explicit CDAudioManager(int mode);
    ~CDAudioManager() override;
    CDAudioManager(const CDAudioManager&) = delete;
    CDAudioManager& operator=(const CDAudioManager&) = delete;

    // Decides the category and whether music may play, and applies the category.
    void setMode(int mode);
    int mode() const { return mode_; }
    bool isOtherAudioPlaying() const;
    // No output route (or an empty one).
    bool isDeviceMuted() const;
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    const std::string& audioSessionCategory() const { return audioSessionCategory_; }
    bool audioSessionActive() const { return audioSessionActive_; }

    CDSoundEngine* soundEngine() const { return soundEngine_.get(); }
    CDLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    // Channels 0 and 1; null for any other.
    CDLongAudioSource* audioSourceForChannel(int channel) const;
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    void preloadBackgroundMusic(const std::string& filePath);
    // Loads channel 0, loops for ever or plays once, and plays unless music is off or muted.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Called when channel 0 comes to the end of its file; an empty selector means none. The
    // listener is not retained.
    void setBackgroundMusicCompletionListener(const void* listener, std::function<void()> selector);
    const void* backgroundMusicCompletionListener() const { return completionListener_; }
    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;

    // Behaviour 0, 1 or 2; with autoHandle the application's notifications are observed.
    void setResignBehavior(int behavior, bool autoHandle);
    int resignBehavior() const { return resignBehavior_; }
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    bool resigned() const { return resigned_; }

    // Audio-session interruptions.
    void beginInterruption() override;
    void endInterruption() override;
    void audioSessionInterrupted();
    // Activates the session, trying up to 10 more times 0.5 s apart, then makes the sound
    // engine's context current when none is.
    void audioSessionResumed();
    // A play failed with no context current.
    void badAlContextHandler();
    bool interrupted() const { return interrupted_; }

private:
    std::unique_ptr<CDSoundEngine> soundEngine_;
    std::vector<std::unique_ptr<CDLongAudioSource>> audioSourceChannels_;
    CDLongAudioSource* backgroundMusic_ = nullptr;  // channel 0
    std::string audioSessionCategory_;
    int mode_ = kCDModeEffectsPlusMusicIfNoOtherAudio;
    const void* completionListener_ = nullptr;
    std::function<void()> completionSelector_;
    bool willPlayBackgroundMusic_ = false;
    bool mute_ = false;
    bool resigned_ = false;
    bool interrupted_ = false;
    bool audioSessionActive_ = false;
    bool enabled_ = true;
    bool isObservingAppEvents_ = false;
    int resignBehavior_ = kCDResignNone;
};

} // namespace sound
