// Colour layers on a real context: the queued command draws the moved corners with the
// layer's colours and counts one batch of four vertices.
#include <gtest/gtest.h>

#include "2d/node/LayerColor.h"
#include "GLTestSupport.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/Renderer.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

class LayerColorDrawTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        renderer = ge::Director::getInstance()->getRenderer();
        renderer->setupForGLView();
    }
    // The projection is the identity here, so a layer placed at (-1, -1) covers clip space.
    void drawFrame(ge::LayerColor* layer) {
        layer->setPosition(ge::Vec2(-1, -1));
        layer->visit(renderer, ge::Mat4::IDENTITY, 0);
        renderer->render();
    }
    ge::Renderer* renderer = nullptr;
};

TEST_F(LayerColorDrawTest, layerDrawsItsRectangleAsOneBatchOfFourVertices) {
    ge::LayerColor* layer = ge::LayerColor::create(ge::Color4B(255, 0, 0, 255), 1, 2);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getGLProgram(),
              ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));

    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    drawFrame(layer);
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 0, 0, 0}));  // right of the layer
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 4);
    EXPECT_EQ(renderer->getDrawCallCount(), GLCallLog::drawCount());
    EXPECT_EQ(layer->getTransformedVertices()[3], ge::Vec3(0, 1, 0));
}

TEST_F(LayerColorDrawTest, gradientPutsTheStartColourAtTheTop) {
    ge::LayerGradient* layer = ge::LayerGradient::create(ge::Color4B(255, 0, 0, 255), ge::Color4B(0, 0, 255, 255));
    ASSERT_NE(layer, nullptr);
    layer->setContentSize(ge::Size(2, 2));
    drawFrame(layer);
    const auto top = pixel(8, kSize - 1);
    const auto bottom = pixel(8, 0);
    EXPECT_GT(top[0], 230);
    EXPECT_LT(top[2], 25);
    EXPECT_LT(bottom[0], 25);
    EXPECT_GT(bottom[2], 230);
}

TEST_F(LayerColorDrawTest, blendingFollowsTheBlendFunctionNotTheOpacity) {
    // Half-transparent red over cleared black: blended with the layer's alpha function it
    // comes out at half strength; with (ONE, ZERO) it replaces the pixel outright.
    ge::LayerColor* blended = ge::LayerColor::create(ge::Color4B(255, 0, 0, 128), 2, 2);
    drawFrame(blended);
    EXPECT_NEAR(pixel(8, 8)[0], 128, 2);

    glClear(GL_COLOR_BUFFER_BIT);
    ge::LayerColor* replacing = ge::LayerColor::create(ge::Color4B(255, 0, 0, 128), 2, 2);
    replacing->setBlendFunc(ge::BlendFunc{GL_ONE, GL_ZERO});
    drawFrame(replacing);
    EXPECT_EQ(pixel(8, 8)[0], 255);
    EXPECT_NEAR(pixel(8, 8)[3], 128, 1);
}

} // namespace
