// ge::DrawNode: the commands it queues, the vertices each primitive appends, the growth and
// reuse of the vertex memory, refusals of bad counts, and the pixels of its three passes on a
// real Mesa context (with and without vertex array objects).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/effects/DrawNode.h"
#include "2d/effects/PointArray.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"

namespace {

using ge::Vec2;
// Equals the colour drawFrame() clears to, so a pixel with this value was not drawn in the current
// frame.
const std::array<int, 4> kNoPixel{0, 0, 0, 0};
const std::array<int, 4> kGreenPixel{0, 255, 0, 255};
const ge::Color4F kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

// Exposes the three commands, to see what the node queued them with.
class CommandsDrawNode : public ge::DrawNode {
public:
    // Builds the subclass itself, because DrawNode::create() would return a plain DrawNode without
    // the accessors. The node is handed to autorelease, so tests do not delete it.
    static CommandsDrawNode* create() {
        auto* node = new CommandsDrawNode();
        node->init();
        node->autorelease();
        return node;
    }
    // The commands are members that DrawNode opens to subclasses only. They are returned by const
    // reference, so a test sees the very objects that were queued and cannot alter them.
    const ge::CustomCommand& triangleCommand() const { return customCommand; }
    const ge::CustomCommand& pointCommand() const { return customCommandGLPoint; }
    const ge::CustomCommand& lineCommand() const { return customCommandGLLine; }
};

// Distance from p to the segment ab.
float distanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
    // Projects p on the line through a and b, then clamps t to 0..1 so that points past an end
    // measure to that end. For a = (0, 0), b = (10, 0), p = (13, 4), t is 1.3, clamped to 1, and
    // the distance is 5. When a equals b, t stays 0 and the division by zero is avoided.
    const Vec2 d = b - a;
    float t = d.dot(d) > 0 ? (p - a).dot(d) / d.dot(d) : 0.0f;
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return (p - (a + d * t)).length();
}

class DrawNodeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        view = getest::FakeGLView::create(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, 0);
        director = ge::Director::getInstance();
        director->setOpenGLView(view);
        // With the 2D projection and a design size equal to the view size, one node unit is one
        // pixel. The pixel tests rely on this: a square from 2 to 10 lights pixels 2 to 9.
        director->setProjection(ge::Director::Projection::_2D);
        renderer = director->getRenderer();
        renderer->setupForGLView();
    }
    void drawFrame(ge::Node* node) {
        // The target is cleared on each call, so a pixel found lit was drawn by this frame and is
        // not left over from the one before. The node's own shapes are kept between calls.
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
        // Number of points passed from the square. The fill takes 3 x (count - 2) vertices and the
        // border 6 per edge, so four points with both give 6 + 24 = 30, and two points give 0 + 12
        // = 12.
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
        // A new node for each case, so the count read below comes from this one polygon alone.
        ge::DrawNode* node = ge::DrawNode::create();
        ASSERT_NE(node, nullptr);
        node->drawPolygon(square, c.count, fill, c.borderWidth, ge::Color4F(0, 0, 1, c.borderAlpha));
        EXPECT_EQ(node->getTriangleVertexCount(), c.vertices) << c.borderWidth << " " << c.borderAlpha << " " << c.count;
    }

    ge::DrawNode* node = ge::DrawNode::create();
    // Border width 0 leaves just the six fill vertices, so their order can be compared one by one.
    node->drawPolygon(square, 4, fill, 0, fill);
    const ge::TexturedVertex2D* v = node->getTriangleVertices();
    // (V0, V1, V2) then (V0, V2, V3), in the fill colour, all filled by the length rule.
    const Vec2 expected[6] = {square[0], square[1], square[2], square[0], square[2], square[3]};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Vec2(v[i].x, v[i].y), expected[i]) << i;
        // The float colour (1, 0, 0, 1) is stored as bytes, 1.0 becoming 255.
        EXPECT_EQ(v[i].colors, ge::Color4B(255, 0, 0, 255));
        EXPECT_EQ(v[i].texCoords.u, 0.0f);
        EXPECT_EQ(v[i].texCoords.v, 0.0f);
    }
}

