// The physics world: settings, how automatic and manual steps consume time, changes made while
// the space is locked, queries, gravity and the debug draw.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "2d/effects/DrawNode.h"
#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/EventDispatcher.h"
#include "engine/physics/PhysicsTestSupport.h"
#include "physics/EventListenerPhysicsContact.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsDebugDraw.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldInfo.h"

using namespace getest;

namespace {

// Drives a physics world frame by frame and reads the outcome from body positions, the library's
// space and the triangles of the debug draw node. Elapsed time is measured with a body of known
// speed, and contact listeners serve to run code while the space is locked in the middle of a
// step. Tables of cases rebuild the scene where one case could disturb the next. The listener is
// reached through the scene's dispatcher, so it has to be removed before the scene is dropped.
constexpr float kFrame = 1.0f / 60;
// In one frame of 1/60 second the body covers 600 / 60 = 10 points, so its x divided by 600 is the
// time stepped.
constexpr float kClockSpeed = 600;  // points per second of the clock body

class PhysicsWorldTest : public PhysicsSceneTest {
protected:
    void TearDown() override {
        // This comes before the base class, which drops the scene that dropListener() still uses.
        dropListener();
        PhysicsSceneTest::TearDown();
    }
    void dropListener() {
        // Tests without a listener pass through here as well. Clearing the pointer makes a second
        // call harmless, as happens when freshScene() is followed by TearDown().
        if (listener) scene->getEventDispatcher()->removeEventListener(listener);
        listener = nullptr;
    }
    // For a table of cases that each need a world of their own.
    void freshScene() {
        dropListener();
        dropScene();
        makeScene();
    }
    ge::PhysicsBody* addBody(ge::PhysicsBody* body, const ge::Vec2& at) { return onNode(body, at); }
    ge::PhysicsBody* ball(const ge::Vec2& at) {
        return addBody(ge::PhysicsBody::createCircle(10, ge::PhysicsMaterial(1, 0, 0)), at);
    }
    // A body moving right at a known speed, far from everything: its way tells the time stepped.
    ge::PhysicsBody* clock() {
        // This switches gravity off for the whole world, not just for this body. The body starts
        // at x = 0, so its position is the distance covered.
        world->setGravity(ge::Vec2::ZERO);
        ge::PhysicsBody* body = ball(ge::Vec2(0, 600));
        body->setVelocity(ge::Vec2(kClockSpeed, 0));
        return body;
    }
    bool inSpace(const ge::PhysicsBody* body) const {
        // Asks the library instead of the engine. The two differ while the space is locked, when a
        // body already belongs to the world but is not yet in the space.
        return cpBodyGetSpace(body->getBodyInfo()->getBody()) == world->getWorldInfo()->getSpace();
    }
    void listen(const std::function<bool(ge::PhysicsContact&)>& begin) {
        listener = ge::EventListenerPhysicsContact::create();
        listener->contactBeginCallback = begin;
        // A listener with a fixed priority is tied to no node, so removing nodes does not remove
        // it; dropListener() must.
        scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    // Two overlapping balls whose contact is reported.
    void touchingPair() {
        // The centres are 15 apart and the radii add up to 20, so the balls overlap by 5 from the
        // start and the first step already reports a contact.
        ge::PhysicsBody* a = ball(ge::Vec2(100, 100));
        ge::PhysicsBody* b = ball(ge::Vec2(115, 100));
        for (ge::PhysicsBody* body : {a, b}) {
            body->setGravityEnable(false);
            // The contact test mask is 0 by default, which reports nothing. One bit is enough
            // here, as the default category has all bits set.
            body->setContactTestBitmask(1);
        }
    }

    ge::EventListenerPhysicsContact* listener = nullptr;
};

TEST_F(PhysicsWorldTest, newWorldHoldsTheDefaultsAndIgnoresOutOfRangeSettings) {
    EXPECT_EQ(world->getGravity(), ge::Vec2(0, -98));
    EXPECT_EQ(world->getSpeed(), 1.0f);
    EXPECT_EQ(world->getUpdateRate(), 1);
    EXPECT_EQ(world->getSubsteps(), 1);
    EXPECT_TRUE(world->isAutoStep());
    EXPECT_EQ(world->getDebugDrawMask(), 0);
    EXPECT_EQ(world->getScene(), scene);
    EXPECT_EQ(ge::PhysicsWorld::DEBUGDRAW_ALL, 7);

    // Values out of range leave the earlier setting in place; they are not clamped to the nearest
    // valid one.
    world->setSpeed(-1);
    world->setUpdateRate(0);
    EXPECT_EQ(world->getSpeed(), 1.0f);
    EXPECT_EQ(world->getUpdateRate(), 1);

    struct Case {
        int rate, substeps;
        int expectRate, expectSubsteps;
    };
    // More than one substep puts the update rate back to 1, so {4, 3} ends as rate 1. A single
    // substep leaves the rate of 4 alone, and asking for 0 substeps ends as 1.
    const Case cases[] = {{4, 3, 1, 3}, {4, 1, 4, 1}, {4, 0, 4, 1}};
    for (const Case& c : cases) {
        // Undoes the substeps of the case before, so that the rate is set from the same starting
        // point each time.
        world->setSubsteps(1);
        world->setUpdateRate(c.rate);
        world->setSubsteps(c.substeps);
        EXPECT_EQ(world->getUpdateRate(), c.expectRate) << c.rate << "/" << c.substeps;
        EXPECT_EQ(world->getSubsteps(), c.expectSubsteps) << c.rate << "/" << c.substeps;
    }
}

TEST_F(PhysicsWorldTest, stepsConsumeTheTimeTheirPathGives) {
    struct Case {
        const char* name;
        bool autoStep;
        float speed;
        int rate, substeps;
        bool manual;                 // step() instead of the frame update
        std::vector<float> frames;   // deltas handed over
        std::vector<float> expected; // time stepped after each, in total
        float lastStep;              // the library's last step
    };
    // In the last row two frames only gather time. The third hands over 3/60 = 0.05 seconds, taken
    // as two steps of 0.025. Speed counts only on the automatic path: 0.016 * 2 = 0.032 there,
    // while a manual step at speed 5 still advances by one plain frame.
    const Case cases[] = {
        {"manual step while auto step is on", true, 1, 1, 1, true, {kFrame}, {0}, 0},
        {"manual step ignores the speed", false, 5, 1, 1, true, {kFrame}, {kFrame}, kFrame},
        {"speed 2 doubles a frame", true, 2, 1, 1, false, {0.016f}, {0.032f}, 0.032f},
        {"rate 3, substeps 2", true, 1, 3, 2, false, {kFrame, kFrame, kFrame}, {0, 0, 0.05f}, 0.025f},
    };
    for (const Case& c : cases) {
        freshScene();
        ge::PhysicsBody* body = clock();
        world->setAutoStep(c.autoStep);
        world->setSpeed(c.speed);
        // The order matters: setting two substeps after the rate would put the rate back to 1, and
        // the row with rate 3 would step on each frame.
        world->setSubsteps(c.substeps);
        world->setUpdateRate(c.rate);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            if (c.manual)
                world->step(c.frames[i]);
            else
                world->update(c.frames[i], false);
            EXPECT_NEAR(body->getPosition().x, kClockSpeed * c.expected[i], 1e-3f) << c.name << " frame " << i;
        }
        // The position cannot tell one step of 0.05 from two of 0.025, but the library's last step
        // can. It is 0 for a space that has never stepped.
        EXPECT_NEAR(cpSpaceGetCurrentTimeStep(world->getWorldInfo()->getSpace()), c.lastStep, 1e-6) << c.name;
        // The node followed the body after every step.
        EXPECT_NEAR(body->getNode()->getPositionX(), body->getPosition().x, 1e-3f) << c.name;
    }
}

TEST_F(PhysicsWorldTest, bodyAddedWhileLockedEntersTheSpaceAtTheNextUpdate) {
    // The second pass takes the body away again before the next update; the postponed entry must
    // then be forgotten, not carried out.
    for (bool removeFirst : {false, true}) {
        freshScene();
        touchingPair();
        ge::PhysicsBody* late = nullptr;
        listen([&](ge::PhysicsContact&) {
            // The callback runs inside the step, which is when the space is locked. The check
            // keeps it to one new body however often a contact begins.
            if (!late) late = ball(ge::Vec2(500, 500));
            return true;
        });
        world->update(kFrame);
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->getWorld(), world);  // a member at once
        EXPECT_TRUE(world->getAllBodies().contains(late));
        EXPECT_FALSE(inSpace(late));
        if (removeFirst) {
            late->getNode()->removeFromParent();
            EXPECT_EQ(late->getWorld(), nullptr);
        }
        world->update(kFrame);
        EXPECT_EQ(inSpace(late), !removeFirst) << removeFirst;
    }
}

