// Instant actions: visibility, removal, flips, placing and the call-func actions.
#include <gtest/gtest.h>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Gives each test one plain node as the target. Tests drive the actions by hand through
// startWithTarget, step, update or execute, so no scheduler takes part.
class ActionInstantTest : public DirectorTestBase {
protected:
    void SetUp() override {
        // The base set-up has to run first, so that the node is created in an environment that is
        // ready for it.
        DirectorTestBase::SetUp();
        node = ge::Node::create();
    }
    ge::Node* node = nullptr;
};

TEST_F(ActionInstantTest, visibilityActionsAndTheirReverses) {
    ge::Hide* hide = ge::Hide::create();
    hide->startWithTarget(node);
    // The step's length does not matter: an instant action does its whole work in the first step,
    // whatever time is passed.
    hide->step(123.0f);
    EXPECT_TRUE(hide->isDone());
    EXPECT_FALSE(node->isVisible());
    ge::ActionInstant* show = hide->reverse();
    // reverse returns the common base type, so the cast is needed to see which action was really
    // made.
    ASSERT_NE(dynamic_cast<ge::Show*>(show), nullptr);
    show->startWithTarget(node);
    show->update(1.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_NE(dynamic_cast<ge::Hide*>(show->reverse()), nullptr);

    ge::ToggleVisibility* toggle = ge::ToggleVisibility::create();
    toggle->startWithTarget(node);
    toggle->update(1.0f);
    EXPECT_FALSE(node->isVisible());
    // Toggling depends on the node's current state and not on t, so a repeated update at 1 turns
    // it back.
    toggle->update(1.0f);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionInstantTest, removeSelfCleansUpByDefaultAndReversesToItself) {
    EXPECT_TRUE(ge::RemoveSelf::create()->isCleanup());
    // The flag differs from the default here, so a clone or reverse that fell back to the default
    // would be noticed.
    ge::RemoveSelf* keep = ge::RemoveSelf::create(false);
    EXPECT_FALSE(keep->reverse()->isCleanup());
    EXPECT_FALSE(keep->clone()->isCleanup());
    ge::Node* parent = ge::Node::create();
    parent->addChild(node);
    keep->startWithTarget(node);
    keep->update(1.0f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(ActionInstantTest, flipsReverseToTheNegatedFlagAndPlaceMovesTheNode) {
    EXPECT_FALSE(ge::FlipX::create(true)->reverse()->isFlipped());
    EXPECT_TRUE(ge::FlipX::create(false)->reverse()->isFlipped());
    EXPECT_FALSE(ge::FlipY::create(true)->reverse()->isFlipped());
    EXPECT_TRUE(ge::FlipY::create(true)->clone()->isFlipped());
    ge::Place* place = ge::Place::create(ge::Vec2(12.0f, -4.0f));
    // The reverse of a placement keeps the same position; it does not lead back to where the node
    // was before.
    EXPECT_EQ(place->reverse()->getPlacePosition(), ge::Vec2(12.0f, -4.0f));
    place->update(1.0f);  // no target yet: nothing to place
    place->startWithTarget(node);
    place->update(1.0f);
    EXPECT_EQ(node->getPosition(), ge::Vec2(12.0f, -4.0f));
}

TEST_F(ActionInstantTest, sequenceCallsFunctionOnceWhenTimeReachesIt) {
    int calls = 0;
    ge::Sequence* seq = ge::Sequence::create(ge::DelayTime::create(1.0f), ge::CallFunc::create([&] { ++calls; }),
                                             nullptr);
    seq->startWithTarget(node);
    // The delay fills the sequence's whole length, so the function's turn comes only at t = 1 and
    // even 0.99 must not reach it.
    for (float t : {0.0f, 0.5f, 0.99f}) {
        seq->update(t);
        EXPECT_EQ(calls, 0) << t;
    }
    seq->update(1.0f);
    EXPECT_EQ(calls, 1);
    // A second update at the end must not call the function again.
    seq->update(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionInstantTest, callFuncCloneRules) {
    int calls = 0;
    ge::CallFunc::create(nullptr)->execute();  // empty: nothing happens

    ge::CallFunc* withFunction = ge::CallFunc::create([&] { ++calls; });
    withFunction->clone()->execute();
    withFunction->reverse()->execute();
    // One call came from the clone and one from the reverse, so both carry the function along.
    EXPECT_EQ(calls, 2);

    ge::Node* keeper = ge::Node::create();
    const uint32_t keeperCount = keeper->getReferenceCount();
    // The action retains its callback target, which shows as one more reference.
    withFunction->setTargetCallback(keeper);
    EXPECT_EQ(keeper->getReferenceCount(), keeperCount + 1);
    ge::CallFunc* copy = withFunction->clone();
    EXPECT_EQ(copy->getTargetCallback(), keeper);
    copy->execute();
    EXPECT_EQ(calls, 2);  // the copy has no function
    // The count had risen by two, one for the original and one for the copy. Clearing the original
    // gives back one of them.
    withFunction->setTargetCallback(nullptr);
    EXPECT_EQ(keeper->getReferenceCount(), keeperCount + 1);  // the copy still holds it
}

TEST_F(ActionInstantTest, callFuncNPassesTargetAndClones) {
    ge::Node* seen = nullptr;
    ge::CallFuncN* call = ge::CallFuncN::create([&](ge::Node* n) { seen = n; });
    call->startWithTarget(node);
    call->step(0.0f);
    EXPECT_EQ(seen, node);
    // Reset so that the node seen at the end can only come from the copy.
    seen = nullptr;
    ge::CallFuncN* copy = call->clone();
    ASSERT_NE(copy, nullptr);
    copy->execute();  // not started: the null target is passed on
    EXPECT_EQ(seen, nullptr);
    copy->startWithTarget(node);
    copy->reverse()->execute();  // reverse is a clone: also without target
    // The reverse ran without a target and passed null, while the copy itself was started and
    // still passes its node.
    copy->update(1.0f);
    EXPECT_EQ(seen, node);
}

} // namespace
