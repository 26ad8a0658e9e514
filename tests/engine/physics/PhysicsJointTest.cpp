// Physics joints: what construction computes, the accessors reaching the library constraints,
// enabling and disabling inside a world, adding twice, and joints going with their bodies.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <functional>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "engine/physics/PhysicsTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldInfo.h"

using namespace getest;

namespace {

// A pin joint that counts the live instances, to see which joints were deleted.
struct CountedPin : ge::PhysicsJointPin {
    // Shared by all instances: SetUp resets it, and TearDown expects it back at 0, so a leaked
    // joint fails the test that leaked it.
    static int alive;
    CountedPin() { ++alive; }
    ~CountedPin() override { --alive; }
    // Construction and init are separate steps. If init refuses the bodies, the joint is deleted,
    // which also takes it off the count, and null is returned. The new joint is registered with
    // its bodies but belongs to no world until a test adds it.
    static CountedPin* make(ge::PhysicsBody* a, ge::PhysicsBody* b) {
        auto* joint = new CountedPin();
        if (!joint->init(a, b, ge::Vec2::ZERO)) {
            delete joint;
            return nullptr;
        }
        return joint;
    }
};
int CountedPin::alive = 0;

// Fixture for joints between small bodies on scene nodes. Tests look at a joint from two sides:
// what the engine object reports, and whether its library constraints sit in the world's space.
class PhysicsJointTest : public PhysicsSceneTest {
protected:
    void SetUp() override {
        PhysicsSceneTest::SetUp();
        CountedPin::alive = 0;
    }
    // The scene goes first, so that bodies deleted with it take their remaining joints along. Only
    // then does the count show whether any joint was left over.
    void TearDown() override {
        dropScene();
        EXPECT_EQ(CountedPin::alive, 0);
        PhysicsSceneTest::TearDown();
    }
    // Radius 5 keeps bodies at the usual spacing of 50 clear of each other, so contacts don't
    // disturb the joints.
    ge::PhysicsBody* body(float x, float y = 0) { return onNode(ge::PhysicsBody::createCircle(5), ge::Vec2(x, y)); }
    // True only if the joint has at least one constraint and each of them is in this world's
    // space. An empty list gives false, so a joint that built nothing doesn't pass.
    bool inSpace(const ge::PhysicsJoint* joint) const {
        for (cpConstraint* c : joint->getJointInfo()->getConstraints())
            if (cpConstraintGetSpace(c) != world->getWorldInfo()->getSpace()) return false;
        return !joint->getJointInfo()->getConstraints().empty();
    }
    // Not the opposite of inSpace: a joint in another world's space fails both, and so does one
    // with only some of its constraints added. An empty list gives true.
    bool outOfSpace(const ge::PhysicsJoint* joint) const {
        for (cpConstraint* c : joint->getJointInfo()->getConstraints())
            if (cpConstraintGetSpace(c)) return false;
        return true;
    }
};

TEST_F(PhysicsJointTest, springAndLimitTakeTheirLengthsFromTheAnchorsNow) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(100);
    auto* spring = ge::PhysicsJointSpring::construct(a, b, ge::Vec2(10, 0), ge::Vec2(-10, 0), 5, 0.5f);
    auto* limit = ge::PhysicsJointLimit::construct(a, b, ge::Vec2(10, 0), ge::Vec2(-10, 0));
    ASSERT_NE(spring, nullptr);
    ASSERT_NE(limit, nullptr);
    // The anchors are offsets from bodies at 0 and 100, so they lie at 10 and 90, which is 80
    // apart. The limit takes the same 80 as its maximum, with 0 as its minimum.
    EXPECT_FLOAT_EQ(spring->getRestLength(), 80);
    EXPECT_FLOAT_EQ(spring->getStiffness(), 5);
    EXPECT_FLOAT_EQ(spring->getDamping(), 0.5f);
    EXPECT_FLOAT_EQ(limit->getMin(), 0);
    EXPECT_FLOAT_EQ(limit->getMax(), 80);

