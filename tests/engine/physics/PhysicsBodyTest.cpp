// Physics bodies on the rigid-body library: mass and moment built from shapes with defaults,
// forces kept across steps, the gravity switch, offsets and following the node, damping,
// velocity limits, resting, and shape changes while the space is locked.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <cmath>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldInfo.h"

using namespace getest;

namespace {

// Compares each body's own values with those of the rigid-body library beneath it, before and
// after steps, updates and space queries. Bodies are tested alone, on a node without a scene, or
// in a physics scene through bodyInScene, which attaches, adds and steps once so that the library
// body is in the space. From there a test changes the body, often runs the world at kStep, and
// reads both sides. Two tests make their changes inside a query callback, while the space is
// locked, and look at the result once the query has returned.
constexpr float kCirclePi = 3.14159265358979f;
constexpr float kStep = 1.0f / 60;

class PhysicsBodyTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        director()->setOpenGLView(FakeGLView::create(960, 640));
    }
};

// Gives the library's body behind the wrapper, so a test can tell a value the wrapper merely
// remembers from one that reached the simulation.
cpBody* libraryBody(const ge::PhysicsBody* body) {
    return body->getBodyInfo()->getBody();
}

// A circle of mass 2.
ge::PhysicsShapeCircle* circleOfMassTwo() {
    // Mass is density times area: a radius of 1 has area pi, and 2 / pi * pi = 2.
    return ge::PhysicsShapeCircle::create(1, ge::PhysicsMaterial(2 / kCirclePi, 0, 0));
}

// A body on a node in a physics scene, joined to the space by one step.
ge::PhysicsBody* bodyInScene(ge::Scene* scene, ge::PhysicsBody* body, const ge::Vec2& at) {
    ge::Node* node = ge::Node::create();
    node->setPosition(at);
    // The body is attached before the node enters the scene, so addChild brings both in together.
    node->setPhysicsBody(body);
    scene->addChild(node);
    // A step of zero seconds lets the body join without moving it, so it still stands at the given
    // point.
    scene->getPhysicsWorld()->update(0);
    return body;
}

TEST_F(PhysicsBodyTest, newBodyHoldsTheDefaults) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    EXPECT_EQ(body->getMass(), 1.0f);
    EXPECT_EQ(body->getMoment(), 200.0f);
    // The defaults must also reach the library body, not just the wrapper's fields.
    EXPECT_EQ(cpBodyGetMass(libraryBody(body)), 1.0);
    EXPECT_EQ(cpBodyGetMoment(libraryBody(body)), 200.0);
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->isEnabled());
    EXPECT_TRUE(body->isRotationEnabled());
    EXPECT_TRUE(body->isGravityEnabled());
    EXPECT_FALSE(body->isDampingOn());
    EXPECT_EQ(body->getTag(), 0);
    EXPECT_EQ(body->getCategoryBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(body->getContactTestBitmask(), 0u);
    EXPECT_EQ(body->getCollisionBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(body->getGroup(), 0);
    EXPECT_EQ(body->getVelocityLimit(), ge::PHYSICS_INFINITY);
}

TEST_F(PhysicsBodyTest, shapeMassAddsToAnExplicitMassAndReplacesTheDefault) {
    struct Case {
        ge::PhysicsBody* body;
        float expected;
    };
    // An explicit mass is kept and added to: 5 + 2 = 7. The default of 1 is only a placeholder, so
    // the shape's mass replaces it and the result is 2, not 3.
    const Case cases[] = {{ge::PhysicsBody::create(5), 7}, {ge::PhysicsBody::create(), 2}};
    for (const Case& c : cases) {
        c.body->addShape(circleOfMassTwo());
        EXPECT_NEAR(c.body->getMass(), c.expected, 1e-5f);
        EXPECT_NEAR(cpBodyGetMass(libraryBody(c.body)), c.expected, 1e-5);
    }
    // The default-material circle adds nothing: both defaults hold.
    ge::PhysicsBody* plain = ge::PhysicsBody::createCircle(10);
    EXPECT_EQ(plain->getMass(), 1.0f);
    EXPECT_EQ(plain->getMoment(), 200.0f);
}

TEST_F(PhysicsBodyTest, removingTheOnlyShapeBringsTheDefaultsBack) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    ge::PhysicsShape* shape = body->addShape(circleOfMassTwo());
    // For a solid circle of mass 2 and radius 1 the moment is 2 * 1 / 2 = 1, which has taken the
    // place of the default 200.
    EXPECT_NEAR(body->getMoment(), cpMomentForCircle(2, 0, 1, cpvzero), 1e-5f);
    body->removeShape(shape);
    EXPECT_TRUE(body->getShapes().empty());
    // Taking away the last mass must not leave 0 behind, which a dynamic body could not be
    // simulated with; the defaults return on both sides.
    EXPECT_EQ(body->getMass(), 1.0f);
    EXPECT_EQ(body->getMoment(), 200.0f);
    EXPECT_EQ(cpBodyGetMass(libraryBody(body)), 1.0);
    EXPECT_EQ(cpBodyGetMoment(libraryBody(body)), 200.0);
}

