// The device GL view, its EAGL view and renderer on a real Mesa context: surface formats,
// framebuffer attachments, present with pixels read back, layout, frames through the frame
// driver, touch forwarding, end, and the failure texts.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "2d/node/LayerColor.h"
#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GEES2Renderer.h"
#include "platform/GLViewImpl.h"
#include "platform/GLWorkerContext.h"
#include "platform/host/Application.h"
#include "platform/host/Backend.h"
#include "platform/host/DisplayLink.h"
#include "platform/host/Environment.h"
#include "platform/host/GLContext.h"
#include "platform/host/Layer.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/Window.h"
#include "renderer/Renderer.h"

namespace {

using getest::director;

// The attributes are static and are turned into surface formats by chooseSurfaceFormats(), so a
// test must call this before makeView() for them to have an effect.
void setAttrs(int r, int g, int b, int a, int d, int s) {
    ge::GLContextAttrs attrs = {r, g, b, a, d, s};
    ge::GLView::setGLContextAttrs(attrs);
}

// Asks about whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds one first. A
// result of 0 means nothing is attached; -1 remains if GL rejects the query and writes nothing.
GLint attachmentName(GLenum attachment) {
    GLint name = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

// Builds the whole chain for a test: an EAGL view in a shown window, the GL view around it, and
// the director that draws into it. SetUp() only prepares the host; a test calls makeView() itself,
// after choosing attributes, and then startScene() if it needs frames.
class GLViewImplTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        host::Environment::reset();
        host::Environment::current().capture = true;
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override {
        // The switch is static and the zero-name test ends with it still set, so without this line
        // later renderers would be built with a zero depth buffer name.
        GEES2Renderer::forceZeroNamesForTesting(0);
        // The director lets go of its view here, and ending that view reaches into the EAGL view
        // and its window, so those two are released only afterwards.
        DirectorTestBase::TearDown();
        window.reset();
        eagl.reset();
        GEDirectorCaller::destroy();
        hosttest::resetHostAsANewProcessHasIt();
    }
    // A screen-sized view in a shown window, laid out, handed to the director.
    bool makeView(bool multisampling = false, unsigned samples = 0) {
        // Must come before the two getters below, which return the formats stored by this call.
        ge::GLViewImpl::chooseSurfaceFormats();
        eagl = GEEAGLView::viewWithFrame(host::Rect(0, 0, 568, 320), ge::GLViewImpl::getPixelFormat(),
                                         ge::GLViewImpl::getDepthFormat(), false, nullptr, multisampling, samples);
        if (!eagl) return false;
        window = host::Window::create(host::Rect(0, 0, 568, 320));
        window->addSubview(eagl);
        window->makeKeyAndVisible();
        // The surface has no size until the first layout. At scale 2, 568x320 points become
        // 1136x640 pixels.
        eagl->layoutIfNeeded();
        glview = ge::GLViewImpl::createWithEAGLView(eagl);
        // From here on the director's reference keeps the view alive; the fixture holds only a
        // plain pointer.
        director()->setOpenGLView(glview);
        return glview != nullptr;
    }
    // One frame through the frame driver, after enough time for a non-zero delta.
    void frame() {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Calls the driver directly, so a frame runs without a display link or the run loop, and
        // tests decide exactly how many frames happen.
        GEDirectorCaller::sharedDirectorCaller()->doCaller();
    }
    // Returns with one frame really drawn, so tests should read their frame counters after this
    // call and compare differences.
    void startScene() {
        director()->runWithScene(ge::Scene::create());
        frame();  // the first frame after a start is skipped
        frame();
    }
    // Reads one RGBA pixel of the last captured frame. Rows are packed at four bytes per pixel:
    // (10, 10) in a 1136-wide image starts at byte (10 * 1136 + 10) * 4 = 45480. Coordinates are
    // not checked, so they must lie inside the image, and a frame must have been presented first.
    std::vector<uint8_t> pixelAt(int x, int y) const {
        const host::Image& image = eagl->context()->lastFrame();
        const size_t at = (static_cast<size_t>(y) * image.width + x) * 4;
        return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
    }

    std::shared_ptr<GEEAGLView> eagl;
    std::shared_ptr<host::Window> window;
    // Not owned by the fixture. It stays valid as long as the director holds its reference, so a
    // test that ends the view itself must retain it first.
    ge::GLViewImpl* glview = nullptr;
};

// The formats are static and the first expectations read them before any choice is made, so this
// test depends on their starting values.
TEST_F(GLViewImplTest, surfaceFormatsChangeOnlyForTheWideAttributes) {
    EXPECT_EQ(ge::GLViewImpl::getPixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(ge::GLViewImpl::getDepthFormat(), 0x81A5u);
    setAttrs(5, 6, 5, 0, 16, 0);
    ge::GLViewImpl::chooseSurfaceFormats();
    EXPECT_EQ(ge::GLViewImpl::getPixelFormat(), "EAGLColorFormat565");
    EXPECT_EQ(ge::GLViewImpl::getDepthFormat(), 0x81A5u);
    setAttrs(8, 8, 8, 8, 24, 8);
    ge::GLViewImpl::chooseSurfaceFormats();
    EXPECT_EQ(ge::GLViewImpl::getPixelFormat(), "EAGLColorFormatRGBA8");
    EXPECT_EQ(ge::GLViewImpl::getDepthFormat(), 0x88F0u);
    // Choosing is one-way: narrow attributes leave the stored formats alone, so once the wide ones
    // have been picked, asking for 565 again does not bring it back.
    setAttrs(5, 6, 5, 0, 16, 0);
    ge::GLViewImpl::chooseSurfaceFormats();
    EXPECT_EQ(ge::GLViewImpl::getPixelFormat(), "EAGLColorFormatRGBA8");
    EXPECT_EQ(ge::GLViewImpl::getDepthFormat(), 0x88F0u);
    EXPECT_EQ(GEEAGLView::convertPixelFormat("EAGLColorFormat565"), 0x8D62u);
    EXPECT_EQ(GEEAGLView::convertPixelFormat("EAGLColorFormatRGBA8"), 0x8058u);
    // An unknown format name gets the same answer as RGBA8 and is not treated as an error.
    EXPECT_EQ(GEEAGLView::convertPixelFormat("anything"), 0x8058u);
}

TEST_F(GLViewImplTest, wideAttributesAttachOneDepthStencilBufferAtThePixelSize) {
    setAttrs(8, 8, 8, 8, 24, 8);
    ASSERT_TRUE(makeView());
    EXPECT_EQ(eagl->surfaceSize().width, 1136);
    EXPECT_EQ(eagl->surfaceSize().height, 640);
    // The GL view works in pixels, not points, and its design size equals the frame size as long
    // as no resolution policy has been set.
    EXPECT_FLOAT_EQ(glview->getFrameSize().width, 1136);
    EXPECT_FLOAT_EQ(glview->getDesignResolutionSize().height, 640);
    glBindFramebuffer(GL_FRAMEBUFFER, eagl->renderer()->defaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const GLint depth = attachmentName(GL_DEPTH_ATTACHMENT);
    EXPECT_NE(depth, 0);
    EXPECT_EQ(static_cast<GLuint>(depth), eagl->renderer()->depthBuffer());
    // The same object name at both attachment points shows that depth and stencil share one packed
    // renderbuffer.
    EXPECT_EQ(attachmentName(GL_STENCIL_ATTACHMENT), depth);
    GLint format = 0;
    // The parameter query reads the bound renderbuffer, so the view's colour buffer has to be
    // bound first.
    glBindRenderbuffer(GL_RENDERBUFFER, eagl->renderer()->colorRenderbuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA8);
}

TEST_F(GLViewImplTest, defaultAttributesGive565AndADepthOnlyBuffer) {
    ASSERT_TRUE(makeView());
    glBindFramebuffer(GL_FRAMEBUFFER, eagl->renderer()->defaultFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    EXPECT_NE(attachmentName(GL_DEPTH_ATTACHMENT), 0);
    // With a 16-bit depth format there are no stencil bits, so the stencil point must stay empty
    // while the framebuffer is still complete.
    EXPECT_EQ(attachmentName(GL_STENCIL_ATTACHMENT), 0);
    GLint format = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, eagl->renderer()->colorRenderbuffer());
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGB565);
}

TEST_F(GLViewImplTest, framesThroughTheDriverDrawIntoTheViewsContext) {
    setAttrs(8, 8, 8, 8, 24, 8);
    ASSERT_TRUE(makeView());
    startScene();
    // Each frame presented, though the empty scene cannot look different.
    director()->getRenderer()->setSkippingUnchangedFrames(false);
    const uint32_t frames = director()->getTotalFrames();
    const uint64_t presented = eagl->context()->presentedFrames();
    // With no context current, the next frame has to make the view's context current by itself
    // before it issues any GL call.
    host::GLContext::setCurrent(nullptr);
    frame();
    EXPECT_EQ(host::GLContext::current(), eagl->context());
    // The clear colour is state of the current context, so this works only because the frame above
    // left the view's context current. The next frame clears with green, and the empty scene draws
    // nothing over it.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    frame();
    EXPECT_EQ(director()->getTotalFrames(), frames + 2);
    EXPECT_EQ(eagl->context()->presentedFrames(), presented + 2);
    ASSERT_EQ(eagl->context()->lastFrame().width, 1136);
    EXPECT_EQ(pixelAt(10, 10), (std::vector<uint8_t>{0, 255, 0, 255}));
    // The second pixel is near the opposite corner, which shows that the clear covered the full
    // 1136x640 surface and not just a 568x320 part of it.
    EXPECT_EQ(pixelAt(1100, 600), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST_F(GLViewImplTest, stoppedAnimationKeepsTheLinkButDrawsNothing) {
    ASSERT_TRUE(makeView());
    startScene();
    // startScene() calls the driver directly, so the link whose survival is checked below has to
    // be started here.
    GEDirectorCaller::sharedDirectorCaller()->startMainLoop();
    director()->stopAnimation();
    const uint32_t frames = director()->getTotalFrames();
    frame();
    frame();
    EXPECT_EQ(director()->getTotalFrames(), frames);
    // Stopping the animation only makes the director ignore frames; the driver keeps its link and
    // goes on calling.
    EXPECT_EQ(host::DisplayLink::activeCount(), 1);
}

TEST_F(GLViewImplTest, aFrameWithoutAGLViewIsSkipped) {
    director()->runWithScene(ge::Scene::create());
    frame();
    // The first frame after a start is skipped anyway, so a second one is needed to show that the
    // missing view is what prevents drawing.
    frame();
    EXPECT_EQ(director()->getTotalFrames(), 0u);
}

TEST_F(GLViewImplTest, multisampledFramesAreResolvedIntoTheDefaultFramebuffer) {
    setAttrs(8, 8, 8, 8, 24, 8);
    // Four samples is an upper limit. The GL driver may support fewer, so the checks below accept
    // 1 to 4.
    ASSERT_TRUE(makeView(true, 4));
    EXPECT_TRUE(eagl->multiSampling());
    EXPECT_GT(eagl->renderer()->samplesToUse(), 0u);
    EXPECT_LE(eagl->renderer()->samplesToUse(), 4u);
    ASSERT_NE(eagl->renderer()->msaaFramebuffer(), 0u);
    ASSERT_NE(eagl->renderer()->msaaColorbuffer(), 0u);
    // Drawing goes into the multisampled framebuffer; swapBuffers() then resolves it into the
    // default one, which is where the captured pixels come from.
    glBindFramebuffer(GL_FRAMEBUFFER, eagl->renderer()->msaaFramebuffer());
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    eagl->swapBuffers();
    EXPECT_EQ(pixelAt(500, 300), (std::vector<uint8_t>{255, 0, 0, 255}));
    // Presenting must leave the multisampled framebuffer bound again, or the next frame would draw
    // past it and lose its antialiasing.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), eagl->renderer()->msaaFramebuffer());
}

TEST_F(GLViewImplTest, widthIsTruncatedPointsTimesTheScale) {
    auto view = GEEAGLView::viewWithFrame(host::Rect(0, 0, 320.6, 200.9));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->contentScaleFactor(), 2.0);
    // The points are truncated before scaling: 320.6 becomes 320 and then 640. Scaling first would
    // give 641.2 and so 641.
    EXPECT_EQ(view->getWidth(), 640);
    EXPECT_EQ(view->getHeight(), 400);
    EXPECT_EQ(view->surfaceSize().width, 0);  // nothing until the first layout
}

TEST_F(GLViewImplTest, aLayoutWithANewSizeResizesAndDrawsAtOnce) {
    ASSERT_TRUE(makeView());
    startScene();
    const uint32_t frames = director()->getTotalFrames();
    // Gives the frame drawn inside the layout a non-zero delta, as frame() does for ordinary
    // frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    eagl->setFrame(host::Rect(0, 0, 480, 320));
    eagl->layoutIfNeeded();
    EXPECT_EQ(eagl->surfaceSize().width, 960);
    EXPECT_EQ(eagl->surfaceSize().height, 640);
    // The extra frame comes from layoutIfNeeded() itself, since the driver is not called here. It
    // keeps the resized surface from staying undrawn until the next refresh.
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
    EXPECT_EQ(eagl->context()->lastFrame().width, 960);
}

TEST_F(GLViewImplTest, aWarmUpTreeIsDrawnAtTheNextLayoutAndNotShown) {
    ASSERT_TRUE(makeView());
    startScene();
    ge::RefPtr<ge::LayerColor> red = ge::LayerColor::create(ge::Color4B(255, 0, 0, 255));
    ASSERT_TRUE(red);
    // Taken before the tree is handed over, so an equal count after the layout shows that the
    // director gave back any reference it took.
    const uint32_t owners = red->getReferenceCount();
    director()->setWarmUpNode(red.get());
    eagl->setFrame(host::Rect(0, 0, 480, 320));
    eagl->layoutIfNeeded();
    EXPECT_EQ(director()->getWarmUpNode(), nullptr) << "the layout did not draw the warm-up tree";
    EXPECT_EQ(red->getReferenceCount(), owners);
    // The layout's own frame shows the (empty) scene only.
    ASSERT_EQ(eagl->context()->lastFrame().width, 960);
    // The centre of the 960x640 surface. It would be red if the warm-up tree had reached the
    // presented frame.
    EXPECT_EQ(pixelAt(480, 320), (std::vector<uint8_t>{0, 0, 0, 255}));
}

TEST_F(GLViewImplTest, aWorkerContextSharesTheViewsTextures) {
    ASSERT_TRUE(makeView());
    std::unique_ptr<ge::GLWorkerContext> worker = glview->createWorkerContext();
    ASSERT_TRUE(worker);
    GLuint name = 0;
    bool current = false;
    // A GL context is current per thread, so the worker context has to be bound inside the thread
    // that uses it. The join makes the texture name and the flag readable here afterwards.
    std::thread([&] {
        current = worker->makeCurrent();
        if (!current) return;
        const uint8_t red[4] = {255, 0, 0, 255};
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        // Waits until the upload is complete, because the other context samples the texture
        // without any further synchronisation.
        glFinish();
        // Unbinds the context before its thread ends, so that it can later be destroyed from the
        // main thread.
        worker->release();
    }).join();
    ASSERT_TRUE(current);
    EXPECT_EQ(host::GLContext::current(), eagl->context()) << "the main thread's context is still its own";
    // Textures are shared between the two contexts but framebuffer objects are not, so the one
    // used for reading back has to be made in this context.
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    uint8_t read[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    glBindFramebuffer(GL_FRAMEBUFFER, eagl->renderer()->defaultFramebuffer());
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &name);
    worker.reset();
}

TEST_F(GLViewImplTest, surfaceConversionsScaleByThePixelSize) {
    ASSERT_TRUE(makeView());
    // The factor is surface pixels over view points, here 1136 / 568 = 2, so 284 becomes 568 and
    // 80 becomes 160.
    const host::Point p = eagl->convertPointFromViewToSurface(host::Point{284, 80});
    EXPECT_DOUBLE_EQ(p.x, 568);
    EXPECT_DOUBLE_EQ(p.y, 160);
    const host::Rect r = eagl->convertRectFromViewToSurface(host::Rect(10, 20, 100, 50));
    EXPECT_DOUBLE_EQ(r.origin.x, 20);
    EXPECT_DOUBLE_EQ(r.size.width, 200);
    EXPECT_DOUBLE_EQ(r.size.height, 100);
}

TEST_F(GLViewImplTest, touchesArriveInPixelsAndMoreThanTenGoOnInFurtherCalls) {
    ASSERT_TRUE(makeView());
    std::vector<host::TouchPoint> points;
    // Point i has host id 1000 + i and lies at x = 10 + i points.
    for (uintptr_t i = 0; i < 12; ++i) points.push_back({1000 + i, host::Point{10.0 + i, 20.0}});
    host::TouchInjector::began(points, eagl.get());
    const std::vector<ge::Touch*> touches = glview->getAllTouches();
    ASSERT_EQ(touches.size(), 12u);
    EXPECT_FLOAT_EQ(touches[0]->getLocationInView().x, 20);
    EXPECT_FLOAT_EQ(touches[0]->getLocationInView().y, 40);
    // (10 + 11) points times 2 is 42 pixels.
    EXPECT_FLOAT_EQ(touches[11]->getLocationInView().x, 42);
    // The touch's id is its slot in the table, not the host's id, which would be 1011.
    EXPECT_EQ(touches[11]->getId(), 11);
    host::TouchInjector::ended(points);
    EXPECT_TRUE(glview->getAllTouches().empty());
}

TEST_F(GLViewImplTest, scaleFactorsAndRetina) {
    ASSERT_TRUE(makeView());
    EXPECT_TRUE(glview->isOpenGLReady());
    EXPECT_EQ(glview->getEAGLView(), eagl.get());
    EXPECT_FLOAT_EQ(glview->getContentScaleFactor(), 2.0f);
    EXPECT_TRUE(glview->isRetinaDisplay());
    EXPECT_TRUE(glview->setContentScaleFactor(1.5f));
    EXPECT_FLOAT_EQ(glview->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(glview->getScaleY(), 1.5f);
    // Whether the display counts as retina follows the EAGL view's scale, not the 1.5 that was
    // just set on the GL view.
    eagl->setContentScaleFactor(1.0);
    EXPECT_FALSE(glview->isRetinaDisplay());
}

TEST_F(GLViewImplTest, endStopsTheDriverDetachesTheViewAndReleasesItself) {
    ASSERT_TRUE(makeView());
    GEDirectorCaller::sharedDirectorCaller()->startMainLoop();
    ASSERT_EQ(host::DisplayLink::activeCount(), 1);
    // end() drops a reference, so without this extra one the count below could be read from a
    // deleted object.
    glview->retain();
    const uint32_t before = glview->getReferenceCount();
    glview->end();
    EXPECT_EQ(glview->getReferenceCount(), before - 1);
    EXPECT_EQ(host::DisplayLink::activeCount(), 0);
    EXPECT_EQ(eagl->superview(), nullptr);
    // Our retain now stands for the director's reference, which the purge's end gives back.
}

TEST_F(GLViewImplTest, glErrorsAndTheRendererDescriptionArePrinted) {
    ASSERT_TRUE(makeView());
    glEnable(0x1234);  // an invalid enum
    testing::internal::CaptureStderr();
    // The bad enum above left one error pending in the context. Reading it prints the line and
    // clears it, so the second call has to print nothing.
    geCheckGLError("-[Probe step]", 42);
    geCheckGLError("-[Probe step]", 43);  // cleared by the first read
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: OpenGL error 0x0500 in -[Probe step] 42\n");
    const std::string text = eagl->renderer()->description();
    // The eight hex digits vary between runs, so the text is matched against a pattern; the size
    // part is fixed.
    EXPECT_TRUE(std::regex_match(text, std::regex("<GEES2Renderer = [0-9A-F]{8} \\| size = 1136x640>"))) << text;
}

TEST_F(GLViewImplTest, zeroObjectNamesAreReportedByName) {
    // All bits set forces every kind of object name to zero at once, so a single renderer produces
    // all the messages.
    GEES2Renderer::forceZeroNamesForTesting(~0u);
    testing::internal::CaptureStderr();
    auto renderer = GEES2Renderer::initWithDepthFormat(GL_DEPTH24_STENCIL8_OES, GL_RGBA8_OES, nullptr, true, 4);
    // A zero name is only reported: the renderer is still created and can still be resized.
    ASSERT_NE(renderer, nullptr);
    auto layer = std::make_shared<host::EAGLLayer>();
    layer->setBounds(host::Rect(0, 0, 64, 32));
    renderer->resizeFromLayer(layer.get());
    const std::string out = testing::internal::GetCapturedStderr();
    for (const char* text : {"Can't create default frame buffer", "Can't create default render buffer",
                             "Can't create default MSAA frame buffer", "Can't create MSAA color buffer"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text;
    }
    // Only the depth buffer's name is zero now, and multisampling is off, which separates this
    // message from those above.
    GEES2Renderer::forceZeroNamesForTesting(GEES2Renderer::kZeroDepthBuffer);
    testing::internal::CaptureStderr();
    auto plain = GEES2Renderer::initWithDepthFormat(GL_DEPTH_COMPONENT16, GL_RGBA8_OES, nullptr, false, 0);
    ASSERT_NE(plain, nullptr);
    plain->resizeFromLayer(layer.get());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't create depth buffer"), std::string::npos);
    EXPECT_EQ(plain->backingSize().width, 64);
}

// A backend that can never supply a context. createContext() returning null is what takes view
// creation down its failure path; the other overrides exist because the interface needs them, and
// they fail or do nothing too.
class NoContextBackend : public host::Backend {
public:
    const char* name() const override { return "none"; }
    std::string displayKind() const override { return ""; }
    host::NativeContext* createContext(int, host::NativeContext*) override { return nullptr; }
    void destroyContext(host::NativeContext*) override {}
    bool makeCurrent(host::NativeContext*) override { return false; }
    void* procAddress(const char*) override { return nullptr; }
};

TEST_F(GLViewImplTest, noContextMeansNoViewAndTheRequirementIsReported) {
    host::Backend::setCurrent(std::make_shared<NoContextBackend>());
    testing::internal::CaptureStderr();
    auto view = GEEAGLView::viewWithFrame(host::Rect(0, 0, 100, 100));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(view, nullptr);
    EXPECT_NE(out.find("OpenGL ES 2.O is required."), std::string::npos);
    // The failure travels up: without an EAGL view the GL view's factory also returns null instead
    // of a half-built object.
    EXPECT_EQ(ge::GLViewImpl::createWithRect("hall", ge::Rect(0, 0, 100, 100)), nullptr);
    // The backend is process-wide, so the failing one must be taken out before another test asks
    // for a context.
    host::Backend::setCurrent(nullptr);
}

} // namespace
