// Values the rigid-body library stops the process for, given from C++: each refusing call logs,
// counts a refusal and changes nothing, and the world steps on; the values that mean no limit
// pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsValueCheck.h"

namespace {

// Hands NaN, infinities, negative and oversized numbers to setters, factories and joints, and
// watches PhysicsValueCheck for the outcome. Its refusal counter is shared and keeps running from
// test to test, so each test notes the count first and compares against that. The fixture places
// two balls in a physics scene; a text snapshot of the first ball and the world shows whether a
// refused call left a trace. The last test is the counterpart: infinities that are legitimate must
// leave the counter alone.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PhysicsValueCheckTest : public getest::PhysicsSceneTest {
protected:
    void SetUp() override {
        // The base fixture has to run first, since onNode() adds to the scene that it creates.
        PhysicsSceneTest::SetUp();
        a = onNode(ge::PhysicsBody::createCircle(10, ge::PhysicsMaterial(1, 0.5f, 0.5f)), ge::Vec2(100, 100));
        b = onNode(ge::PhysicsBody::createCircle(10, ge::PhysicsMaterial(1, 0.5f, 0.5f)), ge::Vec2(200, 100));
        // The velocities are non-zero so that a refused call which reset them to 0 would show up
        // in state().
        a->setVelocity(ge::Vec2(3, 4));
        a->setAngularVelocity(2);
    }
    // What the refusals must leave alone.
    std::string state() const {
        // Text makes one comparison cover all the values, and a NaN that slipped in would show as
        // a differing word. std::to_string keeps six decimals, so smaller changes do not show.
        // Only the first ball and the world are covered, not the second ball.
        const ge::PhysicsShape* shape = a->getFirstShape();
        return std::to_string(a->getVelocity().x) + " " + std::to_string(a->getVelocity().y) + " " +
               std::to_string(a->getAngularVelocity()) + " " + std::to_string(a->getPosition().x) + " " +
               std::to_string(a->getRotation()) + " " + std::to_string(shape->getFriction()) + " " +
               std::to_string(shape->getRestitution()) + " " + std::to_string(world->getGravity().y) + " " +
               std::to_string(world->getSpeed()) + " " + std::to_string(world->getSubsteps());
    }

    ge::PhysicsBody* a = nullptr;
    ge::PhysicsBody* b = nullptr;
};

TEST_F(PhysicsValueCheckTest, refusedCallsLogAndChangeNothing) {
    // Each row names a call and the exact text of its refusal. The material row mixes one bad
    // value with good ones: friction -1 must stop the whole material, or the restitution 0.1 would
    // replace 0.5 and appear in state().
    const struct {
        const char* name;
        std::function<void(ge::PhysicsBody*, ge::PhysicsBody*, ge::PhysicsWorld*)> call;
        const char* refusal;
    } cases[] = {
        {"velocity", [](auto a, auto, auto) { a->setVelocity(ge::Vec2(kNaN, 0)); }, "velocity (nan, 0) is not finite"},
        {"force", [](auto a, auto, auto) { a->applyForce(ge::Vec2(0, kInf)); }, "force (0, inf) is not finite"},
        {"impulse offset", [](auto a, auto, auto) { a->applyImpulse(ge::Vec2(1, 0), ge::Vec2(-kInf, 0)); },
         "offset (-inf, 0) is not finite"},
        {"torque", [](auto a, auto, auto) { a->applyTorque(kNaN); }, "torque nan is not finite"},
        {"node position", [](auto a, auto, auto) { a->getNode()->setPosition(kNaN, 5); },
         "position (nan, 5) is not finite"},
        {"node rotation", [](auto a, auto, auto) { a->getNode()->setRotation(kInf); }, "rotation inf is not finite"},
        {"rotation offset", [](auto a, auto, auto) { a->setRotationOffset(kNaN); }, "offset nan is not finite"},
        {"friction", [](auto a, auto, auto) { a->getFirstShape()->setFriction(-1); }, "friction -1 is negative"},
        {"restitution", [](auto a, auto, auto) { a->getFirstShape()->setRestitution(kInf); },
         "restitution inf is not finite"},
        {"material", [](auto a, auto, auto) { a->getFirstShape()->setMaterial(ge::PhysicsMaterial(3, 0.1f, -1)); },
         "friction -1 is negative"},
        {"gravity", [](auto, auto, auto w) { w->setGravity(ge::Vec2(0, kNaN)); }, "gravity (0, nan) is not finite"},
        {"speed", [](auto, auto, auto w) { w->setSpeed(kInf); }, "speed inf is not finite"},
        {"substeps", [](auto, auto, auto w) { w->setSubsteps(2000000000); },
         "substeps 2000000000 is more than 100"},
        {"gear ratio",
         [](auto a, auto b, auto w) {
             // The row accepts a refusal from the factory, which then gives null, as well as one
             // made later when the joint is added. Either way the count may rise by one only.
             ge::PhysicsJoint* gear = ge::PhysicsJointGear::construct(a, b, 0, 0);
             if (gear) w->addJoint(gear);
         },
         "ratio is 0"},
        {"spring stiffness",
         [](auto a, auto b, auto w) {
             // This joint is built from valid numbers and is already in the world when the bad
             // value arrives, so the row tests the setter and not the factory. The motor row works
             // the same way.
             ge::PhysicsJointSpring* spring =
                 ge::PhysicsJointSpring::construct(a, b, ge::Vec2::ZERO, ge::Vec2::ZERO, 1, 1);
             w->addJoint(spring);
             spring->setStiffness(kNaN);
         },
         "Stiffness nan is not finite"},
        {"motor rate",
         [](auto a, auto b, auto w) {
             ge::PhysicsJointMotor* motor = ge::PhysicsJointMotor::construct(a, b, 1);
             w->addJoint(motor);
             motor->setRate(kInf);
         },
         "Rate inf is not finite"},
    };
    for (const auto& c : cases) {
        // Snapshot and count are taken anew for each row, so a row that fails does not make the
        // following ones fail with it.
        const std::string before = state();
        const unsigned refusals = ge::PhysicsValueCheck::refusals();
        c.call(a, b, world);
        // Exactly one more: a bad value that was reported and still passed on to a second check
        // would count twice.
        EXPECT_EQ(ge::PhysicsValueCheck::refusals(), refusals + 1) << c.name;
        EXPECT_EQ(ge::PhysicsValueCheck::lastRefusal(), c.refusal) << c.name;
        EXPECT_EQ(state(), before) << c.name;
        // Joints left over from a row would pile up between the same two balls and pull on them in
        // the steps after the loop.
        world->removeAllJoints();
    }
    // Nothing poisoned reached the library: the world steps on with finite bodies.
    for (int i = 0; i < 10; ++i) world->update(1.0f / 60);
    EXPECT_TRUE(std::isfinite(a->getPosition().x) && std::isfinite(a->getVelocity().y));
}