TEST_F(PhysicsBodyTest, infiniteMassAndStaticBodiesBecomeLibraryBodyTypes) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    body->setMass(ge::PHYSICS_INFINITY);
    EXPECT_EQ(body->getMass(), ge::PHYSICS_INFINITY);
    EXPECT_EQ(body->getDensity(), ge::PHYSICS_INFINITY);
    EXPECT_EQ(cpBodyGetType(libraryBody(body)), CP_BODY_TYPE_KINEMATIC);
    // A finite mass makes the body dynamic again, and the moment must be handed back too: the
    // library had set both to infinity for the kinematic type.
    body->setMass(3);
    EXPECT_EQ(cpBodyGetType(libraryBody(body)), CP_BODY_TYPE_DYNAMIC);
    EXPECT_EQ(cpBodyGetMass(libraryBody(body)), 3.0);
    EXPECT_EQ(cpBodyGetMoment(libraryBody(body)), 200.0);
    // A mass of zero is refused and the earlier 3 stays.
    body->setMass(0);
    EXPECT_EQ(body->getMass(), 3.0f);

    body->setVelocity(ge::Vec2(5, 0));
    // Turning static wipes the velocity, and while it lasts the velocity setters and impulses
    // below have no effect.
    body->setDynamic(false);
    EXPECT_EQ(cpBodyGetType(libraryBody(body)), CP_BODY_TYPE_STATIC);
    EXPECT_EQ(body->getVelocity(), ge::Vec2::ZERO);
    body->setVelocity(ge::Vec2(5, 0));
    body->setAngularVelocity(1);
    EXPECT_EQ(body->getVelocity(), ge::Vec2::ZERO);
    EXPECT_EQ(body->getAngularVelocity(), 0.0f);
    body->applyImpulse(ge::Vec2(10, 0));
    EXPECT_EQ(body->getVelocity(), ge::Vec2::ZERO);
    // The library forgets a body's mass when it becomes static, so the wrapper has to supply its
    // remembered 3 again.
    body->setDynamic(true);
    EXPECT_EQ(cpBodyGetMass(libraryBody(body)), 3.0);
}

TEST_F(PhysicsBodyTest, impulseAtAnOffsetTurnsTheBodyAndTorqueIsReplaced) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    // The body stands away from the origin so that an offset mistaken for a world point would give
    // a different spin.
    body->setPosition(ge::Vec2(100, 100));
    body->applyImpulse(ge::Vec2(0, 10), ge::Vec2(1, 0));
    EXPECT_NEAR(body->getVelocity().y, 10.0f, 1e-5f);
    // The impulse of 10 acts at an arm of 1, so the turning part is 1 * 10 = 10, divided by the
    // moment 200 = 0.05. The linear part is 10 / 1 = 10.
    EXPECT_NEAR(body->getAngularVelocity(), 10.0f / 200, 1e-6f);

    body->applyTorque(5);
    // A second torque replaces the first, so the sum stays 5 and not 10.
    body->applyTorque(5);
    EXPECT_EQ(body->getTorque(), 5.0f);
    EXPECT_EQ(cpBodyGetTorque(libraryBody(body)), 5.0);
    body->applyForce(ge::Vec2(0, 2), ge::Vec2(3, 0));
    EXPECT_EQ(body->getForce(), ge::Vec2(0, 2));
    // A force at an offset does add to the torque: 3 * 2 = 6 on top of the 5 already there.
    EXPECT_EQ(body->getTorque(), 11.0f);
    body->resetForces();
    EXPECT_EQ(body->getForce(), ge::Vec2::ZERO);
    EXPECT_EQ(body->getTorque(), 0.0f);
}

