// ge::PointArray: the control-point list the splines read, and the cardinal-spline point.
#include <gtest/gtest.h>

#include <vector>

#include "2d/effects/PointArray.h"
#include "base/AutoreleasePool.h"

namespace {

using ge::Vec2;

// Reads through the public getters. getControlPointAtIndex clamps its index, so count() has to
// bound the loop: one step further would repeat the last point instead of failing.
std::vector<Vec2> pointsOf(const ge::PointArray& array) {
    std::vector<Vec2> out;
    for (ssize_t i = 0; i < array.count(); ++i) out.push_back(array.getControlPointAtIndex(i));
    return out;
}

class PointArrayTest : public ::testing::Test {
protected:
    // The tests never release what create, clone and reverse return; emptying the current
    // autorelease pool after each test is what lets go of it.
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(PointArrayTest, editsKeepTheOrderAndIgnoreIndexesOutsideTheArray) {
    ge::PointArray* a = ge::PointArray::create(8);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->count(), 0);
    EXPECT_EQ(a->getControlPointAtIndex(0), Vec2::ZERO) << "an empty array answers zero";
    a->addControlPoint(Vec2(1, 1));
    a->addControlPoint(Vec2(3, 3));
    a->insertControlPoint(Vec2(2, 2), 1);
    a->insertControlPoint(Vec2(0, 0), 0);
    // Index 4 equals the count at this moment, so the insert appends; any larger index is ignored.
    a->insertControlPoint(Vec2(4, 4), 4);
    EXPECT_EQ(pointsOf(*a), (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    a->replaceControlPoint(Vec2(9, 9), 2);
    a->removeControlPointAtIndex(0);
    EXPECT_EQ(pointsOf(*a), (std::vector<Vec2>{{1, 1}, {9, 9}, {3, 3}, {4, 4}}));

    // Script input: indexes outside the array change nothing.
    a->insertControlPoint(Vec2(7, 7), 5);
    a->insertControlPoint(Vec2(7, 7), -1);
    // Four points are left, so index 4 is one past the last: a valid place to insert, but nothing
    // to replace or remove.
    a->replaceControlPoint(Vec2(7, 7), 4);
    a->removeControlPointAtIndex(-1);
    a->removeControlPointAtIndex(4);
    EXPECT_EQ(a->count(), 4);

    // Lookups clamp into the array.
    EXPECT_EQ(a->getControlPointAtIndex(-5), Vec2(1, 1));
    // Index 7 in a four-point array answers the last point, as -5 answers the first.
    EXPECT_EQ(a->getControlPointAtIndex(a->count() + 3), Vec2(4, 4));
}

TEST_F(PointArrayTest, cloneAndReverseAreNewArraysAndLeaveTheReceiver) {
    // A capacity of 0 is only a starting size; the array still grows with each add.
    ge::PointArray* a = ge::PointArray::create(0);
    for (const Vec2& p : {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)}) a->addControlPoint(p);
    ge::PointArray* copy = a->clone();
    ge::PointArray* reversed = a->reverse();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(reversed, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(pointsOf(*copy), pointsOf(*a));
    EXPECT_EQ(pointsOf(*reversed), (std::vector<Vec2>{{10, 10}, {10, 0}, {0, 0}}));
    copy->replaceControlPoint(Vec2(5, 5), 0);
    EXPECT_EQ(a->getControlPointAtIndex(0), Vec2(0, 0)) << "copies, not shared points";

    // The array adopts this vector rather than copying it: the getter returns the same pointer,
    // and the test frees neither the vector nor its point.
    auto* list = new std::vector<Vec2*>{new Vec2(6, 6)};
    a->setControlPoints(list);
    EXPECT_EQ(a->getControlPoints(), list);
    EXPECT_EQ(pointsOf(*a), (std::vector<Vec2>{{6, 6}}));
}

TEST_F(PointArrayTest, cardinalSplineRunsFromTheSecondPointToTheThird) {
    const Vec2 p0(0, 0), p1(10, 0), p2(20, 10), p3(30, 10);
    for (float tension : {0.0f, 0.5f, 1.0f}) {
        // At t = 0 the result must equal p1 exactly, while t = 1 is allowed rounding error.
        EXPECT_EQ(ge::cardinalSplineAt(p0, p1, p2, p3, tension, 0), p1) << tension;
        const Vec2 end = ge::cardinalSplineAt(p0, p1, p2, p3, tension, 1);
        EXPECT_NEAR(end.x, p2.x, 1e-5) << tension;
        EXPECT_NEAR(end.y, p2.y, 1e-5) << tension;
    }
    // Tension 1 is the straight line between them.
    const Vec2 half = ge::cardinalSplineAt(p0, p1, p2, p3, 1.0f, 0.5f);
    // Halfway between (10, 0) and (20, 10).
    EXPECT_NEAR(half.x, 15, 1e-5);
    EXPECT_NEAR(half.y, 5, 1e-5);
    // At t = 1/2 the weights are -s/8, 1/2 + s/8, 1/2 + s/8, -s/8 with s = (1 - tension) / 2.
    const float s = 0.25f;
    const Vec2 mid = ge::cardinalSplineAt(p0, p1, p2, p3, 0.5f, 0.5f);
    // In numbers: x is 0.5 * 30 + 0.25 / 8 * (30 - 30) = 15, and y is 0.5 * 10 + 0.25 / 8 * (10 -
    // 10) = 5.
    EXPECT_NEAR(mid.x, 0.5f * (p1.x + p2.x) + s / 8 * (p1.x + p2.x - p0.x - p3.x), 1e-4);
    EXPECT_NEAR(mid.y, 0.5f * (p1.y + p2.y) + s / 8 * (p1.y + p2.y - p0.y - p3.y), 1e-4);
}

} // namespace