    // Moving the second anchor must leave the first one alone, so both are read back.
    spring->setAnchr2(ge::Vec2(3, 4));
    limit->setAnchr2(ge::Vec2(5, 6));
    EXPECT_EQ(spring->getAnchr1(), ge::Vec2(10, 0));
    EXPECT_EQ(spring->getAnchr2(), ge::Vec2(3, 4));
    EXPECT_EQ(limit->getAnchr1(), ge::Vec2(10, 0));
    EXPECT_EQ(limit->getAnchr2(), ge::Vec2(5, 6));
    ge::PhysicsJoint::destroy(spring);
    ge::PhysicsJoint::destroy(limit);
}

TEST_F(PhysicsJointTest, accessorsReadBackWhatTheyWrite) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    struct Case {
        const char* name;
        std::function<ge::PhysicsJoint*()> make;
        std::function<void(ge::PhysicsJoint*)> write;
        std::function<bool(ge::PhysicsJoint*)> readsBack;
    };
    // Each case builds one joint type, writes one property and reads it back, where possible
    // together with the ones it did not write. The casts hold because write and readsBack get the
    // joint made by the same case.
    const Case cases[] = {
        {"distance", [&] { return ge::PhysicsJointDistance::construct(a, b, ge::Vec2::ZERO, ge::Vec2::ZERO); },
         [](ge::PhysicsJoint* j) { static_cast<ge::PhysicsJointDistance*>(j)->setDistance(7); },
         [](ge::PhysicsJoint* j) { return static_cast<ge::PhysicsJointDistance*>(j)->getDistance() == 7; }},
        {"groove",
         [&] { return ge::PhysicsJointGroove::construct(a, b, ge::Vec2(0, 0), ge::Vec2(10, 0), ge::Vec2(1, 1)); },
         [](ge::PhysicsJoint* j) { static_cast<ge::PhysicsJointGroove*>(j)->setGrooveB(ge::Vec2(20, 0)); },
         [](ge::PhysicsJoint* j) {
             auto* g = static_cast<ge::PhysicsJointGroove*>(j);
             // Only end B was written, from (10, 0) to (20, 0); end A and the anchor must keep
             // their construction values.
             return g->getGrooveA() == ge::Vec2(0, 0) && g->getGrooveB() == ge::Vec2(20, 0) &&
                    g->getAnchr2() == ge::Vec2(1, 1);
         }},
        {"rotary limit without limits", [&] { return ge::PhysicsJointRotaryLimit::construct(a, b); },
         [](ge::PhysicsJoint* j) { static_cast<ge::PhysicsJointRotaryLimit*>(j)->setMax(1.5f); },
         [](ge::PhysicsJoint* j) {
             auto* r = static_cast<ge::PhysicsJointRotaryLimit*>(j);
             // Without limits given, both start at 0, so the minimum stays 0 after the maximum is
             // raised.
             return r->getMin() == 0 && r->getMax() == 1.5f;
         }},
        {"ratchet", [&] { return ge::PhysicsJointRatchet::construct(a, b, 0.25f, 0.5f); },
         [](ge::PhysicsJoint* j) { static_cast<ge::PhysicsJointRatchet*>(j)->setAngle(2); },
         [](ge::PhysicsJoint* j) {
             auto* r = static_cast<ge::PhysicsJointRatchet*>(j);
             return r->getPhase() == 0.25f && r->getRatchet() == 0.5f && r->getAngle() == 2;
         }},
        {"gear", [&] { return ge::PhysicsJointGear::construct(a, b, 0.5f, 2); },
         [](ge::PhysicsJoint* j) { static_cast<ge::PhysicsJointGear*>(j)->setRatio(3); },
         [](ge::PhysicsJoint* j) {
             auto* g = static_cast<ge::PhysicsJointGear*>(j);
             return g->getPhase() == 0.5f && g->getRatio() == 3;
         }},
        {"motor", [&] { return ge::PhysicsJointMotor::construct(a, b, 4); },
         [](ge::PhysicsJoint* j) { static_cast<ge::PhysicsJointMotor*>(j)->setRate(-4); },
         [](ge::PhysicsJoint* j) { return static_cast<ge::PhysicsJointMotor*>(j)->getRate() == -4; }},
    };
    for (const Case& c : cases) {
        ge::PhysicsJoint* joint = c.make();
        ASSERT_NE(joint, nullptr) << c.name;
        c.write(joint);
        EXPECT_TRUE(c.readsBack(joint)) << c.name;
        ge::PhysicsJoint::destroy(joint);
    }
    // The cases shared both bodies, so an empty list here shows that each destroy also
    // unregistered its joint.
    EXPECT_TRUE(a->getJoints().empty());
}

