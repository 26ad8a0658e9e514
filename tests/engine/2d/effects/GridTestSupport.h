// Fixture for the grids, the grid node and the grid actions: a real GL context behind a 16 x 16
// point window (content scale 1) with the 2D projection, and helpers that draw a node tree and
// read its pixels back.
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "2d/node/LayerColor.h"
#include "2d/effects/NodeGrid.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace gridtest {

class GridTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        if (HasFatalFailure()) return;
        gatherGPUInfo();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        auto* view = getest::FakeGLView::create(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        ge::Director::getInstance()->setProjection(ge::Director::Projection::_2D);
        renderer = ge::Director::getInstance()->getRenderer();
    }
    void TearDown() override {
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    // Clears the test's framebuffer, then visits and renders the node as the director would.
    void draw(ge::Node* node) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }
    // The colour of a pixel without its alpha, which the renderer leaves as it likes.
    std::array<int, 3> rgb(int x, int y) const {
        const auto p = pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    // A grid node showing a left red half and a right blue half of the window.
    static ge::NodeGrid* redBlueGridNode() {
        ge::NodeGrid* node = ge::NodeGrid::create();
        node->addChild(ge::LayerColor::create(ge::Color4B(255, 0, 0, 255), kSize / 2, kSize));
        ge::LayerColor* blue = ge::LayerColor::create(ge::Color4B(0, 0, 255, 255), kSize / 2, kSize);
        blue->setPosition(kSize / 2, 0);
        node->addChild(blue);
        return node;
    }

    static constexpr std::array<int, 3> kRed{255, 0, 0};
    static constexpr std::array<int, 3> kBlue{0, 0, 255};
    static constexpr std::array<int, 3> kBlack{0, 0, 0};

    ge::Renderer* renderer = nullptr;
};

} // namespace gridtest
