// host::MoviePlayerController: a movie player with its own view. The host decodes nothing: it
// keeps the content URL, the playback state and a position that runs on the main run loop's
// clock, ends the movie when the position reaches a duration the host was given, and posts
// the state-change and finish notifications (object: the player) a device player would.
// Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/Object.h"

namespace host {

class Timer;
class View;

extern const char* const kMoviePlayerPlaybackStateDidChangeNotification;
extern const char* const kMoviePlayerPlaybackDidFinishNotification;
// User-info key of the finish notification: the MovieFinishReason as a double.
extern const char* const kMoviePlayerPlaybackDidFinishReasonUserInfoKey;

enum class MovieSourceType : int { Unknown = 0, File = 1, Streaming = 2 };
enum class MovieControlStyle : int { None = 0, Embedded = 1, Fullscreen = 2 };
enum class MovieScalingMode : int { None = 0, AspectFit = 1, AspectFill = 2, Fill = 3 };
enum class MoviePlaybackState : int { Stopped = 0, Playing = 1, Paused = 2, Interrupted = 3,
                                      SeekingForward = 4, SeekingBackward = 5 };
enum class MovieFinishReason : int { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

class MoviePlayerController : public Object {
    HOST_DECLARE_CLASS(MoviePlayerController, Object)
public:
    // contentURL: "file://" and an absolute path, or a network address.
    static std::shared_ptr<MoviePlayerController> create(const std::string& contentURL);
    explicit MoviePlayerController(const std::string& contentURL);
    ~MoviePlayerController() override;

    const std::string& contentURL() const { return contentURL_; }
    MovieSourceType movieSourceType() const { return sourceType_; }
    void setMovieSourceType(MovieSourceType type) { sourceType_ = type; }
    bool allowsAirPlay() const { return allowsAirPlay_; }
    void setAllowsAirPlay(bool on) { allowsAirPlay_ = on; }
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }
    MovieScalingMode scalingMode() const { return scalingMode_; }
    void setScalingMode(MovieScalingMode mode) { scalingMode_ = mode; }

    // The view the movie shows in, with the background view as its first subview.
    const std::shared_ptr<View>& view() const { return view_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }

    // From stopped or paused: playing (a movie that ran to its end starts again). A source that
    // cannot be opened (a file URL whose file is missing, or a failure the host reported) still
    // starts, then finishes with PlaybackError on the next pass.
    void play();
    // Only a playing movie pauses.
    void pause();
    // Back to the start; posts the state change, then a finish with UserExited.
    void stop();
    MoviePlaybackState playbackState() const { return state_; }

    // Seconds from the start; a seek is clamped to [0, duration] (no upper bound while the
    // duration is unknown).
    double currentPlaybackTime() const;
    void setCurrentPlaybackTime(double seconds);

    bool isFullscreen() const { return fullscreen_; }
    void setFullscreen(bool fullscreen, bool animated);

    // The host's side. The length of the movie: 0 (the start) means unknown, and such a movie
    // never ends by itself.
    double duration() const { return duration_; }
    void setDuration(double seconds);
    // The source cannot be played (an unreachable address): a playing movie finishes with
    // PlaybackError now, a later play on the next pass.
    void failPlayback();

private:
    bool sourceOpens() const;
    void setState(MoviePlaybackState state);
    void scheduleEnd();
    void cancelEnd();
    // The end of a playing movie or its failure: paused (state change posted), then the finish.
    void finish(MovieFinishReason reason);

    std::string contentURL_;
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    bool allowsAirPlay_ = true;
    MovieControlStyle controlStyle_ = MovieControlStyle::Embedded;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
    std::shared_ptr<View> view_;
    std::shared_ptr<View> backgroundView_;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    double position_ = 0.0;     // at the last command while playing, else the position
    double playStarted_ = 0.0;  // run-loop time of that command
    double duration_ = 0.0;
    bool fullscreen_ = false;
    bool failed_ = false;
    uint64_t commands_ = 0;     // counts state changes, so a failure due later sees newer ones
    std::shared_ptr<Timer> endTimer_;
};

} // namespace host
