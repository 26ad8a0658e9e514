// 2D vectors: normalising, fuzzy equality, rotation and line intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "math/Vec2.h"

namespace {

// Checks the 2D vector: normalising, tolerance in equality, component arithmetic, rotation about a
// pivot, line intersection, memory layout and the anchor constants. Most tests run a table of
// inputs with results worked out by hand. The helper compares the stored bits, because == takes 0
// and -0 as equal and could hide a change that the normalising tests must notice.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Vec2, normalizeFollowsTheUnitAndZeroRules) {
    // Squaring 1e-38 underflows to 0 in float, so such a vector has no usable length and must come
    // back as it was instead of being divided by zero.
    const struct {
        ge::Vec2 in;
        ge::Vec2 expected;
    } cases[] = {
        {{0, 0}, {0, 0}},
        {{3, 4}, {0.6f, 0.8f}},
        {{0, -2}, {0, -1}},
        {{1e-38f, 0}, {1e-38f, 0}},   // length below 2e-37 counts as zero
        {{-5, 0}, {-1, 0}},
    };
    for (const auto& c : cases) {
        ge::Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.in.x << "," << c.in.y;
        ge::Vec2 copy = c.in.getNormalized();
        // The copying form must give the very same bits as the form that works in place.
        EXPECT_TRUE(sameBits(copy.x, v.x) && sameBits(copy.y, v.y));
    }
}

TEST(Vec2, normalizeLeavesAUnitVectorBitForBit) {
    // sqrt(0.5)^2 rounds to exactly 1 in float; scaling by 1/1 could still perturb the bits.
    const ge::Vec2 units[] = {{1, 0}, {0, -1}, {0.70710677f, 0.70710677f}};
    for (const auto& u : units) {
        // The rule holds only where the float sum of squares is exactly 1. An entry that rounds to
        // a neighbour such as 0.99999994 is skipped, since normalize may scale it.
        if (u.x * u.x + u.y * u.y != 1.0f) continue;
        ge::Vec2 v = u;
        v.normalize();
        EXPECT_TRUE(sameBits(v.x, u.x) && sameBits(v.y, u.y));
    }
}

TEST(Vec2, negateOfZeroGivesNegativeZeroThatEqualsZero) {
    ge::Vec2 v(0, 0);
    v.negate();
    // Comparing with 0 cannot see the sign of a zero, so signbit is asked.
    EXPECT_TRUE(std::signbit(v.x));
    EXPECT_TRUE(std::signbit(v.y));
    EXPECT_TRUE(v.equals(ge::Vec2::ZERO));
}

TEST(Vec2, equalsUsesTheFloatEpsilon) {
    const ge::Vec2 base(0.25f, 2);
    EXPECT_TRUE(base.equals(ge::Vec2(0.25f + 1e-7f, 2)));
    // 1.1e-7 and 1.2e-7 enclose FLT_EPSILON, about 1.19e-7. Near zero floats lie close enough
    // together for both offsets to be kept.
    EXPECT_FALSE(ge::Vec2(0, 0).equals(ge::Vec2(1.2e-7f, 0)));
    EXPECT_TRUE(ge::Vec2(0, 0).equals(ge::Vec2(0, 1.1e-7f)));
    EXPECT_FALSE(base.equals(ge::Vec2(0.25f, 2.001f)));
}

TEST(Vec2, arithmeticIsComponentWise) {
    ge::Vec2 v(1, 2);
    v.add(ge::Vec2(3, 4));
    EXPECT_EQ(v, ge::Vec2(4, 6));
    v.subtract(ge::Vec2(1, 1));
    EXPECT_EQ(v, ge::Vec2(3, 5));
    v.scale(2);
    EXPECT_EQ(v, ge::Vec2(6, 10));
    EXPECT_EQ(ge::Vec2(1, 2) + ge::Vec2(3, 4) * 2 - ge::Vec2(1, 1), ge::Vec2(6, 9));
    EXPECT_FLOAT_EQ(ge::Vec2(1, 2).dot(ge::Vec2(3, 4)), 11);
    EXPECT_FLOAT_EQ(ge::Vec2(3, 4).length(), 5);
    EXPECT_FLOAT_EQ(ge::Vec2(1, 1).distance(ge::Vec2(4, 5)), 5);
    EXPECT_EQ(ge::Vec2(0, 0).getMidpoint(ge::Vec2(2, 4)), ge::Vec2(1, 2));
    // The perpendicular is the vector turned 90 degrees counter-clockwise.
    EXPECT_EQ(ge::Vec2(1, 0).getPerp(), ge::Vec2(0, 1));
}

