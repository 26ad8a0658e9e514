// UIVideoViewWrapperIos: the video player widget's platform side: one host movie player per
// source, its view over the engine's GL view at the widget's frame, and the player's state
// and finish notifications turned into the widget's play events. Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/host/Object.h"

namespace host {
class MoviePlayerController;
struct Notification;
} // namespace host

namespace ge {
namespace experimental {
namespace ui {
class VideoPlayer;
} // namespace ui
} // namespace experimental
} // namespace ge

class UIVideoViewWrapperIos : public host::Object {
    HOST_DECLARE_CLASS(UIVideoViewWrapperIos, Object)
public:
    // The player is not retained: it owns this wrapper.
    explicit UIVideoViewWrapperIos(ge::experimental::ui::VideoPlayer* player);
    // Stops the movie and takes its view off the screen.
    ~UIVideoViewWrapperIos() override;

    // The frame in device points, kept for the next movie and for play.
    void setFrame(int left, int top, int width, int height);
    // source 1: a network address; otherwise a file of the resource tree. Tears down the old
    // movie player first; does not start playback.
    void setURL(int source, const std::string& path);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    // These do nothing without a movie player; resume plays only a paused movie.
    void play();
    void pause();
    void resume();
    void stop();

    // The search-path lookup of the engine's file utilities.
    static std::string fullPathFromRelativePath(const std::string& relPath);

    // Null before the first source.
    host::MoviePlayerController* moviePlayer() const { return moviePlayer_.get(); }
    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void videoFinished(const host::Notification& notification);
    void playStateChange();
    void releaseMoviePlayer();

    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool keepRatioEnabled_ = false;
    ge::experimental::ui::VideoPlayer* videoPlayer_;  // not held: the player that owns and deletes this wrapper
    std::shared_ptr<host::MoviePlayerController> moviePlayer_;
};