TEST_F(PhysicsWorldTest, stepFromAListenerReturnsAtOnce) {
    ge::PhysicsBody* body = clock();
    touchingPair();
    // With automatic stepping on, step() does nothing, and neither the outer nor the inner call
    // would show anything.
    world->setAutoStep(false);
    int begins = 0;
    listen([&](ge::PhysicsContact& contact) {
        ++begins;
        // The space is in the middle of a step here. Had the inner call stepped too, the clock
        // body would stand at 20 points and not at 10.
        contact.getWorld()->step(kFrame);
        return true;
    });
    world->step(kFrame);
    EXPECT_EQ(begins, 1);
    EXPECT_NEAR(body->getPosition().x, kClockSpeed * kFrame, 1e-3f);
}

TEST_F(PhysicsWorldTest, queryCallbacksStopWhenTheyAnswerFalse) {
    world->setGravity(ge::Vec2::ZERO);
    // Three boxes along y = 100; the last two overlap between x = 200 and 210.
    ge::PhysicsBody* first = addBody(ge::PhysicsBody::createBox(ge::Size(20, 20)), ge::Vec2(100, 100));
    addBody(ge::PhysicsBody::createBox(ge::Size(20, 20)), ge::Vec2(200, 100));
    addBody(ge::PhysicsBody::createBox(ge::Size(20, 20)), ge::Vec2(210, 100));

    struct Case {
        const char* name;
        bool answer;
        int expected;
    };
    const Case cases[] = {{"go on", true, 3}, {"stop", false, 1}};
    for (const Case& c : cases) {
        int rays = 0, rects = 0, points = 0;
        // The pointer given as the last argument has to arrive unchanged; the address of the
        // counter serves as an easily recognised value.
        world->rayCast([&](ge::PhysicsWorld& w, const ge::PhysicsRayCastInfo& info, void* data) {
            EXPECT_EQ(&w, world);
            EXPECT_EQ(data, &rays);
            // The box at x = 100 begins at 90, so the ray from 0 to 400 meets it after 90 / 400 =
            // 0.225 of its way, on the side facing -x. The figures are tied to this one shape
            // because the test assumes no order among the hits; after a stop, the single hit may
            // be any of the boxes.
            if (info.shape == first->getFirstShape()) {
                EXPECT_NEAR(info.contact.x, 90, 1e-3f);
                EXPECT_NEAR(info.fraction, 90.0f / 400, 1e-5f);
                EXPECT_EQ(info.normal, ge::Vec2(-1, 0));
                EXPECT_EQ(info.end, ge::Vec2(400, 100));
            }
            ++rays;
            return c.answer;
        }, ge::Vec2(0, 100), ge::Vec2(400, 100), &rays);
        world->queryRect([&](ge::PhysicsWorld&, ge::PhysicsShape&, void*) {
            ++rects;
            return c.answer;
        }, ge::Rect(0, 0, 400, 200), nullptr);
        world->queryPoint([&](ge::PhysicsWorld&, ge::PhysicsShape&, void*) {
            ++points;
            return c.answer;
        }, ge::Vec2(205, 100), nullptr);
        EXPECT_EQ(rays, c.expected) << c.name;
        EXPECT_EQ(rects, c.expected) << c.name;
        // The point (205, 100) lies only in the two overlapping boxes, which span 190 to 210 and
        // 200 to 220, so going on finds two here and not three.
        EXPECT_EQ(points, c.answer ? 2 : 1) << c.name;
    }
    world->rayCast(nullptr, ge::Vec2(0, 100), ge::Vec2(400, 100), nullptr);  // empty callback: nothing

    EXPECT_EQ(world->getShapes(ge::Vec2(205, 100)).size(), 2u);
    EXPECT_TRUE(world->getShapes(ge::Vec2(600, 600)).empty());
    EXPECT_EQ(world->getShape(ge::Vec2(600, 600)), nullptr);
    EXPECT_EQ(world->getShape(ge::Vec2(100, 105)), first->getFirstShape());
}

