// Spline actions: the path through the control points, the exact end, the offsets of the By
// forms and their reversal, Catmull-Rom as tension 0.5, moves of other actions kept, and paths
// of fewer than two points left alone.
#include <gtest/gtest.h>

#include <vector>

#include "2d/actions/ActionCardinalSpline.h"
#include "2d/node/Node.h"
#include "2d/effects/PointArray.h"
#include "base/AutoreleasePool.h"

namespace {

using ge::Vec2;

// The points are appended one by one, so the array holds just the listed points in order, and an
// empty list gives an array without points.
ge::PointArray* splinePoints(const std::vector<Vec2>& list) {
    ge::PointArray* array = ge::PointArray::create(0);
    for (const Vec2& p : list) array->addControlPoint(p);
    return array;
}

// Copies the points into a vector, so that arrays are compared by their contents and not by their
// addresses.
std::vector<Vec2> splinePointsOf(const ge::PointArray* array) {
    std::vector<Vec2> out;
    for (ssize_t i = 0; i < array->count(); ++i) out.push_back(array->getControlPointAtIndex(i));
    return out;
}

// Where the action puts a fresh node (starting at start) at progress t.
Vec2 splinePositionAt(ge::CardinalSplineTo* action, float t, const Vec2& start = Vec2::ZERO) {
    ge::Node* node = ge::Node::create();
    node->setPosition(start);
    // Starting again on the new node drops whatever an earlier call left in the action, so one
    // action can be sampled at many values of t in any order.
    action->startWithTarget(node);
    action->update(t);
    return node->getPosition();
}

class ActionCardinalSplineTest : public ::testing::Test {
protected:
    // The objects a test leaves in the autorelease pool are let go here, because no frame loop
    // runs in these tests to empty it.
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(ActionCardinalSplineTest, pathPassesThroughEachPointAndSegmentsShareTheProgress) {
    const Vec2 a(0, 0), b(100, 0), c(100, 100);
    // Tension bends the curve between the points but must not move it off them, so the checks at
    // 0, 0.5 and 1 compare exactly for each value.
    for (float tension : {0.0f, 0.3f, 0.5f, 1.0f}) {
        ge::CardinalSplineTo* to = ge::CardinalSplineTo::create(2, splinePoints({a, b, c}), tension);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(splinePositionAt(to, 0), a) << tension;
        EXPECT_EQ(splinePositionAt(to, 0.5f), b) << tension;
        EXPECT_EQ(splinePositionAt(to, 1), c) << tension;
        // Two segments of half the progress each: 0.25 is the middle of the first, whose point
        // before the start is the first point again.
        const Vec2 quarter = splinePositionAt(to, 0.25f);
        // The four points are the neighbour before, the two ends of the segment and the neighbour
        // after. Progress 0.25 over a segment length of 0.5 gives the local position 0.5.
        const Vec2 expected = ge::cardinalSplineAt(a, a, b, c, tension, 0.5f);
        EXPECT_NEAR(quarter.x, expected.x, 1e-4f) << tension;
        EXPECT_NEAR(quarter.y, expected.y, 1e-4f) << tension;
        const Vec2 threeQuarters = splinePositionAt(to, 0.75f);
        // In the last segment it is the neighbour after the end that is missing, so c stands in
        // for it.
        const Vec2 second = ge::cardinalSplineAt(a, b, c, c, tension, 0.5f);
        EXPECT_NEAR(threeQuarters.x, second.x, 1e-4f) << tension;
        EXPECT_NEAR(threeQuarters.y, second.y, 1e-4f) << tension;
    }
    // Three segments: 1 / (1/3) truncates to 2 in floats, yet the end is the last point exactly.
    const Vec2 last(37.3f, 91.7f);
    // Four points make three segments. The last point has fractional coordinates, so a small
    // rounding error at the end would show in the exact comparison.
    ge::CardinalSplineTo* four = ge::CardinalSplineTo::create(1, splinePoints({a, b, c, last}), 0.2f);
    EXPECT_EQ(splinePositionAt(four, 1), last);
}

TEST_F(ActionCardinalSplineTest, catmullRomIsTheCardinalSplineOfTensionOneHalf) {
    const std::vector<Vec2> list{{0, 0}, {40, 10}, {60, 80}, {-20, 30}};
    ge::CatmullRomTo* catmull = ge::CatmullRomTo::create(3, splinePoints(list));
    ge::CardinalSplineTo* cardinal = ge::CardinalSplineTo::create(3, splinePoints(list), 0.5f);
    ge::CatmullRomBy* catmullBy = ge::CatmullRomBy::create(3, splinePoints(list));
    ge::CardinalSplineBy* cardinalBy = ge::CardinalSplineBy::create(3, splinePoints(list), 0.5f);
    EXPECT_FLOAT_EQ(catmull->getTension(), 0.5f);
    EXPECT_FLOAT_EQ(catmull->getDuration(), 3);
    for (float t : {0.0f, 0.1f, 0.33f, 0.5f, 0.9f, 1.0f}) {
        // The two positions are compared exactly, which holds only if both classes do the same
        // arithmetic with the same tension.
        EXPECT_EQ(splinePositionAt(catmull, t), splinePositionAt(cardinal, t)) << t;
        EXPECT_EQ(splinePositionAt(catmullBy, t, Vec2(5, 5)), splinePositionAt(cardinalBy, t, Vec2(5, 5))) << t;
    }
}

TEST_F(ActionCardinalSplineTest, byFormRunsTheOffsetsFromTheStartAndItsReverseRunsThemBack) {
    ge::CardinalSplineBy* by = ge::CardinalSplineBy::create(1, splinePoints({{0, 0}, {10, 0}, {10, 10}}), 0.3f);
    const Vec2 start(50, 60);
    EXPECT_EQ(splinePositionAt(by, 0, start), start);
    // The control points are offsets for this form: the middle one, (10, 0), added to the start
    // (50, 60) gives (60, 60).
    EXPECT_EQ(splinePositionAt(by, 0.5f, start), Vec2(60, 60));
    EXPECT_EQ(splinePositionAt(by, 1, start), Vec2(60, 70));

    ge::CardinalSplineBy* back = by->reverse();
    ASSERT_NE(back, nullptr);
    // The steps between points are taken in reverse order with their signs flipped, then summed
    // from zero. Steps (10, 0) and (0, 10) become (0, -10) and (-10, 0), which add up to (0, -10)
    // and (-10, -10).
    EXPECT_EQ(splinePointsOf(back->getPoints()), (std::vector<Vec2>{{0, 0}, {0, -10}, {-10, -10}}));
    EXPECT_FLOAT_EQ(back->getTension(), 0.3f);
    EXPECT_EQ(splinePointsOf(by->getPoints()), (std::vector<Vec2>{{0, 0}, {10, 0}, {10, 10}})) << "receiver kept";
    // From the end of the path back to where it began.
    EXPECT_EQ(splinePositionAt(back, 1, Vec2(60, 70)), start);

    // The Catmull-Rom form reverses the same way and stays Catmull-Rom.
    ge::CatmullRomBy* catmull = ge::CatmullRomBy::create(2, splinePoints({{0, 0}, {10, 0}, {10, 10}, {0, 20}}));
    ge::CatmullRomBy* catmullBack = catmull->reverse();
    ASSERT_NE(catmullBack, nullptr);
    // Here the steps (10, 0), (0, 10) and (-10, 10) turn into (10, -10), (0, -10) and (-10, 0),
    // with the running sums (10, -10), (10, -20) and (0, -20).
    EXPECT_EQ(splinePointsOf(catmullBack->getPoints()), (std::vector<Vec2>{{0, 0}, {10, -10}, {10, -20}, {0, -20}}));
    EXPECT_FLOAT_EQ(catmullBack->getTension(), 0.5f);
}

TEST_F(ActionCardinalSplineTest, cloneCopiesThePointsAndToReverseRunsFromLastToFirst) {
    ge::PointArray* points = splinePoints({{0, 0}, {30, 0}, {30, 40}});
    ge::CardinalSplineTo* to = ge::CardinalSplineTo::create(4, points, 0.1f);
    ge::CardinalSplineTo* copy = to->clone();
    ASSERT_NE(copy, nullptr);
    // A different address with equal contents shows that the clone has an array of its own, so a
    // later change to one does not reach the other.
    EXPECT_NE(copy->getPoints(), points);
    EXPECT_EQ(splinePointsOf(copy->getPoints()), splinePointsOf(points));
    EXPECT_FLOAT_EQ(copy->getDuration(), 4);
    EXPECT_FLOAT_EQ(copy->getTension(), 0.1f);
    // The casts look at the class of the object at run time: a clone or reverse that fell back to
    // the cardinal spline base would give null here.
    EXPECT_NE(dynamic_cast<ge::CatmullRomTo*>(ge::CatmullRomTo::create(1, points)->clone()), nullptr);
    EXPECT_NE(dynamic_cast<ge::CatmullRomBy*>(ge::CatmullRomBy::create(1, points)->clone()), nullptr);
    EXPECT_NE(dynamic_cast<ge::CatmullRomTo*>(ge::CatmullRomTo::create(1, points)->reverse()), nullptr);

    ge::CardinalSplineTo* back = to->reverse();
    // The To form has absolute points, so its reverse only turns their order round. The fresh node
    // at (0, 0) jumps to the last point at progress 0.
    EXPECT_EQ(splinePositionAt(back, 0), Vec2(30, 40));
    EXPECT_EQ(splinePositionAt(back, 0.5f), Vec2(30, 0));
    EXPECT_EQ(splinePositionAt(back, 1), Vec2(0, 0));
}

TEST_F(ActionCardinalSplineTest, movesOfOtherActionsStayInThePosition) {
    ge::CardinalSplineTo* to = ge::CardinalSplineTo::create(1, splinePoints({{0, 0}, {100, 0}, {100, 100}}), 0);
    ge::Node* node = ge::Node::create();
    to->startWithTarget(node);
    to->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    node->setPosition(node->getPosition() + Vec2(5, -3));  // another action's step
    // The path still says (100, 0), but the node is found at (105, -3). The difference of (5, -3)
    // from where the action left it is kept and added to the path point.
    to->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(105, -3));
    to->update(1);  // no move in between: the offset stays
    // The last point (100, 100) plus the kept offset (5, -3) gives (105, 97).
    EXPECT_EQ(node->getPosition(), Vec2(105, 97));

