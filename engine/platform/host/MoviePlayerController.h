// host::MoviePlayerController: a movie player with its own view. The movie (a file or a network
// address) is demuxed and decoded by a MovieDecoder on its worker; on each pass of the main run
// loop the frame due at the position on the loop's clock goes into the view, which the
// compositor draws over the GL view, and the sound due goes to OpenAL. It posts the state-change
// and finish notifications (object: the player) a device player would; a source that does not
// open or decode finishes with PlaybackError and a log line. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/ContentView.h"
#include "platform/host/Object.h"


namespace host {

class MovieDecoder;
class MovieSound;
class RunLoop;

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
    // The picture fits inside the view keeping its proportions (AspectFit, and None, which a
    // desktop shows the same way), covers it keeping them (AspectFill) or is stretched (Fill).
    void setScalingMode(MovieScalingMode mode);

    // The view the movie shows in (its picture is the frame shown), with the background view as
    // its first subview.
    const std::shared_ptr<ContentView>& view() const { return view_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }

    // From stopped or paused: playing (a movie that ran to its end starts again). The first play
    // starts the decoder; the position runs once the movie has opened. A source that cannot be
    // opened or decoded still starts, then finishes with PlaybackError on a later pass.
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

    // The movie has opened: its length, size and first frames are known.
    bool isPreparedToPlay() const { return prepared_; }
    // The length of the movie from its container: 0 while unknown (before it opened, or a live
    // stream), and such a movie ends only when its stream does.
    double duration() const { return duration_; }

private:
    void setState(MoviePlaybackState state);
    void startDecoder();
    // Each pass: the decoder's news, the frame and the sound due, the end.
    void update();
    void seekDecoder(double seconds);
    // The end of a playing movie or its failure: paused (state change posted), then the finish.
    void finish(MovieFinishReason reason);

    std::string contentURL_;
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    bool allowsAirPlay_ = true;
    MovieControlStyle controlStyle_ = MovieControlStyle::Embedded;
    MovieScalingMode scalingMode_ = MovieScalingMode::AspectFit;
    std::shared_ptr<ContentView> view_;
    std::shared_ptr<View> backgroundView_;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    double position_ = 0.0;     // at the last command while the clock runs, else the position
    double playStarted_ = 0.0;  // run-loop time of that command
    double duration_ = 0.0;
    double shownUntil_ = 0.0;   // the end of the last frame shown
    bool fullscreen_ = false;
    bool prepared_ = false;
    bool failed_ = false;
    bool atEnd_ = false;
    uint64_t commands_ = 0;     // counts state changes, so a failure due later sees newer ones
    std::unique_ptr<MovieDecoder> decoder_;
    std::unique_ptr<MovieSound> sound_;
    RunLoop* observedLoop_ = nullptr;  // not held: the loop the pass observer is on, while it lives
    int observer_ = 0;
};

} // namespace host
