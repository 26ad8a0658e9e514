// UIVideoViewWrapperIos: the host movie player behind the video player widget. Main thread.
#include "ui/UIVideoViewWrapperIos.h"

#include "base/FileUtils.h"
#include "platform/GEEAGLView.h"
#include "platform/host/MoviePlayerController.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/View.h"
#include "ui/UIDeviceViewFrame.h"
#include "ui/UIVideoPlayer.h"

namespace {

using host::MoviePlaybackState;
using host::MovieScalingMode;
using ge::experimental::ui::VideoPlayer;

// Drives one host movie player at a time for a VideoPlayer widget. Setting a source replaces the
// player, adds its view to the device view and subscribes to its notifications; the other commands
// go to that player and do nothing while there is none. Frame and scaling choice are kept here, so
// they outlive a change of source. In the other direction, the player's notifications are turned
// into event numbers for the widget's onPlayEvent.
MovieScalingMode videoWrapperScaling(bool keepRatio) {
    return keepRatio ? MovieScalingMode::AspectFit : MovieScalingMode::Fill;
}

} // namespace

UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* player) : videoPlayer_(player) {}

// The observers capture this object, so they must be gone before it is.
UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    releaseMoviePlayer();
    videoPlayer_ = nullptr;
}

// Does nothing without a player, so both setURL and the destructor can call it unconditionally.
void UIVideoViewWrapperIos::releaseMoviePlayer() {
    if (!moviePlayer_) return;
    // Unobserved first: the stop below must not reach the widget.
    host::NotificationCenter::defaultCenter().removeObserver(this);
    // The move leaves the member null before the stop, while the local pointer keeps the player
    // alive until its view has been removed.
    std::shared_ptr<host::MoviePlayerController> player = std::move(moviePlayer_);
    player->stop();
    player->view()->removeFromSuperview();
}

// The numbers are stored even without a player; play() applies them to one created later.
void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (moviePlayer_) moviePlayer_->view()->setFrame(host::Rect(left_, top_, width_, height_));
}

void UIVideoViewWrapperIos::setURL(int source, const std::string& path) {
    releaseMoviePlayer();

    std::string url;
    host::MovieSourceType type;
    // Any number other than Source::URL is handled as a file.
    if (source == static_cast<int>(VideoPlayer::Source::URL)) {
        url = path;
        type = host::MovieSourceType::Streaming;
    } else {
        url = "file://" + fullPathFromRelativePath(path);
        type = host::MovieSourceType::File;
    }
    moviePlayer_ = host::MoviePlayerController::create(url);
    moviePlayer_->setMovieSourceType(type);
    moviePlayer_->setAllowsAirPlay(false);
    moviePlayer_->setControlStyle(host::MovieControlStyle::Embedded);
    moviePlayer_->view()->setUserInteractionEnabled(true);
    moviePlayer_->setScalingMode(videoWrapperScaling(keepRatioEnabled_));

    if (GEEAGLView* eaglview = ge::ui::deviceView()) eaglview->addSubview(moviePlayer_->view());
    // Registering with this player as the observed object keeps other players' notifications out
    // of these handlers.
    const void* observed = moviePlayer_.get();
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    center.addObserver(this, host::kMoviePlayerPlaybackDidFinishNotification, observed,
                       [this](const host::Notification& n) { videoFinished(n); });
    center.addObserver(this, host::kMoviePlayerPlaybackStateDidChangeNotification, observed,
                       [this](const host::Notification&) { playStateChange(); });
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (moviePlayer_) moviePlayer_->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const { return moviePlayer_ && moviePlayer_->isFullscreen(); }

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (moviePlayer_) moviePlayer_->setCurrentPlaybackTime(seconds);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    if (moviePlayer_) moviePlayer_->view()->setHidden(!visible);
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    // Stored as well as applied, because setURL reads it for the next player.
    keepRatioEnabled_ = enabled;
    if (moviePlayer_) moviePlayer_->setScalingMode(videoWrapperScaling(enabled));
}

void UIVideoViewWrapperIos::play() {
    if (!moviePlayer_) return;
    // The frame may have been set before this player existed, and setURL does not apply it.
    moviePlayer_->view()->setFrame(host::Rect(left_, top_, width_, height_));
    moviePlayer_->play();
}

void UIVideoViewWrapperIos::pause() {
    if (moviePlayer_) moviePlayer_->pause();
}

void UIVideoViewWrapperIos::resume() {
    // Only a paused movie goes on; re-entering the scene must not start one that was stopped or
    // never played.
    if (moviePlayer_ && moviePlayer_->playbackState() == MoviePlaybackState::Paused) moviePlayer_->play();
}

void UIVideoViewWrapperIos::stop() {
    if (moviePlayer_) moviePlayer_->stop();
}

std::string UIVideoViewWrapperIos::fullPathFromRelativePath(const std::string& relPath) {
    return ge::FileUtils::getInstance()->fullPathForFilename(relPath);
}

void UIVideoViewWrapperIos::videoFinished(const host::Notification& /*notification*/) {
    // A stop posts a finish too; it was reported as a stop already.
    if (videoPlayer_ && moviePlayer_ && moviePlayer_->playbackState() != MoviePlaybackState::Stopped)
        videoPlayer_->onPlayEvent(static_cast<int>(VideoPlayer::EventType::COMPLETED));
}

void UIVideoViewWrapperIos::playStateChange() {
    if (!videoPlayer_ || !moviePlayer_) return;
    // The notification carries no state that is used here, so the state is read from the player
    // when the handler runs.
    switch (moviePlayer_->playbackState()) {
    case MoviePlaybackState::Stopped:
        videoPlayer_->onPlayEvent(static_cast<int>(VideoPlayer::EventType::STOPPED));
        break;
    case MoviePlaybackState::Playing:
        videoPlayer_->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PLAYING));
        break;
    case MoviePlaybackState::Paused:
        videoPlayer_->onPlayEvent(static_cast<int>(VideoPlayer::EventType::PAUSED));
        break;
    default:  // interrupted, seeking
        break;
    }
}
