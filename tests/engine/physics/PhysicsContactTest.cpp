// Contacts through the library's collision handler: phases reach the scene's event dispatcher
// for pairs whose masks ask for it, groups and masks decide whether shapes collide, and a
// world torn down while shapes touch reports nothing.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/physics/PhysicsTestSupport.h"
#include "physics/EventListenerPhysicsContact.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

using namespace getest;

namespace {

using Code = ge::PhysicsContact::EventCode;

// Drives real contacts through a physics scene and checks what comes out as events and as
// movement. The fixture registers a recorder on the scene's dispatcher, which logs the phase and
// shape pair of each contact event while the world is stepped by hand. Tests place overlapping
// balls, set masks, groups, joints or listeners, step, then compare the log and the distance
// between the balls. Contact-test masks have to be set before the step that first finds the pair
// touching, and listeners have to leave the dispatcher before the fixture goes, since they capture
// its members.
class PhysicsContactTest : public PhysicsSceneTest {
protected:
    // The base set-up runs first because the listener needs its scene. Fixed priority 1 puts the
    // recorder ahead of the listeners that tests add from priority 2 on.
    void SetUp() override {
        PhysicsSceneTest::SetUp();
        // Listening by event name delivers the phases unfiltered, so codes holds them in the order
        // they were dispatched. The event object is the contact itself, hence the cast.
        listener = ge::EventListenerCustom::create("PhysicsContactEvent", [this](ge::EventCustom* event) {
            auto* contact = static_cast<ge::PhysicsContact*>(event);
            codes.push_back(contact->getEventCode());
            pairs.push_back({contact->getShapeA(), contact->getShapeB()});
            EXPECT_EQ(contact->getWorld(), world);
        });
        scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    // A test that destroyed the scene leaves it null and has already removed the recorder through
    // a dispatcher it kept. Otherwise both kinds of listener go while the scene, and with it the
    // dispatcher, still exists.
    void TearDown() override {
        if (scene) {
            for (ge::EventListener* l : added) scene->getEventDispatcher()->removeEventListener(l);
            scene->getEventDispatcher()->removeEventListener(listener);
        }
        PhysicsSceneTest::TearDown();
    }
    // A gravity-free ball on a node of the scene.
    ge::PhysicsBody* ball(float x) {
        ge::PhysicsBody* body = onNode(ge::PhysicsBody::createCircle(10, ge::PhysicsMaterial(1, 0, 0)), ge::Vec2(x, 100));
        body->setGravityEnable(false);
        return body;
    }
    // Advances the world by fixed steps of a sixtieth of a second, so results don't depend on real
    // time.
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) scene->getPhysicsWorld()->update(1.0f / 60);
    }
    // Whether the library pushed the pair apart: overlapping balls 15 apart end up at 20.
    static bool separated(const ge::PhysicsBody* a, const ge::PhysicsBody* b) {
        // The limit of 16 lies just above the starting distance of 15, so the balls need not have
        // reached 20 exactly. The difference is signed: a has to be the left ball.
        return b->getPosition().x - a->getPosition().x > 16;
    }
    // Remembers the listener so that TearDown, or a test between its cases, can take it off the
    // dispatcher again.
    ge::EventListenerPhysicsContact* addListener(ge::EventListenerPhysicsContact* contactListener, int priority) {
        scene->getEventDispatcher()->addEventListenerWithFixedPriority(contactListener, priority);
        added.push_back(contactListener);
        return contactListener;
    }
    // Asks for events on both sides of the pair. Without contact-test masks a pair still collides
    // but reports nothing, as masksAndGroupsDecideCollisionAndNotification checks.
    void reportPair(ge::PhysicsBody* a, ge::PhysicsBody* b) {
        a->setContactTestBitmask(1);
        b->setContactTestBitmask(1);
    }
    // The comparison yields 0 or 1, so the sum is the number of recorded events with this phase.
    size_t count(Code code) const {
        size_t n = 0;
        for (Code c : codes) n += c == code;
        return n;
    }

    ge::EventListenerCustom* listener = nullptr;
    // Listeners to be removed at the end; the fixture's own recorder is kept apart in listener.
    std::vector<ge::EventListener*> added;
    std::vector<Code> codes;
    // Filled in step with codes: entry i is the shape pair of the event whose phase is codes[i].
    std::vector<std::pair<ge::PhysicsShape*, ge::PhysicsShape*>> pairs;
};

