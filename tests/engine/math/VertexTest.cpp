// Polyline-to-strip helpers.
#include <gtest/gtest.h>

#include "math/Vertex.h"

namespace {

TEST(Vertex, vertexLineIntersectGivesFractionAlongAB) {
    const struct {
        float ax, ay, bx, by, cx, cy, dx, dy;
        bool hit;
        float t;
    } cases[] = {
        {0, 0, 2, 0, 1, -1, 1, 1, true, 0.5f},
        {0, 0, 4, 0, 1, 1, 3, -1, true, 0.5f},
        {0, 0, 1, 0, 3, 1, 3, 2, true, 3.0f},
        {0, 0, 0, 2, -1, 1, 1, 1, true, 0.5f},
        {0, 0, 2, 0, 0, 1, 2, 1, false, 0},
        {1, 1, 1, 1, 0, 0, 1, 0, false, 0},
        {0, 0, 1, 0, 2, 2, 2, 2, false, 0},
    };
    for (const auto& c : cases) {
        float t = -99;
        EXPECT_EQ(ge::vertexLineIntersect(c.ax, c.ay, c.bx, c.by, c.cx, c.cy, c.dx, c.dy, &t), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6f);
        }
    }
}

TEST(Vertex, straightLineGetsTwoParallelRails) {
    const ge::Vec2 points[3] = {{0, 0}, {10, 0}, {20, 0}};
    ge::Vec2 v[6];
    ge::vertexLineToPolygon(points, 4, v, 0, 3);
    // Every point gets one vertex at +-2 across the line; no pair ends up twisted.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[2 * i].x, points[i].x, 1e-5f);
        EXPECT_NEAR(v[2 * i + 1].x, points[i].x, 1e-5f);
        EXPECT_NEAR(std::fabs(v[2 * i].y - v[2 * i + 1].y), 4.0f, 1e-5f);
        EXPECT_NEAR(v[2 * i].y + v[2 * i + 1].y, 0.0f, 1e-5f);
        EXPECT_FLOAT_EQ(v[2 * i].y, v[0].y);
    }
}

TEST(Vertex, rightAngleCornerIsMiteredOnTheBisector) {
    const ge::Vec2 points[3] = {{0, 0}, {10, 0}, {10, 10}};
    ge::Vec2 v[6];
    ge::vertexLineToPolygon(points, 2, v, 0, 3);
    // 90 degrees lies between 70 and 170: the corner offset runs along the bisector (-1, 1)/sqrt2.
    const float k = 0.70710677f;
    EXPECT_NEAR(std::fabs(v[2].x - 10), k, 1e-5f);
    EXPECT_NEAR(std::fabs(v[2].y), k, 1e-5f);
    EXPECT_NEAR(v[2].x + v[3].x, 20, 1e-5f);
    EXPECT_NEAR(v[2].y + v[3].y, 0, 1e-5f);
    // Quads stay untwisted: the diagonals of each cross within the quad.
    for (int i = 0; i < 2; ++i) {
        float t = 0;
        ASSERT_TRUE(ge::vertexLineIntersect(v[2 * i].x, v[2 * i].y, v[2 * i + 3].x, v[2 * i + 3].y,
                                            v[2 * i + 1].x, v[2 * i + 1].y, v[2 * i + 2].x, v[2 * i + 2].y, &t));
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
}

TEST(Vertex, tooFewPointsWriteNothing) {
    const ge::Vec2 points[1] = {{5, 5}};
    ge::Vec2 v[2] = {{-1, -1}, {-1, -1}};
    ge::vertexLineToPolygon(points, 2, v, 0, 1);
    EXPECT_EQ(v[0], ge::Vec2(-1, -1));
    EXPECT_EQ(v[1], ge::Vec2(-1, -1));
}

TEST(Vertex, hairpinTurnStaysFinite) {
    // The line doubles back: the cosine between the two neighbours rounds to about 1.
    const ge::Vec2 points[3] = {{0, 0}, {10, 0}, {0, 1e-6f}};
    ge::Vec2 v[6];
    ge::vertexLineToPolygon(points, 2, v, 0, 3);
    for (const auto& p : v) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

} // namespace
