// The video player widget over the device view: sources and their movie player, commands and
// the four play events, the movie view's frame in device points, the node's pause and resume,
// sources that cannot be played, clones, and a callback that lets the widget go. Runs on a
// real Mesa context with the host movie player on the virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "2d/node/Scene.h"
#include "base/FileUtils.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "platform/GEEAGLView.h"
#include "platform/host/GLContext.h"
#include "platform/host/MoviePlayerController.h"
#include "support/TestMovie.h"
#include "platform/host/RunLoop.h"
#include "platform/host/View.h"
#include "ui/UIVideoPlayer.h"
#include "ui/UIVideoViewWrapperIos.h"

namespace {

using getest::director;
using ge::experimental::ui::VideoPlayer;
using Event = VideoPlayer::EventType;
using host::MoviePlaybackState;
using host::MovieScalingMode;

// Drives a video widget on a device view and checks the host movie player behind it through the
// widget's wrapper. A short clip is written to a temporary directory and found by bare name
// through the search paths, and the widget's listener logs each event so that tests can compare
// whole sequences. Movie time moves only when a test advances the main run loop, while decoding
// takes real time, so tests advance first and then poll until the expected state shows. Frames are
// compared in device points with a top-left origin, whereas widgets are placed from the lower
// left.
class VideoPlayerTest : public getest::DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        ge::test::TestMovieClip clip;
        clip.seconds = 10;
        clip.width = 64;
        clip.height = 48;
        clip.sound = false;
        std::string error;
        ASSERT_TRUE(ge::test::writeTestMovie(dir / "clip.mp4", clip, &error)) << error;
        // Saved before the temporary directory is added, so that TearDown can put back exactly the
        // paths the test began with.
        savedSearchPaths = ge::FileUtils::getInstance()->getSearchPaths();
        ge::FileUtils::getInstance()->addSearchPath(dir.path(), true);
    }
    void TearDown() override {
        ge::FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
        // Lookups cached while the temporary directory was on the search path must not answer for
        // later tests, when that directory is gone.
        ge::FileUtils::getInstance()->purgeCachedEntries();
        DeviceViewTestBase::TearDown();
    }

    // A player of that rect on the scene, its events logged into events.
    VideoPlayer* makePlayer(float x = 0, float y = 0, float w = 160, float h = 90) {
        VideoPlayer* player = VideoPlayer::create();
        EXPECT_NE(player, nullptr);
        // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns
        // a value, so null is handed back by hand.
        if (!player) return nullptr;
        // With the anchor at zero the position is the lower-left corner, so x, y, w and h describe
        // the rectangle directly.
        player->setAnchorPoint(ge::Vec2::ZERO);
        player->setPosition(ge::Vec2(x, y));
        player->setContentSize(ge::Size(w, h));
        // The listener is tied to this one player: it expects that player as sender. A test that
        // clones the widget has to install another listener first, because the clone carries the
        // callback along. A later addEventListener takes this one's place, so events are not
        // logged twice.
        player->addEventListener([this, player](ge::Ref* sender, Event event) {
            EXPECT_EQ(sender, player);
            events.push_back(event);
        });
        scene->addChild(player);
        return player;
    }
    // Null until a source is set. A new source frees the old player, so a pointer kept from here
    // must be fetched again after setFileName or setURL.
    static host::MoviePlayerController* movie(VideoPlayer* player) { return player->getVideoView()->moviePlayer(); }
    size_t movieViewsOnGLView() const {
        size_t count = 0;
        for (const auto& view : eagl->subviews())
            if (std::string(view->className()) == "ContentView") ++count;
        return count;
    }
    static void advance(double seconds) { host::RunLoop::main().advance(seconds); }
    // Passes at the current virtual time until done() (the decoder works in real time).
    static bool settle(const std::function<bool()>& done) {
        // The limit is in real time, since the virtual clock stands still here and could never run
        // out.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            // Advancing by zero lets pending work run without moving the movie's position, so
            // waiting for the decoder does not shift playback.
            advance(0);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Belongs to the fixture object, so it outlives the TearDown and SetUp pairs that some tests
    // call between cases; the clip is then written again at the same path.
    ge_test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
    // Not cleared by SetUp. A test that checks events over several cases has to clear it itself.
    std::vector<Event> events;
};

