// Fixture for tests that need a real GL context (Mesa, headless EGL): one context current on
// the test thread, a small framebuffer to draw into, the GL state cache forgotten, and no
// director, program cache or program state cache left behind.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "2d/node/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/TestFramebuffer.h"
#include "math/Mat4.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace gltest {

class GLTest : public HostFixture {
protected:
    static constexpr int kSize = 16;

    void SetUp() override {
        HostFixture::SetUp();
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        ASSERT_TRUE(context) << "no headless GL context (Mesa EGL)";
        ASSERT_TRUE(host::GLContext::setCurrent(context.get()));
        ge::GLStateCache::invalidateStateCache();
        // The cache keeps its active unit across an invalidation, and a new context starts at unit
        // 0: every test starts there, in the cache and in GL, whatever an earlier test left active.
        ge::GLStateCache::bindTexture2DN(0, 0);
        ge::GLStateCache::invalidateStateCache();
        // A test without a context of its own (a widget made without GL, say) may have left the
        // caches holding programs built in no context or a dead one: useless in this one.
        ge::GLProgramStateCache::destroyInstance();
        ge::GLProgramCache::destroyInstance();
        makeFramebuffer();
    }

    void TearDown() override {
        GLCallLog::stop();
        GLCallLog::clearExtensionOverride();
        GLCallLog::overrideMaxTextureSize(0);
        if (host::GLContext::current()) {
            // Programs end with GL calls, so everything holding one goes while the context lives.
            ge::PoolManager::getInstance()->getCurrentPool()->clear();
            ge::GLProgramStateCache::destroyInstance();
            ge::GLProgramCache::destroyInstance();
            getest::purgeDirector();
            target.reset();
            host::GLContext::setCurrent(nullptr);
        }
        context.reset();
        host::Backend::setCurrent(nullptr);
        HostFixture::TearDown();
    }

    // Reads the GPU facts, so vertex array objects count as supported where Mesa offers them.
    void gatherGPUInfo() { ge::Configuration::getInstance()->gatherGPUInfo(); }

    // The director's renderer set up for drawing into this test's context, GPU facts read first.
    ge::Renderer* setUpRenderer() {
        gatherGPUInfo();
        ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
        renderer->setupForGLView();
        return renderer;
    }

    // Points to pixels of the framebuffer, for drawing through a renderer whose projection is
    // the identity.
    static ge::Mat4 pointsToPixels() {
        ge::Mat4 translate, scale;
        ge::Mat4::createTranslation(-1, -1, 0, &translate);
        ge::Mat4::createScale(ge::Vec3(2.0f / kSize, 2.0f / kSize, 1), &scale);
        return translate * scale;
    }

    // A running scene holding the given nodes (replacing the one running), after two frames;
    // the frames empty the autorelease pool.
    ge::Scene* runSceneWith(const std::vector<ge::Node*>& nodes) {
        ge::Director* director = ge::Director::getInstance();
        if (!director->getOpenGLView()) director->setOpenGLView(getest::FakeGLView::create(kSize, kSize));
        ge::Scene* scene = ge::Scene::create();
        for (ge::Node* node : nodes) scene->addChild(node);
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        getest::runFrame();
        getest::runFrame();
        EXPECT_EQ(director->getRunningScene(), scene);
        // The frames drew into the default framebuffer; the tests draw into theirs.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSize, kSize);
        return scene;
    }

    void makeFramebuffer() {
        target = std::make_unique<Framebuffer>(kSize, kSize);
        framebuffer = target->name();
        ASSERT_TRUE(target->complete());
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    std::array<int, 4> pixel(int x, int y) const {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // A 2x2 texture of one colour, made behind the state cache's back (which is then told).
    GLuint makeTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
        const unsigned char texels[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glBindTexture(GL_TEXTURE_2D, 0);
        ge::GLStateCache::invalidateStateCache();
        return texture;
    }

    // An autoreleased engine texture of w x h texels of one colour.
    static ge::Texture2D* solidTexture(int w, int h, unsigned char r, unsigned char g, unsigned char b,
                                       unsigned char a = 255) {
        std::vector<unsigned char> texels;
        for (int i = 0; i < w * h; ++i) texels.insert(texels.end(), {r, g, b, a});
        auto* texture = new ge::Texture2D();
        texture->initWithData(texels.data(), texels.size(), ge::Texture2D::PixelFormat::RGBA8888, w, h,
                              ge::Size(static_cast<float>(w), static_cast<float>(h)));
        texture->autorelease();
        return texture;
    }

    // A linked program made with raw GL calls, behind the engine's back (white by default).
    static GLuint linkRawProgram(
        const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }",
        const char* fragment = "void main() { gl_FragColor = vec4(1.0); }") {
        const GLuint program = glCreateProgram();
        for (auto stage : {std::make_pair(GLenum(GL_VERTEX_SHADER), vertex),
                           std::make_pair(GLenum(GL_FRAGMENT_SHADER), fragment)}) {
            const GLuint shader = glCreateShader(stage.first);
            glShaderSource(shader, 1, &stage.second, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        return program;
    }

    std::shared_ptr<host::GLContext> context;
    std::unique_ptr<Framebuffer> target;
    GLuint framebuffer = 0;  // target's
};

// Two triangles over the whole viewport, in clip space, with texture coordinates 0-1.
struct FullScreenQuad {
    const float positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    const float texCoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const unsigned char colors[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                      255, 255, 255, 255, 255, 255, 255, 255};
};

// A program's float uniform of count components as GL reads it back (-99 where it wrote nothing).
inline std::vector<float> uniformFloats(GLuint program, const char* name, int count) {
    std::vector<float> values(static_cast<size_t>(count), -99.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
    return values;
}

} // namespace gltest
