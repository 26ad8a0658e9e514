// The action manager: one entry per target, stepping, pausing and removal during a step.
#include <gtest/gtest.h>

#include <functional>

#include "2d/actions/Action.h"
#include "2d/actions/ActionManager.h"
#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Drives an action manager with a scripted action that counts its starts, steps and stops, then
// compares those counts, the reference counts and the manager's totals with what is expected. A
// test gives an action a step budget, adds it to a node and calls update by hand. The onStep
// callback runs inside the step, so a test can remove actions while the manager is still going
// through them. Created actions are autoreleased and stay readable until the pool is cleared, so a
// test that calls clearPool first takes its own reference on what it reads later.
class CountedAction : public ge::Action {
public:
    static CountedAction* create(int stepsToFinish, int tag = ge::Action::INVALID_TAG) {
        auto* a = new CountedAction();
        a->stepsToFinish = stepsToFinish;
        a->setTag(tag);
        a->autorelease();
        return a;
    }
    // Only the number of steps decides, not the time passed: with a budget of 2 the first step
    // leaves 1 >= 2 false and the second ends the action.
    bool isDone() const override { return steps >= stepsToFinish; }
    void startWithTarget(ge::Node* node) override {
        starts++;
        ge::Action::startWithTarget(node);
    }
    // Counts stops the manager asks for, which is how the tests tell an action that finished (one
    // stop) from one that was removed (none).
    void stop() override {
        stops++;
        ge::Action::stop();
    }
    // The count goes up before the callback runs, so an action that removes itself from onStep
    // still shows that step. The elapsed time is ignored.
    void step(float) override {
        steps++;
        if (onStep) onStep();
    }
    int stepsToFinish = 1;
    int steps = 0;
    int starts = 0;
    int stops = 0;
    // Empty unless a test sets it, and step checks for that because calling an empty std::function
    // throws.
    std::function<void()> onStep;
};

class ActionManagerTest : public DirectorTestBase {
protected:
    // The manager comes from plain new, so the fixture owns its first count. The node is retained
    // so that it outlives a clearPool in the middle of a test. TearDown releases both.
    void SetUp() override {
        DirectorTestBase::SetUp();
        manager = new ge::ActionManager();
        node = ge::Node::create();
        node->retain();
    }
    // Actions are removed first so that the manager gives up its counts on nodes before the
    // fixture drops its own; the base fixture goes last, as it was set up first.
    void TearDown() override {
        manager->removeAllActions();
        manager->release();
        node->release();
        DirectorTestBase::TearDown();
    }
    // A manager of the fixture's own, stepped only when a test calls update. Nodes reach it
    // through addAction or setActionManager.
    ge::ActionManager* manager = nullptr;
    ge::Node* node = nullptr;
};

TEST_F(ActionManagerTest, runsActionsUntilDoneThenStopsAndDropsThem) {
    CountedAction* a = CountedAction::create(2);
    a->retain();
    node->retain();
    clearPool();
    // Read after the pool is cleared, so no pending autorelease can change the count and later
    // differences come from the manager alone.
    const uint32_t nodeCount = node->getReferenceCount();
    manager->addAction(a, node, false);
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(a->getTarget(), node);
    // The manager holds one count on the node for as long as it has an entry for it.
    EXPECT_EQ(node->getReferenceCount(), nodeCount + 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    manager->update(0.1f);
    EXPECT_EQ(a->stops, 0);
    // The second step reaches the budget of 2, so within this one update the action is stepped,
    // found done, stopped and removed, and the emptied entry gives back its count on the node.
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 2);
    EXPECT_EQ(a->stops, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(node->getReferenceCount(), nodeCount);
    // Only the test's own retain is left, which shows that the manager released the action.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    node->release();
}

TEST_F(ActionManagerTest, pausedTargetsAreNotStepped) {
    CountedAction* a = CountedAction::create(10);
    manager->addAction(a, node, true);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 0);
    manager->resumeTarget(node);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    manager->pauseTarget(node);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    ge::Node* stranger = ge::Node::create();
    manager->pauseTarget(stranger);  // holds nothing for it: nothing happens
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(stranger), 0);
}

