// The event dispatcher as the director and the nodes use it: custom events, priorities,
// the enable switch and changes made from inside a callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Drives a dispatcher owned by the fixture and compares the order in which callbacks ran with the
// order expected. Callbacks append a label to the shared list heard, so one vector comparison
// shows who was called, in what order, and who was not. The dispatcher is created and enabled
// before each test and released before the base class purges the director.
class EventDispatcherTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        dispatcher = new ge::EventDispatcher();
        dispatcher->setEnabled(true);
    }
    void TearDown() override {
        dispatcher->release();
        DirectorTestBase::TearDown();
    }
    ge::EventListenerCustom* listen(const std::string& name, const std::string& label, int priority) {
        // The label is captured by value because the callback runs after listen has returned. The
        // listener itself is autoreleased, and once registered the dispatcher's own reference
        // keeps it alive.
        auto* l = ge::EventListenerCustom::create(name, [this, label](ge::EventCustom*) { heard.push_back(label); });
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    ge::EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> heard;
};

TEST_F(EventDispatcherTest, customEventsReachOnlyTheirName) {
    listen("a", "a", 1);
    listen("b", "b", 1);
    dispatcher->dispatchCustomEvent("a");
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

TEST_F(EventDispatcherTest, disabledDispatcherCallsNothing) {
    listen("a", "a", 1);
    dispatcher->setEnabled(false);
    dispatcher->dispatchCustomEvent("a");
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventDispatcherTest, negativeThenNodeBoundThenPositive) {
    listen("e", "p10", 10);
    listen("e", "m5", -5);
    ge::Node* node = ge::Node::create();
    // No scene runs in this test, so the node is entered by hand, and onExit at the end matches
    // it.
    node->onEnter();
    auto* bound = ge::EventListenerCustom::create("e", [this](ge::EventCustom* ev) {
        heard.push_back("node");
        EXPECT_NE(ev->getCurrentTarget(), nullptr);
    });
    dispatcher->addEventListenerWithSceneGraphPriority(bound, node);
    // Registration order was p10, m5, node, so the expected order can only come from the
    // priorities: below zero, then node-bound, then above zero.
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(heard, (std::vector<std::string>{"m5", "node", "p10"}));
    dispatcher->removeEventListenersForTarget(node);
    node->onExit();
}

TEST_F(EventDispatcherTest, removalAndAdditionInsideACallbackWaitForTheDispatchToEnd) {
    // Declared ahead of the first callback, which captures it by reference. It is assigned further
    // down, before the dispatch that reads it.
    ge::EventListenerCustom* second = nullptr;
    auto* first = ge::EventListenerCustom::create("e", [&](ge::EventCustom*) {
        heard.push_back("first");
        dispatcher->removeEventListener(second);
        listen("e", "added", 3);
    });
    dispatcher->addEventListenerWithFixedPriority(first, 1);
    second = listen("e", "second", 2);
    // Keeps the listener readable after the dispatcher drops it. Once the pool is cleared too,
    // this is the one reference left, hence the count of 1 below.
    second->retain();
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(second->isRegistered());
    // Clearing the pool takes the reference that create() left there, and the later removal takes
    // the dispatcher's, so the test holds one of its own until it is done with first.
    first->retain();
    clearPool();
    EXPECT_EQ(second->getReferenceCount(), 1u);  // the dispatcher let go after the dispatch
    second->release();
    heard.clear();
    dispatcher->removeEventListener(first);
    first->release();
    dispatcher->dispatchCustomEvent("e");
    // The first dispatch registered "added" once without calling it. With first removed, nothing
    // registers another, so it is heard exactly once.
    EXPECT_EQ(heard, (std::vector<std::string>{"added"}));
}

TEST_F(EventDispatcherTest, unavailableListenerIsReturnedButNotRegistered) {
    ge::EventListenerCustom* l = dispatcher->addCustomEventListener("x", nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->isRegistered());
    ge::EventListenerCustom* ok = dispatcher->addCustomEventListener("x", [this](ge::EventCustom*) { heard.push_back("x"); });
    EXPECT_TRUE(ok->isRegistered());
    dispatcher->dispatchCustomEvent("x");
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(EventDispatcherTest, stoppedEventEndsTheWalk) {
    auto* stopper = ge::EventListenerCustom::create("e", [this](ge::EventCustom* ev) {
        heard.push_back("stopper");
        ev->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    // Priority 2 comes after the stopper's 1, so this listener would be heard if the walk went on.
    listen("e", "later", 2);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_EQ(heard, (std::vector<std::string>{"stopper"}));
}

} // namespace