TEST_F(PhysicsContactTest, touchingPairWithContactMasksReportsEveryPhase) {
    ge::PhysicsBody* left = ball(100);
    ge::PhysicsBody* right = ball(115);
    left->setContactTestBitmask(1);
    right->setContactTestBitmask(1);
    step();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), Code::BEGIN);
    EXPECT_EQ(count(Code::BEGIN), 1u);
    EXPECT_GE(count(Code::PRESOLVE), 1u);
    EXPECT_GE(count(Code::POSTSOLVE), 1u);
    const auto& pair = pairs.front();
    // Which shape comes first is not part of the contract, so either order passes.
    EXPECT_TRUE((pair.first == left->getFirstShape() && pair.second == right->getFirstShape()) ||
                (pair.first == right->getFirstShape() && pair.second == left->getFirstShape()));
    step(20);  // the library pushes overlapping shapes apart
    EXPECT_GT(right->getPosition().x - left->getPosition().x, 16);

    // Ends the contact by distance: with the speed cleared and the node put at 400, the centres
    // are some 300 apart while the radii add up to 20. The next step must then report the
    // separation last.
    right->setVelocity(ge::Vec2::ZERO);
    right->getNode()->setPosition(400, 100);
    step();
    EXPECT_EQ(codes.back(), Code::SEPARATE);
}

TEST_F(PhysicsContactTest, masksAndGroupsDecideCollisionAndNotification) {
    struct Case {
        const char* name;
        int groupA, groupB;
        uint32_t collisionA;
        bool collide;
    };
    // Only the first body's collision mask varies; the second keeps its default. A zero mask on
    // one side is therefore enough to stop the collision, unless both share a positive group,
    // which overrides it.
    const Case cases[] = {
        {"default masks collide, without events", 0, 0, 0xFFFFFFFFu, true},
        {"collision mask without the other's category", 0, 0, 0, false},
        {"common negative group never collides", -5, -5, 0xFFFFFFFFu, false},
        {"common positive group collides whatever the masks", 5, 5, 0, true},
        {"different groups leave it to the masks", 5, 6, 0, false},
    };
    // Each case gets its own place, 200 further on: 100 and 115, then 300 and 315, and so forth.
    float x = 100;
    for (const Case& c : cases) {
        ge::PhysicsBody* a = ball(x);
        ge::PhysicsBody* b = ball(x + 15);
        x += 200;
        a->setGroup(c.groupA);
        b->setGroup(c.groupB);
        a->setCollisionBitmask(c.collisionA);
        step(20);
        EXPECT_EQ(b->getPosition().x - a->getPosition().x > 16, c.collide) << c.name;
        a->getNode()->removeFromParent();
        b->getNode()->removeFromParent();
    }
    EXPECT_TRUE(codes.empty());  // no contact-test masks: nothing reported
}

TEST_F(PhysicsContactTest, worldTornDownWhileShapesTouchReportsNothing) {
    ge::PhysicsBody* left = ball(100);
    ge::PhysicsBody* right = ball(115);
    left->setContactTestBitmask(1);
    right->setContactTestBitmask(1);
    step();
    // The balls must still be touching here, or the teardown would have no open contact to stay
    // silent about.
    ASSERT_EQ(count(Code::SEPARATE), 0u);
    const size_t before = codes.size();
    // The extra reference keeps the dispatcher alive past the scene, so that the recorder can
    // still be removed from it below.
    scene->getEventDispatcher()->retain();
    ge::EventDispatcher* dispatcher = scene->getEventDispatcher();
    scene->release();
    // Null tells TearDown to leave the scene and its dispatcher alone.
    scene = nullptr;
    // Empties the pool before the comparison, so objects released late also get their chance to
    // report.
    clearPool();
    EXPECT_EQ(codes.size(), before);
    dispatcher->removeEventListener(listener);
    dispatcher->release();
    listener = nullptr;
}

TEST_F(PhysicsContactTest, jointWithoutCollisionKeepsItsBodiesFromTouchingUnheard) {
    for (bool collision : {true, false}) {
        // The counts below are per pass, so events from the previous pass, including any raised by
        // its closing step, are dropped.
        codes.clear();
        ge::PhysicsBody* a = ball(100);
        ge::PhysicsBody* b = ball(115);
        reportPair(a, b);
        // A motor of rate 0 ties the two bodies together without holding them at a distance, so
        // only the collision flag decides whether the balls are pushed apart.
        ge::PhysicsJointMotor* motor = ge::PhysicsJointMotor::construct(a, b, 0);
        motor->setCollisionEnable(collision);
        world->addJoint(motor);
        step(20);
        EXPECT_EQ(separated(a, b), collision) << collision;
        // Turning collision off on the joint silences the pair too: no begin event arrives
        // although both masks ask for it.
        EXPECT_EQ(count(Code::BEGIN), collision ? 1u : 0u) << collision;
        a->getNode()->removeFromParent();  // takes the joint with it
        b->getNode()->removeFromParent();
        step();
    }
}

