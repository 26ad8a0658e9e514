// ge::experimental::ui::VideoPlayer: a widget that plays a movie, from a file of the resource
// tree or from a network address, in a platform movie view laid over the GL view at the
// widget's place. The widget keeps the source, forwards commands to its UIVideoViewWrapperIos,
// re-places the movie view when its transform changes and reports four play events to one
// callback. Pausing and resuming the node (leaving and re-entering the running scene) pause
// and resume the movie. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/UIWidget.h"

class UIVideoViewWrapperIos;

namespace ge {
namespace experimental {
namespace ui {

class VideoPlayer : public ge::ui::Widget {
public:
    enum class EventType : int32_t { PLAYING = 0, PAUSED = 1, STOPPED = 2, COMPLETED = 3 };
    enum class Source : int32_t { FILENAME = 0, URL = 1 };
    using ccVideoPlayerCallback = std::function<void(Ref*, EventType)>;

    static VideoPlayer* create();
    ~VideoPlayer() override;

    // Sets the source; neither starts playback.
    virtual void setFileName(const std::string& videoPath);
    virtual const std::string& getFileName() const { return videoURL; }
    virtual void setURL(const std::string& videoURL);
    virtual const std::string& getURL() const { return videoURL; }

    // These and the node's pause and resume do nothing before a source is set.
    virtual void play();
    virtual void stop();
    virtual void seekTo(float sec);
    virtual bool isPlaying() const { return playing; }

    virtual void setKeepAspectRatioEnabled(bool enable);
    virtual bool isKeepAspectRatioEnabled() const { return keepAspectRatioEnabled; }
    // Kept by the platform view only.
    virtual void setFullScreenEnabled(bool enabled);
    virtual bool isFullScreenEnabled() const;

    // Replaces the callback; an empty one clears it.
    virtual void addEventListener(const ccVideoPlayerCallback& callback);
    // The platform side's report: event is an EventType number.
    virtual void onPlayEvent(int event);

    void pause() override;
    void resume() override;
    void setVisible(bool visible) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;

    UIVideoViewWrapperIos* getVideoView() const { return videoView.get(); }
    Source getSource() const { return videoSource; }

protected:
    VideoPlayer();
    Widget* createCloneInstance() override;
    // Copies the settings and the callback; the clone's own platform view gets the source.
    void copySpecialProperties(Widget* model) override;

private:
    bool playing = false;
    bool keepAspectRatioEnabled = false;
    std::string videoURL;
    Source videoSource = Source::FILENAME;
    int32_t videoPlayerIndex = -1;  // unused here; copied when cloning
    ccVideoPlayerCallback eventCallback;
    std::unique_ptr<UIVideoViewWrapperIos> videoView;
};

} // namespace ui
} // namespace experimental
} // namespace ge
