// 3D and 4D vectors: normalising, cross and dot products.
#include <gtest/gtest.h>

#include "math/Vec3.h"
#include "math/Vec4.h"

namespace {

// Checks the 3D vector's normalising, products and arithmetic, and the tight layout of the 3D and
// 4D types. Expected results are exact small numbers where possible, so most comparisons use ==.
// As with a true zero, a length whose square underflows, such as 1e-38, must leave the vector
// unchanged.
TEST(Vec3, normalizeFollowsTheUnitAndZeroRules) {
    const struct {
        ge::Vec3 in, expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 3, 4}, {0, 0.6f, 0.8f}},
        {{2, 0, 0}, {1, 0, 0}},
        {{0, 0, 1e-38f}, {0, 0, 1e-38f}},
    };
    for (const auto& c : cases) {
        ge::Vec3 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
    }
}

TEST(Vec3, crossIsRightHandedAndMayWriteIntoAnInput) {
    const struct {
        ge::Vec3 a, b, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        ge::Vec3 dst;
        ge::Vec3::cross(c.a, c.b, &dst);
        EXPECT_EQ(dst, c.expected);
        ge::Vec3 a = c.a;
        // The output is also an input, so all three components must be computed before one is
        // stored. For (1, 2, 3) x (4, 5, 6), storing x = -3 first would make y = 3 * 4 - (-3) * 6
        // = 30 instead of 6.
        ge::Vec3::cross(a, c.b, &a);
        EXPECT_EQ(a, c.expected);
        ge::Vec3 b = c.b;
        ge::Vec3::cross(c.a, b, &b);
        EXPECT_EQ(b, c.expected);
        ge::Vec3 m = c.a;
        m.cross(c.b);
        EXPECT_EQ(m, c.expected);
    }
}

TEST(Vec3, dotLengthAndArithmetic) {
    const ge::Vec3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_FLOAT_EQ(a.dot(b), 32);
    EXPECT_FLOAT_EQ(ge::Vec3::dot(a, b), 32);
    EXPECT_FLOAT_EQ(ge::Vec3(2, 3, 6).length(), 7);
    ge::Vec3 d;
    // The second argument is taken from the first: b - a.
    ge::Vec3::subtract(b, a, &d);
    EXPECT_EQ(d, ge::Vec3(3, 3, 3));
    ge::Vec3 v = a;
    v.add(b);
    v.scale(2);
    v.negate();
    EXPECT_EQ(v, ge::Vec3(-10, -14, -18));
}

TEST(Vec3, typesArePackedForGl) {
    EXPECT_EQ(sizeof(ge::Vec3), 12u);
    EXPECT_EQ(sizeof(ge::Vec4), 16u);
    ge::Vec3 quad[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 7}};
    // Float 11 is 3 * 3 + 2, the z of the last vertex, if the array has no gaps.
    EXPECT_EQ((&quad[0].x)[11], 7);
    ge::Vec4 v;
    v.set(1, 2, 3, 4);
    EXPECT_EQ(v, ge::Vec4(1, 2, 3, 4));
    EXPECT_EQ(ge::Vec4(), ge::Vec4::ZERO);
}

} // namespace