TEST_F(PhysicsJointTest, rotarySpringRestsAtTheLibraryAngleBetweenTheBodies) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    a->getNode()->setRotation(30);  // clockwise degrees: -pi/6 in the library
    b->getNode()->setRotation(90);  // -pi/2
    auto* spring = ge::PhysicsJointRotarySpring::construct(a, b, 10, 1);
    ASSERT_NE(spring, nullptr);
    // The rest angle is the second body's angle minus the first's: -pi/2 + pi/6 = -pi/3, about
    // -1.0472. The sign follows the library, which turns the other way from the nodes' clockwise
    // degrees.
    EXPECT_NEAR(spring->getRestAngle(), -1.0471976f, 1e-5f);
    spring->setRestAngle(0.5f);
    EXPECT_FLOAT_EQ(spring->getRestAngle(), 0.5f);
    ge::PhysicsJoint::destroy(spring);
}

TEST_F(PhysicsJointTest, newJointsStartEnabledOutsideAnyWorldRegisteredWithBothBodies) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    struct Case {
        const char* name;
        std::function<ge::PhysicsJoint*()> make;
        bool collision;
        size_t constraints;
    };
    // The fixed joint is the exception twice over: it starts with collision off, and it needs two
    // constraints where the others need one.
    const Case cases[] = {
        {"fixed", [&] { return ge::PhysicsJointFixed::construct(a, b, ge::Vec2(20, 0)); }, false, 2},
        {"pin", [&] { return ge::PhysicsJointPin::construct(a, b, ge::Vec2(20, 0)); }, true, 1},
        {"limit", [&] { return ge::PhysicsJointLimit::construct(a, b, ge::Vec2::ZERO, ge::Vec2::ZERO, 1, 2); }, true, 1},
        {"distance", [&] { return ge::PhysicsJointDistance::construct(a, b, ge::Vec2::ZERO, ge::Vec2::ZERO); }, true, 1},
        {"spring", [&] { return ge::PhysicsJointSpring::construct(a, b, ge::Vec2::ZERO, ge::Vec2::ZERO, 1, 1); }, true, 1},
        {"rotary spring", [&] { return ge::PhysicsJointRotarySpring::construct(a, b, 1, 1); }, true, 1},
        {"motor", [&] { return ge::PhysicsJointMotor::construct(a, b, 1); }, true, 1},
    };
    for (const Case& c : cases) {
        ge::PhysicsJoint* joint = c.make();
        ASSERT_NE(joint, nullptr) << c.name;
        EXPECT_TRUE(joint->isEnabled()) << c.name;
        EXPECT_EQ(joint->isCollisionEnabled(), c.collision) << c.name;
        EXPECT_EQ(joint->getTag(), 0) << c.name;
        EXPECT_EQ(joint->getWorld(), nullptr) << c.name;
        EXPECT_EQ(joint->getBodyA(), a) << c.name;
        EXPECT_EQ(joint->getBodyB(), b) << c.name;
        EXPECT_EQ(joint->getJointInfo()->getConstraints().size(), c.constraints) << c.name;
        // Exactly one, since the previous case's joint was destroyed. A joint that failed to
        // unregister would show up here.
        ASSERT_EQ(a->getJoints().size(), 1u) << c.name;
        EXPECT_EQ(b->getJoints().front(), joint) << c.name;
        EXPECT_TRUE(outOfSpace(joint)) << c.name;
        ge::PhysicsJoint::destroy(joint);
        EXPECT_TRUE(a->getJoints().empty()) << c.name;
        EXPECT_TRUE(b->getJoints().empty()) << c.name;
    }
}

