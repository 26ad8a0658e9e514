// The property tween and its delegate.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "2d/actions/ActionTween.h"
#include "2d/node/Node.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Runs property tweens on a node that is also the tween's delegate and records each key and value
// it is given. The tween reaches the delegate through its target, so a plain node serves to check
// that nothing is delivered. runTween starts a tween and steps it by a quarter second until it is
// done; the first step counts as 0, so a one-second tween delivers five values, both ends
// included.
class TweenedNode : public ge::Node, public ge::ActionTweenDelegate {
public:
    static TweenedNode* create() {
        auto* n = new TweenedNode();
        n->init();
        n->autorelease();
        return n;
    }
    void updateTweenAction(float value, const std::string& key) override { seen.emplace_back(key, value); }
    std::vector<std::pair<std::string, float>> seen;
};

class ActionTweenTest : public DirectorTestBase {};

void runTween(ge::ActionTween* tween, ge::Node* target) {
    tween->startWithTarget(target);
    while (!tween->isDone()) tween->step(0.25f);
}

TEST_F(ActionTweenTest, deliversFromFirstAndToLast) {
    struct Case {
        float from, to;
    };
    // A rising, a falling and a constant tween; the constant one must still deliver all its
    // values.
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{3, 3}}) {
        TweenedNode* node = TweenedNode::create();
        runTween(ge::ActionTween::create(1.0f, "zoomScale", c.from, c.to), node);
        // The times are 0, 0.25, 0.5, 0.75 and 1, so entry 2 is the middle: 1.5 between 1 and 2.
        // The ends are compared exactly and may not be off by rounding.
        ASSERT_EQ(node->seen.size(), 5u);
        EXPECT_EQ(node->seen.front(), std::make_pair(std::string("zoomScale"), c.from));
        EXPECT_EQ(node->seen[2].second, (c.from + c.to) / 2);
        EXPECT_EQ(node->seen.back(), std::make_pair(std::string("zoomScale"), c.to));
    }
}

TEST_F(ActionTweenTest, reverseSwapsEndsAndKeepsKey) {
    TweenedNode* node = TweenedNode::create();
    ge::ActionTween* tween = ge::ActionTween::create(1.0f, "zoomScale", 1, 2);
    // Reversing gives a separate tween that can run although the source never started. The source
    // keeps its direction, as its clone shows further down.
    ge::ActionTween* back = tween->reverse();
    EXPECT_EQ(back->getKey(), "zoomScale");
    EXPECT_EQ(back->getDuration(), 1.0f);
    runTween(back, node);
    EXPECT_EQ(node->seen.front().second, 2.0f);
    EXPECT_EQ(node->seen.back().second, 1.0f);
    // Without this, front() would still return the first value of the reversed run.
    node->seen.clear();
    runTween(tween->clone(), node);
    EXPECT_EQ(node->seen.front().second, 1.0f);
    EXPECT_EQ(node->seen.back().second, 2.0f);
    // As with other timed actions, a duration of 0 becomes the float epsilon.
    EXPECT_EQ(ge::ActionTween::create(0.0f, "k", 0, 1)->getDuration(), 1.1920929e-7f);
}

TEST_F(ActionTweenTest, targetWithoutDelegateGetsNothing) {
    ge::Node* plain = ge::Node::create();
    ge::ActionTween* tween = ge::ActionTween::create(1.0f, "zoomScale", 1, 2);
    runTween(tween, plain);  // must neither crash nor reach anything
    EXPECT_TRUE(tween->isDone());
}

} // namespace