TEST_F(VideoPlayerTest, commandsBeforeAnySourceDoNothing) {
    makeView(2.0f);
    VideoPlayer* player = makePlayer();
    player->play();
    player->seekTo(3);
    player->pause();
    player->resume();
    player->setVisible(false);
    player->stop();
    // Full screen is a request to the movie, so without one it is dropped and reads back false
    // below. Visibility is kept by the widget even without a movie.
    player->setFullScreenEnabled(true);
    getest::runFrame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(movie(player), nullptr);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isFullScreenEnabled());
    EXPECT_FALSE(player->isVisible());
}

TEST_F(VideoPlayerTest, aSourceMakesAMoviePlayerOverTheGLViewWithoutPlaying) {
    struct Case {
        bool file;
        std::string given;
        std::string contentURL;  // "" for the search-path result
        host::MovieSourceType type;
    };
    const Case cases[] = {
        {true, "clip.mp4", "", host::MovieSourceType::File},
        {false, "http://127.0.0.1:1/clip.mp4", "http://127.0.0.1:1/clip.mp4", host::MovieSourceType::Streaming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        makeView(2.0f);
        VideoPlayer* player = makePlayer();
        if (c.file) player->setFileName(c.given);
        else player->setURL(c.given);
        EXPECT_EQ(player->getFileName(), c.given);
        EXPECT_EQ(player->getURL(), c.given);
        EXPECT_EQ(player->getSource(), c.file ? VideoPlayer::Source::FILENAME : VideoPlayer::Source::URL);
        host::MoviePlayerController* m = movie(player);
        ASSERT_NE(m, nullptr);
        // The file case expects the full path in the temporary directory, which shows that the
        // bare name was resolved through the search paths; a URL is passed on unchanged.
        EXPECT_EQ(m->contentURL(), c.contentURL.empty() ? "file://" + (dir / "clip.mp4") : c.contentURL);
        EXPECT_EQ(m->movieSourceType(), c.type);
        EXPECT_FALSE(m->allowsAirPlay());
        EXPECT_EQ(m->controlStyle(), host::MovieControlStyle::Embedded);
        EXPECT_EQ(m->scalingMode(), MovieScalingMode::Fill);
        EXPECT_TRUE(m->view()->isUserInteractionEnabled());
        EXPECT_EQ(m->view()->superview(), eagl.get());
        EXPECT_EQ(m->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_TRUE(events.empty());
        // Gives the next case a fresh view. The framework has already called SetUp once and will
        // call TearDown once more, so the pair must run in this order to stay balanced, also when
        // an ASSERT leaves the loop early.
        TearDown();
        SetUp();
    }
}

TEST_F(VideoPlayerTest, aNewSourceTearsDownThePlayingMovieWithoutAnEvent) {
    makeView(2.0f);
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    player->play();
    // A weak reference watches the old movie player without keeping it alive, so its expiry shows
    // that setURL freed it and did not just take its view off the screen.
    std::weak_ptr<host::Object> old = movie(player)->sharedAs<host::Object>();
    player->setURL("http://127.0.0.1:1/next.mp4");
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(movieViewsOnGLView(), 1u);
    // The old movie was playing when it was replaced, yet no STOPPED follows PLAYING.
    EXPECT_EQ(events, std::vector<Event>{Event::PLAYING});
    EXPECT_EQ(movie(player)->playbackState(), MoviePlaybackState::Stopped);
}

TEST_F(VideoPlayerTest, commandsReachTheMovieAndItsStatesComeBackAsEvents) {
    makeView(2.0f);
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    host::MoviePlayerController* m = movie(player);

    struct Step {
        const char* command;
        std::vector<Event> expected;  // the events it adds
        bool playingAfter;
    };
    // The steps share one player and each starts from the state the last one left, so their order
    // matters: resume does nothing after stop but restarts playback after pause.
    const Step steps[] = {
        {"play", {Event::PLAYING}, true},
        {"opened", {}, true},
        {"play", {}, true},
        {"resume", {}, true},  // only a paused movie resumes
        {"pause", {Event::PAUSED}, false},
        {"resume", {Event::PLAYING}, true},
        {"stop", {Event::STOPPED}, false},  // the stop's own finish is no completion
        {"resume", {}, false},
        {"play", {Event::PLAYING}, true},
        {"seek 9", {}, true},
        {"run 1", {Event::PAUSED, Event::COMPLETED}, false},  // the end of the movie
        {"resume", {Event::PLAYING}, true},                   // resting paused at its end
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        // Cleared before each command, so the comparison covers just the events this step adds.
        events.clear();
        const std::string command = step.command;
        if (command == "play") player->play();
        else if (command == "pause") player->pause();
        else if (command == "resume") player->resume();
        else if (command == "stop") player->stop();
        else if (command == "seek 9") player->seekTo(9);
        else if (command == "opened") EXPECT_TRUE(settle([m] { return m->isPreparedToPlay(); }));
        else if (command == "run 1") {
            // From 9 seconds, one more reaches the end of the 10 second clip. The end may be
            // noticed a little later in real time, hence the wait for both events.
            advance(1);
            settle([this] { return events.size() >= 2; });
        }
        EXPECT_EQ(events, step.expected);
        EXPECT_EQ(player->isPlaying(), step.playingAfter);
    }
    // Exactly zero can be expected because the virtual clock has not moved since the resume.
    EXPECT_DOUBLE_EQ(m->currentPlaybackTime(), 0);  // started over

    player->setFullScreenEnabled(true);
    EXPECT_TRUE(m->isFullscreen());
    EXPECT_TRUE(player->isFullScreenEnabled());
    player->setVisible(false);
    EXPECT_TRUE(m->view()->isHidden());
    player->setVisible(true);
    EXPECT_FALSE(m->view()->isHidden());
}

TEST_F(VideoPlayerTest, keepAspectRatioIsForwardedOnlyWhenItChanges) {
    makeView(2.0f);
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    host::MoviePlayerController* m = movie(player);
    player->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(m->scalingMode(), MovieScalingMode::AspectFit);
    // A marker value: had the repeated call below been forwarded, the mode would be back at
    // AspectFit.
    m->setScalingMode(MovieScalingMode::AspectFill);  // behind the widget's back
    player->setKeepAspectRatioEnabled(true);
    EXPECT_EQ(m->scalingMode(), MovieScalingMode::AspectFill);
    EXPECT_TRUE(player->isKeepAspectRatioEnabled());
    // The next source starts with the kept setting.
    player->setURL("http://127.0.0.1:1/clip.mp4");
    // The new movie takes its mode from the widget's own flag, not from the AspectFill set on the
    // old player.
    EXPECT_EQ(movie(player)->scalingMode(), MovieScalingMode::AspectFit);
    player->setKeepAspectRatioEnabled(false);
    EXPECT_EQ(movie(player)->scalingMode(), MovieScalingMode::Fill);
}

TEST_F(VideoPlayerTest, movieViewFrameInWholeDevicePoints) {
    struct Case {
        float x, y, w, h;
        int left, top, width, height;
    };
    // A 960 x 640 design area shown whole (scale 1) on a 1136 x 640 pixel frame at content
    // scale 2: 88 pixels of border on each side.
    const Case cases[] = {
        {0, 0, 480, 320, 44, 160, 240, 160},
        {100.7f, 50.3f, 201, 99, 94, 245, 100, 49},  // truncated toward zero
        {-200.6f, 600.6f, 100, 100, -56, -30, 50, 50},  // off the design area: toward zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        makeViewWithDesign(host::Rect(0, 0, 568, 320), 960, 640, ge::ResolutionPolicy::SHOW_ALL);
        // The expected numbers hold only at scale 1, so the case stops here if the view was set up
        // otherwise.
        ASSERT_FLOAT_EQ(glview->getScaleX(), 1.0f);
        VideoPlayer* player = makePlayer(c.x, c.y, c.w, c.h);
        // The frame is worked out during a draw, and the wrapper keeps it although no movie exists
        // yet.
        getest::runFrame();
        UIVideoViewWrapperIos* wrapper = player->getVideoView();
        EXPECT_EQ(wrapper->left(), c.left);
        EXPECT_EQ(wrapper->top(), c.top);
        EXPECT_EQ(wrapper->width(), c.width);
        EXPECT_EQ(wrapper->height(), c.height);
        // A movie made later takes the kept frame when it plays.
        player->setFileName("clip.mp4");
        player->play();
        EXPECT_EQ(movie(player)->view()->frame(), host::Rect(c.left, c.top, c.width, c.height));
        TearDown();
        SetUp();
    }
}

TEST_F(VideoPlayerTest, movingTheWidgetMovesTheMovieViewAtTheNextDraw) {
    makeView(2.0f);  // 320 x 480 design points, one per device point
    ge::Node* parent = ge::Node::create();
    scene->addChild(parent);
    VideoPlayer* player = makePlayer(10, 20, 100, 50);
    // Holds the widget while it has no parent, so that the move does not depend on the autorelease
    // pool.
    player->retain();
    player->removeFromParent();
    parent->addChild(player);
    player->release();
    player->setFileName("clip.mp4");
    getest::runFrame();
    host::View* view = movie(player)->view().get();
    // Top is 480 - (20 + 50) = 410, since the widget's y counts up from the bottom and the host
    // view's down from the top.
    EXPECT_EQ(view->frame(), host::Rect(10, 410, 100, 50));

    // Moved behind the widget's back: a widget that did not move leaves it there.
    view->setFrame(host::Rect(1, 2, 3, 4));
    getest::runFrame();
    EXPECT_EQ(view->frame(), host::Rect(1, 2, 3, 4));
    // Moving an ancestor moves it, at the next draw.
    parent->setPosition(ge::Vec2(30, 100));
    EXPECT_EQ(view->frame(), host::Rect(1, 2, 3, 4));
    getest::runFrame();
    // The parent's offset adds to the widget's: 30 + 10 = 40 from the left, and 480 - (100 + 20 +
    // 50) = 310 from the top.
    EXPECT_EQ(view->frame(), host::Rect(40, 310, 100, 50));
}

TEST_F(VideoPlayerTest, leavingTheRunningScenePausesAndReturningResumes) {
    makeView(2.0f);
    ge::Node* holder = ge::Node::create();
    scene->addChild(holder);
    // The holder leaves the scene twice below and must survive without a parent; the release at
    // the end balances this.
    holder->retain();
    VideoPlayer* player = makePlayer();
    player->retain();
    player->removeFromParent();
    holder->addChild(player);
    player->release();
    player->setFileName("clip.mp4");

    // A movie that never played stays still across the trip.
    holder->removeFromParent();
    scene->addChild(holder);
    EXPECT_TRUE(events.empty());

    player->play();
    holder->removeFromParent();
    // The pause comes from leaving the scene itself, with no frame run in between.
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED}));
    scene->addChild(holder);
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED, Event::PLAYING}));
    EXPECT_TRUE(player->isPlaying());
    holder->release();
}