TEST_F(PhysicsBodyTest, bodyWithGravityOffFloatsUntilGravityComesBack) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::PhysicsBody* body = ge::PhysicsBody::createBox(ge::Size(10, 10), ge::PhysicsMaterial(1, 0, 0));
    body->setGravityEnable(false);
    bodyInScene(scene, body, ge::Vec2(100, 300));
    ge::PhysicsWorld* world = scene->getPhysicsWorld();
    // The library clears forces after each step; the cancelling force must come back each time.
    for (int i = 0; i < 30; ++i) world->update(kStep);
    EXPECT_NEAR(body->getPosition().y, 300, 1e-3f);
    // Resetting forces drops what the caller applied, but it must not drop the force that holds
    // the body up against gravity.
    body->resetForces();
    for (int i = 0; i < 30; ++i) world->update(kStep);
    EXPECT_NEAR(body->getPosition().y, 300, 1e-3f);
    EXPECT_NEAR(body->getNode()->getPositionY(), 300, 1e-3f);
    body->setGravityEnable(true);
    for (int i = 0; i < 30; ++i) world->update(kStep);
    // Half a second of free fall at 98 is roughly 12 units, so 290 lies between a falling body and
    // a floating one.
    EXPECT_LT(body->getPosition().y, 290);
    EXPECT_LT(body->getNode()->getPositionY(), 290);
}

TEST_F(PhysicsBodyTest, velocityLimitsClampTheSteppedVelocity) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::PhysicsBody* body = bodyInScene(scene, ge::PhysicsBody::create(), ge::Vec2(100, 300));
    body->setVelocityLimit(10);
    body->setAngularVelocityLimit(2);
    // The speed is 500, as 300 and 400 are the sides of a right triangle. The step cuts it to 10,
    // and the spin from -5 to -2 with its sign kept.
    body->setVelocity(ge::Vec2(300, 400));
    body->setAngularVelocity(-5);
    scene->getPhysicsWorld()->update(kStep);
    EXPECT_NEAR(body->getVelocity().length(), 10, 1e-4f);
    EXPECT_NEAR(body->getAngularVelocity(), -2, 1e-5f);
    EXPECT_EQ(body->getVelocityLimit(), 10.0f);
}

TEST_F(PhysicsBodyTest, offsetsMoveTheLibraryBodyWhileTheBodyPoseStays) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    body->setPosition(ge::Vec2(50, 60));
    body->setRotation(20);
    // An offset this small is ignored and reads back as 0.
    body->setRotationOffset(0.4f);
    EXPECT_EQ(body->getRotationOffset(), 0.0f);
    // The library counts in radians and turns the other way, so 20 degrees becomes -20 * pi / 180.
    EXPECT_NEAR(cpBodyGetAngle(libraryBody(body)), -20 * kCirclePi / 180, 1e-6);
    // The offset goes to the library body alone: it turns to 20 + 10 = 30 degrees while the body
    // still reports 20.
    body->setRotationOffset(10);
    EXPECT_NEAR(body->getRotation(), 20, 1e-4f);
    EXPECT_NEAR(cpBodyGetAngle(libraryBody(body)), -30 * kCirclePi / 180, 1e-6);
    body->setPositionOffset(ge::Vec2(10, 0));
    EXPECT_EQ(body->getPosition(), ge::Vec2(50, 60));
    // 50 + 10 = 60: the library body shifts by the offset while getPosition leaves it out.
    EXPECT_EQ(cpBodyGetPosition(libraryBody(body)).x, 60.0);
    // Local coordinates start at the library body, so the origin maps to (60, 60) and not to the
    // reported (50, 60). The body's rotation does not turn the offset.
    EXPECT_EQ(body->local2World(ge::Vec2::ZERO), ge::Vec2(60, 60));
    EXPECT_NEAR(body->world2Local(ge::Vec2(60, 60)).length(), 0, 1e-5f);
}