TEST_F(PhysicsWorldTest, gravityOffBodyStaysPutWhenTheGravityChanges) {
    ge::PhysicsBody* floating = ball(ge::Vec2(100, 300));
    ge::PhysicsBody* falling = ball(ge::Vec2(300, 300));
    floating->setGravityEnable(false);
    for (int i = 0; i < 30; ++i) world->update(kFrame);
    // Gravity changes halfway, so anything that balanced only the old value would now let the
    // floating ball drift. The other ball falls about 12 points in the first half second and about
    // 87 in the second, and moves about 6 to the right, well past both bounds.
    world->setGravity(ge::Vec2(50, -500));
    for (int i = 0; i < 30; ++i) world->update(kFrame);
    EXPECT_NEAR(floating->getPosition().x, 100, 1e-3f);
    EXPECT_NEAR(floating->getPosition().y, 300, 1e-3f);
    EXPECT_LT(falling->getPosition().y, 250);
    EXPECT_GT(falling->getPosition().x, 303);
}

TEST_F(PhysicsWorldTest, debugDrawNodeFollowsTheMask) {
    ball(ge::Vec2(100, 100));
    world->setDebugDrawMask(ge::PhysicsWorld::DEBUGDRAW_CONTACT);
    EXPECT_EQ(world->getDebugDraw(), nullptr);  // made by the next update
    world->update(kFrame);
    ASSERT_NE(world->getDebugDraw(), nullptr);
    ge::DrawNode* node = world->getDebugDraw()->getDrawNode();
    EXPECT_EQ(node->getParent(), scene);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);
    // A dot drawn by hand gives the node some triangles, so the 0 after the next update proves
    // that it was emptied and not merely never filled.
    node->drawDot(ge::Vec2::ZERO, 5, ge::Color4F(1, 1, 1, 1));
    world->update(kFrame);
    EXPECT_EQ(node->getTriangleVertexCount(), 0);  // cleared, and contacts draw nothing

    world->setDebugDrawMask(ge::PhysicsWorld::DEBUGDRAW_SHAPE);
    world->update(kFrame);
    EXPECT_GT(node->getTriangleVertexCount(), 0);

    // Switching the mask off drops the debug draw together with its hold on the node. The extra
    // reference keeps the node alive so that its parent can still be read.
    node->retain();
    world->setDebugDrawMask(ge::PhysicsWorld::DEBUGDRAW_NONE);
    EXPECT_EQ(world->getDebugDraw(), nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    node->release();
}