TEST_F(PhysicsJointTest, fixedJointMovesBothNodesAndNeedsThem) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    auto* fixed = ge::PhysicsJointFixed::construct(a, b, ge::Vec2(20, 30));
    ASSERT_NE(fixed, nullptr);
    // The first body is checked through its node and the second through the body, as the move has
    // to reach both views of the position.
    EXPECT_EQ(a->getNode()->getPosition(), ge::Vec2(20, 30));
    EXPECT_EQ(b->getPosition(), ge::Vec2(20, 30));
    fixed->setMaxForce(1000);
    EXPECT_FLOAT_EQ(fixed->getMaxForce(), 1000);
    // The joint's force limit has to reach both of its constraints, not just the first.
    for (cpConstraint* c : fixed->getJointInfo()->getConstraints()) EXPECT_EQ(cpConstraintGetMaxForce(c), 1000);
    ge::PhysicsJoint::destroy(fixed);

    // A body without a node has nothing the fixed joint could move, so construction fails with it
    // on either side.
    ge::PhysicsBody* loose = ge::PhysicsBody::createCircle(5);
    EXPECT_EQ(ge::PhysicsJointFixed::construct(a, loose, ge::Vec2::ZERO), nullptr);
    EXPECT_EQ(ge::PhysicsJointFixed::construct(loose, a, ge::Vec2::ZERO), nullptr);
    EXPECT_EQ(ge::PhysicsJointPin::construct(a, nullptr, ge::Vec2::ZERO), nullptr);
    // A refused construction must leave no trace in the lists of the bodies it was offered.
    EXPECT_TRUE(a->getJoints().empty());
    EXPECT_TRUE(loose->getJoints().empty());
}

TEST_F(PhysicsJointTest, enablingAndDisablingInAWorldMovesTheConstraintsOnce) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    auto* fixed = ge::PhysicsJointFixed::construct(a, b, ge::Vec2(20, 0));
    world->addJoint(fixed);
    EXPECT_EQ(fixed->getWorld(), world);
    EXPECT_TRUE(inSpace(fixed));

    // The second round repeats a call that has nothing left to do. The constraints must not be
    // taken out, or below put in, a second time.
    for (int twice = 0; twice < 2; ++twice) {
        fixed->setEnable(false);
        EXPECT_FALSE(fixed->isEnabled());
        EXPECT_TRUE(outOfSpace(fixed));
    }
    for (int twice = 0; twice < 2; ++twice) {
        fixed->setEnable(true);
        EXPECT_TRUE(inSpace(fixed));
    }
    // A second add of the same joint must not put its constraints in again.
    world->addJoint(fixed);
    EXPECT_TRUE(inSpace(fixed));
    // Steps the world once with the constraints in place, after all the switching and the repeated
    // add.
    world->update(1.0f / 60);

    fixed->removeFormWorld();
    EXPECT_EQ(fixed->getWorld(), nullptr);
    EXPECT_TRUE(outOfSpace(fixed));
    // The joint is still registered with its bodies after leaving the world, so it could be added
    // again and has to be destroyed by hand.
    EXPECT_EQ(a->getJoints().size(), 1u);  // removed, not deleted
    ge::PhysicsJoint::destroy(fixed);
    // Destroying null is accepted and does nothing.
    ge::PhysicsJoint::destroy(nullptr);
}