TEST_F(ActionManagerTest, removalByTagAndLookup) {
    CountedAction* a = CountedAction::create(10, 5);
    CountedAction* b = CountedAction::create(10, 5);
    CountedAction* c = CountedAction::create(10, 6);
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    manager->addAction(c, node, false);
    EXPECT_EQ(manager->getActionByTag(5, node), a);
    EXPECT_EQ(manager->getActionByTag(7, node), nullptr);
    // Takes out only the first match in the order added: a goes, and b with the same tag is found
    // next.
    manager->removeActionByTag(5, node);
    EXPECT_EQ(a->stops, 0);  // removal releases without stopping
    EXPECT_EQ(manager->getActionByTag(5, node), b);
    manager->addAction(CountedAction::create(10, 5), node, false);
    // By now b, c and the new action are held. The two with tag 5 go and c with tag 6 stays, so
    // the count is 1.
    manager->removeAllActionsByTag(5, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    manager->removeAction(c);
    EXPECT_EQ(c->stops, 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionManagerTest, actionMayRemoveItselfAndOthersDuringItsStep) {
    CountedAction* a = CountedAction::create(10);
    CountedAction* b = CountedAction::create(10);
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    // Runs while a is being stepped and b is still waiting. The manager must notice that its list
    // was emptied and must not go on to b.
    a->onStep = [&] { manager->removeAllActionsFromTarget(node); };
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 0);  // removed before its turn
    EXPECT_EQ(a->stops, 0);
    EXPECT_EQ(b->stops, 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
}

TEST_F(ActionManagerTest, nullArgumentsAreRefused) {
    manager->addAction(nullptr, node, false);
    manager->addAction(CountedAction::create(1), nullptr, false);
    manager->removeAction(nullptr);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(ActionManagerTest, directorStepsActionsFirstEachFrame) {
    ge::Node* running = ge::Node::create();
    // Entering makes the node count as running, so runAction adds the action unpaused and the next
    // update steps it.
    running->onEnter();
    CountedAction* a = CountedAction::create(10);
    // Starting at -1 separates the failures: -1 means the callback never ran, 0 that it ran before
    // the action was stepped.
    int seenInUpdate = -1;
    ge::Director::getInstance()->getScheduler()->schedulePerFrame([&](float) { seenInUpdate = a->steps; }, this, 0,
                                                                    false);
    running->runAction(a);
    ge::Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_EQ(seenInUpdate, 1);
    running->onExit();
    running->cleanup();
}

TEST_F(ActionManagerTest, runActionOnNodeNotRunningStartsButWaitsForResume) {
    ge::Node* waiting = ge::Node::create();
    // Must come before runAction, so that the action lands in the manager this test updates by
    // hand.
    waiting->setActionManager(manager);
    CountedAction* a = CountedAction::create(10);
    waiting->runAction(a);
    EXPECT_EQ(a->starts, 1);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 0);
    waiting->resume();
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    waiting->stopAllActions();
}

TEST_F(ActionManagerTest, existingElementKeepsItsPausedFlag) {
    CountedAction* a = CountedAction::create(10);
    CountedAction* b = CountedAction::create(10);
    manager->addAction(a, node, false);
    // The paused argument counts only when the call creates the node's entry. The entry made for a
    // is running, so b runs as well despite the true.
    manager->addAction(b, node, true);
    manager->update(0.1f);
    EXPECT_EQ(b->steps, 1);
}

TEST_F(ActionManagerTest, duplicateAddIsRefused) {
    CountedAction* a = CountedAction::create(10);
    manager->addAction(a, node, false);
    manager->addAction(a, node, false);
    ge::Node* other = ge::Node::create();
    // An action already held is refused for another node too, since it can have only one target at
    // a time; starts staying at 1 shows it was never restarted.
    manager->addAction(a, other, false);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(other), 0);
    EXPECT_EQ(a->starts, 1);
}

TEST_F(ActionManagerTest, stopAllActionsFromOwnStepFinishesStepAndReleasesNode) {
    ge::Node* owner = ge::Node::create();
    owner->retain();
    clearPool();
    CountedAction* a = CountedAction::create(10);
    CountedAction* b = CountedAction::create(10);
    CountedAction* c = CountedAction::create(1);
    a->retain();
    // b and c are read after the manager has dropped them.
    b->retain();
    c->retain();
    int aCountInStep = 0;
    bool stepCompleted = false;
    // Removing everything for the owner from inside a's step drops the manager's normal count on
    // a, yet the code after the call still runs inside a. The count read here shows what keeps it
    // alive.
    a->onStep = [&] {
        manager->removeAllActionsFromTarget(owner);
        aCountInStep = static_cast<int>(a->getReferenceCount());
        stepCompleted = true;
    };
    manager->addAction(a, owner, false);
    manager->addAction(b, owner, false);
    // A different node and a budget of 1, to show that the same update still reaches other targets
    // and finishes their actions normally.
    manager->addAction(c, node, false);
    clearPool();
    // Taken after the adds, so it includes the manager's count on the owner; the check after the
    // update therefore expects one less.
    const uint32_t ownerCount = owner->getReferenceCount();
    manager->update(0.1f);
    EXPECT_TRUE(stepCompleted);
    EXPECT_EQ(aCountInStep, 2);  // ours and the salvage reference held until the step returns
    EXPECT_EQ(b->steps, 0);
    EXPECT_EQ(a->stops, 0);
    EXPECT_EQ(c->steps, 1);  // other nodes still stepped
    EXPECT_EQ(c->stops, 1);  // finished: stopped, then removed
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(owner->getReferenceCount(), ownerCount - 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(owner), 0);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(c->getReferenceCount(), 1u);
    a->release();
    b->release();
    c->release();
    owner->release();
}

TEST_F(ActionManagerTest, removingEarlierActionDuringStepSkipsNothing) {
    CountedAction* a = CountedAction::create(10);
    CountedAction* b = CountedAction::create(10);
    CountedAction* c = CountedAction::create(10);
    manager->addAction(a, node, false);
    manager->addAction(b, node, false);
    manager->addAction(c, node, false);
    // Removing a at index 0 while b at index 1 is being stepped moves c from 2 to 1. Without a
    // correction the walk would go on to index 2, past the end, and miss c.
    b->onStep = [&] { manager->removeAction(a); };
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 1);
    EXPECT_EQ(c->steps, 1);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 2);
}

