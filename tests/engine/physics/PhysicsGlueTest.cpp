// The glue records between the physics classes and the rigid-body library: membership checks
// that keep the library from stopping the process, and constraints freed with their record.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsWorldInfo.h"

using namespace getest;

namespace {

class PhysicsGlueTest : public DirectorTestBase {};

TEST_F(PhysicsGlueTest, membershipChangesAreMadeOnlyWhereTheyApply) {
    ge::PhysicsWorldInfo world;
    ASSERT_NE(world.getSpace(), nullptr);
    EXPECT_FALSE(world.isLocked());
    ge::PhysicsBodyInfo body(2, 50);
    ge::PhysicsBodyInfo other(1, 1);
    ge::PhysicsShapeInfo shapes(nullptr);
    shapes.add(cpCircleShapeNew(ge::PhysicsShapeInfo::getSharedBody(), 1, cpvzero));
    shapes.add(nullptr);
    ASSERT_EQ(shapes.getShapes().size(), 1u);
    shapes.setBody(body.getBody());

    // Twice in, twice out: the library would stop the process at the second of each.
    world.removeBody(body);
    world.removeShape(shapes);
    world.addBody(body);
    world.addBody(body);
    world.addShape(shapes);
    world.addShape(shapes);
    EXPECT_TRUE(cpSpaceContainsShape(world.getSpace(), shapes.getShapes().front()));
    world.step(1.0 / 60);
    world.removeShape(shapes);
    world.removeShape(shapes);
    world.removeBody(body);
    world.removeBody(body);
    EXPECT_FALSE(cpSpaceContainsBody(world.getSpace(), body.getBody()));

    // A joint whose constraints never entered the space leaves it untouched.
    ge::PhysicsJointInfo joint(nullptr);
    joint.add(cpPinJointNew(body.getBody(), other.getBody(), cpvzero, cpvzero));
    joint.add(nullptr);
    ASSERT_EQ(joint.getConstraints().size(), 1u);
    world.removeJoint(joint);
    world.addBody(body);
    world.addBody(other);
    world.addJoint(joint);
    world.addJoint(joint);
    EXPECT_TRUE(cpSpaceContainsConstraint(world.getSpace(), joint.getConstraints().front()));
    world.removeJoint(joint);
    world.removeJoint(joint);
    world.removeBody(body);
    world.removeBody(other);
    shapes.setBody(nullptr);
    EXPECT_EQ(cpShapeGetBody(shapes.getShapes().front()), ge::PhysicsShapeInfo::getSharedBody());
}

TEST_F(PhysicsGlueTest, recordGroupReachesLibraryShapesAddedLater) {
    ge::PhysicsShapeInfo shapes(nullptr);
    shapes.setGroup(7);
    cpShape* circle = cpCircleShapeNew(ge::PhysicsShapeInfo::getSharedBody(), 1, cpvzero);
    shapes.add(circle);
    EXPECT_EQ(cpShapeGetFilter(circle).group, static_cast<cpGroup>(7));
    EXPECT_EQ(ge::PhysicsShapeInfo::find(circle), &shapes);
}

} // namespace