TEST_F(PhysicsJointTest, aJointDisabledBeforeJoiningStaysOutUntilEnabled) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    auto* pin = ge::PhysicsJointPin::construct(a, b, ge::Vec2(20, 0));
    pin->setEnable(false);
    world->addJoint(pin);
    // Belonging to a world and taking part in its simulation are separate: the disabled joint
    // knows its world while its constraints stay outside the space.
    EXPECT_EQ(pin->getWorld(), world);
    EXPECT_TRUE(outOfSpace(pin));
    pin->setEnable(true);
    EXPECT_TRUE(inSpace(pin));
    world->update(1.0f / 60);
    world->removeJoint(pin);  // destroys by default
    EXPECT_TRUE(a->getJoints().empty());
    EXPECT_TRUE(b->getJoints().empty());
}

TEST_F(PhysicsJointTest, jointsMoveBetweenWorlds) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    CountedPin* pin = CountedPin::make(a, b);
    world->addJoint(pin);
    ge::Scene* other = ge::Scene::createWithPhysics();
    // Adding the joint to a second world takes it out of the first, with no separate removal by
    // the caller.
    other->getPhysicsWorld()->addJoint(pin);
    EXPECT_EQ(pin->getWorld(), other->getPhysicsWorld());
    EXPECT_EQ(cpConstraintGetSpace(pin->getJointInfo()->getConstraints().front()),
              other->getPhysicsWorld()->getWorldInfo()->getSpace());
    // This call destroys the joints it finds, so the pin survives only if the first world has
    // dropped it from its list.
    world->removeAllJoints();  // no longer this world's
    EXPECT_EQ(CountedPin::alive, 1);
    // With false the joints leave the world but live on, so the pin has to be destroyed explicitly
    // below.
    other->getPhysicsWorld()->removeAllJoints(false);
    EXPECT_EQ(pin->getWorld(), nullptr);
    EXPECT_EQ(CountedPin::alive, 1);
    ge::PhysicsJoint::destroy(pin);
    EXPECT_EQ(CountedPin::alive, 0);
}

TEST_F(PhysicsJointTest, aBodyLeavingItsWorldDeletesAllItsJoints) {
    ge::PhysicsBody* hub = body(0);
    ge::PhysicsBody* left = body(-50);
    ge::PhysicsBody* right = body(50);
    // Three pins form a triangle: hub-left, right-hub and left-right. Removing the hub deletes the
    // two that touch it, whichever end it is, and leaves left-right, so the count falls from 3 to
    // 1.
    world->addJoint(CountedPin::make(hub, left));
    CountedPin::make(right, hub);  // never added to the world: goes all the same
    CountedPin::make(left, right);
    ASSERT_EQ(CountedPin::alive, 3);

    world->removeBody(hub);
    EXPECT_EQ(CountedPin::alive, 1);
    EXPECT_TRUE(hub->getJoints().empty());
    EXPECT_EQ(left->getJoints().size(), 1u);
    EXPECT_EQ(right->getJoints().size(), 1u);
    EXPECT_EQ(hub->getWorld(), nullptr);
    EXPECT_FALSE(world->getAllBodies().contains(hub));

    // A body destroyed outside any world takes its joints with it.
    CountedPin::make(ge::PhysicsBody::createCircle(5), right);
    // The surviving left-right pin plus the new one.
    EXPECT_EQ(right->getJoints().size(), 2u);
    // Nothing but the pool holds the new body, so emptying it destroys the body and, with it, the
    // pin. The other pin must stay.
    clearPool();
    EXPECT_EQ(CountedPin::alive, 1);
    EXPECT_EQ(right->getJoints().size(), 1u);
}

