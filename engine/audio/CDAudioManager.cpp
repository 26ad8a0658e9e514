// The audio manager: the shared instance and its creation, modes and the audio session,
// channel 0 as background music, interruptions and the application's foreground changes.
#include "audio/CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "audio/CDSoundEngine.h"
#include "audio/CDUtilities.h"
#include "platform/host/Application.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/OperationQueue.h"

namespace sound {

// Keeps the one sound manager alive and turns outside events into calls on the sound engine and
// the long audio channels. Creation, look-up and release share one mutex-guarded pointer, with an
// atomic state beside it for callers that must not wait. The constructor applies the mode, builds
// the engine and then the channels. Afterwards setMode decides willPlayBackgroundMusic_, which the
// music calls and the return to the foreground consult. Session callbacks and bad-context
// notifications meet in audioSessionInterrupted and audioSessionResumed, paired by interrupted_;
// resigned_ pairs the foreground changes in the same way.
const char* const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

namespace {

// Class-wide state, under one lock.
std::mutex g_cdManagerMutex;
// Read and written under g_cdManagerMutex. The pointer owns the manager: end detaches it and
// deletes it.
CDAudioManager* g_cdSharedManager = nullptr;
// Written under the lock, read without it: a state query must not wait for a creation.
std::atomic<int> g_cdManagerState{kCDManagerUninitialised};
int g_cdConfiguredMode = kCDModeEffectsPlusMusicIfNoOtherAudio;
bool g_cdConfigured = false;
std::unique_ptr<host::OperationQueue> g_cdInitQueue;
// Set by the constructor and cleared by the destructor, outside the lock (sharedManager holds
// it while constructing).
std::atomic<bool> g_cdManagerAllocated{false};

std::function<void(double)>& cdRetrySleep() {
    static std::function<void(double)> sleep;
    return sleep;
}

void cdSleepBeforeRetry(double seconds) {
    if (cdRetrySleep())
        cdRetrySleep()(seconds);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

CDAudioManager* CDAudioManager::sharedManager() {
    CDAudioManager* manager;
    bool made = false;
    {
        std::lock_guard<std::mutex> lock(g_cdManagerMutex);
        if (!g_cdSharedManager) {
            const int mode = g_cdConfigured ? g_cdConfiguredMode : kCDModeEffectsPlusMusicIfNoOtherAudio;
            // The constructor runs with the lock held, so nothing it calls may ask for
            // sharedManager or existingManager on this thread: the mutex is not recursive.
            g_cdSharedManager = new CDAudioManager(mode);
            g_cdManagerState = kCDManagerInitialised;
            made = true;
        }
        manager = g_cdSharedManager;
    }
    // Posted after the lock is let go, so an observer may ask for the manager.
    if (made) host::NotificationCenter::defaultCenter().post(kCDN_AudioManagerInitialised);
    return manager;
}

CDAudioManager* CDAudioManager::existingManager() {
    std::lock_guard<std::mutex> lock(g_cdManagerMutex);
    return g_cdSharedManager;
}

int CDAudioManager::sharedManagerState() { return g_cdManagerState; }

void CDAudioManager::configure(int mode) {
    std::lock_guard<std::mutex> lock(g_cdManagerMutex);
    g_cdConfiguredMode = mode;
    g_cdConfigured = true;
}

void CDAudioManager::initAsynchronously(int mode) {
    // A creation under way holds the manager's lock while the device opens: a call meanwhile is
    // told by the state alone and returns at once instead of waiting for the device.
    int expected = kCDManagerUninitialised;
    // The exchange lets one caller move the state from uninitialised to initialising. In either
    // later state the call ends here and its mode is dropped.
    if (!g_cdManagerState.compare_exchange_strong(expected, kCDManagerInitialising)) return;
    std::lock_guard<std::mutex> lock(g_cdManagerMutex);
    g_cdConfiguredMode = mode;
    g_cdConfigured = true;
    g_cdInitQueue = std::make_unique<host::OperationQueue>();
    // The operation needs the lock held here, so it cannot read the mode before both configuration
    // values are stored.
    g_cdInitQueue->addOperation([] { CDAudioManager::sharedManager(); });
}

// Works in three steps: let the queue finish, detach the pointer under the lock, delete the
// detached manager. The configured mode is kept, so a later sharedManager call builds with it
// again. Without a manager the delete does nothing.
void CDAudioManager::end() {
    std::unique_ptr<host::OperationQueue> queue;
    {
        std::lock_guard<std::mutex> lock(g_cdManagerMutex);
        queue = std::move(g_cdInitQueue);
    }
    // The creation takes the lock itself: wait for it without holding it.
    queue.reset();
    CDAudioManager* manager;
    {
        std::lock_guard<std::mutex> lock(g_cdManagerMutex);
        manager = g_cdSharedManager;
        g_cdSharedManager = nullptr;
        g_cdManagerState = kCDManagerUninitialised;
    }
    // With the pointer cleared and the lock released, a call to existingManager during the
    // destructor gets null instead of blocking.
    delete manager;
}

void CDAudioManager::setRetrySleep(std::function<void(double)> sleep) { cdRetrySleep() = std::move(sleep); }

CDAudioManager::CDAudioManager(int mode) {
    // exchange returns the previous value: false for the first instance, so the check receives
    // true; a second instance finds true and the check receives false.
    CDUtilities::assertFirstInstance(!g_cdManagerAllocated.exchange(true));
    // Interruptions arrive as beginInterruption and endInterruption.
    host::AudioSession::shared().setDelegate(this);
    mode_ = mode;
    setMode(mode);
    soundEngine_ = std::make_unique<CDSoundEngine>();
    for (int channel = 0; channel < kCDLongAudioSourceChannels; ++channel) {
        auto source = std::make_unique<CDLongAudioSource>();
        // The mark matters after a player interruption: a source that carries it does not restart
        // itself while the mode keeps music off.
        source->setBackgroundMusic(channel == kASC_Left);
        audioSourceChannels_.push_back(std::move(source));
    }
    backgroundMusic_ = audioSourceChannels_[kASC_Left].get();
    backgroundMusic_->setDelegate(this);
    host::NotificationCenter::defaultCenter().addObserver(
        this, kCDN_BadAlContext, nullptr, [this](const host::Notification&) { badAlContextHandler(); });
    // The session is activated on the first interruption's end, not here.
}

// The order counts. Music is stopped while backgroundMusic_ still points at channel 0, and the
// observers, whose handlers capture this, are removed before the channels they use are destroyed.
CDAudioManager::~CDAudioManager() {
    stopBackgroundMusic();
    soundEngine_.reset();
    host::NotificationCenter::defaultCenter().removeObserver(this);
    // If another object has since become the session's delegate, its registration is left alone.
    if (host::AudioSession::shared().delegate() == this) host::AudioSession::shared().setDelegate(nullptr);
    audioSessionSetActive(false);
    backgroundMusic_ = nullptr;
    audioSourceChannels_.clear();
    // Cleared at the end of the body, so a new manager passes the constructor's check only after
    // this one has let go of its engine and channels.
    g_cdManagerAllocated = false;
}

// The named cases fix category and music permission outright. The default branch takes mode 2 and
// any unlisted value and decides by what is playing at that moment, so the same mode can give a
// different answer on the next call. Music already running is not stopped here; the permission is
// read by later calls.
void CDAudioManager::setMode(int mode) {
    mode_ = mode;
    switch (mode) {
    case kCDModeEffectsOnly:
        audioSessionCategory_ = host::kAudioSessionCategoryAmbient;
        willPlayBackgroundMusic_ = false;
        break;
    case kCDModeEffectsPlusMusic:
        audioSessionCategory_ = host::kAudioSessionCategorySoloAmbient;
        willPlayBackgroundMusic_ = true;
        break;
    case kCDModeMediaPlayback:
        audioSessionCategory_ = host::kAudioSessionCategoryPlayback;
        willPlayBackgroundMusic_ = true;
        break;
    case kCDModePlayAndRecord:
        audioSessionCategory_ = host::kAudioSessionCategoryPlayAndRecord;
        willPlayBackgroundMusic_ = true;
        break;
    default:
        // Music of another application keeps playing and ours stays off.
        if (isOtherAudioPlaying()) {
            audioSessionCategory_ = host::kAudioSessionCategoryAmbient;
            willPlayBackgroundMusic_ = false;
        } else {
            audioSessionCategory_ = host::kAudioSessionCategorySoloAmbient;
            willPlayBackgroundMusic_ = true;
        }
        break;
    }
    audioSessionSetCategory(audioSessionCategory_);
}

bool CDAudioManager::isOtherAudioPlaying() const { return host::AudioSession::shared().otherAudioIsPlaying() != 0; }

bool CDAudioManager::isDeviceMuted() const { return host::AudioSession::shared().routeName().empty(); }

bool CDAudioManager::audioSessionSetCategory(const std::string& category) {
    return host::AudioSession::shared().setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
    if (!host::AudioSession::shared().setActive(active)) return false;
    // Recorded only once the session has accepted the change; a refused request leaves the earlier
    // value.
    audioSessionActive_ = active;
    return true;
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(audioSourceChannels_.size())) return nullptr;
    return audioSourceChannels_[channel].get();
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    // A file that cannot be opened still yields the source, so a non-null result proves a valid
    // channel number, not a playable file.
    if (source) source->load(filePath);
    return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) { backgroundMusic_->load(filePath); }

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    backgroundMusic_->load(filePath);
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    // A start skipped because of mute is not made up for later: unmuting gives the channel its
    // volume back but does not call play.
    if (willPlayBackgroundMusic_ && !mute_) backgroundMusic_->play();
}

void CDAudioManager::stopBackgroundMusic() { backgroundMusic_->stop(); }

void CDAudioManager::pauseBackgroundMusic() { backgroundMusic_->pause(); }

void CDAudioManager::resumeBackgroundMusic() {
    // stop clears the paused flag, so a stopped track is not taken up again here; it needs a new
    // play.
    if (willPlayBackgroundMusic_ && !mute_ && backgroundMusic_->paused()) backgroundMusic_->resume();
}

void CDAudioManager::rewindBackgroundMusic() { backgroundMusic_->rewind(); }

bool CDAudioManager::isBackgroundMusicPlaying() const { return backgroundMusic_->isPlaying(); }

void CDAudioManager::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    soundEngine_->setMute(mute);
    for (auto& channel : audioSourceChannels_) channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    soundEngine_->setEnabled(enabled);
    // Disabling sends a playing channel back to the start of its file. Enabling lifts the block
    // but starts nothing.
    for (auto& channel : audioSourceChannels_) channel->setEnabled(enabled);
}