TEST_F(ActionManagerTest, tagLookupsAndStartingTarget) {
    ge::Node* elsewhere = ge::Node::create();
    CountedAction* moved = CountedAction::create(10, 3);
    CountedAction* own = CountedAction::create(10, 3);
    manager->addAction(moved, node, false);
    manager->addAction(own, node, false);
    // Changes only the starting target; the action stays in the entry for node. Lookup by tag
    // ignores this value, while removal by tag compares it.
    moved->setOriginalTarget(elsewhere);
    EXPECT_EQ(manager->getActionByTag(3, node), moved);  // starting target not compared
    // Passes over moved, whose starting target is now elsewhere, and removes own, although moved
    // was added first.
    manager->removeActionByTag(3, node);
    EXPECT_EQ(manager->getActionByTag(3, node), moved);  // only own matched
    manager->removeAllActionsByTag(3, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 1);
    // With the starting target back in place the same call matches, and the last action goes.
    moved->setOriginalTarget(node);
    manager->removeAllActionsByTag(3, node);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(elsewhere), 0);
}

TEST_F(ActionManagerTest, pauseAllThenResumeLeavesPausedNodesPaused) {
    ge::Node* pausedNode = ge::Node::create();
    CountedAction* a = CountedAction::create(10);
    CountedAction* b = CountedAction::create(10);
    manager->addAction(a, node, false);
    manager->addAction(b, pausedNode, true);
    // Returns only the nodes this call paused. A node that was paused already is left out, so
    // handing the list to resumeTargets does not wake it.
    ge::Vector<ge::Node*> paused = manager->pauseAllRunningActions();
    ASSERT_EQ(paused.size(), 1u);
    EXPECT_EQ(paused.at(0), node);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 0);
    manager->resumeTargets(paused);
    manager->update(0.1f);
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(b->steps, 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(pausedNode), 1);  // paused ones count
}

