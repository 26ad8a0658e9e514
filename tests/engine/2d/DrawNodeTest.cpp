// ge::DrawNode polygons: the vertices a fill and a border append, the growth and reuse of the
// vertex memory, and the pixels of a drawn polygon on a real Mesa context.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>

#include "2d/DrawNode.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

namespace {

using ge::Vec2;
const std::array<int, 4> kNoPixel{0, 0, 0, 0};
const std::array<int, 4> kGreenPixel{0, 255, 0, 255};

class DrawNodeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        view = getest::FakeGLView::create(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, 0);
        director = ge::Director::getInstance();
        director->setOpenGLView(view);
        director->setProjection(ge::Director::Projection::_2D);
        renderer = director->getRenderer();
        renderer->setupForGLView();
    }
    void drawFrame(ge::Node* node) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }
    getest::FakeGLView* view = nullptr;
    ge::Director* director = nullptr;
    ge::Renderer* renderer = nullptr;
};

TEST_F(DrawNodeTest, polygonAppendsAFanAndABorderOnlyWhenItShows) {
    const Vec2 square[4] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)};
    const ge::Color4F fill(1, 0, 0, 1);
    struct Case {
        float borderWidth;
        float borderAlpha;
        int count;
        int vertices;
    };
    const Case cases[] = {
        {0, 1, 4, 6},                 // fill only: 3 x (4 - 2)
        {1, 0, 4, 6},                 // invisible border
        {1, 1, 4, 3 * (3 * 4 - 2)},   // fill and a band per edge
        {1, 1, 2, 3 * (3 * 2 - 2)},   // two points: a border and no fill
        {0, 1, 2, 0},
        {1, 1, 1, 0},                 // too few to make anything
    };
    for (const Case& c : cases) {
        ge::DrawNode* node = ge::DrawNode::create();
        ASSERT_NE(node, nullptr);
        node->drawPolygon(square, c.count, fill, c.borderWidth, ge::Color4F(0, 0, 1, c.borderAlpha));
        EXPECT_EQ(node->getTriangleVertexCount(), c.vertices) << c.borderWidth << " " << c.borderAlpha << " " << c.count;
    }

    ge::DrawNode* node = ge::DrawNode::create();
    node->drawPolygon(square, 4, fill, 0, fill);
    const ge::TexturedVertex2D* v = node->getTriangleVertices();
    // (V0, V1, V2) then (V0, V2, V3), in the fill colour, all filled by the length rule.
    const Vec2 expected[6] = {square[0], square[1], square[2], square[0], square[2], square[3]};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Vec2(v[i].x, v[i].y), expected[i]) << i;
        EXPECT_EQ(v[i].colors, ge::Color4B(255, 0, 0, 255));
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
        EXPECT_EQ(v[i].texCoords.v, 0.0f);
    }
}

TEST_F(DrawNodeTest, memoryGrowsByDoublingAndIsKeptAcrossClear) {
    ge::DrawNode* node = ge::DrawNode::create();
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    Vec2 fan[300];
    for (int i = 0; i < 300; ++i) fan[i] = Vec2(static_cast<float>(i), static_cast<float>(i % 7));
    const ge::Color4F white(1, 1, 1, 1), none(0, 0, 0, 0);
    node->drawPolygon(fan, 100, white, 0, none);  // 294 vertices fit
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    node->drawPolygon(fan, 100, white, 0, none);  // 588 do not: doubled
    EXPECT_EQ(node->getTriangleVertexCount(), 588);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024);
    EXPECT_EQ(node->getTriangleVertices()[587].x, fan[99].x) << "the first shape survived the move";
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    node->drawPolygon(fan, 100, white, 0, none);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024) << "reused after clear";

    ge::DrawNode* big = ge::DrawNode::create();
    big->drawPolygon(fan, 300, white, 0, none);  // 894 at once: grown by the request
    EXPECT_EQ(big->getTriangleVertexCapacity(), 512 + 894);
}

TEST_F(DrawNodeTest, drawsItsPolygonAndNothingWhenEmpty) {
    ge::DrawNode* node = ge::DrawNode::create();
    renderer->resetDrawCounters();
    drawFrame(node);
    EXPECT_EQ(renderer->getDrawCallCount(), 0) << "an empty node queues nothing";

    const Vec2 square[4] = {Vec2(2, 2), Vec2(10, 2), Vec2(10, 10), Vec2(2, 10)};
    node->drawPolygon(square, 4, ge::Color4F(0, 1, 0, 1), 0, ge::Color4F(0, 1, 0, 1));
    drawFrame(node);
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 6);
    EXPECT_EQ(pixel(2, 2), kGreenPixel);
    EXPECT_EQ(pixel(9, 9), kGreenPixel);
    EXPECT_EQ(pixel(1, 5), kNoPixel);
    EXPECT_EQ(pixel(10, 5), kNoPixel);

    // Shapes added after the first upload reach the picture too.
    const Vec2 corner[3] = {Vec2(12, 12), Vec2(16, 12), Vec2(16, 16)};
    node->drawPolygon(corner, 3, ge::Color4F(0, 0, 1, 1), 0, ge::Color4F(0, 0, 0, 0));
    drawFrame(node);
    EXPECT_EQ(pixel(15, 13), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(5, 5), kGreenPixel);
}

} // namespace
