// The colour and opacity cascade from parents to children.
#include <gtest/gtest.h>

#include "2d/node/Node.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// These tests compare two values a node keeps: the real one set by the caller and the displayed
// one, which a cascading parent scales by its own displayed value over 255. Setters on the parent
// push the result down at once, without drawing.
class NodeColorTest : public DirectorTestBase {};

TEST_F(NodeColorTest, opacityMultipliesDownACascadingParent) {
    struct Case {
        // The shown value is the product over 255 with the fraction cut off: 128 times 128 is
        // 16384, which gives 64.25 and so 64.
        uint8_t parent, child, shown;
    } cases[] = {{128, 128, 64}, {255, 128, 128}, {100, 255, 100}, {0, 200, 0}, {128, 255, 128}};
    for (const Case& c : cases) {
        ge::Node* parent = ge::Node::create();
        ge::Node* child = ge::Node::create();
        parent->addChild(child);
        parent->setCascadeOpacityEnabled(true);
        child->setOpacity(c.child);
        parent->setOpacity(c.parent);
        EXPECT_EQ(child->getDisplayedOpacity(), c.shown) << int(c.parent) << " x " << int(c.child);
        EXPECT_EQ(child->getOpacity(), c.child);
    }
}

TEST_F(NodeColorTest, childAddedUnderACascadingParentShowsTheCascadeAtOnce) {
    ge::Node* parent = ge::Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(100);
    ge::Node* child = ge::Node::create();
    child->setOpacity(200);
    parent->addChild(child);
    // 200 times 100 over 255 is 78.4, cut to 78, without any setter being called after the add.
    EXPECT_EQ(child->getDisplayedOpacity(), static_cast<uint8_t>(200 * 100 / 255.0));
}

TEST_F(NodeColorTest, switchingTheColourCascadeOffRestoresTheChildren) {
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    child->setColor(ge::Color3B(200, 100, 50));
    parent->setCascadeColorEnabled(true);
    parent->setColor(ge::Color3B(128, 255, 0));
    // Each channel is scaled alone: 200 by 128 gives 100, 100 by 255 stays 100, and 50 by 0 gives
    // 0.
    EXPECT_EQ(child->getDisplayedColor(), ge::Color3B(100, 100, 0));

    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), ge::Color3B(200, 100, 50));
    EXPECT_EQ(parent->getDisplayedColor(), ge::Color3B(128, 255, 0));
}

// Cascading is off unless asked for, so even a black, fully transparent parent changes nothing
// below it.
TEST_F(NodeColorTest, aParentThatDoesNotCascadeLeavesTheRealColour) {
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    parent->addChild(child);
    child->setColor(ge::Color3B(10, 20, 30));
    parent->setColor(ge::Color3B(0, 0, 0));
    parent->setOpacity(0);
    EXPECT_EQ(child->getDisplayedColor(), ge::Color3B(10, 20, 30));
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
}

TEST_F(NodeColorTest, switchingTheOpacityCascadeOffResetsTheParentAndChildren) {
    ge::Node* root = ge::Node::create();
    ge::Node* parent = ge::Node::create();
    ge::Node* child = ge::Node::create();
    root->addChild(parent);
    parent->addChild(child);
    root->setCascadeOpacityEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    root->setOpacity(128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    // The root still cascades at 128, yet the parent goes back to 255 as well as the child.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(parent->getDisplayedOpacity(), 255);  // the real value, unlike colour
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
}

} // namespace
