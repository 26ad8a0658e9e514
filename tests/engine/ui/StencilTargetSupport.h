// Fixture for clipping tests on a real Mesa context: the fixture's small framebuffer given an
// eight-bit stencil buffer, a director whose world points are its pixels, whole-frame drawing of
// a node tree and pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <utility>
#include <vector>

#include "2d/node/LayerColor.h"
#include "2d/node/Node.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

namespace getest {

using Pixel = std::array<int, 4>;

class StencilTargetTest : public gltest::GLTest {
protected:
    static constexpr Pixel kNone{0, 0, 0, 0};
    static constexpr Pixel kRed{255, 0, 0, 255};
    static constexpr Pixel kBlue{0, 0, 255, 255};

    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        glGenRenderbuffers(1, &stencilBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, stencilBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        ASSERT_EQ(bits, 8);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT);

        view = FakeGLView::create(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, 0);
        director = ge::Director::getInstance();
        director->setOpenGLView(view);
        director->setProjection(ge::Director::Projection::_2D);  // world points are pixels
        renderer = director->getRenderer();
        renderer->setupForGLView();
    }
    void TearDown() override {
        if (stencilBuffer) glDeleteRenderbuffers(1, &stencilBuffer);
        GLTest::TearDown();
    }

    void drawFrame(ge::Node* root) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        root->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }
    // A colour layer far larger than the target, so only clipping bounds it.
    static ge::LayerColor* flood(ge::Node* parent, const ge::Color4B& color, int z = 0) {
        ge::LayerColor* c = ge::LayerColor::create(color, 200, 200);
        c->setPosition(ge::Vec2(-100, -100));
        parent->addChild(c, z);
        return c;
    }
    void expectPixels(const std::vector<std::pair<std::array<int, 2>, Pixel>>& cases) {
        for (const auto& c : cases) {
            EXPECT_EQ(pixel(c.first[0], c.first[1]), c.second) << "at " << c.first[0] << "," << c.first[1];
        }
    }

    GLuint stencilBuffer = 0;
    FakeGLView* view = nullptr;
    ge::Director* director = nullptr;
    ge::Renderer* renderer = nullptr;
};

} // namespace getest