TEST_F(PhysicsBodyTest, updateMovesTheNodeIntoItsParentsSpace) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* parent = ge::Node::create();
    parent->setPosition(100, 0);
    parent->setRotation(30);
    scene->addChild(parent);
    ge::Node* node = ge::Node::create();
    parent->addChild(node);
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    node->setPhysicsBody(body);
    // Writing to the library body directly imitates what a step does: the wrapper is not told, and
    // update has to carry the pose to the node.
    cpBodySetAngle(libraryBody(body), 0);
    cpBodySetPosition(libraryBody(body), cpv(100, 0));
    body->update(0);
    // The body is unturned in the scene, so under a parent turned by 30 the node needs -30. It
    // also sits exactly on the parent's origin, hence a local position of zero.
    EXPECT_NEAR(node->getRotation(), -30, 1e-4f);
    EXPECT_NEAR(node->getPosition().length(), 0, 1e-3f);
    EXPECT_EQ(body->getPositionUpdates(), 1);  // the push of the attach alone: no write-back
}

TEST_F(PhysicsBodyTest, dampingScalesTheVelocityPerStepAndStopsAtZero) {
    struct Case {
        float damping;
        float factor;
    };
    // The factor is 1 - damping * step. For 0.5 that is 1 - 0.5 / 60 = 1 - 1 / 120, taking 120 to
    // 119. For 100 it would be 1 - 100 / 60, below zero, so it is held at 0 and the body stops
    // instead of reversing.
    for (const Case& c : {Case{0.5f, 1 - 1.0f / 120}, Case{100, 0}}) {
        ge::Node* node = ge::Node::create();
        ge::PhysicsBody* body = ge::PhysicsBody::create();
        node->setPhysicsBody(body);
        body->setLinearDamping(c.damping);
        body->setAngularDamping(c.damping);
        EXPECT_TRUE(body->isDampingOn());
        body->setVelocity(ge::Vec2(120, 0));
        body->setAngularVelocity(2);
        // Damping is applied by the body's own update, so no world is needed here.
        body->update(kStep);
        EXPECT_NEAR(body->getVelocity().x, 120 * c.factor, 1e-4f);
        EXPECT_NEAR(body->getAngularVelocity(), 2 * c.factor, 1e-6f);
        node->setPhysicsBody(nullptr);
    }
}

TEST_F(PhysicsBodyTest, restingNeedsASpaceThatLetsBodiesSleep) {
    ge::PhysicsBody* loose = ge::PhysicsBody::create();
    loose->setResting(true);  // outside any space the library would crash
    EXPECT_FALSE(loose->isResting());

    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::PhysicsBody* body = bodyInScene(scene, ge::PhysicsBody::createCircle(5), ge::Vec2(10, 10));
    cpSpace* space = scene->getPhysicsWorld()->getWorldInfo()->getSpace();
    body->setResting(true);  // the space lets nothing sleep yet
    EXPECT_FALSE(body->isResting());
    // The library's threshold is infinite by default, which turns sleeping off; a finite one
    // allows it.
    cpSpaceSetSleepTimeThreshold(space, 1);
    body->setResting(true);
    EXPECT_TRUE(body->isResting());
    body->setResting(false);
    EXPECT_FALSE(body->isResting());
}