TEST_F(PhysicsWorldTest, debugDrawGoesOnAfterTheSceneDroppedItsChildren) {
    world->setDebugDrawMask(ge::PhysicsWorld::DEBUGDRAW_ALL);
    ball(ge::Vec2(100, 100));
    world->update(kFrame);
    ASSERT_NE(world->getDebugDraw(), nullptr);
    // The draw node is a child of the scene as well, so it is removed along with the ball. The
    // next update has to put a node back under the scene and draw the new ball.
    scene->removeAllChildren();
    clearPool();
    ball(ge::Vec2(200, 100));
    world->update(kFrame);
    ge::DrawNode* node = world->getDebugDraw()->getDrawNode();
    EXPECT_EQ(node->getParent(), scene);
    EXPECT_GT(node->getTriangleVertexCount(), 0);
}

TEST_F(PhysicsWorldTest, circleOffsetIsDrawnUnturnedBesideTheBody) {
    world->setGravity(ge::Vec2::ZERO);
    ge::PhysicsBody* body = addBody(ge::PhysicsBody::create(), ge::Vec2(200, 200));
    body->addShape(ge::PhysicsShapeCircle::create(5, ge::PhysicsMaterial(1, 0, 0), ge::Vec2(10, 0)));
    // If the offset (10, 0) turned with the node, the circle would be drawn above or below the
    // body at x = 200. The test expects it at (210, 200).
    body->getNode()->setRotation(90);
    world->setDebugDrawMask(ge::PhysicsWorld::DEBUGDRAW_SHAPE);
    world->update(kFrame);
    ge::DrawNode* node = world->getDebugDraw()->getDrawNode();
    const int count = node->getTriangleVertexCount();
    ASSERT_GT(count, 0);
    // The extremes start beyond any drawn coordinate, so the first vertex replaces all four. The
    // middle of the resulting box is the centre of the drawn circle.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int i = 0; i < count; ++i) {
        const ge::TexturedVertex2D& v = node->getTriangleVertices()[i];
        left = std::min(left, v.x);
        right = std::max(right, v.x);
        bottom = std::min(bottom, v.y);
        top = std::max(top, v.y);
    }
    EXPECT_NEAR((left + right) / 2, 210, 0.1f);
    EXPECT_NEAR((bottom + top) / 2, 200, 0.1f);
}

TEST_F(PhysicsWorldTest, jointsAreDrawnWithTheirAnchors) {
    world->setGravity(ge::Vec2::ZERO);
    ge::PhysicsBody* a = ball(ge::Vec2(100, 100));
    ge::PhysicsBody* b = ball(ge::Vec2(200, 100));
    // Zero anchors lie at the bodies' centres, so the drawing spans 100 - 2 to 200 + 2. Had the
    // balls of radius 10 been drawn as well, it would reach from 90 to 210.
    world->addJoint(ge::PhysicsJointDistance::construct(a, b, ge::Vec2::ZERO, ge::Vec2::ZERO));
    world->setDebugDrawMask(ge::PhysicsWorld::DEBUGDRAW_JOINT);
    world->update(kFrame);
    ge::DrawNode* node = world->getDebugDraw()->getDrawNode();
    float left = 1e9f, right = -1e9f;
    for (int i = 0; i < node->getTriangleVertexCount(); ++i) {
        left = std::min(left, node->getTriangleVertices()[i].x);
        right = std::max(right, node->getTriangleVertices()[i].x);
    }
    // A line from anchor to anchor with a dot of radius 2 at each; the shapes are not drawn.
    EXPECT_NEAR(left, 98, 0.1f);
    EXPECT_NEAR(right, 202, 0.1f);
}

} // namespace