TEST_F(PhysicsContactTest, beginAnswerOfTheLastListenerDecides) {
    struct Case {
        const char* name;
        std::vector<bool> answers;  // in dispatch order
        bool collide;
    };
    const Case cases[] = {
        {"false stops the collision", {false}, false},
        {"false then true collides", {false, true}, true},
        {"true then false does not", {true, false}, false},
    };
    float x = 100;
    for (const Case& c : cases) {
        // Answers of the previous case must not take part in this one, so its listeners go first.
        for (ge::EventListener* l : added) scene->getEventDispatcher()->removeEventListener(l);
        added.clear();
        // Rising priorities fix the dispatch order to that of answers. For {false, true} the false
        // listener gets 2 and the true one 3, so true is heard last and the balls collide.
        int priority = 2;
        for (bool answer : c.answers) {
            ge::EventListenerPhysicsContact* l = ge::EventListenerPhysicsContact::create();
            l->contactBeginCallback = [answer](ge::PhysicsContact&) { return answer; };
            addListener(l, priority++);
        }
        ge::PhysicsBody* a = ball(x);
        ge::PhysicsBody* b = ball(x + 15);
        x += 200;
        reportPair(a, b);
        step(20);
        EXPECT_EQ(separated(a, b), c.collide) << c.name;
    }
}

TEST_F(PhysicsContactTest, filteringListenersHearOnlyTheirPairsInEitherOrder) {
    ge::PhysicsBody* a = ball(100);
    ge::PhysicsBody* b = ball(115);
    ge::PhysicsBody* other = ball(400);
    reportPair(a, b);
    // Only a joins group 3 while b stays outside, so the group listener has to match when just one
    // shape of the pair belongs to it.
    a->setGroup(3);
    ge::PhysicsShape* sa = a->getFirstShape();
    ge::PhysicsShape* sb = b->getFirstShape();
    struct Case {
        const char* name;
        ge::EventListenerPhysicsContact* listener;
        bool hears;
    };
    const Case cases[] = {
        {"bodies a, b", ge::EventListenerPhysicsContactWithBodies::create(a, b), true},
        {"bodies b, a", ge::EventListenerPhysicsContactWithBodies::create(b, a), true},
        {"bodies a, other", ge::EventListenerPhysicsContactWithBodies::create(a, other), false},
        {"shapes a, b", ge::EventListenerPhysicsContactWithShapes::create(sa, sb), true},
        {"shapes b, a", ge::EventListenerPhysicsContactWithShapes::create(sb, sa), true},
        {"group 3", ge::EventListenerPhysicsContactWithGroup::create(3), true},
        {"group 4", ge::EventListenerPhysicsContactWithGroup::create(4), false},
        {"any pair", ge::EventListenerPhysicsContact::create(), true},
    };
    // One counter per case; each callback captures its own index by value and the vector by
    // reference.
    std::vector<int> heard(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The clone is what listens: it must carry the filter and the callback.
        ge::EventListenerPhysicsContact* original = cases[i].listener;
        original->contactBeginCallback = [&heard, i](ge::PhysicsContact&) {
            ++heard[i];
            return true;
        };
        addListener(original->clone(), 2);
    }
    step();
    // Exactly one call is expected, as a single step begins the contact once. A filter that lets
    // the wrong pair through shows up as 1 instead of 0.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(heard[i], cases[i].hears ? 1 : 0) << cases[i].name;
}