TEST_F(PhysicsJointTest, removingBodiesByTagAndAll) {
    ge::PhysicsBody* a = body(0);
    ge::PhysicsBody* b = body(50);
    ge::PhysicsBody* c = body(100);
    a->setTag(7);
    b->setTag(7);
    // Two bodies share the tag; the lookup gives the one added first.
    EXPECT_EQ(world->getBody(7), a);
    // Removal by tag takes one body per call, so b still answers to 7 afterwards.
    world->removeBody(7);
    EXPECT_EQ(a->getWorld(), nullptr);
    EXPECT_EQ(world->getBody(7), b);
    // A tag nobody carries changes nothing: b and c are still there.
    world->removeBody(99);
    EXPECT_EQ(world->getAllBodies().size(), 2u);
    world->removeAllBodies();
    EXPECT_TRUE(world->getAllBodies().empty());
    EXPECT_EQ(b->getWorld(), nullptr);
    // The library body must have left the space as well, not only the world's own list.
    EXPECT_EQ(cpBodyGetSpace(c->getBodyInfo()->getBody()), nullptr);
}

TEST_F(PhysicsJointTest, aJointRemovedWhileTheSpaceIsLockedGoesOnlyAfterLeavingIt) {
    struct Case {
        const char* name;
        std::function<void(ge::PhysicsWorld*, CountedPin*)> remove;
        bool deleted;
    };
    // Each case starts a removal by a different route while the space is locked. The flag tells
    // whether the joint should be gone after the next update or still be waiting for its owner.
    const Case cases[] = {
        {"removeJoint with destroy", [](ge::PhysicsWorld* w, CountedPin* j) { w->removeJoint(j); }, true},
        {"removeJoint keeping it", [](ge::PhysicsWorld* w, CountedPin* j) { w->removeJoint(j, false); }, false},
        {"removeFormWorld, then destroy",
         [](ge::PhysicsWorld*, CountedPin* j) {
             // The explicit destroy comes while the constraint is still in the locked space, so
             // the deletion has to wait as well.
             j->removeFormWorld();
             ge::PhysicsJoint::destroy(j);
         },
         true},
        {"removeBody of one end", [](ge::PhysicsWorld* w, CountedPin* j) { w->removeBody(j->getBodyA()); }, true},
        // The body then lives only in the world's waiting list: the joint must leave the space
        // before the body goes.
        {"one end's node leaves and goes", [](ge::PhysicsWorld*, CountedPin* j) { j->getBodyA()->getNode()->removeFromParent(); },
         true},
    };
    // Cases are 100 apart and the two bodies of a case 20 apart with radius 5, so the point query
    // at a finds only a's shape, even if bodies of earlier cases remain.
    float x = 0;
    for (const Case& c : cases) {
        ge::PhysicsBody* a = body(x, 100);
        ge::PhysicsBody* b = body(x + 20, 100);
        x += 100;
        CountedPin* pin = CountedPin::make(a, b);
        world->addJoint(pin);
        // Taken beforehand, since the check after the query is about the library constraint
        // itself.
        cpConstraint* constraint = pin->getJointInfo()->getConstraints().front();
        // A query callback runs while the space is locked.
        world->queryPoint([&](ge::PhysicsWorld& w, ge::PhysicsShape&, void*) {
            c.remove(&w, pin);
            // False ends the query, so the removal runs once per case.
            return false;
        }, a->getPosition(), nullptr);
        // Nothing may have happened yet: the joint is still alive and its constraint still in the
        // space, because the removal could only be noted down.
        EXPECT_EQ(CountedPin::alive, 1) << c.name;
        EXPECT_NE(cpConstraintGetSpace(constraint), nullptr) << c.name;
        // Drops the pool's references before the update, so that objects whose owners have let go
        // are not kept alive by it while the waiting removals are carried out.
        clearPool();
        world->update(1.0f / 60);
        // The update carries out what was put off. A joint removed without destroy is out of the
        // space but alive.
        EXPECT_EQ(CountedPin::alive, c.deleted ? 0 : 1) << c.name;
        if (!c.deleted) {
            EXPECT_TRUE(outOfSpace(pin)) << c.name;
            // The kept joint is deleted here, so that the next case again counts from 0.
            ge::PhysicsJoint::destroy(pin);
        }
    }
}

} // namespace