    // A new start forgets the old offset.
    to->startWithTarget(node);
    to->update(1);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(ActionCardinalSplineTest, pathOfFewerThanTwoPointsLeavesTheNodeAlone) {
    // The single point (40, 40) lies far from the start position (7, 8), so a node that was
    // wrongly sent to it would be noticed.
    const struct Case {
        const char* name;
        ge::PointArray* points;
    } cases[] = {
        {"no array", nullptr},
        {"empty", splinePoints({})},
        {"one point", splinePoints({{40, 40}})},
    };
    for (const Case& c : cases) {
        // Creation succeeds even with a null array. The missing path shows only in the updates,
        // which leave the node where it was at any progress.
        ge::CardinalSplineTo* to = ge::CardinalSplineTo::create(1, c.points, 0.5f);
        ge::CardinalSplineBy* by = ge::CardinalSplineBy::create(1, c.points, 0.5f);
        ASSERT_NE(to, nullptr) << c.name;
        ASSERT_NE(by, nullptr) << c.name;
        for (float t : {0.0f, 0.5f, 1.0f}) {
            EXPECT_EQ(splinePositionAt(to, t, Vec2(7, 8)), Vec2(7, 8)) << c.name << " " << t;
            EXPECT_EQ(splinePositionAt(by, t, Vec2(7, 8)), Vec2(7, 8)) << c.name << " " << t;
        }
        // The reverse of a path with too few points must also be a usable action, not null, and it
        // must leave the node where it is as well.
        ge::CardinalSplineBy* back = by->reverse();
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(splinePositionAt(back, 1, Vec2(7, 8)), Vec2(7, 8)) << c.name;
        ASSERT_NE(to->clone(), nullptr) << c.name;
    }
}

// updatePosition is public (scripts reach it): before the action has a node it moves nothing.
TEST_F(ActionCardinalSplineTest, updatingThePositionWithoutANodeMovesNothing) {
    ge::CardinalSplineTo* to = ge::CardinalSplineTo::create(1, splinePoints({{0, 0}, {10, 0}}), 0);
    ge::CardinalSplineBy* by = ge::CardinalSplineBy::create(1, splinePoints({{0, 0}, {10, 0}}), 0);
    ASSERT_NE(to, nullptr);
    ASSERT_NE(by, nullptr);
    // Neither action has been started, so there is no node to move; the calls only have to return
    // without touching one.
    to->updatePosition(Vec2(3, 4));
    by->updatePosition(Vec2(3, 4));
    ge::Node* node = ge::Node::create();
    to->startWithTarget(node);
    // With a node and no move by another action, the given position is taken as it is.
    to->updatePosition(Vec2(3, 4));
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

} // namespace
