// Node physics body glue against the small world: attaching, moving bodies between nodes and
// worlds, pose pushes in scene coordinates, and bodies following their nodes in and out.
#include <gtest/gtest.h>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldInfo.h"

using namespace getest;

namespace {

// Builds small node trees, hangs physics bodies on them and checks what the node, the body, the
// world and the rigid-body library each report afterwards. A test attaches a body with
// setPhysicsBody, then changes the tree or a pose and reads the effect back at once; no test here
// steps a world. The fixture installs a fake view before each test. The numbers of physics scenes
// and attached bodies are static, so tests share them, and the teardown demands that both are back
// at zero.
class NodePhysicsTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        director()->setOpenGLView(FakeGLView::create(960, 640));
    }
    void TearDown() override {
        // The base teardown has to run first: scenes and nodes that a test left alive until its
        // end still count before it.
        DirectorTestBase::TearDown();
        EXPECT_EQ(ge::Scene::getPhysicsSceneCount(), 0);
        // Pose setters skip their walk while this is 0: every attach must have had its detach.
        EXPECT_EQ(ge::PhysicsBody::getAttachedCount(), 0u);
    }
};

ge::Node* nodeAt(float x, float y) {
    ge::Node* node = ge::Node::create();
    node->setPosition(x, y);
    return node;
}

TEST_F(NodePhysicsTest, attachingCentresTheAnchorWhichThenStaysCentred) {
    ge::Node* node = ge::Node::create();
    node->setContentSize(ge::Size(10, 10));
    EXPECT_EQ(node->getAnchorPoint(), ge::Vec2(0, 0));
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    node->setPhysicsBody(body);
    EXPECT_EQ(node->getPhysicsBody(), body);
    EXPECT_EQ(body->getNode(), node);
    EXPECT_EQ(node->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    // While a body is attached the anchor is pinned to the centre, so this call changes nothing.
    // The same call takes effect further down, once the body is gone.
    node->setAnchorPoint(ge::Vec2(0, 0));
    EXPECT_EQ(node->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    // Null detaches: the body forgets its node and the anchor can be set again.
    node->setPhysicsBody(nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
    node->setAnchorPoint(ge::Vec2(0, 0));
    EXPECT_EQ(node->getAnchorPoint(), ge::Vec2(0, 0));
}

TEST_F(NodePhysicsTest, bodyMovedToAnotherNodeLeavesTheFirstAndJoinsTheNewWorld) {
    ge::Scene* sceneA = ge::Scene::createWithPhysics();
    ge::Scene* sceneB = ge::Scene::createWithPhysics();
    ASSERT_NE(sceneA, nullptr);
    ASSERT_NE(sceneB, nullptr);
    EXPECT_EQ(ge::Scene::getPhysicsSceneCount(), 2);
    EXPECT_EQ(sceneA->getPhysicsWorld()->getGravity(), ge::Vec2(0, -98));
    ge::Node* a = ge::Node::create();
    ge::Node* b = ge::Node::create();
    sceneA->addChild(a);
    sceneB->addChild(b);
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    a->setPhysicsBody(body);
    EXPECT_EQ(body->getWorld(), sceneA->getPhysicsWorld());

    // The body is not detached from the first node beforehand. A body has one node and one world,
    // so this call must also clear the old node's pointer and take the body out of the first
    // world's list.
    b->setPhysicsBody(body);
    EXPECT_EQ(a->getPhysicsBody(), nullptr);
    EXPECT_EQ(b->getPhysicsBody(), body);
    EXPECT_EQ(body->getNode(), b);
    EXPECT_EQ(body->getWorld(), sceneB->getPhysicsWorld());
    EXPECT_FALSE(sceneA->getPhysicsWorld()->getAllBodies().contains(body));
    EXPECT_TRUE(sceneB->getPhysicsWorld()->getAllBodies().contains(body));
}

TEST_F(NodePhysicsTest, replacingABodyHandsTheWorldToTheNewOne) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* node = ge::Node::create();
    scene->addChild(node);
    ge::PhysicsBody* first = ge::PhysicsBody::create();
    ge::PhysicsBody* second = ge::PhysicsBody::create();
    node->setPhysicsBody(first);
    // The node is already in the scene, so no later addChild will bring the second body in. The
    // replacement itself must add it to the world and strip the first body of both world and node.
    node->setPhysicsBody(second);
    EXPECT_EQ(first->getWorld(), nullptr);
    EXPECT_EQ(first->getNode(), nullptr);
    EXPECT_EQ(second->getWorld(), scene->getPhysicsWorld());
}

TEST_F(NodePhysicsTest, positionGoesToTheBodyInSceneCoordinates) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* parent = nodeAt(100, 0);
    ge::Node* child = ge::Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    child->setPhysicsBody(body);
    // The anchor moved to the centre, but a node without size keeps its anchor in points at 0.
    child->setPosition(10, 20);
    // The parent's 100 plus the child's own 10 gives x = 110; y is 0 + 20.
    EXPECT_EQ(body->getPosition(), ge::Vec2(110, 20));
    // Only the parent moves, yet the push must walk down to the child's body: 200 + 10 = 210.
    parent->setPosition(200, 0);
    EXPECT_EQ(body->getPosition(), ge::Vec2(210, 20));
}

TEST_F(NodePhysicsTest, rotationAddsTheAncestorsBelowTheScene) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    scene->addChild(parent);
    parent->setRotation(15);
    parent->addChild(child);
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    child->setPhysicsBody(body);
    child->setRotation(30);
    // 15 from the parent and 30 from the child make 45. Turning the parent to 20 afterwards must
    // reach the body as well, giving 50.
    EXPECT_FLOAT_EQ(body->getRotation(), 45);
    parent->setRotation(20);
    EXPECT_FLOAT_EQ(body->getRotation(), 50);
}

