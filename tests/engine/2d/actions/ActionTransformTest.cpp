// Rotation, movement, jump, Bezier, skew and scale actions on a plain node.
#include <gtest/gtest.h>

#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "2d/node/Node.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Runs transform actions on one plain node and reads the node's properties back. A test either
// starts an action and calls update with chosen times from 0 to 1, or lets runToEnd step it
// through to its stop. Starting an action takes the start values from the node, so the node has to
// be set up before that. The node is new for each test but shared within it, so a check begins
// where the one before left the node unless the test resets it.
class ActionTransformTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        node = ge::Node::create();
    }
    // Steps until done: the first tick is 0, then dt at a time.
    void runToEnd(ge::FiniteTimeAction* a, float dt = 0.25f) {
        a->startWithTarget(node);
        // A one-second action takes five steps of 0.25, because the first counts as 0. The limit
        // of 1000 keeps an action that never gets done from hanging the test.
        for (int i = 0; i < 1000 && !a->isDone(); ++i) a->step(dt);
        a->stop();
    }
    ge::Node* node = nullptr;
};

TEST_F(ActionTransformTest, rotateToTakesTheShortWayFromTheNormalisedStart) {
    // The turn counts from the normalised start: 370 becomes 10, so going to 0 turns by -10. A
    // difference above half a turn is corrected by one full turn and no more: 350 - 10 = 340
    // becomes -20, but 720 from 0 still leaves 360.
    struct { float from, to, turn; } rows[] = {
        {350.0f, 10.0f, 20.0f}, {-350.0f, 10.0f, 0.0f}, {10.0f, 350.0f, -20.0f},
        {0.0f, 720.0f, 360.0f}, {370.0f, 0.0f, -10.0f}, {90.0f, 90.0f, 0.0f},
    };
    for (const auto& row : rows) {
        node->setRotation(row.from);
        auto* rotate = ge::RotateTo::create(1.0f, row.to);
        rotate->startWithTarget(node);
        rotate->update(0.0f);
        // Read after update(0), which has written the normalised start to the node; row.from can
        // be a full turn away from it.
        const float start = node->getRotation();
        rotate->update(1.0f);
        EXPECT_NEAR(node->getRotation() - start, row.turn, 1e-3f) << row.from << " -> " << row.to;
    }
}

TEST_F(ActionTransformTest, rotateWithDifferentAxesDrivesTheSkewsSeparately) {
    auto* rotate = ge::RotateTo::create(1.0f, 30.0f, 60.0f);
    rotate->startWithTarget(node);
    rotate->update(0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 15.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30.0f);

    // 400 is more than a full turn, and RotateBy keeps it: 400 + 90 = 490, and the reverse takes
    // the same 90 off again.
    node->setRotation(400.0f);
    auto* by = ge::RotateBy::create(1.0f, 90.0f);
    by->startWithTarget(node);
    by->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 490.0f);  // not normalised
    ge::RotateBy* back = by->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 400.0f);

    auto* spin3 = ge::RotateBy::create(1.0f, ge::Vec3(10.0f, 20.0f, 30.0f));
    node->setRotation3D(ge::Vec3(0.0f, 0.0f, 0.0f));
    spin3->startWithTarget(node);
    spin3->update(1.0f);
    EXPECT_EQ(node->getRotation3D(), ge::Vec3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(ge::RotateTo::create(1.0f, 5.0f)->reverse(), nullptr);
}

