// host::MoviePlayerController: playback state and position on the run loop's clock, the decoded
// frames and sound on each pass, and the notifications. Main thread.
#include "platform/host/MoviePlayerController.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Log.h"
#include "platform/host/ContentView.h"
#include "platform/host/MovieDecoder.h"
#include "platform/host/MovieSound.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/host/View.h"
#include "platform/host/WebView.h"

namespace host {

const char* const kMoviePlayerPlaybackStateDidChangeNotification = "MoviePlayerPlaybackStateDidChangeNotification";
const char* const kMoviePlayerPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinishNotification";
const char* const kMoviePlayerPlaybackDidFinishReasonUserInfoKey = "MoviePlayerPlaybackDidFinishReasonUserInfoKey";

namespace {

// Sound goes to OpenAL this far ahead of the picture, so the source never runs dry between passes.
constexpr double kSoundLead = 0.2;

double clockNow() { return RunLoop::main().now(); }

ContentGravity gravityFor(MovieScalingMode mode) {
    switch (mode) {
    case MovieScalingMode::Fill: return ContentGravity::Fill;
    case MovieScalingMode::AspectFill: return ContentGravity::AspectFill;
    default: return ContentGravity::AspectFit;
    }
}

} // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::create(const std::string& contentURL) {
    return std::make_shared<MoviePlayerController>(contentURL);
}

MoviePlayerController::MoviePlayerController(const std::string& contentURL)
    : contentURL_(contentURL), view_(ContentView::create()), backgroundView_(View::create()) {
    view_->addSubview(backgroundView_);
    view_->setGravity(gravityFor(scalingMode_));
}

MoviePlayerController::~MoviePlayerController() {
    if (observer_ && observedLoop_ == &RunLoop::main()) observedLoop_->removePassObserver(observer_);
    decoder_.reset();
}

void MoviePlayerController::setScalingMode(MovieScalingMode mode) {
    scalingMode_ = mode;
    view_->setGravity(gravityFor(mode));
}

void MoviePlayerController::setState(MoviePlaybackState state) {
    if (state_ == state) return;
    state_ = state;
    std::shared_ptr<MoviePlayerController> hold = sharedAs<MoviePlayerController>();
    NotificationCenter::defaultCenter().post(kMoviePlayerPlaybackStateDidChangeNotification, this);
}

void MoviePlayerController::startDecoder() {
    if (decoder_) return;
    decoder_ = std::make_unique<MovieDecoder>(contentURL_, [] {
        // The worker's news is read on the next pass; an empty task wakes a sleeping loop.
        RunLoop::main().performOnMainThread([] {});
    });
    std::weak_ptr<MoviePlayerController> weak = sharedAs<MoviePlayerController>();
    observedLoop_ = &RunLoop::main();
    observer_ = observedLoop_->addPassObserver([weak] {
        if (auto self = weak.lock()) self->update();
        return false;
    });
}

void MoviePlayerController::play() {
    if (state_ == MoviePlaybackState::Playing) return;
    ++commands_;
    startDecoder();
    // A movie that ran to its end starts again.
    if (atEnd_) {
        atEnd_ = false;
        position_ = 0.0;
        seekDecoder(0.0);
    }
    playStarted_ = clockNow();
    if (sound_) sound_->resume();
    if (failed_) {
        // Like a device player, it accepts the command and reports the failure afterwards.
        std::weak_ptr<MoviePlayerController> weak = sharedAs<MoviePlayerController>();
        const uint64_t command = commands_;
        performAfterDelay([weak, command] {
            auto self = weak.lock();
            if (self && self->commands_ == command && self->state_ == MoviePlaybackState::Playing)
                self->finish(MovieFinishReason::PlaybackError);
        }, 0);
    }
    setState(MoviePlaybackState::Playing);
}

