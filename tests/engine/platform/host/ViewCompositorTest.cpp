// The compositor of host views over the GL view: content views drawn at their frames with their
// gravity, order and hidden flags into the presented frame and the engine's capture, pictures
// replaced and views removed, and touches on a content view kept from the engine.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/node/LayerColor.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/FileUtils.h"
#include "base/Utils.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "platform/Image.h"
#include "platform/host/ContentView.h"
#include "platform/host/GLContext.h"
#include "platform/host/TouchInjector.h"

namespace view_compositor_test {

using getest::runFrame;
using host::ContentGravity;
using host::ContentView;
using Pixel = std::array<uint8_t, 4>;

const Pixel kGreen = {0, 255, 0, 255};  // the GL picture
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

host::Image solid(int w, int h, const Pixel& colour) {
    host::Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c) image.rgba[i + c] = colour[c];
    return image;
}

class ViewCompositorTest : public getest::DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        host::Environment::current().capture = true;
        makeView();  // 320 x 480 points, 640 x 960 pixels
        ASSERT_NE(eagl, nullptr);
        auto* back = ge::LayerColor::create(ge::Color4B(0, 255, 0, 255));
        scene->addChild(back);
    }
    void TearDown() override {
        host::TouchInjector::reset();
        DeviceViewTestBase::TearDown();
    }
    std::shared_ptr<ContentView> addContent(const host::Rect& frame, host::Image image, host::View* parent = nullptr) {
        auto view = ContentView::create(frame);
        view->setContent(std::move(image));
        (parent ? parent : eagl.get())->addSubview(view);
        return view;
    }
    // The presented frame's pixel at a point of the GL view (pixels are points times two).
    Pixel at(double x, double y) const {
        const host::Image& frame = eagl->context()->lastFrame();
        return frame.pixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
    }
};

TEST_F(ViewCompositorTest, drawsContentAtItsFrameWithItsGravity) {
    struct Case {
        const char* name;
        ContentGravity gravity;
        int imageW, imageH;
        // Points inside the 100 x 100 view at (50, 60) and what each shows.
        std::vector<std::pair<host::Point, Pixel>> expected;
    };
    const Case cases[] = {
        {"fill", ContentGravity::Fill, 10, 40,
         {{{52, 62}, kRed}, {{148, 158}, kRed}, {{48, 100}, kGreen}, {{100, 162}, kGreen}}},
        // A tall picture fitted: 25 points wide, centred, the sides show the GL picture.
        {"aspect fit", ContentGravity::AspectFit, 10, 40,
         {{{100, 62}, kRed}, {{100, 158}, kRed}, {{60, 110}, kGreen}, {{140, 110}, kGreen}}},
        // Filled: cropped top and bottom, the whole frame covered, nothing outside it.
        {"aspect fill", ContentGravity::AspectFill, 10, 40,
         {{{52, 62}, kRed}, {{148, 158}, kRed}, {{100, 58}, kGreen}, {{100, 162}, kGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = addContent(host::Rect(50, 60, 100, 100), solid(c.imageW, c.imageH, kRed));
        view->setGravity(c.gravity);
        runFrame();
        for (const auto& e : c.expected) {
            SCOPED_TRACE(std::to_string(e.first.x) + "," + std::to_string(e.first.y));
            EXPECT_EQ(at(e.first.x, e.first.y), e.second);
        }
        view->removeFromSuperview();
    }
    // Gone from the tree, gone from the picture.
    runFrame();
    EXPECT_EQ(at(100, 110), kGreen);
}

TEST_F(ViewCompositorTest, theWarmUpBlitsLeaveTheGLStateAndNothingInTheNextFrame) {
    host::GLContext* context = eagl->context();
    ASSERT_EQ(host::GLContext::current(), context);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_SCISSOR_TEST);
    GLint viewFramebuffer = 0, readBefore = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &viewFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    // The view's picture red, so that the blits' (transparent) pixels show where they went.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(viewFramebuffer));
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Another framebuffer bound for drawing: its binding stays.
    GLuint other = 0;
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, other);
    context->warmUpCompositor(static_cast<unsigned>(viewFramebuffer));
    GLint draw = 0, read = 0, bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(draw), other);
    EXPECT_EQ(read, readBefore);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(viewFramebuffer));
    glDeleteFramebuffers(1, &other);
    // The blits went into the view's framebuffer's bottom-left corner, and nowhere else.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(viewFramebuffer));
    Pixel corner{}, middle{};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner.data());
    glReadPixels(320, 480, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, middle.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBefore));
    // Black there (the framebuffer keeps no alpha of its own).
    EXPECT_EQ((Pixel{corner[0], corner[1], corner[2], 255}), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(middle, kRed);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The next frame is the scene's alone.
    runFrame();
    EXPECT_EQ(at(1, 478), kGreen);
    EXPECT_EQ(at(160, 240), kGreen);
}