// Shape and type changes made from inside a query (the space locked) wait for it to unlock.
TEST_F(PhysicsBodyTest, changesWhileTheSpaceIsLockedWaitForTheUnlock) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    // The clearPool call below would otherwise destroy the scene in the middle of the test.
    scene->retain();
    ge::PhysicsBody* body = bodyInScene(scene, ge::PhysicsBody::createCircle(5), ge::Vec2(10, 10));
    ge::PhysicsWorld* world = scene->getPhysicsWorld();
    cpSpace* space = world->getWorldInfo()->getSpace();
    ge::PhysicsShape* first = body->getFirstShape();
    ge::PhysicsShape* added = ge::PhysicsShapeBox::create(ge::Size(4, 4));
    // The library takes a plain function pointer, so the lambda can capture nothing and all it
    // needs travels through the void pointer.
    struct Context {
        ge::PhysicsBody* body;
        ge::PhysicsShape* first;
        ge::PhysicsShape* added;
        bool locked;
    } context{body, first, added, false};
    // The point is the circle's centre, so the query finds that shape and runs the callback while
    // the space is locked.
    cpSpacePointQuery(space, cpv(10, 10), 0, CP_SHAPE_FILTER_ALL,
                      [](cpShape*, cpVect, cpFloat, cpVect, void* data) {
                          auto* c = static_cast<Context*>(data);
                          c->locked = cpSpaceIsLocked(cpBodyGetSpace(c->body->getBodyInfo()->getBody()));
                          c->body->addShape(c->added);
                          c->body->removeShape(c->first);
                          c->body->setDynamic(false);
                      },
                      &context);
    EXPECT_TRUE(context.locked);
    clearPool();  // the pending changes keep the shapes alive
    // The query has returned and the space is unlocked, so the three changes must be in force
    // without waiting for a step. The circle is gone and the box alone remains.
    ASSERT_EQ(body->getShapes().size(), 1u);
    EXPECT_EQ(body->getFirstShape(), added);
    EXPECT_FALSE(body->isDynamic());
    // The library's space has to agree with the wrapper's list of shapes.
    EXPECT_TRUE(cpSpaceContainsShape(space, added->getShapeInfo()->getShapes().front()));
    EXPECT_EQ(cpBodyGetType(body->getBodyInfo()->getBody()), CP_BODY_TYPE_STATIC);
    world->update(kStep);
    scene->release();
}

// What changed while the body was out of the space must not leave it with the cancelling force
// twice (it would rise at g) or with a stale one.
TEST_F(PhysicsBodyTest, gravityOffBodyCarriesTheCancellingForceOnceAfterChangesWhileDisabled) {
    struct Case {
        const char* name;
        void (*whileDisabled)(ge::PhysicsBody* body, ge::PhysicsWorld* world);
        bool floats;
    };
    const Case cases[] = {
        {"gravity switched off", [](ge::PhysicsBody* body, ge::PhysicsWorld*) { body->setGravityEnable(false); },
         true},
        {"world gravity changed",
         [](ge::PhysicsBody* body, ge::PhysicsWorld* world) {
             // Double gravity needs double the force: 196 for a mass of 1.
             body->setGravityEnable(false);
             world->setGravity(ge::Vec2(0, -196));
         },
         true},
        {"mass changed",
         [](ge::PhysicsBody* body, ge::PhysicsWorld*) {
             body->setGravityEnable(false);
             // The force grows with the mass: 98 * 5 = 490.
             body->setMass(5);
         },
         true},
        {"gravity off and on again",
         [](ge::PhysicsBody* body, ge::PhysicsWorld*) {
             body->setGravityEnable(false);
             // Switching gravity back on must leave no force behind, so this is the one case that
             // falls.
             body->setGravityEnable(true);
         },
         false},
        {"made static and dynamic again",
         [](ge::PhysicsBody* body, ge::PhysicsWorld*) {
             body->setGravityEnable(false);
             // Passing through the static type must not lose the gravity switch.
             body->setDynamic(false);
             body->setDynamic(true);
         },
         true},
    };
    for (const Case& c : cases) {
        ge::Scene* scene = ge::Scene::createWithPhysics();
        ge::PhysicsWorld* world = scene->getPhysicsWorld();
        ge::PhysicsBody* body = bodyInScene(scene, ge::PhysicsBody::create(), ge::Vec2(100, 300));
        // The body leaves the space first, so each change below is made while there is no library
        // step to cancel gravity in.
        body->setEnable(false);
        c.whileDisabled(body, world);
        EXPECT_EQ(body->getForce(), ge::Vec2::ZERO) << c.name;  // out of the space: nothing to cancel
        body->setEnable(true);
        // The cancelling force is gravity reversed times mass, worked out from the values that
        // hold now and not from those at the time of disabling.
        const ge::Vec2 expected = c.floats ? -world->getGravity() * body->getMass() : ge::Vec2::ZERO;
        EXPECT_EQ(body->getForce(), expected) << c.name;
        // One second: a falling body drops about 48 units, to below 260. With the force applied
        // twice it would rise by about as much, and the check against 300 would catch it.
        for (int i = 0; i < 60; ++i) world->update(kStep);
        if (c.floats)
            EXPECT_NEAR(body->getPosition().y, 300, 1e-3f) << c.name;
        else
            EXPECT_LT(body->getPosition().y, 260) << c.name;
        // Drops this case's scene and body before the next case builds its own.
        clearPool();
    }
}

