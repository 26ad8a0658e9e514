// The director's GL defaults on a real headless GL context (Mesa): blending, depth test,
// viewport and clear colour as the view is set; the warm-up tree drawn once and cleared away.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "2d/node/LayerColor.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/TestFramebuffer.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace {

// Runs the director against a real headless GL context and reads the results back with GL queries,
// so a setting counts only once it has reached GL. SetUp makes a backend and a context current,
// and skips the test where there is none. The tests then set a fake view, whose size gives the
// viewport, and check the blend, depth and clear state and the drawing of the warm-up tree.
// TearDown goes the other way round, with the director purged before the context is released.
class DirectorGLTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        if (!context || !host::GLContext::setCurrent(context.get())) GTEST_SKIP() << "no GL display here";
        // A new context starts from GL's own state, whatever an earlier one was left in.
        ge::GLStateCache::invalidateStateCache();
    }
    void TearDown() override {
        // context is null when SetUp found no display. The test framework still calls TearDown
        // after such a skip, so the GL part needs this guard, while the backend and the base
        // fixture are put back either way.
        if (context) {
            getest::purgeDirector();
            host::GLContext::setCurrent(nullptr);
            context.reset();
        }
        host::Backend::setCurrent(nullptr);
        HostFixture::TearDown();
    }
    std::shared_ptr<host::GLContext> context;
};

TEST_F(DirectorGLTest, settingTheViewAppliesTheGLDefaults) {
    // Both settings differ from what is expected below, so the checks on depth test and clear
    // colour cannot pass on GL's initial state.
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 0);
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(getest::FakeGLView::create(960, 640));

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    // This pair of factors is the blending for colours already multiplied by their alpha.
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 960);
    EXPECT_EQ(viewport[3], 640);

    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0);
    EXPECT_FLOAT_EQ(clear[1], 0);
    EXPECT_FLOAT_EQ(clear[2], 0);
    EXPECT_FLOAT_EQ(clear[3], 1);
}

TEST_F(DirectorGLTest, blendingAndDepthSwitchesReachGL) {
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(getest::FakeGLView::create(320, 240));
    director->setAlphaBlending(false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    director->setAlphaBlending(true);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    director->setDepthTest(true);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    // A new context starts with GL_LESS, so GL_LEQUAL shows that setDepthTest chose the function.
    EXPECT_EQ(func, GL_LEQUAL);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 1);
    director->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DirectorGLTest, theWarmUpTreeIsDrawnOnceAndLeavesNothingInThePicture) {
    ge::Director* director = ge::Director::getInstance();
    // The first drawWarmUp below must find no view, or it would draw at once.
    ASSERT_EQ(director->getOpenGLView(), nullptr);
    ge::RefPtr<ge::LayerColor> red = ge::LayerColor::create(ge::Color4B(255, 0, 0, 255), 16, 16);
    ASSERT_TRUE(red);
    ge::Renderer* renderer = director->getRenderer();

    // Without a view nothing is drawn and the tree waits.
    const uint32_t owners = red->getReferenceCount();
    director->setWarmUpNode(red.get());
    EXPECT_EQ(red->getReferenceCount(), owners + 1);
    renderer->resetDrawCounters();
    director->drawWarmUp();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
    EXPECT_EQ(director->getWarmUpNode(), red.get());

    director->setOpenGLView(getest::FakeGLView::create(16, 16));
    gltest::Framebuffer picture(16, 16);
    ASSERT_TRUE(picture.complete());
    renderer->resetDrawCounters();
    director->drawWarmUp();
    EXPECT_GT(renderer->getDrawCallCount(), 0) << "the tree was not drawn";
    EXPECT_EQ(director->getWarmUpNode(), nullptr);
    EXPECT_EQ(red->getReferenceCount(), owners) << "the director still holds the tree";
    // The nines match neither expected value, so a read that wrote nothing would fail. The pixel
    // lies inside the 16 x 16 red layer: red 0 with alpha 255 means that the picture was cleared
    // after the drawing.
    unsigned char pixel[4] = {9, 9, 9, 9};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0) << "the warm-up's red is left in the picture";
    EXPECT_EQ(pixel[3], 255);

    // Drawn once: a second call has nothing to draw.
    renderer->resetDrawCounters();
    director->drawWarmUp();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