TEST_F(ViewCompositorTest, keepsOrderHiddenFlagsAndNewPictures) {
    auto holder = host::View::create(host::Rect(20, 30, 200, 200));
    eagl->addSubview(holder);
    auto lower = addContent(host::Rect(0, 0, 100, 100), solid(4, 4, kRed), holder.get());
    auto upper = addContent(host::Rect(50, 50, 100, 100), solid(4, 4, kBlue), holder.get());
    runFrame();
    // Frames are in the holder's points; the later view lies on top where they overlap.
    EXPECT_EQ(at(25, 35), kRed);
    EXPECT_EQ(at(95, 105), kBlue);
    EXPECT_EQ(at(165, 175), kBlue);
    EXPECT_EQ(at(15, 25), kGreen);

    upper->setHidden(true);
    runFrame();
    EXPECT_EQ(at(95, 105), kRed);
    EXPECT_EQ(at(165, 175), kGreen);

    // A new picture shows at the next frame; a hidden ancestor hides the whole subtree.
    lower->setContent(solid(4, 4, kBlue));
    runFrame();
    EXPECT_EQ(at(25, 35), kBlue);
    holder->setHidden(true);
    runFrame();
    EXPECT_EQ(at(25, 35), kGreen);
    holder->setHidden(false);
    lower->clearContent();
    runFrame();
    EXPECT_EQ(at(25, 35), kGreen);
}

TEST_F(ViewCompositorTest, theEnginesCaptureShowsContentViews) {
    auto* files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
    ASSERT_NE(files, nullptr);
    const std::string previous = files->getWritablePath();
    const std::string folder = testing::TempDir() + "ge-compositor-capture/";
    std::filesystem::create_directories(folder);
    files->setWritablePath(folder);
    addContent(host::Rect(0, 0, 160, 240), solid(8, 8, kRed));
    bool succeeded = false;
    std::string path;
    const uint64_t reads = ge::utils::capturesRead();
    const double seconds = ge::utils::captureSeconds();
    ge::utils::captureScreen([&](bool ok, const std::string& p) { succeeded = ok, path = p; }, "shot.png");
    runFrame();
    // The frame-time log counts the capture's own time apart from the frame's.
    EXPECT_EQ(ge::utils::capturesRead(), reads + 1);
    EXPECT_GT(ge::utils::captureSeconds(), seconds);
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !path.empty(); }));
    files->setWritablePath(previous);
    ASSERT_TRUE(succeeded);
    ge::Image image;
    ASSERT_TRUE(image.initWithFullPath(path));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(image.getWidth(), 640);
    const int channels = static_cast<int>(image.getDataLen() / (640 * 960));
    const auto rgb = [&](int x, int y) {
        const unsigned char* p = image.getData() + (static_cast<size_t>(y) * 640 + x) * channels;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(10, 10), (std::vector<int>{255, 0, 0}));    // the view's top-left quarter
    EXPECT_EQ(rgb(630, 950), (std::vector<int>{0, 255, 0}));  // the GL picture beside it
}

TEST_F(ViewCompositorTest, touchesOnAVisibleContentViewStayWithIt) {
    int engineTouches = 0;
    auto* listener = ge::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](ge::Touch*, ge::Event*) {
        ++engineTouches;
        return true;
    };
    ge::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    auto view = addContent(host::Rect(0, 0, 100, 100), solid(2, 2, kRed));
    const struct {
        bool hidden;
        host::Point where;
        int engineCount;
    } cases[] = {{false, {50, 50}, 0}, {false, {200, 200}, 1}, {true, {50, 50}, 1}};
    uintptr_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.where.x) + (c.hidden ? " hidden" : ""));
        view->setHidden(c.hidden);
        engineTouches = 0;
        host::TouchInjector::began({{id, c.where}});
        host::TouchInjector::ended({{id, c.where}});
        ++id;
        EXPECT_EQ(engineTouches, c.engineCount);
    }
    ge::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

} // namespace view_compositor_test