TEST_F(VideoPlayerTest, aMovieThatCannotBePlayedCompletes) {
    struct Case {
        bool file;
        std::string source;
    };
    const Case cases[] = {{true, "missing.mp4"}, {false, "http://127.0.0.1:1/unreachable.mp4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        makeView(2.0f);
        VideoPlayer* player = makePlayer();
        if (c.file) player->setFileName(c.source);
        else player->setURL(c.source);
        player->play();
        // The failure is not known when play returns, so playback is first reported as started.
        EXPECT_EQ(events, std::vector<Event>{Event::PLAYING});
        EXPECT_TRUE(settle([this] { return events.size() >= 3; }));
        // The same ending as a movie that ran to its end, so a listener waiting for COMPLETED is
        // not left hanging.
        EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED, Event::COMPLETED}));
        EXPECT_FALSE(player->isPlaying());
        events.clear();
        TearDown();
        SetUp();
    }
}

TEST_F(VideoPlayerTest, aCloneCopiesTheSettingsAndPlaysOnItsOwnMovie) {
    makeView(2.0f);
    VideoPlayer* player = makePlayer();
    player->setURL("http://127.0.0.1:1/clip.mp4");
    player->setKeepAspectRatioEnabled(true);
    std::vector<ge::Ref*> senders;
    // Replaces the listener from makePlayer, which would fail on the clone's events because it
    // expects the original as sender.
    player->addEventListener([&](ge::Ref* sender, Event) { senders.push_back(sender); });
    auto* copy = dynamic_cast<VideoPlayer*>(player->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getURL(), "http://127.0.0.1:1/clip.mp4");
    EXPECT_EQ(copy->getSource(), VideoPlayer::Source::URL);
    EXPECT_TRUE(copy->isKeepAspectRatioEnabled());
    ASSERT_NE(movie(copy), nullptr);
    EXPECT_NE(movie(copy), movie(player));
    EXPECT_EQ(movie(copy)->contentURL(), "http://127.0.0.1:1/clip.mp4");
    EXPECT_EQ(movie(copy)->scalingMode(), MovieScalingMode::AspectFit);

    // The copied callback hears the clone's events, with the clone as sender.
    copy->play();
    EXPECT_EQ(senders, std::vector<ge::Ref*>{copy});
    // Playing the clone leaves the original's movie untouched.
    EXPECT_EQ(movie(player)->playbackState(), MoviePlaybackState::Stopped);
}