TEST_F(ActionTransformTest, movementsStackOnOneNode) {
    node->setPosition(ge::Vec2(10.0f, 10.0f));
    auto* right = ge::MoveBy::create(1.0f, ge::Vec2(100.0f, 0.0f));
    auto* up = ge::MoveBy::create(1.0f, ge::Vec2(0.0f, 100.0f));
    right->startWithTarget(node);
    up->startWithTarget(node);
    // The steps alternate, and each action has to keep what the other added: 10 + 100 = 110 on
    // both axes. An action that wrote its own absolute position would wipe out the other's
    // movement. Both last one second, so asking one of them for the end is enough.
    for (int i = 0; i < 10 && !right->isDone(); ++i) {
        right->step(0.25f);
        up->step(0.25f);
    }
    EXPECT_EQ(node->getPosition(), ge::Vec2(110.0f, 110.0f));

    // Someone else moves the node half way through a MoveTo.
    node->setPosition(ge::Vec2(0.0f, 0.0f));
    auto* to = ge::MoveTo::create(1.0f, ge::Vec2(50.0f, 0.0f));
    to->startWithTarget(node);
    to->update(0.5f);
    // The 7 units survive to the end, so MoveTo adds to the current position and lands at (50, 7),
    // not at its literal target.
    node->setPosition(node->getPosition() + ge::Vec2(0.0f, 7.0f));
    to->update(1.0f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(50.0f, 7.0f));
    // Reversed after its start, when the distance of (50, 0) is known; the reverse moves by (-50,
    // 0) and leaves the y of 7 alone.
    ge::MoveBy* back = to->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(0.0f, 7.0f));
}

TEST_F(ActionTransformTest, jumpHeightFollowsTheArcs) {
    // Two jumps share the second, so each arc lasts half of it. The peaks of 50 are at 0.25 and
    // 0.75, the landings at 0, 0.5 and 1, while x grows evenly.
    auto* jump = ge::JumpBy::create(1.0f, ge::Vec2(100.0f, 0.0f), 50.0f, 2);
    jump->startWithTarget(node);
    struct { float t, x, y; } rows[] = {
        {0.0f, 0.0f, 0.0f}, {0.25f, 25.0f, 50.0f}, {0.5f, 50.0f, 0.0f},
        {0.75f, 75.0f, 50.0f}, {1.0f, 100.0f, 0.0f},
    };
    for (const auto& row : rows) {
        jump->update(row.t);
        EXPECT_NEAR(node->getPosition().x, row.x, 1e-4f) << row.t;
        EXPECT_NEAR(node->getPosition().y, row.y, 1e-4f) << row.t;
    }
}

TEST_F(ActionTransformTest, repeatedJumpToLandsOnTheSameEnd) {
    auto* jump = ge::JumpTo::create(1.0f, ge::Vec2(40.0f, 20.0f), 10.0f, 3);
    // The same action object runs three times, so each start must work out its distance anew. The
    // third start is already at the target: the distance is 0 and only the arcs remain.
    for (const ge::Vec2& from : {ge::Vec2(5.0f, 5.0f), ge::Vec2(-30.0f, 70.0f), ge::Vec2(40.0f, 20.0f)}) {
        node->setPosition(from);
        runToEnd(jump);
        EXPECT_NEAR(node->getPosition().x, 40.0f, 1e-4f) << from.x;
        EXPECT_NEAR(node->getPosition().y, 20.0f, 1e-4f) << from.x;
    }
    node->setPosition(ge::Vec2(5.0f, 5.0f));
    // From the second round on, the jump starts where it has to land, and must not add its first
    // distance again.
    runToEnd(ge::Repeat::create(jump->clone(), 3));
    EXPECT_NEAR(node->getPosition().x, 40.0f, 1e-4f);
    EXPECT_NEAR(node->getPosition().y, 20.0f, 1e-4f);
    EXPECT_EQ(jump->reverse(), nullptr);
}

TEST_F(ActionTransformTest, negativeJumpCountLeavesTheJumpStill) {
    node->setPosition(ge::Vec2(3.0f, 4.0f));
    // Creation succeeds and the action runs to its end, but neither the height nor the distance of
    // (100, 100) is applied.
    auto* jump = ge::JumpBy::create(1.0f, ge::Vec2(100.0f, 100.0f), 50.0f, -2);
    ASSERT_NE(jump, nullptr);
    runToEnd(jump);
    EXPECT_EQ(node->getPosition(), ge::Vec2(3.0f, 4.0f));
}

