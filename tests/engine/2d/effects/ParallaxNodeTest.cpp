// ge::ParallaxNode: placement by ratio and offset on adding and on visits after a move, the
// refused ordinary addChild forms, and the entry list kept in step with removals.
#include <gtest/gtest.h>

#include "2d/effects/ParallaxNode.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

class ParallaxNodeTest : public DirectorTestBase {
protected:
    static void visit(ge::Node* node) { node->visit(nullptr, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty); }
};

TEST_F(ParallaxNodeTest, childMovesByItsRatioOfTheNodesMovement) {
    struct Case {
        ge::Vec2 ratio;
        ge::Vec2 moveTo;
        ge::Vec2 placed;  // child position after the move's visit
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {100, 0}, {-40, 20}},  // 60 on screen: half the node's speed
        {{1, 1}, {100, 0}, {10, 20}},         // moves with the node
        {{0, 0}, {100, 50}, {-90, -30}},      // stands still on screen at its offset
        {{2, 0.5f}, {10, 40}, {20, 0}},
    };
    for (const Case& c : cases) {
        ge::ParallaxNode* parallax = ge::ParallaxNode::create();
        ge::Node* child = ge::Node::create();
        parallax->addChild(child, 1, c.ratio, ge::Vec2(10, 20));
        EXPECT_EQ(child->getPosition(), ge::Vec2(10, 20));
        EXPECT_EQ(child->getParent(), parallax);
        EXPECT_EQ(child->getLocalZOrder(), 1);

        parallax->setPosition(c.moveTo);
        visit(parallax);
        EXPECT_TRUE(child->getPosition().equals(c.placed))
            << child->getPosition().x << "," << child->getPosition().y;
        // Seen on screen: offset + absolute position * ratio.
        const ge::Vec2 screen = parallax->getPosition() + child->getPosition();
        EXPECT_TRUE(screen.equals(ge::Vec2(10 + c.moveTo.x * c.ratio.x, 20 + c.moveTo.y * c.ratio.y)));
    }
}

TEST_F(ParallaxNodeTest, absolutePositionAddsAncestorPositionsOnly) {
    ge::Node* grand = ge::Node::create();
    ge::Node* parent = ge::Node::create();
    grand->addChild(parent);
    ge::ParallaxNode* parallax = ge::ParallaxNode::create();
    parent->addChild(parallax);
    grand->setPosition(ge::Vec2(30, 0));
    grand->setScale(3.0f);  // scale plays no part
    grand->setRotation(45.0f);
    parent->setPosition(ge::Vec2(20, 10));
    parallax->setPosition(ge::Vec2(50, -10));
    ge::Node* child = ge::Node::create();
    // Absolute position (100, 0): placed at once for it.
    parallax->addChild(child, 0, ge::Vec2(0.5f, 0.5f), ge::Vec2(10, 20));
    EXPECT_TRUE(child->getPosition().equals(ge::Vec2(-40, 20)));
    parent->setPosition(ge::Vec2(120, 10));  // absolute (200, 0)
    visit(parallax);
    EXPECT_TRUE(child->getPosition().equals(ge::Vec2(-90, 20)));
}

TEST_F(ParallaxNodeTest, replacesChildrenOnlyWhenTheNodeMoved) {
    ge::ParallaxNode* parallax = ge::ParallaxNode::create();
    ge::Node* child = ge::Node::create();
    parallax->addChild(child, 0, ge::Vec2(0.5f, 0.5f), ge::Vec2(10, 20));
    visit(parallax);
    child->setPosition(ge::Vec2(7, 7));  // moved by hand
    visit(parallax);
    EXPECT_EQ(child->getPosition(), ge::Vec2(7, 7));
    parallax->setPosition(ge::Vec2(1e-8f, 0));  // below the fuzzy comparison's epsilon
    visit(parallax);
    EXPECT_EQ(child->getPosition(), ge::Vec2(7, 7));
    parallax->setPosition(ge::Vec2(2, 0));
    visit(parallax);
    EXPECT_TRUE(child->getPosition().equals(ge::Vec2(9, 20)));
}