void CDAudioManager::setBackgroundMusicCompletionListener(const void* listener, std::function<void()> selector) {
    completionListener_ = listener;
    completionSelector_ = std::move(selector);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    if (completionSelector_) completionSelector_();
}

void CDAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    resignBehavior_ = behavior;
    // The behaviour is stored before this test and read when a notification arrives, so a later
    // call can change it without registering the observers twice. Passing false later does not
    // remove them.
    if (!autoHandle || isObservingAppEvents_) return;
    auto& center = host::NotificationCenter::defaultCenter();
    center.addObserver(this, host::kApplicationWillResignActiveNotification, nullptr,
                       [this](const host::Notification&) { applicationWillResignActive(); });
    center.addObserver(this, host::kApplicationDidBecomeActiveNotification, nullptr,
                       [this](const host::Notification&) { applicationDidBecomeActive(); });
    center.addObserver(this, host::kApplicationWillTerminateNotification, nullptr,
                       [this](const host::Notification&) { applicationWillTerminate(); });
    isObservingAppEvents_ = true;
}

void CDAudioManager::applicationWillResignActive() {
    resigned_ = true;
    // Set directly rather than through setMode, so mode_, audioSessionCategory_ and the music
    // permission keep their values while the application is away.
    audioSessionSetCategory(host::kAudioSessionCategoryAmbient);
    switch (resignBehavior_) {
    case kCDResignStop:
        for (auto& channel : audioSourceChannels_) channel->stop();
        break;
    case kCDResignPauseAndRestore:
        for (auto& channel : audioSourceChannels_) {
            if (channel->isPlaying()) {
                channel->setSystemPaused(true);
                host::AudioFilePlayer* player = channel->audioSourcePlayer();
                // The position is taken before the stop below. A channel playing 42.5 s into its
                // file records 42.5 and is set back there on return.
                channel->setSystemPauseLocation(player ? player->currentTime() : 0.0);
            } else {
                channel->setSystemPaused(false);
            }
            channel->stop();
        }
        break;
    default:
        break;
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    // Becoming active without an earlier resign changes nothing.
    if (!resigned_) return;
    resigned_ = false;
    // Puts back the category replaced on resigning. In mode 2 it also asks again about other
    // audio: if another application began playing meanwhile, the permission turns false and no
    // channel is restarted below.
    setMode(mode_);
    if (resignBehavior_ != kCDResignPauseAndRestore || !willPlayBackgroundMusic_) return;
    // A recorded channel starts again where it was when the application resigned.
    for (auto& channel : audioSourceChannels_) {
        if (!channel->systemPaused()) continue;
        if (host::AudioFilePlayer* player = channel->audioSourcePlayer())
            player->setCurrentTime(channel->systemPauseLocation());
        // play rather than resume, because the stop on resigning set the stopped flag and resume
        // returns at once when it is set.
        channel->play();
        // play clears this flag too, but returns before doing so on a disabled source.
        channel->setSystemPaused(false);
    }
}

void CDAudioManager::applicationWillTerminate() { stopBackgroundMusic(); }

void CDAudioManager::beginInterruption() { audioSessionInterrupted(); }

void CDAudioManager::endInterruption() { audioSessionResumed(); }

void CDAudioManager::audioSessionInterrupted() {
    // A repeated begin is ignored, so the session is deactivated and the context detached once per
    // interruption.
    if (interrupted_) return;
    interrupted_ = true;
    audioSessionSetActive(false);
    if (alcGetCurrentContext()) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void CDAudioManager::audioSessionResumed() {
    if (!interrupted_) return;
    interrupted_ = false;
    bool active = audioSessionSetActive(true);
    // The session may refuse for a moment after the other application let go.
    for (int retry = 0; !active && retry < 10; ++retry) {
        cdSleepBeforeRetry(0.5);
        active = audioSessionSetActive(true);
    }
    // Reached whether or not the activation succeeded. A context that is already current is left
    // as it is.
    if (!alcGetCurrentContext() && soundEngine_->openALContext()) {
        alcMakeContextCurrent(soundEngine_->openALContext());
        // alGetError also clears the recorded error, so a later check does not report one left
        // from before.
        alGetError();
    }
}

void CDAudioManager::badAlContextHandler() {
    // Covers an interruption whose end was not announced: the failed play itself brings the
    // session back. Outside an interruption it does nothing.
    if (interrupted_ && !alcGetCurrentContext()) audioSessionResumed();
}

} // namespace sound