TEST_F(ActionTransformTest, bezierStartsAtStartAndEndsAtStartPlusEnd) {
    node->setPosition(ge::Vec2(10.0f, 20.0f));
    // The end comes first, then the two control points, all relative to the start of (10, 20).
    ge::BezierConfig config{ge::Vec2(100.0f, 50.0f), ge::Vec2(0.0f, 80.0f), ge::Vec2(60.0f, -40.0f)};
    auto* bezier = ge::BezierBy::create(1.0f, config);
    bezier->startWithTarget(node);
    bezier->update(0.0f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(10.0f, 20.0f));
    bezier->update(0.5f);
    // At 0.5 the cubic weights are 0.375 for each control point and 0.125 for the end: 10 + 0 +
    // 22.5 + 12.5 = 45.
    EXPECT_NEAR(node->getPosition().x, 10.0f + 0.375f * 0.0f + 0.375f * 60.0f + 0.125f * 100.0f, 1e-4f);
    bezier->update(1.0f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(110.0f, 70.0f));
    ge::BezierBy* back = bezier->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(10.0f, 20.0f));

    ge::BezierConfig absolute{ge::Vec2(0.0f, 0.0f), ge::Vec2(5.0f, 5.0f), ge::Vec2(-5.0f, 5.0f)};
    // Here the points are absolute: from (10, 20) the node ends at (0, 0) itself, not at an offset
    // of 0.
    runToEnd(ge::BezierTo::create(1.0f, absolute));
    EXPECT_EQ(node->getPosition(), ge::Vec2(0.0f, 0.0f));
}

TEST_F(ActionTransformTest, scaleByActsAsAFactorAndReversesByTheInverse) {
    node->setScale(1.5f);
    auto* scale = ge::ScaleBy::create(1.0f, 2.0f);
    runToEnd(scale);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    // The reverse multiplies by 1 / 2: 3 goes back to 1.5.
    runToEnd(scale->reverse());
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    runToEnd(ge::ScaleTo::create(1.0f, 4.0f, 0.5f));
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);
    EXPECT_EQ(ge::ScaleTo::create(1.0f, 2.0f)->reverse(), nullptr);
}

TEST_F(ActionTransformTest, skewStartsFromTheNormalisedSkew) {
    // Skews are reduced to within 180 degrees at the start: 200 becomes 20, and 10 more make 30.
    // The reverse therefore ends at 20, not at the 200 set here.
    node->setSkewX(200.0f);
    auto* skew = ge::SkewBy::create(1.0f, 10.0f, 0.0f);
    skew->startWithTarget(node);
    skew->update(0.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 20.0f);
    skew->update(1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 30.0f);
    ge::SkewBy* back = skew->reverse();
    back->startWithTarget(node);
    back->update(1.0f);
    EXPECT_FLOAT_EQ(node->getSkewX(), 20.0f);

    node->setSkewY(-10.0f);
    auto* to = ge::SkewTo::create(1.0f, 0.0f, 340.0f);
    to->startWithTarget(node);
    to->update(1.0f);
    EXPECT_FLOAT_EQ(node->getSkewY(), -20.0f);  // 350 wraps to -10, the short way
    EXPECT_EQ(to->reverse(), nullptr);
}

TEST_F(ActionTransformTest, clonesKeepTheirArgumentsAndRunAgain) {
    node->setPosition(ge::Vec2(0.0f, 0.0f));
    auto* move = ge::MoveBy::create(2.0f, ge::Vec2(4.0f, 6.0f));
    ge::MoveBy* copy = move->clone();
    EXPECT_EQ(copy->getDuration(), 2.0f);
    runToEnd(copy);
    EXPECT_EQ(node->getPosition(), ge::Vec2(4.0f, 6.0f));
    // Starting from (4, 6), the clone still ends at the given point, so it carries the target and
    // not a distance.
    runToEnd(ge::MoveTo::create(1.0f, ge::Vec2(-3.0f, 9.0f))->clone());
    EXPECT_EQ(node->getPosition(), ge::Vec2(-3.0f, 9.0f));
    // A duration of 0 is replaced by the float epsilon, so dividing elapsed time by the duration
    // stays defined.
    EXPECT_EQ(ge::MoveBy::create(0.0f, ge::Vec2())->getDuration(), 1.1920929e-7f);
}

} // namespace