TEST_F(ParallaxNodeTest, ordinaryAddChildFormsAddNothing) {
    ge::ParallaxNode* parallax = ge::ParallaxNode::create();
    ge::Node* node = parallax;  // through the base, as generic code calls it
    ge::Node* a = ge::Node::create();
    node->addChild(a);
    node->addChild(a, 3);
    node->addChild(a, 3, 7);
    node->addChild(a, 3, std::string("name"));
    parallax->addChild(a, 3, 7);
    EXPECT_EQ(parallax->getChildrenCount(), 0);
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(ParallaxNodeTest, removalsDropTheirEntries) {
    ge::ParallaxNode* parallax = ge::ParallaxNode::create();
    parallax->retain();
    ge::Node* kids[6];
    for (int i = 0; i < 6; ++i) {  // past the first capacity of 5
        kids[i] = ge::Node::create();
        kids[i]->setTag(i);
        kids[i]->setName("k" + std::to_string(i));
        parallax->addChild(kids[i], i, ge::Vec2(0.5f, 0.5f), ge::Vec2(float(i), 0));
    }
    EXPECT_EQ(parallax->getParallaxArray()->count, 6);
    EXPECT_EQ(parallax->getChildByName("k4"), kids[4]);  // the child keeps its name

    parallax->removeChild(kids[0]);
    parallax->removeChildByTag(1);
    parallax->removeChildByName("k2");
    kids[3]->removeFromParent();
    EXPECT_EQ(parallax->getParallaxArray()->count, 2);
    EXPECT_EQ(parallax->getChildrenCount(), 2);
    auto* first = static_cast<ge::PointObject*>(parallax->getParallaxArray()->items[0]);
    EXPECT_EQ(first->getChild(), kids[4]);
    EXPECT_EQ(first->getOffset(), ge::Vec2(4, 0));

    // The remaining entries still follow the node.
    parallax->setPosition(ge::Vec2(10, 0));
    visit(parallax);
    EXPECT_TRUE(kids[5]->getPosition().equals(ge::Vec2(0, 0)));

    parallax->removeAllChildren();
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    EXPECT_EQ(parallax->getChildrenCount(), 0);
    parallax->release();
}

TEST_F(ParallaxNodeTest, pointObjectDoesNotKeepItsChild) {
    ge::PointObject* point = ge::PointObject::create(ge::Vec2(1, 2), ge::Vec2(3, 4));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getChild(), nullptr);
    ge::Node* child = ge::Node::create();
    const unsigned before = child->getReferenceCount();
    point->setChild(child);
    EXPECT_EQ(child->getReferenceCount(), before);
    EXPECT_EQ(point->getRatio(), ge::Vec2(1, 2));
}

// An add the node refuses (added twice, or a child owned elsewhere) leaves no entry behind: a
// later move places only its own children, whatever became of the refused one.
TEST_F(ParallaxNodeTest, aRefusedChildGetsNoEntryAndIsNeverPlacedAfterItGoes) {
    ge::ParallaxNode* parallax = ge::ParallaxNode::create();
    parallax->retain();
    ge::Node* twice = ge::Node::create();
    parallax->addChild(twice, 1, ge::Vec2(1, 1), ge::Vec2::ZERO);
    parallax->addChild(twice, 2, ge::Vec2(2, 2), ge::Vec2::ZERO);
    ge::Node* owner = ge::Node::create();
    owner->retain();
    ge::Node* elsewhere = ge::Node::create();
    owner->addChild(elsewhere);
    parallax->addChild(elsewhere, 1, ge::Vec2(1, 1), ge::Vec2::ZERO);
    parallax->addChild(parallax, 1, ge::Vec2(1, 1), ge::Vec2::ZERO);
    EXPECT_EQ(parallax->getParallaxArray()->count, 1);
    EXPECT_EQ(elsewhere->getParent(), owner);

    // Both go; the next move must not reach either.
    twice->removeFromParent();
    elsewhere->removeFromParent();
    clearPool();
    EXPECT_EQ(parallax->getParallaxArray()->count, 0);
    parallax->setPosition(ge::Vec2(40, 40));
    visit(parallax);
    EXPECT_EQ(parallax->getChildrenCount(), 0);
    owner->release();
    parallax->release();
}

} // namespace