TEST_F(DrawNodeTest, memoryGrowsByDoublingAndIsKeptAcrossClear) {
    ge::DrawNode* node = ge::DrawNode::create();
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    Vec2 fan[300];
    // The x coordinate equals the index, which lets a vertex be traced back to the point it came
    // from.
    for (int i = 0; i < 300; ++i) fan[i] = Vec2(static_cast<float>(i), static_cast<float>(i % 7));
    const ge::Color4F white(1, 1, 1, 1), none(0, 0, 0, 0);
    // 100 points make 98 triangles, and 98 x 3 = 294 is below the initial 512.
    node->drawPolygon(fan, 100, white, 0, none);  // 294 vertices fit
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    // 294 + 294 = 588 is past 512, and the request of 294 is smaller than the current capacity, so
    // the capacity grows by itself: 512 + 512 = 1024.
    node->drawPolygon(fan, 100, white, 0, none);  // 588 do not: doubled
    EXPECT_EQ(node->getTriangleVertexCount(), 588);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024);
    EXPECT_EQ(node->getTriangleVertices()[587].x, fan[99].x) << "the first shape survived the move";
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    // clear() resets the count and not the capacity, so these 294 vertices go into the 1024
    // already there.
    node->drawPolygon(fan, 100, white, 0, none);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024) << "reused after clear";

    ge::DrawNode* big = ge::DrawNode::create();
    // 300 points need 298 x 3 = 894 vertices. That is more than the current capacity of 512, so
    // doubling would not be the larger step and the request is added instead, giving 1406.
    big->drawPolygon(fan, 300, white, 0, none);  // 894 at once: grown by the request
    EXPECT_EQ(big->getTriangleVertexCapacity(), 512 + 894);
}

TEST_F(DrawNodeTest, drawsItsPolygonAndNothingWhenEmpty) {
    ge::DrawNode* node = ge::DrawNode::create();
    // Reset before the empty frame, so that the zero below is this frame's and not a remainder of
    // earlier drawing.
    renderer->resetDrawCounters();
    drawFrame(node);
    EXPECT_EQ(renderer->getDrawCallCount(), 0) << "an empty node queues nothing";

    const Vec2 square[4] = {Vec2(2, 2), Vec2(10, 2), Vec2(10, 10), Vec2(2, 10)};
    node->drawPolygon(square, 4, ge::Color4F(0, 1, 0, 1), 0, ge::Color4F(0, 1, 0, 1));
    drawFrame(node);
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 6);
    // Both ends of the covered range are checked: pixels 2 and 9 are in, 1 and 10 are out, because
    // the square's far edge at 10 is where pixel 10 begins.
    EXPECT_EQ(pixel(2, 2), kGreenPixel);
    EXPECT_EQ(pixel(9, 9), kGreenPixel);
    EXPECT_EQ(pixel(1, 5), kNoPixel);
    EXPECT_EQ(pixel(10, 5), kNoPixel);

    // Shapes added after the first upload reach the picture too.
    const Vec2 corner[3] = {Vec2(12, 12), Vec2(16, 12), Vec2(16, 16)};
    node->drawPolygon(corner, 3, ge::Color4F(0, 0, 1, 1), 0, ge::Color4F(0, 0, 0, 0));
    drawFrame(node);
    // The centre (15.5, 13.5) is 3.5 right of and 1.5 above the corner at (12, 12), hence below
    // the slanted edge and inside the triangle.
    EXPECT_EQ(pixel(15, 13), (std::array<int, 4>{0, 0, 255, 255}));
    // drawFrame() has cleared the target, so the green can come only from the square being drawn
    // again: shapes accumulate in the node until clear().
    EXPECT_EQ(pixel(5, 5), kGreenPixel);
}