TEST_F(ActionManagerTest, removingLastActionOutsideUpdateReleasesNodeAtOnce) {
    node->retain();
    clearPool();
    const uint32_t before = node->getReferenceCount();
    CountedAction* a = CountedAction::create(10);
    manager->addAction(a, node, false);
    EXPECT_EQ(node->getReferenceCount(), before + 1);
    // No step is in progress, so the emptied entry goes at once and the node's count is back
    // without waiting for an update.
    manager->removeAction(a);
    EXPECT_EQ(node->getReferenceCount(), before);
    node->release();
}

// An action removed during its own step lives until the step returns, and goes then, with the
// manager's count, whichever way it is removed.
TEST_F(ActionManagerTest, actionRemovedDuringItsOwnStepDiesWhenTheStepReturns) {
    // Being constexpr, it can be used in the lambdas below without a capture.
    constexpr int kTag = 7;
    struct Case {
        const char* name;
        std::function<void(ge::ActionManager*, ge::Action*, ge::Node*)> remove;
    };
    const Case cases[] = {
        {"removeAction", [](ge::ActionManager* m, ge::Action* a, ge::Node*) { m->removeAction(a); }},
        {"removeActionByTag", [](ge::ActionManager* m, ge::Action*, ge::Node* n) { m->removeActionByTag(kTag, n); }},
        {"removeAllActionsByTag",
         [](ge::ActionManager* m, ge::Action*, ge::Node* n) { m->removeAllActionsByTag(kTag, n); }},
        {"removeAllActionsFromTarget",
         [](ge::ActionManager* m, ge::Action*, ge::Node* n) { m->removeAllActionsFromTarget(n); }},
        {"removeAllActions", [](ge::ActionManager* m, ge::Action*, ge::Node*) { m->removeAllActions(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alone, the removal empties the node's entry in the middle of the step; with a sibling,
        // removing by action or by tag leaves the entry in use. The action has to survive its step
        // either way.
        for (bool withSibling : {false, true}) {
            SCOPED_TRACE(withSibling ? "beside another action" : "alone");
            CountedAction* a = CountedAction::create(10, kTag);
            CountedAction* sibling = CountedAction::create(10);
            // Keeps the sibling through clearPool in the round where it is never added to the
            // manager.
            ge::RefPtr<CountedAction> keepSibling(sibling);
            manager->addAction(a, node, false);
            if (withSibling) manager->addAction(sibling, node, false);
            clearPool();  // the manager's count is the only one left on a
            // Watches without adding a count, and reads null once the action is destroyed.
            ge::WeakRef<CountedAction> watch(a);
            bool aliveAfterRemoval = false;
            // The closure is stored in the action itself, so its captures, too, are only there
            // after the removal if the action is still alive.
            a->onStep = [&, a] {
                c.remove(manager, a, node);
                aliveAfterRemoval = watch.get() != nullptr;
            };
            manager->update(0.1f);
            EXPECT_TRUE(aliveAfterRemoval);
            EXPECT_EQ(watch.get(), nullptr);
            manager->update(0.1f);  // nothing left of a to step
            // Drops the sibling, if it is still held, so the next round starts with an empty
            // manager.
            manager->removeAllActions();
        }
    }
}

} // namespace
