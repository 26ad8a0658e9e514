// The long audio source: loading, the play/pause/stop flags, and the player's callbacks.
#include "audio/CDLongAudioSource.h"

#include "audio/CDAudioManager.h"
#include "audio/CDUtilities.h"
#include "base/MainThreadHandOff.h"

namespace sound {

CDLongAudioSource::CDLongAudioSource() = default;

CDLongAudioSource::~CDLongAudioSource() {
    if (player_) player_->setDelegate(nullptr);
}

void CDLongAudioSource::load(const std::string& filePath) {
    if (state_ == kLASLoaded && filePath == filePath_) {
        // The same file again: from its beginning, playing.
        pause();
        rewind();
    } else {
        if (player_) player_->setDelegate(nullptr);
        player_.reset();
        filePath_ = filePath;
        const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
        long error = 0;
        // The end is told on the main thread, through the scheduler's queue.
        player_ = host::AudioFilePlayer::create(path, &error, [](std::function<void()> task) {
            ge::MainThreadHandOff::performInMainThread(task);
        });
        if (player_) {
            player_->prepareToPlay();
            player_->setDelegate(this);
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        }
        // Without a player the source stays silent: every later call finds nothing to drive.
    }
    if (player_) {
        player_->setVolume(mute_ ? 0.0f : volume_);
        player_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = kLASLoaded;
}

void CDLongAudioSource::play() {
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    stopped_ = false;
    if (player_) player_->play();
}

void CDLongAudioSource::stop() {
    paused_ = false;
    stopped_ = true;
    if (player_) player_->stop();
}

void CDLongAudioSource::pause() {
    paused_ = true;
    if (player_) player_->pause();
}

void CDLongAudioSource::rewind() {
    paused_ = false;
    if (player_) {
        player_->setCurrentTime(0);
        // A disabled source refuses every way of starting.
        if (enabled_) player_->play();
    }
    stopped_ = false;
}

void CDLongAudioSource::resume() {
    if (stopped_) return;
    paused_ = false;
    if (player_ && enabled_) player_->play();
}

bool CDLongAudioSource::isPlaying() const { return state_ != kLASInit && player_ && player_->isPlaying(); }

void CDLongAudioSource::setVolume(float volume) {
    volume_ = volume;
    if (state_ != kLASInit && !mute_ && player_) player_->setVolume(volume);
}

void CDLongAudioSource::setMute(bool mute) {
    if (mute == mute_) return;
    if (player_) player_->setVolume(mute ? 0.0f : volume_);
    mute_ = mute;
}

void CDLongAudioSource::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (!enabled && player_) {
        player_->pause();
        player_->setCurrentTime(0);
    }
}

void CDLongAudioSource::setNumberOfLoops(int64_t loops) {
    if (player_) player_->setNumberOfLoops(loops);
    numberOfLoops_ = loops;
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(host::AudioFilePlayer&, bool) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(host::AudioFilePlayer&) {}

void CDLongAudioSource::audioPlayerEndInterruption(host::AudioFilePlayer& player) {
    // The flags are not consulted: what the interruption paused plays again, unless it is the
    // music and the manager's mode keeps music off.
    CDAudioManager* manager = CDAudioManager::existingManager();
    if (backgroundMusic_ && manager && !manager->willPlayBackgroundMusic()) return;
    player.play();
}

} // namespace sound