// The library stops the process when a body's type changes inside a step or a query; an
// infinite mass makes the library body kinematic, so that part waits for the unlock.
TEST_F(PhysicsBodyTest, infiniteMassWhileTheSpaceIsLockedWaitsForTheUnlock) {
    struct Case {
        const char* name;
        void (*change)(ge::PhysicsBody* body);
    };
    const Case cases[] = {
        {"setMass", [](ge::PhysicsBody* body) { body->setMass(ge::PHYSICS_INFINITY); }},
        {"addMass", [](ge::PhysicsBody* body) { body->addMass(ge::PHYSICS_INFINITY); }},
        {"shape density", [](ge::PhysicsBody* body) { body->getFirstShape()->setDensity(ge::PHYSICS_INFINITY); }},
        {"after leaving the world",
         [](ge::PhysicsBody* body) {
             // The body is asked to leave its world inside the same query, so the mass change must
             // be held back even for a body on its way out.
             body->getWorld()->removeBody(body);
             body->setMass(ge::PHYSICS_INFINITY);
         }},
        {"infinite and finite again",
         [](ge::PhysicsBody* body) {
             body->setMass(ge::PHYSICS_INFINITY);
             // The last value counts: after the unlock the body must be dynamic with a mass of 4,
             // with no trace of the infinite mass set just before.
             body->setMass(4);
         }},
    };
    for (const Case& c : cases) {
        ge::Scene* scene = ge::Scene::createWithPhysics();
        ge::PhysicsBody* body = bodyInScene(scene, ge::PhysicsBody::createCircle(5), ge::Vec2(10, 10));
        cpSpace* space = scene->getPhysicsWorld()->getWorldInfo()->getSpace();
        struct Context {
            ge::PhysicsBody* body;
            void (*change)(ge::PhysicsBody*);
            bool locked;
        } context{body, c.change, false};
        cpSpacePointQuery(space, cpv(10, 10), 0, CP_SHAPE_FILTER_ALL,
                          [](cpShape*, cpVect, cpFloat, cpVect, void* data) {
                              auto* ctx = static_cast<Context*>(data);
                              ctx->locked = cpSpaceIsLocked(cpBodyGetSpace(ctx->body->getBodyInfo()->getBody()));
                              ctx->change(ctx->body);
                          },
                          &context);
        EXPECT_TRUE(context.locked) << c.name;
        // The mass itself tells which outcome a case expects, so the table needs no column for it:
        // the last case ends finite, the others infinite.
        const bool infinite = body->getMass() == ge::PHYSICS_INFINITY;
        EXPECT_EQ(cpBodyGetType(libraryBody(body)), infinite ? CP_BODY_TYPE_KINEMATIC : CP_BODY_TYPE_DYNAMIC)
            << c.name;
        if (!infinite) {
            EXPECT_EQ(cpBodyGetMass(libraryBody(body)), 4.0) << c.name;
        }
        // The simulation must also accept the changed body in an ordinary step.
        scene->getPhysicsWorld()->update(kStep);
        clearPool();
    }
}