TEST_F(NodePhysicsTest, scaleIsRelativeToTheScaleAtAttach) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    scene->addChild(parent);
    parent->setScale(2);
    parent->addChild(child);
    child->setScale(4);
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    child->setPhysicsBody(body);
    // The child's own scale at the attach, 4, becomes the divisor, while the parent's 2 still
    // multiplies: 2 * 4 / 4 = 2. After setScale(8, 2) the same sum gives 2 * 8 / 4 = 4 across and
    // 2 * 2 / 4 = 1 upwards.
    EXPECT_FLOAT_EQ(body->getScaleX(), 2);
    child->setScale(8, 2);
    EXPECT_FLOAT_EQ(body->getScaleX(), 4);
    EXPECT_FLOAT_EQ(body->getScaleY(), 1);
}

TEST_F(NodePhysicsTest, withoutAPhysicsSceneScaleTouchesNoBodyButPositionStillWalks) {
    // The test is about having no physics scene, so one left over from elsewhere would make its
    // checks meaningless.
    ASSERT_EQ(ge::Scene::getPhysicsSceneCount(), 0);
    ge::Node* parent = ge::Node::create();
    ge::Node* child = nodeAt(5, 6);
    parent->addChild(child);
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    child->setPhysicsBody(body);
    // The counters are read after the attach, because attaching pushes a pose of its own.
    const int scales = body->getScaleUpdates();
    const int positions = body->getPositionUpdates();
    parent->setScale(3);
    child->setScale(2);
    EXPECT_EQ(body->getScaleUpdates(), scales);
    parent->setPosition(1, 1);
    // One move of the parent gives exactly one push to the child's body.
    EXPECT_EQ(body->getPositionUpdates(), positions + 1);
    EXPECT_EQ(body->getPosition(), ge::Vec2(5, 6));  // no physics scene: the node's own position
}

TEST_F(NodePhysicsTest, bodyWritingItsPoseBackIsNotPushedAgain) {
    ge::Node* node = ge::Node::create();
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    node->setPhysicsBody(body);
    const int positions = body->getPositionUpdates();
    const int rotations = body->getRotationUpdates();
    // The tag marks a body that is writing its own pose to the node. While it is up, setPosition
    // must not push back, or the body would receive its own pose as if it were a new one. The
    // rotation tag does the same for setRotation.
    body->positionResetTag = true;
    node->setPosition(3, 4);
    body->positionResetTag = false;
    body->rotationResetTag = true;
    node->setRotation(10);
    body->rotationResetTag = false;
    EXPECT_EQ(body->getPositionUpdates(), positions);
    EXPECT_EQ(body->getRotationUpdates(), rotations);
}