TEST(Vec2, rotateByAngleTurnsCounterClockwiseAboutThePivot) {
    const float halfPi = 1.5707963f;
    // The offset from the pivot is turned and the pivot added back: (2, 1) about (1, 1) has offset
    // (1, 0), which turns to (0, 1) and gives (1, 2). The float half pi is not exact, hence the
    // tolerance below.
    const struct {
        ge::Vec2 point, pivot;
        float angle;
        ge::Vec2 expected;
    } cases[] = {
        {{1, 0}, {0, 0}, halfPi, {0, 1}},
        {{2, 1}, {1, 1}, halfPi, {1, 2}},
        {{1, 0}, {0, 0}, -halfPi, {0, -1}},
        {{3, 3}, {3, 3}, 1.0f, {3, 3}},
    };
    for (const auto& c : cases) {
        const ge::Vec2 r = c.point.rotateByAngle(c.pivot, c.angle);
        EXPECT_NEAR(r.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-6f);
    }
}

TEST(Vec2, isLineIntersectAnswersPositionsAlongBothLines) {
    // s and t solve A + s(B - A) = C + t(D - C) for endless lines, so a hit may lie outside both
    // segments. In the third case the lines meet at (3, 0), which is s = 3 from A and t = -1 from
    // C. Parallel, coincident and zero-length lines have no single answer and give false.
    const struct {
        const char* name;
        ge::Vec2 a, b, c, d;
        bool hit;
        float s, t;
    } cases[] = {
        {"crossing at the middles", {0, 0}, {2, 0}, {1, -1}, {1, 1}, true, 0.5f, 0.5f},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, false, 0, 0},
        {"hit outside both segments", {0, 0}, {1, 0}, {3, 1}, {3, 2}, true, 3.0f, -1.0f},
        {"degenerate AB", {1, 1}, {1, 1}, {0, 0}, {2, 2}, false, 0, 0},
        {"degenerate CD", {0, 0}, {1, 0}, {5, 5}, {5, 5}, false, 0, 0},
        {"coincident", {0, 0}, {1, 1}, {2, 2}, {3, 3}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // -99 marks an untouched output: on a miss s must still hold it.
        float s = -99, t = -99;
        EXPECT_EQ(ge::Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.hit) << c.name;
        if (c.hit) {
            EXPECT_FLOAT_EQ(s, c.s) << c.name;
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        } else {
            EXPECT_EQ(s, -99) << c.name;
        }
    }
    // The two outputs may be left out when only the yes or no matters.
    EXPECT_TRUE(ge::Vec2::isLineIntersect({0, 0}, {2, 0}, {1, -1}, {1, 1}));
}

TEST(Vec2, typesArePackedForGl) {
    EXPECT_EQ(sizeof(ge::Vec2), 8u);
    ge::Vec2 pair[2] = {{1, 2}, {3, 4}};
    // Index 2 reaches the second vector's x only if no padding lies between the elements.
    const float* raw = &pair[0].x;
    EXPECT_EQ(raw[2], 3);
}

TEST(Vec2, anchorConstants) {
    EXPECT_EQ(ge::Vec2::ANCHOR_MIDDLE, ge::Vec2(0.5f, 0.5f));
    // y grows upwards, so the top edge has y = 1.
    EXPECT_EQ(ge::Vec2::ANCHOR_TOP_LEFT, ge::Vec2(0, 1));
    EXPECT_EQ(ge::Vec2::ANCHOR_BOTTOM_RIGHT, ge::Vec2(1, 0));
    EXPECT_EQ(ge::Vec2::ANCHOR_MIDDLE_TOP, ge::Vec2(0.5f, 1));
    EXPECT_EQ(ge::Vec2::ZERO, ge::Vec2());
}

} // namespace