TEST_F(VideoPlayerTest, aCallbackMayLetTheWidgetGo) {
    makeView(2.0f);
    VideoPlayer* player = makePlayer();
    player->setFileName("clip.mp4");
    std::weak_ptr<host::Object> weakMovie = movie(player)->sharedAs<host::Object>();
    player->addEventListener([&](ge::Ref*, Event event) {
        events.push_back(event);
        // Frees the widget in the middle of its own event, so neither it nor its movie may be used
        // once this has run.
        if (event == Event::COMPLETED) player->removeFromParent();  // the last reference
    });
    player->play();
    // Drops the pool's reference from create, leaving the scene as sole owner. Without this the
    // widget would outlive the callback and the test would not cover its release there.
    getest::clearPool();
    host::MoviePlayerController* m = movie(player);
    ASSERT_TRUE(settle([m] { return m->isPreparedToPlay(); }));
    player->seekTo(9.5);
    // 9.5 + 1 passes the end of the 10 second clip, so completion is due.
    advance(1);
    settle([&] { return events.size() >= 3; });
    EXPECT_EQ(events, (std::vector<Event>{Event::PLAYING, Event::PAUSED, Event::COMPLETED}));
    EXPECT_TRUE(weakMovie.expired());
    EXPECT_EQ(movieViewsOnGLView(), 0u);
}