void MoviePlayerController::pause() {
    if (state_ != MoviePlaybackState::Playing) return;
    ++commands_;
    position_ = currentPlaybackTime();
    if (sound_) sound_->pause();
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::stop() {
    if (state_ == MoviePlaybackState::Stopped) return;
    ++commands_;
    position_ = 0.0;
    atEnd_ = false;
    if (decoder_ && !failed_) seekDecoder(0.0);
    view_->clearContent();
    setState(MoviePlaybackState::Stopped);
    std::shared_ptr<MoviePlayerController> hold = sharedAs<MoviePlayerController>();
    NotificationCenter::defaultCenter().post(
        kMoviePlayerPlaybackDidFinishNotification, this,
        {{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<double>(MovieFinishReason::UserExited)}});
}

double MoviePlayerController::currentPlaybackTime() const {
    // The clock runs while playing a movie that has opened.
    if (state_ != MoviePlaybackState::Playing || !prepared_ || failed_) return position_;
    const double at = position_ + (clockNow() - playStarted_);
    return duration_ > 0.0 ? std::min(at, duration_) : at;
}

void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    double at = seconds > 0.0 ? seconds : 0.0;  // NaN too
    if (duration_ > 0.0) at = std::min(at, duration_);
    position_ = at;
    playStarted_ = clockNow();
    atEnd_ = false;
    if (decoder_ && !failed_) seekDecoder(at);
}

void MoviePlayerController::seekDecoder(double seconds) {
    decoder_->seek(seconds);
    shownUntil_ = seconds;
    if (sound_) sound_->flush();
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool /*animated*/) { fullscreen_ = fullscreen; }

void MoviePlayerController::update() {
    if (!decoder_ || failed_) return;
    const MovieDecoder::Status status = decoder_->status();
    if (status == MovieDecoder::Status::Opening) return;
    if (status == MovieDecoder::Status::Failed) {
        failed_ = true;
        // A file's path names it; a network address is logged by its host only.
        const bool file = contentURL_.compare(0, 7, "file://") == 0;
        ge::logWarning("host: the movie %s cannot be played: %s",
                (file ? contentURL_ : WebView::addressForLog(contentURL_)).c_str(), decoder_->error().c_str());
        if (state_ == MoviePlaybackState::Playing) finish(MovieFinishReason::PlaybackError);
        return;
    }
    if (!prepared_) {
        const MovieDecoder::Info info = decoder_->info();
        prepared_ = true;
        duration_ = info.duration;
        if (info.hasAudio) sound_ = std::make_unique<MovieSound>(MovieDecoder::kSampleRate);
        if (sound_ && state_ != MoviePlaybackState::Playing) sound_->pause();
        // The clock starts now, from where a seek before the opening put it.
        playStarted_ = clockNow();
        if (duration_ > 0.0) position_ = std::min(position_, duration_);
    }
    if (state_ != MoviePlaybackState::Playing) return;
    const double at = currentPlaybackTime();
    MovieDecoder::VideoFrame frame;
    if (decoder_->takeFrame(at, &frame)) {
        shownUntil_ = frame.time + frame.duration;
        view_->setContent(std::move(frame.picture));
    }
    std::vector<int16_t> samples;
    decoder_->takeAudio(at + kSoundLead, &samples);
    if (sound_ && !samples.empty()) sound_->queue(samples);
    if (decoder_->drained() && (at >= shownUntil_ || (duration_ > 0.0 && at >= duration_))) {
        position_ = at;
        atEnd_ = true;
        finish(MovieFinishReason::PlaybackEnded);
    }
}

void MoviePlayerController::finish(MovieFinishReason reason) {
    ++commands_;
    if (reason == MovieFinishReason::PlaybackEnded && duration_ > 0.0) position_ = duration_;
    else if (reason == MovieFinishReason::PlaybackError) position_ = currentPlaybackTime();
    if (sound_) sound_->pause();
    std::shared_ptr<MoviePlayerController> hold = sharedAs<MoviePlayerController>();
    // The movie rests paused (a stop is the only way to the stopped state): observers tell an
    // end or a failure from a stop by it.
    setState(MoviePlaybackState::Paused);
    NotificationCenter::defaultCenter().post(
        kMoviePlayerPlaybackDidFinishNotification, this,
        {{kMoviePlayerPlaybackDidFinishReasonUserInfoKey, static_cast<double>(reason)}});
}

} // namespace host