TEST_F(PhysicsContactTest, contactDataFollowsThePhasesAListenerHandles) {
    ge::PhysicsBody* a = ball(100);
    ge::PhysicsBody* b = ball(115);
    reportPair(a, b);
    ge::PhysicsContactData begin;
    bool preSolveChecked = false;
    // Starts as a value the callback cannot leave behind, so a separation that never arrives fails
    // the last check.
    Code separateCode = Code::NONE;
    int lastCount = -1;
    ge::EventListenerPhysicsContact* l = ge::EventListenerPhysicsContact::create();
    l->contactBeginCallback = [&](ge::PhysicsContact& contact) {
        EXPECT_EQ(contact.getPreContactData(), nullptr);
        EXPECT_NE(contact.getContactData(), nullptr);
        // Keeps a copy for the pre-solve callback, where this data should appear as the previous
        // one.
        begin = *contact.getContactData();
        return true;
    };
    l->contactPreSolveCallback = [&](ge::PhysicsContact& contact, ge::PhysicsContactPreSolve& solve) {
        // Only the first pre-solve follows directly on the begin phase, so only there can the
        // previous data equal what begin saw.
        if (!preSolveChecked) {
            const ge::PhysicsContactData* previous = contact.getPreContactData();
            EXPECT_NE(previous, nullptr);
            if (previous) {
                EXPECT_EQ(previous->count, begin.count);
                EXPECT_EQ(previous->points[0], begin.points[0]);
                EXPECT_EQ(previous->normal, begin.normal);
            }
            solve.setFriction(0.25f);
            EXPECT_FLOAT_EQ(solve.getFriction(), 0.25f);
            preSolveChecked = true;
        }
        // Updated on each pre-solve, because the separation is expected to carry the point count
        // of the latest one.
        lastCount = contact.getContactData()->count;
        return true;
    };
    l->contactSeparateCallback = [&](ge::PhysicsContact& contact) {
        separateCode = contact.getEventCode();
        EXPECT_EQ(contact.getContactData()->count, lastCount);
    };
    addListener(l, 2);
    step();
    EXPECT_GT(begin.count, 0);
    EXPECT_NEAR(begin.normal.length(), 1, 1e-4f);
    EXPECT_TRUE(preSolveChecked);
    b->setVelocity(ge::Vec2::ZERO);
    b->getNode()->setPosition(400, 100);
    step();
    EXPECT_EQ(separateCode, Code::SEPARATE);
}

// Balls of radius 10 at x 100 and radius 20 at x 125 overlap by 5: the surfaces lie at 110 and
// 105, the reported point midway at 107.5 in whichever order the shapes come.
TEST_F(PhysicsContactTest, contactPointsLieMidwayBetweenTheTwoSurfaces) {
    for (const bool smallFirst : {true, false}) {
        auto circle = [this](float radius, float x) {
            ge::PhysicsBody* body =
                onNode(ge::PhysicsBody::createCircle(radius, ge::PhysicsMaterial(1, 0, 0)), ge::Vec2(x, 100));
            body->setGravityEnable(false);
            body->setContactTestBitmask(1);
            return body;
        };
        ge::PhysicsBody* first = smallFirst ? circle(10, 100) : circle(20, 125);
        ge::PhysicsBody* second = smallFirst ? circle(20, 125) : circle(10, 100);
        std::vector<ge::Vec2> points;
        // The callback captures this pass's points by reference but stays registered until
        // TearDown. The filter on these two bodies keeps it from being called for the next pass's
        // pair.
        ge::EventListenerPhysicsContact* l = ge::EventListenerPhysicsContactWithBodies::create(first, second);
        l->contactBeginCallback = [&](ge::PhysicsContact& contact) {
            for (int i = 0; i < contact.getContactData()->count; ++i) points.push_back(contact.getContactData()->points[i]);
            return true;
        };
        addListener(l, 2);
        step();
        ASSERT_EQ(points.size(), 1u) << smallFirst;
        EXPECT_NEAR(points[0].x, 107.5f, 1e-3f) << smallFirst;
        EXPECT_NEAR(points[0].y, 100, 1e-3f) << smallFirst;
        // Both passes use the same places, so this pair has to leave before the next one is
        // created.
        first->removeFromWorld();
        second->removeFromWorld();
    }
}

TEST_F(PhysicsContactTest, aListenerIsAvailableWithAnyOneCallback) {
    struct Case {
        const char* name;
        std::function<void(ge::EventListenerPhysicsContact*)> set;
        bool available;
    };
    const Case cases[] = {
        {"none", [](ge::EventListenerPhysicsContact*) {}, false},
        {"begin", [](ge::EventListenerPhysicsContact* l) { l->contactBeginCallback = [](ge::PhysicsContact&) { return true; }; }, true},
        {"separate", [](ge::EventListenerPhysicsContact* l) { l->contactSeparateCallback = [](ge::PhysicsContact&) {}; }, true},
        {"post-solve",
         [](ge::EventListenerPhysicsContact* l) {
             l->contactPostSolveCallback = [](ge::PhysicsContact&, const ge::PhysicsContactPostSolve&) {};
         },
         true},
    };
    for (const Case& c : cases) {
        // The group filter plays no part here: availability depends on the callbacks alone, and
        // the clone has to give the same answer because it is taken after set has run.
        ge::EventListenerPhysicsContact* l = ge::EventListenerPhysicsContactWithGroup::create(1);
        c.set(l);
        EXPECT_EQ(l->checkAvailable(), c.available) << c.name;
        EXPECT_EQ(l->clone()->checkAvailable(), c.available) << c.name;
    }
}

} // namespace