TEST_F(NodePhysicsTest, sceneAddChildMakesTheSubtreesBodiesMembersAtOnce) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    ge::PhysicsBody* parentBody = ge::PhysicsBody::create();
    ge::PhysicsBody* childBody = ge::PhysicsBody::create();
    parent->setPhysicsBody(parentBody);
    child->setPhysicsBody(childBody);
    // A body on a node outside any scene has no world yet.
    EXPECT_EQ(parentBody->getWorld(), nullptr);

    scene->addChild(parent);
    ge::PhysicsWorld* world = scene->getPhysicsWorld();
    // An assertion rather than an expectation, since the next two lines index into the list. The
    // order is parent before child.
    ASSERT_EQ(world->getAllBodies().size(), 2u);
    EXPECT_EQ(world->getAllBodies().at(0), parentBody);
    EXPECT_EQ(world->getAllBodies().at(1), childBody);
    cpSpace* space = world->getWorldInfo()->getSpace();
    // No step has run, so this shows that the library bodies enter the space during addChild
    // itself.
    EXPECT_EQ(cpBodyGetSpace(parentBody->getBodyInfo()->getBody()), space);
    EXPECT_EQ(cpBodyGetSpace(childBody->getBodyInfo()->getBody()), space);
}

TEST_F(NodePhysicsTest, removalWithoutCleanupTakesTheSubtreeOutAndAddingPutsItBack) {
    ge::Scene* scene = ge::Scene::createWithPhysics();
    ge::Node* holder = ge::Node::create();
    ge::Node* node = ge::Node::create();
    ge::Node* leaf = nodeAt(7, 8);
    scene->addChild(holder);
    holder->addChild(node);
    node->addChild(leaf);
    ge::PhysicsBody* nodeBody = ge::PhysicsBody::create();
    ge::PhysicsBody* leafBody = ge::PhysicsBody::create();
    node->setPhysicsBody(nodeBody);
    leaf->setPhysicsBody(leafBody);
    ge::PhysicsWorld* world = scene->getPhysicsWorld();
    EXPECT_TRUE(world->getAllBodies().contains(leafBody));

    // Removal drops the parent's hold on the node. This extra one keeps the node and its leaf
    // alive until holder takes them back, after which it is released.
    node->retain();
    node->removeFromParentAndCleanup(false);
    EXPECT_FALSE(world->getAllBodies().contains(nodeBody));
    EXPECT_FALSE(world->getAllBodies().contains(leafBody));
    EXPECT_EQ(leafBody->getWorld(), nullptr);

    // The holder moves while the subtree is outside, so the leaf's body hears nothing of it.
    // Adding the node again must refresh the pose: 100 + 7 = 107.
    holder->setPosition(100, 0);
    holder->addChild(node);
    node->release();
    EXPECT_TRUE(world->getAllBodies().contains(nodeBody));
    EXPECT_TRUE(world->getAllBodies().contains(leafBody));
    EXPECT_EQ(leafBody->getPosition(), ge::Vec2(107, 8));
}

TEST_F(NodePhysicsTest, destroyedNodeDetachesItsBody) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    // The test's own hold lets the body be examined after its node is destroyed.
    body->retain();
    {
        ge::Scene* scene = ge::Scene::createWithPhysics();
        ge::Node* node = ge::Node::create();
        scene->addChild(node);
        node->setPhysicsBody(body);
        EXPECT_NE(body->getWorld(), nullptr);
        EXPECT_EQ(ge::PhysicsBody::getAttachedCount(), 1u);
        // Nothing retains the scene, so emptying the pool destroys it together with the node. The
        // detach must come from that destruction, as setPhysicsBody(nullptr) is not called.
        clearPool();
    }
    EXPECT_EQ(ge::PhysicsBody::getAttachedCount(), 0u);
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(ge::Scene::getPhysicsSceneCount(), 0);
    body->release();
}

} // namespace