TEST_F(DrawNodeTest, queuesOneCommandPerNonEmptyArrayTrianglesPointsLines) {
    CommandsDrawNode* node = CommandsDrawNode::create();
    node->setGlobalZOrder(0);
    {
        // The log covers this block only, so the draws of the later frames are counted apart from
        // this one.
        gltest::ScopedGLCallLog log;
        drawFrame(node);
        EXPECT_EQ(gltest::GLCallLog::drawCount(), 0) << "a new node queues nothing";
    }
    // Appended in the other order: the passes still run triangles, points, lines.
    node->drawLine(Vec2(1, 1), Vec2(5, 1), kRed);
    node->drawPoint(Vec2(3, 3), 1, kRed);
    node->drawDot(Vec2(8, 8), 2, kRed);
    {
        gltest::ScopedGLCallLog log;
        drawFrame(node);
        // The first argument is the GL mode: 4 is GL_TRIANGLES, 0 is GL_POINTS and 1 is GL_LINES.
        // The last is the vertex count: six for the dot's quad, one for the point, two for the
        // line.
        EXPECT_EQ(gltest::GLCallLog::callsOf("glDrawArrays"),
                  (std::vector<std::string>{"glDrawArrays(4, 0, 6)", "glDrawArrays(0, 0, 1)", "glDrawArrays(1, 0, 2)"}));
    }
    node->setGlobalZOrder(7);
    // Calls draw() directly, without visit(), so that the commands can be inspected while still
    // waiting in the queue. All three must carry the node's global order, or the passes could be
    // sorted apart.
    node->draw(renderer, ge::Mat4::IDENTITY, 0);
    for (const ge::CustomCommand* command : {&node->triangleCommand(), &node->pointCommand(), &node->lineCommand()})
        EXPECT_EQ(command->getGlobalOrder(), 7.0f);
    // Runs the commands queued by the direct draw() call. Left waiting, they would be executed in
    // the next frame, whose log has to show no draws at all.
    renderer->render();

    node->clear();
    gltest::ScopedGLCallLog log;
    drawFrame(node);
    EXPECT_EQ(gltest::GLCallLog::drawCount(), 0) << "a cleared node queues nothing";
}

TEST_F(DrawNodeTest, reservesItsArraysAndKeepsThemAcrossClear) {
    ge::DrawNode* node = ge::DrawNode::create();
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(node->getPointVertexCapacity(), 64);
    EXPECT_EQ(node->getLineVertexCapacity(), 256);
    // A dot is a quad of two triangles, six vertices, so 100 dots pass the reserved 512 and bring
    // one doubling.
    for (int i = 0; i < 100; ++i) node->drawDot(Vec2(1, 1), 1, kRed);  // 600 vertices
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024);
    // Taken after the growth. Equality with it after the refill shows that clear() kept the same
    // block and that 600 vertices fitted without a move.
    const ge::TexturedVertex2D* grown = node->getTriangleVertices();
    node->clear();
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    for (int i = 0; i < 100; ++i) node->drawDot(Vec2(1, 1), 1, kRed);
    EXPECT_EQ(node->getTriangleVertices(), grown) << "refilled without reallocating";
    EXPECT_EQ(node->getTriangleVertexCapacity(), 1024);
}

