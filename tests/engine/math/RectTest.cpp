// Sizes and rectangles: edges, containment, intersection and fuzzy equality.
#include <gtest/gtest.h>

#include "math/Rect.h"
#include "math/Size.h"

namespace {

// Checks rectangles and sizes as plain value types: closed edges for containment and intersection,
// edges derived from origin and size, and equality within a small tolerance. A rectangle is
// written as x, y, width, height, so the one tested here spans 0 to 10 on both axes, and a point
// just 0.001 outside is already rejected.
TEST(Rect, containsPointIncludesAllFourEdges) {
    const ge::Rect r(0, 0, 10, 10);
    const struct {
        ge::Vec2 p;
        bool inside;
    } cases[] = {
        {{0, 0}, true}, {{10, 10}, true}, {{5, 5}, true}, {{0, 10}, true}, {{10, 0}, true},
        {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 10.001f}, false}, {{5, -1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(Rect, intersectsRectCountsTouchingEdges) {
    const ge::Rect r(0, 0, 10, 10);
    // The third case ends at (0, 0) and shares only that corner, which still counts. Each pair is
    // asked both ways round, as the answer may not depend on the order.
    const struct {
        ge::Rect other;
        bool hit;
    } cases[] = {
        {{10, 0, 5, 5}, true},
        {{0, 10, 5, 5}, true},
        {{-5, -5, 5, 5}, true},
        {{2, 2, 1, 1}, true},
        {{-5, -5, 30, 30}, true},
        {{10.5f, 0, 5, 5}, false},
        {{0, -6, 5, 5}, false},
        {{-20, 0, 5, 5}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hit);
        EXPECT_EQ(c.other.intersectsRect(r), c.hit);
    }
}

TEST(Rect, edgesAndSetRectWithoutChecks) {
    ge::Rect r;
    EXPECT_TRUE(r.equals(ge::Rect::ZERO));
    // A negative width is stored as given: the right edge is 1 + -3 = -2, left of the left edge.
    r.setRect(1, 2, -3, 4);
    EXPECT_FLOAT_EQ(r.getMinX(), 1);
    EXPECT_FLOAT_EQ(r.getMaxX(), -2);
    EXPECT_FLOAT_EQ(r.getMinY(), 2);
    EXPECT_FLOAT_EQ(r.getMaxY(), 6);
    EXPECT_FLOAT_EQ(r.getMidY(), 4);
    EXPECT_EQ(sizeof(ge::Rect), 16u);
}

TEST(Rect, equalsIsFuzzyOnOriginAndSize) {
    const ge::Rect r(0.25f, 2, 3, 0.5f);
    // Small values are used on purpose: at 0.5 neighbouring floats are 6e-8 apart, so offsets on
    // both sides of the tolerance can be expressed. At 2 the step is already 2.4e-7.
    EXPECT_TRUE(r.equals(ge::Rect(0.25f + 1e-7f, 2, 3, 0.5f + 6e-8f)));
    EXPECT_FALSE(r.equals(ge::Rect(0.25f, 2, 3, 0.5f + 2e-7f)));
    EXPECT_FALSE(r.equals(ge::Rect(0.25f, 2, 3.001f, 0.5f)));
    EXPECT_FALSE(r.equals(ge::Rect(0.25f, 2.001f, 3, 0.5f)));
}

TEST(Size, arithmeticAndFuzzyEquality) {
    ge::Size s(2, 3);
    EXPECT_EQ(s + ge::Size(1, 1), ge::Size(3, 4));
    EXPECT_EQ(s - ge::Size(1, 1), ge::Size(1, 2));
    EXPECT_EQ(s * 2, ge::Size(4, 6));
    s.setSize(5, 0.5f);
    EXPECT_TRUE(s.equals(ge::Size(5, 0.5f + 6e-8f)));
    EXPECT_FALSE(s.equals(ge::Size(5, 0.5f + 2e-7f)));
    EXPECT_FALSE(s.equals(ge::Size(5.001f, 0.5f)));
    EXPECT_TRUE(ge::Size().equals(ge::Size::ZERO));
    EXPECT_EQ(sizeof(ge::Size), 8u);
}

} // namespace
