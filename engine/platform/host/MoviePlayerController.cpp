// host::MoviePlayerController: playback state and position on the run loop's clock, and the
// notifications. Main thread.
#include "platform/host/MoviePlayerController.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Timer.h"
#include "platform/host/View.h"

namespace host {

const char* const kMoviePlayerPlaybackStateDidChangeNotification = "MoviePlayerPlaybackStateDidChangeNotification";
const char* const kMoviePlayerPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerPlaybackDidFinishReasonUserInfoKey = "MoviePlayerPlaybackDidFinishReasonUserInfoKey";

namespace {

const char kFileScheme[] = "file://";

double clockNow() { return RunLoop::main().now(); }

} // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::create(const std::string& contentURL) {
    return std::make_shared<MoviePlayerController>(contentURL);
}

MoviePlayerController::MoviePlayerController(const std::string& contentURL)
    : contentURL_(contentURL), view_(View::create()), backgroundView_(View::create()) {
    view_->addSubview(backgroundView_);
}

MoviePlayerController::~MoviePlayerController() { cancelEnd(); }

bool MoviePlayerController::sourceOpens() const {
    if (failed_) return false;
    if (contentURL_.compare(0, sizeof(kFileScheme) - 1, kFileScheme) != 0) return !contentURL_.empty();
    const std::string path = contentURL_.substr(sizeof(kFileScheme) - 1);
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void MoviePlayerController::setState(MoviePlaybackState state) {
    if (state_ == state) return;
    state_ = state;
    std::shared_ptr<MoviePlayerController> hold = sharedAs<MoviePlayerController>();
    NotificationCenter::defaultCenter().post(kMoviePlayerPlaybackStateDidChangeNotification, this);
}

void MoviePlayerController::play() {
    if (state_ == MoviePlaybackState::Playing) return;
    ++commands_;
    // A movie that ran to its end starts again.
    if (duration_ > 0.0 && position_ >= duration_) position_ = 0.0;
    playStarted_ = clockNow();
    if (!sourceOpens()) {
        // Like a device player, it accepts the command and reports the failure afterwards.
        std::weak_ptr<MoviePlayerController> weak = sharedAs<MoviePlayerController>();
        const uint64_t command = commands_;
        performAfterDelay([weak, command] {
            auto self = weak.lock();
            if (self && self->commands_ == command && self->state_ == MoviePlaybackState::Playing)
                self->finish(MovieFinishReason::PlaybackError);
        }, 0);
    } else {
        scheduleEnd();
    }
    setState(MoviePlaybackState::Playing);
}

void MoviePlayerController::pause() {
    if (state_ != MoviePlaybackState::Playing) return;
    ++commands_;
    position_ = currentPlaybackTime();
    cancelEnd();
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::stop() {
    if (state_ == MoviePlaybackState::Stopped) return;
    ++commands_;
    position_ = 0.0;
    cancelEnd();
    setState(MoviePlaybackState::Stopped);
    std::shared_ptr<MoviePlayerController> hold = sharedAs<MoviePlayerController>();
    NotificationCenter::defaultCenter().post(
        kMoviePlayerPlaybackDidFinishNotification, this,
        {{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<double>(MovieFinishReason::UserExited)}});
}

double MoviePlayerController::currentPlaybackTime() const {
    if (state_ != MoviePlaybackState::Playing) return position_;
    const double at = position_ + (clockNow() - playStarted_);
    return duration_ > 0.0 ? std::min(at, duration_) : at;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    double at = seconds > 0.0 ? seconds : 0.0;  // NaN too
    if (duration_ > 0.0) at = std::min(at, duration_);
    position_ = at;
    playStarted_ = clockNow();
    if (state_ == MoviePlaybackState::Playing) scheduleEnd();
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool /*animated*/) { fullscreen_ = fullscreen; }

void MoviePlayerController::setDuration(double seconds) {
    if (state_ == MoviePlaybackState::Playing) {
        position_ = currentPlaybackTime();
        playStarted_ = clockNow();
    }
    duration_ = seconds > 0.0 ? seconds : 0.0;
    if (state_ == MoviePlaybackState::Playing) scheduleEnd();
}

void MoviePlayerController::failPlayback() {
    failed_ = true;
    if (state_ == MoviePlaybackState::Playing) finish(MovieFinishReason::PlaybackError);
}

void MoviePlayerController::scheduleEnd() {
    cancelEnd();
    if (!(duration_ > 0.0) || !sourceOpens()) return;
    std::weak_ptr<MoviePlayerController> weak = sharedAs<MoviePlayerController>();
    endTimer_ = Timer::schedule(std::max(0.0, duration_ - position_), false, [weak](Timer&) {
        if (auto self = weak.lock()) self->finish(MovieFinishReason::PlaybackEnded);
    });
}

void MoviePlayerController::cancelEnd() {
    if (endTimer_) endTimer_->invalidate();
    endTimer_.reset();
}

void MoviePlayerController::finish(MovieFinishReason reason) {
    ++commands_;
    cancelEnd();
    if (reason == MovieFinishReason::PlaybackEnded) position_ = duration_;
    std::shared_ptr<MoviePlayerController> hold = sharedAs<MoviePlayerController>();
    // The movie rests paused (a stop is the only way to the stopped state): observers tell an
    // end or a failure from a stop by it.
    setState(MoviePlaybackState::Paused);
    NotificationCenter::defaultCenter().post(
        kMoviePlayerPlaybackDidFinishNotification, this,
        {{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<double>(reason)}});
}

} // namespace host