TEST_F(DrawNodeTest, eachPrimitiveAppendsItsVertices) {
    const Vec2 square[4] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)};
    ge::PointArray* spline = ge::PointArray::create(3);
    for (const Vec2& p : square) spline->addControlPoint(p);
    ge::PointArray* empty = ge::PointArray::create(0);
    struct Case {
        const char* name;
        // Makes exactly one call on the node it is given. The lambdas that capture by reference
        // use square, spline and empty, so they must not outlive this test.
        std::function<void(ge::DrawNode*)> draw;
        // Expected sizes of the three vertex arrays after the call; a zero matters as much as a
        // count, as it shows that the primitive wrote to no other array.
        int triangles, points, lines;
    };
    // Lines are stored as separate pairs, so each edge costs two vertices: four points give 6 open
    // and 8 closed. One point closed is an edge to itself, 2 vertices. A circle of 10 segments is
    // a closed outline of 11 points, or 12 with the centre, while the solid one is a fan of 8
    // triangles. A segment takes 18 vertices, six triangles, even with no length.
    const Case cases[] = {
        {"dot", [](ge::DrawNode* n) { n->drawDot(Vec2(2, 2), 1, kRed); }, 6, 0, 0},
        {"segment", [](ge::DrawNode* n) { n->drawSegment(Vec2(0, 0), Vec2(4, 0), 1, kRed); }, 18, 0, 0},
        {"segment of no length", [](ge::DrawNode* n) { n->drawSegment(Vec2(2, 2), Vec2(2, 2), 1, kRed); }, 18, 0, 0},
        {"triangle", [](ge::DrawNode* n) { n->drawTriangle(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), kRed); }, 3, 0, 0},
        {"four-point rect", [&](ge::DrawNode* n) { n->drawRect(square[0], square[1], square[2], square[3], kRed); }, 6, 0, 0},
        {"solid rect", [](ge::DrawNode* n) { n->drawSolidRect(Vec2(0, 0), Vec2(3, 3), kRed); }, 6, 0, 0},
        {"polygon with border", [&](ge::DrawNode* n) { n->drawPolygon(square, 4, kRed, 1, kBlue); }, 3 * (3 * 4 - 2), 0, 0},
        {"polygon of -3", [&](ge::DrawNode* n) { n->drawPolygon(square, -3, kRed, 1, kBlue); }, 0, 0, 0},
        {"solid circle", [](ge::DrawNode* n) { n->drawSolidCircle(Vec2(5, 5), 3, 0, 10, kRed); }, 3 * 8, 0, 0},
        {"point", [](ge::DrawNode* n) { n->drawPoint(Vec2(1, 1), 2, kRed); }, 0, 1, 0},
        {"points", [&](ge::DrawNode* n) { n->drawPoints(square, 4, kRed); }, 0, 4, 0},
        {"line", [](ge::DrawNode* n) { n->drawLine(Vec2(0, 0), Vec2(1, 1), kRed); }, 0, 0, 2},
        {"rect outline", [](ge::DrawNode* n) { n->drawRect(Vec2(0, 0), Vec2(3, 3), kRed); }, 0, 0, 8},
        {"poly open", [&](ge::DrawNode* n) { n->drawPoly(square, 4, false, kRed); }, 0, 0, 6},
        {"poly closed", [&](ge::DrawNode* n) { n->drawPoly(square, 4, true, kRed); }, 0, 0, 8},
        {"poly of 1 closed", [&](ge::DrawNode* n) { n->drawPoly(square, 1, true, kRed); }, 0, 0, 2},
        {"poly of 1 open", [&](ge::DrawNode* n) { n->drawPoly(square, 1, false, kRed); }, 0, 0, 0},
        {"circle", [](ge::DrawNode* n) { n->drawCircle(Vec2(5, 5), 3, 0, 10, false, kRed); }, 0, 0, 2 * 11},
        {"circle to centre", [](ge::DrawNode* n) { n->drawCircle(Vec2(5, 5), 3, 0, 10, true, kRed); }, 0, 0, 2 * 12},
        {"quad bezier", [](ge::DrawNode* n) { n->drawQuadBezier(Vec2(0, 0), Vec2(2, 4), Vec2(4, 0), 8, kRed); }, 0, 0, 2 * 8},
        {"cubic bezier", [](ge::DrawNode* n) { n->drawCubicBezier(Vec2(0, 0), Vec2(1, 4), Vec2(3, 4), Vec2(4, 0), 8, kRed); }, 0, 0, 2 * 8},
        {"cardinal spline", [&](ge::DrawNode* n) { n->drawCardinalSpline(spline, 0.2f, 12, kRed); }, 0, 0, 2 * 12},
        {"spline without points", [&](ge::DrawNode* n) { n->drawCardinalSpline(empty, 0.2f, 12, kRed); }, 0, 0, 0},
        {"spline without segments", [&](ge::DrawNode* n) { n->drawCatmullRom(spline, 0, kRed); }, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty node, so the counts need no subtraction of earlier
        // shapes.
        ge::DrawNode* node = ge::DrawNode::create();
        c.draw(node);
        EXPECT_EQ(node->getTriangleVertexCount(), c.triangles) << c.name;
        EXPECT_EQ(node->getPointVertexCount(), c.points) << c.name;
        EXPECT_EQ(node->getLineVertexCount(), c.lines) << c.name;
    }
}

