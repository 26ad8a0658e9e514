// The director's GL defaults on a real headless GL context (Mesa): blending, depth test,
// viewport and clear colour as the view is set.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "renderer/GLStateCache.h"

namespace {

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
    glEnable(GL_DEPTH_TEST);
    glClearColor(1, 1, 1, 0);
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(getest::FakeGLView::create(960, 640));

    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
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
    EXPECT_EQ(func, GL_LEQUAL);
    GLfloat depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 1);
    director->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