TEST_F(VideoPlayerTest, framesShowAtTheWidgetsPlaceAtTheirTime) {
    host::Environment::current().capture = true;
    ge::test::TestMovieClip clip;
    clip.seconds = 2;
    std::string error;
    ASSERT_TRUE(ge::test::writeTestMovie(dir / "pattern.mp4", clip, &error)) << error;
    makeView(2.0f);  // design points are device points, two pixels each
    VideoPlayer* player = makePlayer(20, 100, 160, 120);
    player->setFileName("pattern.mp4");
    player->play();
    host::MoviePlayerController* m = movie(player);
    ASSERT_TRUE(settle([m] { return m->isPreparedToPlay(); }));
    // The widget's rectangle in the presented frame's pixels: top 480 - 220 points.
    const int x = 40, y = 520, w = 320, h = 240;
    for (int expected : {0, 3, 7, 15}) {
        SCOPED_TRACE(expected);
        // Aims at the middle of a tenth-of-a-second frame, so that small rounding errors cannot
        // land on a neighbour. For frame 3 the target is 0.35; coming from 0.05, the clock
        // advances by 0.30.
        advance(expected / 10.0 + 0.05 - m->currentPlaybackTime());
        // The movie view must hold the decoded frame before the scene is drawn, or the presented
        // picture could still show the one before. The empty check comes first because there are
        // no pixels to read until then.
        ASSERT_TRUE(settle([&] {
            const host::Image& shown = m->view()->content();
            return !shown.empty() && ge::test::testMovieFrameNumber(shown.rgba.data(), shown.width * 4, 0, 0,
                                                                   shown.width, shown.height) == expected;
        }));
        getest::runFrame();
        const host::Image& frame = eagl->context()->lastFrame();
        ASSERT_EQ(frame.width, 640);
        EXPECT_EQ(ge::test::testMovieFrameNumber(frame.rgba.data(), frame.width * 4, x, y, w, h), expected);
        // Samples the lower half of the picture at a quarter and three quarters of its width,
        // pixels (120, 700) and (280, 700), well away from the edge between the colours.
        const auto red = frame.pixel(x + w / 4, y + 3 * h / 4), blue = frame.pixel(x + 3 * w / 4, y + 3 * h / 4);
        // Limits rather than exact values, because video coding shifts colours slightly.
        EXPECT_GT(red[0], 200);
        EXPECT_LT(red[2], 60);
        EXPECT_GT(blue[2], 200);
        EXPECT_LT(blue[0], 60);
        // Just outside the widget: the GL picture (the scene's black).
        EXPECT_EQ(frame.pixel(x - 2, y + h / 2)[0], 0);
        EXPECT_EQ(frame.pixel(x + w / 2, y + h + 2)[2], 0);
    }
}

} // namespace