TEST_F(DrawNodeTest, refusedGrowthKeepsTheArrayAndAddsNothing) {
    ge::DrawNode* node = ge::DrawNode::create();
    const Vec2 square[4] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)};
    node->drawPolygon(square, 4, kRed, 0, kRed);
    node->drawPoint(Vec2(1, 1), 1, kRed);
    // Remembered to show that the refused calls did not move the array, which already holds the
    // six vertices of the square.
    const ge::TexturedVertex2D* before = node->getTriangleVertices();
    // Counts whose vertices could never be uploaded: refused before a single point is read.
    node->drawPolygon(square, 200000000, kRed, 0, kRed);
    // square has just four points, so the count alone must lead to the refusal; a loop that began
    // reading would run far past the array.
    node->drawPoints(square, 300000000u, kBlue);
    // 4000000000 does not fit a signed 32-bit int, whose maximum is 2147483647. Adding the closing
    // point or narrowing the value before the check could turn it into a small or negative count.
    node->drawCircle(Vec2(1, 1), 1, 0, 4000000000u, false, kRed);
    node->drawSolidCircle(Vec2(1, 1), 1, 0, 4000000000u, kRed);
    // What remains is what was there before: six vertices of the square and one point, with both
    // capacities still at their initial size.
    EXPECT_EQ(node->getTriangleVertexCount(), 6);
    EXPECT_EQ(node->getTriangleVertexCapacity(), 512);
    EXPECT_EQ(node->getTriangleVertices(), before);
    EXPECT_EQ(node->getPointVertexCount(), 1);
    EXPECT_EQ(node->getPointVertexCapacity(), 64);
    EXPECT_EQ(node->getLineVertexCount(), 0);
}

TEST_F(DrawNodeTest, outlineTurningStraightBackKeepsFiniteVertices) {
    ge::DrawNode* node = ge::DrawNode::create();
    // At (8, 0) the outline runs back the way it came: no mitre can be built there.
    const Vec2 spike[3] = {Vec2(0, 0), Vec2(8, 0), Vec2(4, 0)};
    // The normals of the two edges at (8, 0) are opposite, so their dot product is -1 and a mitre
    // dividing by 1 + dot would divide by zero. The closing edge makes the same turn at (0, 0), so
    // the outline folds back twice.
    node->drawPolygon(spike, 3, kRed, 1, kBlue);
    // 21 vertices: 3 for the fill, flat as it is, and 6 for each of the three border edges.
    ASSERT_EQ(node->getTriangleVertexCount(), 3 * (3 * 3 - 2));
    for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
        const ge::TexturedVertex2D& v = node->getTriangleVertices()[i];
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << i;
        // All three points lie on y = 0 and the border is 1 wide, so y may reach 1 in either
        // direction. The small addition allows for float rounding.
        EXPECT_LE(std::fabs(v.y), 1.0f + 1e-5f) << i << ": the band stays one width from the edge";
    }
}

