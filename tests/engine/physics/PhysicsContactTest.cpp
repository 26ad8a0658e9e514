// Contacts through the library's collision handler: phases reach the scene's event dispatcher
// for pairs whose masks ask for it, groups and masks decide whether shapes collide, and a
// world torn down while shapes touch reports nothing.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"

using namespace getest;

namespace {

using Code = ge::PhysicsContact::EventCode;

class PhysicsContactTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        director()->setOpenGLView(FakeGLView::create(960, 640));
        scene = ge::Scene::createWithPhysics();
        scene->retain();
        world = scene->getPhysicsWorld();
        listener = ge::EventListenerCustom::create("PhysicsContactEvent", [this](ge::EventCustom* event) {
            auto* contact = static_cast<ge::PhysicsContact*>(event);
            codes.push_back(contact->getEventCode());
            pairs.push_back({contact->getShapeA(), contact->getShapeB()});
            EXPECT_EQ(contact->getWorld(), world);
        });
        scene->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override {
        if (scene) {
            scene->getEventDispatcher()->removeEventListener(listener);
            scene->release();
        }
        DirectorTestBase::TearDown();
    }
    // A gravity-free ball on a node of the scene.
    ge::PhysicsBody* ball(float x) {
        ge::PhysicsBody* body = ge::PhysicsBody::createCircle(10, ge::PhysicsMaterial(1, 0, 0));
        body->setGravityEnable(false);
        ge::Node* node = ge::Node::create();
        node->setPosition(x, 100);
        node->setPhysicsBody(body);
        scene->addChild(node);
        return body;
    }
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) scene->getPhysicsWorld()->update(1.0f / 60);
    }
    size_t count(Code code) const {
        size_t n = 0;
        for (Code c : codes) n += c == code;
        return n;
    }

    ge::Scene* scene = nullptr;
    ge::PhysicsWorld* world = nullptr;
    ge::EventListenerCustom* listener = nullptr;
    std::vector<Code> codes;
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
    EXPECT_TRUE((pair.first == left->getFirstShape() && pair.second == right->getFirstShape()) ||
                (pair.first == right->getFirstShape() && pair.second == left->getFirstShape()));
    step(20);  // the library pushes overlapping shapes apart
    EXPECT_GT(right->getPosition().x - left->getPosition().x, 16);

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
    const Case cases[] = {
        {"default masks collide, without events", 0, 0, 0xFFFFFFFFu, true},
        {"collision mask without the other's category", 0, 0, 0, false},
        {"common negative group never collides", -2, -2, 0xFFFFFFFFu, false},
        {"common positive group collides whatever the masks", 3, 3, 0, true},
    };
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
    ASSERT_EQ(count(Code::SEPARATE), 0u);
    const size_t before = codes.size();
    scene->getEventDispatcher()->retain();
    ge::EventDispatcher* dispatcher = scene->getEventDispatcher();
    scene->release();
    scene = nullptr;
    clearPool();
    EXPECT_EQ(codes.size(), before);
    dispatcher->removeEventListener(listener);
    dispatcher->release();
    listener = nullptr;
}

} // namespace
