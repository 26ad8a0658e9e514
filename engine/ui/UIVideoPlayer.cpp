// ge::experimental::ui::VideoPlayer: source, commands, the movie view's frame and the play
// events. Main thread only.
#include "ui/UIVideoPlayer.h"

#include <new>

#include "2d/node/Node.h"
#include "ui/UIDeviceViewFrame.h"
#include "ui/UIVideoViewWrapperIos.h"

namespace ge {
namespace experimental {
namespace ui {

VideoPlayer::VideoPlayer() : videoView(new UIVideoViewWrapperIos(this)) {}

// The wrapper goes with the widget: it stops the movie and takes its view away.
VideoPlayer::~VideoPlayer() = default;

VideoPlayer* VideoPlayer::create() {
    auto* player = new (std::nothrow) VideoPlayer();
    if (player && player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

void VideoPlayer::setFileName(const std::string& videoPath) {
    videoURL = videoPath;
    videoSource = Source::FILENAME;
    videoView->setURL(static_cast<int>(videoSource), videoURL);
}

void VideoPlayer::setURL(const std::string& url) {
    videoURL = url;
    videoSource = Source::URL;
    videoView->setURL(static_cast<int>(videoSource), videoURL);
}

void VideoPlayer::play() {
    if (!videoURL.empty()) videoView->play();
}

void VideoPlayer::stop() {
    if (!videoURL.empty()) videoView->stop();
}

void VideoPlayer::seekTo(float sec) {
    if (!videoURL.empty()) videoView->seekTo(sec);
}

void VideoPlayer::pause() {
    Widget::pause();
    if (!videoURL.empty()) videoView->pause();
}

void VideoPlayer::resume() {
    Widget::resume();
    if (!videoURL.empty()) videoView->resume();
}

void VideoPlayer::setKeepAspectRatioEnabled(bool enable) {
    if (enable == keepAspectRatioEnabled) return;
    keepAspectRatioEnabled = enable;
    videoView->setKeepRatioEnabled(enable);
}

void VideoPlayer::setFullScreenEnabled(bool enabled) { videoView->setFullScreenEnabled(enabled); }

bool VideoPlayer::isFullScreenEnabled() const { return videoView->isFullScreenEnabled(); }

void VideoPlayer::setVisible(bool visible) {
    Widget::setVisible(visible);
    // Node's set-up may set visibility before the wrapper exists.
    if (videoView && !videoURL.empty()) videoView->setVisible(visible);
}

void VideoPlayer::addEventListener(const ccVideoPlayerCallback& callback) { eventCallback = callback; }

void VideoPlayer::onPlayEvent(int event) {
    playing = event == static_cast<int>(EventType::PLAYING);
    if (!eventCallback) return;
    // The callback may drop the last reference to this widget, or replace itself.
    const RefPtr<Widget> keep(this);
    ccVideoPlayerCallback callback = eventCallback;
    callback(this, static_cast<EventType>(event));
}

void VideoPlayer::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    if (!(flags & Node::kFlagTransformDirty)) return;
    ge::ui::DeviceViewFrame frame;
    if (!ge::ui::deviceViewFrameOf(this, &frame)) return;
    // Whole device points, truncated toward zero.
    videoView->setFrame(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                        static_cast<int>(frame.height));
}

ge::ui::Widget* VideoPlayer::createCloneInstance() { return create(); }

void VideoPlayer::copySpecialProperties(ge::ui::Widget* model) {
    auto* other = dynamic_cast<VideoPlayer*>(model);
    if (!other) return;
    playing = other->playing;
    videoURL = other->videoURL;
    keepAspectRatioEnabled = other->keepAspectRatioEnabled;
    videoSource = other->videoSource;
    videoPlayerIndex = other->videoPlayerIndex;
    eventCallback = other->eventCallback;
    // The clone's own wrapper follows the copied settings, so that its commands reach a movie.
    videoView->setKeepRatioEnabled(keepAspectRatioEnabled);
    if (!videoURL.empty()) videoView->setURL(static_cast<int>(videoSource), videoURL);
}

} // namespace ui
} // namespace experimental
} // namespace ge