TEST_F(DrawNodeTest, catmullRomIsTensionOneHalfAndTensionOneIsStraight) {
    ge::PointArray* points = ge::PointArray::create(4);
    const Vec2 control[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(20, 12)};
    for (const Vec2& p : control) points->addControlPoint(p);

    ge::DrawNode* catmull = ge::DrawNode::create();
    ge::DrawNode* cardinal = ge::DrawNode::create();
    catmull->drawCatmullRom(points, 20, kRed);
    cardinal->drawCardinalSpline(points, 0.5f, 20, kRed);
    // 20 segments of two vertices each. The last index, 39, is therefore the end of the curve,
    // which must be the last control point.
    ASSERT_EQ(catmull->getLineVertexCount(), 40);
    ASSERT_EQ(cardinal->getLineVertexCount(), 40);
    for (int i = 0; i < 40; ++i) {
        // Compared exactly, without tolerance: both calls are expected to do the same arithmetic
        // with tension 0.5.
        EXPECT_EQ(catmull->getLineVertices()[i].x, cardinal->getLineVertices()[i].x) << i;
        EXPECT_EQ(catmull->getLineVertices()[i].y, cardinal->getLineVertices()[i].y) << i;
    }
    EXPECT_EQ(Vec2(catmull->getLineVertices()[0].x, catmull->getLineVertices()[0].y), control[0]);
    EXPECT_EQ(Vec2(catmull->getLineVertices()[39].x, catmull->getLineVertices()[39].y), control[3]);

    // Tension 1: every vertex on the polyline through the control points, and the curve bends
    // only at them (the catmull-rom form leaves the polyline somewhere).
    ge::DrawNode* straight = ge::DrawNode::create();
    straight->drawCardinalSpline(points, 1.0f, 20, kRed);
    // Smallest distance from the vertex to the three edges between the four control points. It
    // starts from a value far above any distance possible here.
    auto offPolyline = [&](const ge::TexturedVertex2D& v) {
        float best = 1e9f;
        for (int k = 0; k + 1 < 4; ++k) best = std::fmin(best, distanceToSegment(Vec2(v.x, v.y), control[k], control[k + 1]));
        return best;
    };
    // Largest deviation of the catmull-rom curve. It shows that offPolyline() can tell a curve
    // from straight edges; without it, the check on the tension 1 vertices could pass for a curve
    // that never bends.
    float catmullFarthest = 0;
    for (int i = 0; i < 40; ++i) {
        EXPECT_LT(offPolyline(straight->getLineVertices()[i]), 1e-4f) << i;
        catmullFarthest = std::fmax(catmullFarthest, offPolyline(catmull->getLineVertices()[i]));
    }
    EXPECT_GT(catmullFarthest, 0.1f);
}

// The passes on the GL context, without and with vertex array objects.
class DrawNodePassTest : public DrawNodeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        // The base setup has to come first, as gathering GPU information needs the context it
        // prepares. With the parameter false the step is left out, which selects the run without
        // vertex array objects.
        DrawNodeTest::SetUp();
        if (GetParam()) gatherGPUInfo();
    }
    bool lit(int x, int y) {
        const auto p = pixel(x, y);
        // Alpha is ignored, so opaque black counts as empty. Shapes checked with this need a
        // colour with at least one non-zero channel.
        return p[0] || p[1] || p[2];
    }
    // Every pixel whose centre lies clearly inside (inside(p) < -0.75) is lit, every one
    // clearly outside (> 0.75) is not; the rim is left to the rasteriser.
    void expectShape(const std::function<float(const Vec2&)>& signedDistance, const char* what) {
        // Counts the pixels that had to be lit. Without the check at the end, a distance function
        // that is positive everywhere would pass on an empty picture.
        int inside = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Pixel (x, y) has its centre at +0.5. The margin of 0.75 is a little over half a
                // pixel's diagonal, about 0.707, so an edge that far from the centre cannot cross
                // the pixel. For a disc of radius 6 around (8, 8), pixel (0, 0) is at 10.6 - 6 =
                // 4.6 and must be empty.
                const float d = signedDistance(Vec2(x + 0.5f, y + 0.5f));
                if (d < -0.75f) {
                    ++inside;
                    EXPECT_TRUE(lit(x, y)) << what << " (" << x << ", " << y << ") should be drawn";
                } else if (d > 0.75f) {
                    EXPECT_FALSE(lit(x, y)) << what << " (" << x << ", " << y << ") should be empty";
                }
            }
        }
        EXPECT_GT(inside, 10) << what;
    }
};