TEST_F(PhysicsValueCheckTest, factoriesGiveNothingForValuesTheLibraryCannotTake) {
    // Only the middle point is bad, so a check of the first or last point alone would miss it.
    const ge::Vec2 bad[3] = {ge::Vec2(0, 0), ge::Vec2(kNaN, 0), ge::Vec2(0, 1)};
    const unsigned refusals = ge::PhysicsValueCheck::refusals();
    EXPECT_EQ(ge::PhysicsShapeCircle::create(kInf), nullptr);
    EXPECT_EQ(ge::PhysicsShapeCircle::create(1, ge::PhysicsMaterial(1, -1, 0)), nullptr);
    EXPECT_EQ(ge::PhysicsShapeBox::create(ge::Size(kNaN, 1)), nullptr);
    EXPECT_EQ(ge::PhysicsShapePolygon::create(bad, 3), nullptr);
    EXPECT_EQ(ge::PhysicsShapeEdgeChain::create(bad, 3), nullptr);
    EXPECT_EQ(ge::PhysicsShapeEdgeSegment::create(ge::Vec2::ZERO, ge::Vec2(1, 0), ge::PhysicsMaterial(), kInf),
              nullptr);
    // The body's factory makes its shape from the same material. The refusal must count once, not
    // once for the shape and again for the body.
    EXPECT_EQ(ge::PhysicsBody::createCircle(10, ge::PhysicsMaterial(1, 0, kNaN)), nullptr);
    EXPECT_EQ(ge::PhysicsJointPin::construct(a, b, ge::Vec2(kNaN, 0)), nullptr);
    EXPECT_EQ(ge::PhysicsJointRotaryLimit::construct(a, b, -kInf, 1), nullptr);
    // Nine factory calls stand above, each with one bad value, so each has to add exactly one. The
    // last of them was given -inf as its lower limit, which is the text expected next.
    EXPECT_EQ(ge::PhysicsValueCheck::refusals(), refusals + 9);
    EXPECT_EQ(ge::PhysicsValueCheck::lastRefusal(), "min -inf is not finite");
}

TEST_F(PhysicsValueCheckTest, theInfinitiesThatMeanNoLimitPass) {
    const unsigned refusals = ge::PhysicsValueCheck::refusals();
    a->setVelocityLimit(ge::PHYSICS_INFINITY);
    a->setAngularVelocityLimit(ge::PHYSICS_INFINITY);
    b->setMass(ge::PHYSICS_INFINITY);
    // The pin sits midway between the balls, which stand at x = 100 and x = 200. It ties the ball
    // of infinite mass to an ordinary one, so the steps below run the solver with both.
    ge::PhysicsJointPin* pin = ge::PhysicsJointPin::construct(a, b, ge::Vec2(150, 100));
    ASSERT_NE(pin, nullptr);
    world->addJoint(pin);
    pin->setMaxForce(ge::PHYSICS_INFINITY);
    // The highest permitted count is itself accepted; only more than that is refused.
    world->setSubsteps(ge::PhysicsWorld::kMaxSubsteps);
    // Stepping shows that the library accepts these values too, beyond the engine's own check.
    for (int i = 0; i < 5; ++i) world->update(1.0f / 60);
    EXPECT_EQ(ge::PhysicsValueCheck::refusals(), refusals);
    EXPECT_EQ(world->getSubsteps(), ge::PhysicsWorld::kMaxSubsteps);
    EXPECT_EQ(pin->getMaxForce(), ge::PHYSICS_INFINITY);
}

} // namespace