TEST_F(PhysicsBodyTest, disabledBodyLeavesTheSpaceWithItsShapesAndComesBack) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::PhysicsBody* body = bodyInScene(scene, ge::PhysicsBody::createCircle(5), ge::Vec2(10, 10));
    cpSpace* space = scene->getPhysicsWorld()->getWorldInfo()->getSpace();
    // This pointer is kept across the disabling and enabling, which shows that the same library
    // shape leaves and returns.
    cpShape* circle = body->getFirstShape()->getShapeInfo()->getShapes().front();
    ASSERT_TRUE(cpSpaceContainsShape(space, circle));
    body->setEnable(false);
    EXPECT_FALSE(cpSpaceContainsBody(space, libraryBody(body)));
    EXPECT_FALSE(cpSpaceContainsShape(space, circle));
    body->addShape(ge::PhysicsShapeCircle::create(2));  // stays out with its disabled body
    EXPECT_EQ(cpShapeGetSpace(body->getShapes().at(1)->getShapeInfo()->getShapes().front()), nullptr);
    body->setEnable(true);
    EXPECT_TRUE(cpSpaceContainsBody(space, libraryBody(body)));
    EXPECT_TRUE(cpSpaceContainsShape(space, circle));
    // The shape added while the body was disabled must enter the space along with the one that was
    // there before.
    EXPECT_EQ(cpShapeGetSpace(body->getShapes().at(1)->getShapeInfo()->getShapes().front()), space);
}

TEST_F(PhysicsBodyTest, movedStaticBodyIsFoundWhereItNowIs) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    // The box is 20 wide and centred on x = 100, so its right side runs through x = 110. It
    // consists of edges only, which is why the queries aim at the side and not at the centre.
    ge::PhysicsBody* edge = bodyInScene(scene, ge::PhysicsBody::createEdgeBox(ge::Size(20, 20)), ge::Vec2(100, 100));
    cpSpace* space = scene->getPhysicsWorld()->getWorldInfo()->getSpace();
    auto shapeAt = [&](float x, float y) {
        return cpSpacePointQueryNearest(space, cpv(x, y), 0.5, CP_SHAPE_FILTER_ALL, nullptr);
    };
    EXPECT_NE(shapeAt(110, 100), nullptr);
    // The library does not refresh static shapes in its steps, and none is run here. The move
    // itself must update the lookup, or the query would still find the side at 110 and miss it at
    // 310.
    edge->getNode()->setPosition(300, 100);
    EXPECT_EQ(shapeAt(110, 100), nullptr);
    EXPECT_NE(shapeAt(310, 100), nullptr);
}

TEST_F(PhysicsBodyTest, bodiesOfADestroyedWorldCanJoinAnother) {
    ge::PhysicsBody* body = ge::PhysicsBody::createCircle(5);
    // Keeps the body alive beyond its first scene and node.
    body->retain();
    {
        ge::Scene* first = ge::Scene::createWithPhysics();
        bodyInScene(first, body, ge::Vec2(10, 10));
        EXPECT_NE(cpBodyGetSpace(libraryBody(body)), nullptr);
        // Destroys the first scene with its world. The body and its shape must be taken out of
        // that space, because the library refuses to add one that still belongs to another.
        clearPool();
    }
    EXPECT_EQ(cpBodyGetSpace(libraryBody(body)), nullptr);
    EXPECT_EQ(cpShapeGetSpace(body->getFirstShape()->getShapeInfo()->getShapes().front()), nullptr);
    ge::Scene* second = ge::Scene::createWithPhysics();
    // The old node went with the first scene, so the helper hangs the body on a new one.
    bodyInScene(second, body, ge::Vec2(10, 10));
    EXPECT_EQ(cpBodyGetSpace(libraryBody(body)), second->getPhysicsWorld()->getWorldInfo()->getSpace());
    body->release();
}

} // namespace