TEST_P(DrawNodePassTest, pointsShareTheLastColourAndTheTruncatedSize) {
    ge::DrawNode* node = ge::DrawNode::create();
    // 3.9 is cut to 3, not rounded to 4. The centre lies on a pixel centre, so a point of size 3
    // spans 2 to 5 and covers pixels 2, 3 and 4 exactly.
    node->drawPoint(Vec2(3.5f, 3.5f), 3.9f, kRed);
    const Vec2 more[2] = {Vec2(8.5f, 8.5f), Vec2(12.5f, 3.5f)};
    // drawPoints() takes a colour and no size. The whole point pass is drawn with one colour and
    // one size, so the first point turns blue too and the size stays 3.
    node->drawPoints(more, 2, kBlue);
    drawFrame(node);
    const std::array<int, 4> blue{0, 0, 255, 255};
    for (const Vec2& centre : {Vec2(3.5f, 3.5f), more[0], more[1]}) {
        const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
        // Size 3: the 3 x 3 pixels around the centre, nothing beyond.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(pixel(cx + dx, cy + dy), blue) << cx << "," << cy;
        // Two pixels from the centre is the first one outside; a size rounded up to 4 could light
        // some of these.
        EXPECT_FALSE(lit(cx + 2, cy)) << cx << "," << cy;
        EXPECT_FALSE(lit(cx, cy - 2)) << cx << "," << cy;
    }
}

TEST_P(DrawNodePassTest, dotIsADiscAndSegmentACapsule) {
    const Vec2 centre(8, 8);
    const float r = 6;
    ge::DrawNode* dot = ge::DrawNode::create();
    dot->drawDot(centre, r, kGreen);
    drawFrame(dot);
    // Negative inside the disc and positive outside, as expectShape() expects. The disc spans 2 to
    // 14, so the rim is in view all round.
    expectShape([&](const Vec2& p) { return (p - centre).length() - r; }, "dot");

    // Slanted on purpose of the check: a band or cap built only for horizontal or vertical
    // segments would miss the expected pixels.
    const Vec2 a(4, 6), b(11, 10);
    const float radius = 2.5f;
    ge::DrawNode* segment = ge::DrawNode::create();
    segment->drawSegment(a, b, radius, kGreen);
    drawFrame(segment);
    // A capsule is the set of points no further than the radius from the segment, so the distance
    // already clamped to the ends gives the round caps as well.
    expectShape([&](const Vec2& p) { return distanceToSegment(p, a, b) - radius; }, "segment");
}

TEST_P(DrawNodePassTest, linesDrawAfterFillsInTheirOwnColours) {
    ge::DrawNode* node = ge::DrawNode::create();
    node->drawSolidRect(Vec2(0, 0), Vec2(16, 16), kBlue);
    // y = 8 is the border between rows 7 and 8, and the line is expected in row 8. Row 2, far from
    // it, shows that the fill keeps its own colour.
    node->drawLine(Vec2(0, 8), Vec2(16, 8), kRed);
    drawFrame(node);
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255})) << "the line pass comes last";
    EXPECT_EQ(pixel(8, 2), (std::array<int, 4>{0, 0, 255, 255}));
}

// Runs every DrawNodePassTest twice, with the parameter false and then true, so both ways of
// binding vertices must give the same pixels.
INSTANTIATE_TEST_SUITE_P(VertexArrayObjects, DrawNodePassTest, ::testing::Bool());

} // namespace
