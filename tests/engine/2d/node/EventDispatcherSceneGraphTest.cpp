// Dispatcher against a running scene: scene-graph numbering, pausing with the node, changes
// made during a dispatch, registry operations and the refused calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/Acceleration.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "engine/base/EventTestSupport.h"

using namespace getest;

namespace {

// These tests register listeners with the dispatcher of a running scene and check who hears an
// event, in what order and for how long. The helpers build listeners that append a label to heard,
// file them by node or by fixed priority, and dispatch a custom event; the tests then compare
// heard with the expected labels. The dispatcher, the scene and heard come from the base fixture.
// Several tests retain a listener and clear the pool first, so that its reference count shows when
// the registry lets go of it.
class EventDispatcherOrderTest : public RunningSceneTestBase {
protected:
    // The listener is created but not registered, so a test can also use it for calls that are
    // refused. The label is captured by value, so the callback does not depend on the caller's
    // string.
    ge::EventListenerCustom* custom(const std::string& name, const std::string& label) {
        return ge::EventListenerCustom::create(name, [this, label](ge::EventCustom*) { heard.push_back(label); });
    }
    ge::EventListenerCustom* onNode(ge::Node* node, const std::string& label, const std::string& name = "e") {
        ge::EventListenerCustom* l = custom(name, label);
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // The priority must not be zero: the dispatcher refuses that value and the listener would stay
    // unregistered.
    ge::EventListenerCustom* fixed(int priority, const std::string& label, const std::string& name = "e") {
        ge::EventListenerCustom* l = custom(name, label);
        dispatcher->addEventListenerWithFixedPriority(l, priority);
        return l;
    }
    ge::Node* child(ge::Node* parent, int z) {
        ge::Node* n = ge::Node::create();
        parent->addChild(n, z);
        return n;
    }
    // Clearing heard first makes each expected list cover a single dispatch. Tests that call the
    // dispatcher directly keep adding to the list until they clear it themselves.
    void dispatch(const std::string& name = "e") {
        heard.clear();
        dispatcher->dispatchCustomEvent(name);
    }
};

// Registration order is 10, node, -5, but the walk goes by band: negative priorities first, then
// listeners on nodes, then positive priorities.
TEST_F(EventDispatcherOrderTest, negativeFixedThenSceneGraphThenPositiveFixed) {
    fixed(10, "p10");
    onNode(child(scene, 0), "node");
    fixed(-5, "m5");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"m5", "node", "p10"}));
}

// Drawing goes from back to front: a at z -1 comes before its parent, then the scene itself, then
// b at 0, and c last because of its global z of 5. Listeners hear in the reverse order, topmost
// first, hence C, B, S, A.
TEST_F(EventDispatcherOrderTest, numberingFollowsDrawingOrderAndGlobalZ) {
    // Added out of order: the numbering follows the drawn (sorted) order.
    ge::Node* c = child(scene, 1);
    c->setGlobalZOrder(5);
    ge::Node* b = child(scene, 0);
    ge::Node* a = child(scene, -1);
    onNode(a, "A");
    onNode(scene, "S");
    onNode(b, "B");
    onNode(c, "C");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"C", "B", "S", "A"}));
}

// With equal z the later child is drawn on top and hears first. Local z 3 then lifts first above
// second, and global z 1 lifts second again, because global z outranks any local z.
TEST_F(EventDispatcherOrderTest, zOrderChangeRenumbersBeforeTheNextDispatch) {
    ge::Node* first = child(scene, 0);
    ge::Node* second = child(scene, 0);
    onNode(first, "first");
    onNode(second, "second");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "first"}));
    first->setLocalZOrder(3);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    second->setGlobalZOrder(1);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "first"}));
}

// The numbering keeps its tables between sorts; many distinct global z-orders over time must
// neither leave stale numbers behind nor change the order.
TEST_F(EventDispatcherOrderTest, renumberingThroughManyGlobalZOrdersStaysTrue) {
    ge::Node* a = child(scene, 0);
    ge::Node* b = child(scene, 0);
    onNode(a, "a");
    onNode(b, "b");
    onNode(b, "b2");
    for (int i = 1; i <= 40; ++i) {
        SCOPED_TRACE(i);
        a->setGlobalZOrder(static_cast<float>(i));
        // The half step swaps the two nodes on each round. For i = 1, b at 1.5 lies above a at 1;
        // for i = 2, b at 1.5 lies below a at 2.
        b->setGlobalZOrder(static_cast<float>(i) + (i % 2 ? 0.5f : -0.5f));
        dispatch();
        // Two listeners of one node keep their order of registration.
        EXPECT_EQ(heard, i % 2 ? (std::vector<std::string>{"b", "b2", "a"}) : (std::vector<std::string>{"a", "b", "b2"}));
    }
}

TEST_F(EventDispatcherOrderTest, listenerRunsOnlyWhileItsNodeIsInTheRunningScene) {
    ge::Node* node = ge::Node::create();
    // The test keeps its own reference because the node is taken out of the scene below and must
    // survive that.
    node->retain();
    ge::EventListenerCustom* l = onNode(node, "node");
    // A listener filed on a node outside the running scene starts out paused. Adding the node to
    // the scene resumes it, with no second registration.
    EXPECT_TRUE(l->isPaused());
    dispatch();
    EXPECT_TRUE(heard.empty());
    scene->addChild(node);
    EXPECT_FALSE(l->isPaused());
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"node"}));
    node->removeFromParentAndCleanup(false);
    dispatch();
    EXPECT_TRUE(heard.empty());
    node->release();
}

TEST_F(EventDispatcherOrderTest, destroyedNodeTakesItsListenersAlong) {
    ge::Node* node = child(scene, 0);
    ge::EventListenerCustom* l = onNode(node, "node");
    l->retain();
    node->removeFromParent();
    // Leaving the parent drops the tree's reference, and clearing the pool drops the one left from
    // create. Only then is the node destroyed and its listener unregistered, which leaves the
    // test's own reference as the single one.
    clearPool();
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(l->getAssociatedNode(), nullptr);
    EXPECT_EQ(l->getReferenceCount(), 1u);
    l->release();
}

TEST_F(EventDispatcherOrderTest, selfRemovalInsideACallbackReleasesAfterTheDispatch) {
    // The variable is declared before the listener because the callback captures it by reference
    // and reads it only at dispatch time, when it has been assigned.
    ge::EventListenerCustom* self = nullptr;
    self = ge::EventListenerCustom::create("e", [&](ge::EventCustom*) {
        heard.push_back("self");
        dispatcher->removeEventListener(self);
        EXPECT_EQ(self->getReferenceCount(), 2u);  // ours and the registry's, until the cleanup
    });
    dispatcher->addEventListenerWithFixedPriority(self, -1);
    self->retain();
    // With the pool's reference gone, exactly two remain, the test's and the registry's. That
    // makes the counts of 2 inside the callback and 1 after the dispatch exact.
    clearPool();
    fixed(1, "other");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"self", "other"}));
    EXPECT_EQ(self->getReferenceCount(), 1u);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"other"}));
    self->release();
}

TEST_F(EventDispatcherOrderTest, listenerAddedDuringADispatchHearsTheNextOne) {
    bool added = false;
    auto* adder = ge::EventListenerCustom::create("e", [&](ge::EventCustom*) {
        heard.push_back("adder");
        // The flag limits the callback to one addition; otherwise the second dispatch would file
        // another listener. The new one misses the running dispatch, and in the next it comes
        // before adder, since node listeners precede positive priorities.
        if (!added) {
            added = true;
            onNode(child(scene, 0), "late");
        }
    });
    dispatcher->addEventListenerWithFixedPriority(adder, 1);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"adder"}));
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"late", "adder"}));
}

// Removal unregisters a listener at once, but its place in the list is cleared later, by a
// dispatch of its own kind. The test follows keys through that gap: removed inside a touch
// dispatch, passed over by a nested keyboard dispatch, refused when added again, and released by
// the next outer keyboard dispatch.
TEST_F(EventDispatcherOrderTest, keyboardListenerRemovedInATouchCallbackWaitsForAKeyboardDispatch) {
    auto* keys = ge::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int32_t, ge::Event*) { heard.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    keys->retain();
    clearPool();
    auto* touch = ge::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [&](ge::Touch*, ge::Event*) {
        dispatcher->removeEventListener(keys);
        // A nested keyboard dispatch must neither call it nor clean it away.
        ge::EventKeyboard inner(1, true);
        dispatcher->dispatchEvent(&inner);
        // Returning false declines the touch, so no later phases are expected for it.
        return false;
    };
    dispatcher->addEventListenerWithFixedPriority(touch, 1);
    dispatchTouches(ge::EventTouch::EventCode::kBegan, {makeTouch(0)});
    EXPECT_FALSE(keys->isRegistered());
    EXPECT_EQ(keys->getReferenceCount(), 2u);  // still in the keyboard list
    // Re-adding it now would file it twice.
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    EXPECT_FALSE(keys->isRegistered());
    // This keyboard dispatch is not nested in another, so it cleans the list and the count falls
    // from 2 to 1. From then on the listener can be registered again, and the same event object
    // then reaches it.
    ge::EventKeyboard outer(1, true);
    dispatcher->dispatchEvent(&outer);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(keys->getReferenceCount(), 1u);
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    EXPECT_TRUE(keys->isRegistered());
    dispatcher->dispatchEvent(&outer);
    EXPECT_EQ(heard, (std::vector<std::string>{"key"}));
    dispatcher->removeEventListener(keys);
    keys->release();
}

// Moving a from 1 to 3 puts it behind b at 2. Setting 3 again changes nothing, 0 is refused, and a
// listener filed on a node keeps its fixed priority of 0, so the last walk is s, b, a.
TEST_F(EventDispatcherOrderTest, setPriorityReordersAndSameValueDoesNothing) {
    ge::EventListenerCustom* a = fixed(1, "a");
    fixed(2, "b");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    dispatcher->setPriority(a, 3);
    EXPECT_EQ(a->getFixedPriority(), 3);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"b", "a"}));
    dispatcher->setPriority(a, 3);
    dispatcher->setPriority(a, 0);  // refused
    EXPECT_EQ(a->getFixedPriority(), 3);
    ge::EventListenerCustom* onScene = onNode(scene, "s");
    dispatcher->setPriority(onScene, 5);  // not a fixed listener: nothing
    EXPECT_EQ(onScene->getFixedPriority(), 0);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"s", "b", "a"}));
}

TEST_F(EventDispatcherOrderTest, removeAllKeepsTheInternalIds) {
    // Each ID doubles as the label, so heard shows directly which IDs still have a listener. Only
    // x, filed both by priority and on the scene, falls silent after the removal.
    for (const char* id : {"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated", "x"}) {
        fixed(1, id, id);
    }
    onNode(scene, "s", "x");
    dispatcher->removeAllEventListeners();
    for (const char* id : {"event_come_to_foreground", "event_come_to_background", "event_renderer_recreated", "x"}) {
        // The dispatcher is called directly because the dispatch helper would clear heard between
        // the IDs.
        dispatcher->dispatchCustomEvent(id);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"event_come_to_foreground", "event_come_to_background",
                                               "event_renderer_recreated"}));
}

TEST_F(EventDispatcherOrderTest, removeForTypeRemovesOnlyTypesOneToFive) {
    auto* keys = ge::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int32_t, ge::Event*) { heard.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    fixed(1, "custom");
    // Neither the focus nor the custom request may touch the other listeners, and the custom one
    // does not even remove custom listeners. The keyboard request at the end does take effect.
    dispatcher->removeEventListenersForType(ge::EventListener::Type::kFocus);
    dispatcher->removeEventListenersForType(ge::EventListener::Type::kCustom);
    EXPECT_TRUE(keys->isRegistered());
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"custom"}));
    dispatcher->removeEventListenersForType(ge::EventListener::Type::kKeyboard);
    EXPECT_FALSE(keys->isRegistered());
}

TEST_F(EventDispatcherOrderTest, eventsReachOnlyListenersOfTheirOwnKindUnderASharedId) {
    // IDs form one name space, so a custom event named like a built-in ID is routed to that
    // ID's listeners; each kind still hears only events of its own type.
    fixed(1, "custom_under_mouse_id", "__ge_mouse");
    fixed(1, "after_draw", "director_after_draw");
    auto* mouse = ge::EventListenerMouse::create();
    mouse->onMouseMove = [this](ge::EventMouse*) { heard.push_back("mouse"); };
    // Priority 2 files the mouse listener behind the custom one under the same ID, so both sit in
    // one list and only the kind of event decides who is called.
    dispatcher->addEventListenerWithFixedPriority(mouse, 2);
    auto* keys = ge::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int32_t, ge::Event*) { heard.push_back("key"); };
    dispatcher->addEventListenerWithFixedPriority(keys, 1);
    auto* accel = ge::EventListenerAcceleration::create([this](ge::Acceleration*, ge::Event*) { heard.push_back("accel"); });
    dispatcher->addEventListenerWithFixedPriority(accel, 1);
    auto* focus = ge::EventListenerFocus::create();
    focus->onFocusChanged = [this](ge::ui::Widget*, ge::ui::Widget*) { heard.push_back("focus"); };
    dispatcher->addEventListenerWithFixedPriority(focus, 1);
    auto* touch = ge::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](ge::Touch*, ge::Event*) { heard.push_back("touch"); return false; };
    dispatcher->addEventListenerWithFixedPriority(touch, 2);
    fixed(1, "custom_under_touch_id", "__ge_touch_one_by_one");

    // The heard field holds the labels expected for that name and is separate from the fixture's
    // list. An empty list means the ID has listeners, but none of the custom kind.
    struct Case { const char* name; std::vector<std::string> heard; };
    const Case customs[] = {
        {"__ge_mouse", {"custom_under_mouse_id"}},
        {"__ge_keyboard", {}},
        {"__ge_acceleration", {}},
        {"__ge_focus_event", {}},
        {"__ge_touch_one_by_one", {"custom_under_touch_id"}},
        {"director_after_draw", {"after_draw"}},
    };
    for (const Case& c : customs) {
        dispatch(c.name);
        EXPECT_EQ(heard, c.heard) << c.name;
    }

    // Now the reverse: real input events are sent, and the custom listeners filed under the mouse
    // and touch IDs must stay silent. The list is cleared once, so the five labels appear in the
    // order of sending.
    heard.clear();
    ge::EventMouse move(ge::EventMouse::MouseEventType::kMove);
    dispatcher->dispatchEvent(&move);
    ge::EventKeyboard press(7, true);
    dispatcher->dispatchEvent(&press);
    ge::EventAcceleration sample(ge::Acceleration{});
    dispatcher->dispatchEvent(&sample);
    ge::EventFocus moved(nullptr, nullptr);
    dispatcher->dispatchEvent(&moved);
    dispatchTouches(ge::EventTouch::EventCode::kBegan, {makeTouch(1)});
    EXPECT_EQ(heard, (std::vector<std::string>{"mouse", "key", "accel", "focus", "touch"}));
}

// Switching the dispatcher off inside a callback does not cut short the dispatch in progress,
// whose cleanup still releases l. While it is off, listeners can be registered but events reach
// nobody.
TEST_F(EventDispatcherOrderTest, disabledDispatcherDispatchesNothingAndRunsNoCleanup) {
    ge::EventListenerCustom* l = fixed(1, "l");
    l->retain();
    clearPool();
    auto* remover = ge::EventListenerCustom::create("e", [&](ge::EventCustom*) {
        dispatcher->removeEventListener(l);
        dispatcher->setEnabled(false);
    });
    dispatcher->addEventListenerWithFixedPriority(remover, -1);
    ge::EventCustom event("e");
    dispatcher->dispatchEvent(&event);  // the cleanup of this dispatch still runs
    EXPECT_EQ(l->getReferenceCount(), 1u);
    heard.clear();
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    dispatcher->dispatchCustomEvent("e");
    EXPECT_TRUE(heard.empty());
    dispatcher->setEnabled(true);
    // The remover has to go before the last dispatch. At priority -1 it would run first, remove l
    // again before its turn and disable the dispatcher once more.
    dispatcher->removeEventListener(remover);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"l"}));
    dispatcher->removeEventListener(l);
    l->release();
}

// The stopper at 1 ends the walk before later at 2 and gone at 5 are reached. The count of 1
// afterwards shows that the registry released gone even though the walk never got that far.
TEST_F(EventDispatcherOrderTest, stoppedEventEndsTheWalkAndTheCleanupStillRuns) {
    ge::EventListenerCustom* gone = fixed(5, "gone");
    gone->retain();
    clearPool();
    auto* stopper = ge::EventListenerCustom::create("e", [&](ge::EventCustom* e) {
        heard.push_back("stopper");
        dispatcher->removeEventListener(gone);
        e->stopPropagation();
    });
    dispatcher->addEventListenerWithFixedPriority(stopper, 1);
    fixed(2, "later");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"stopper"}));
    EXPECT_EQ(gone->getReferenceCount(), 1u);
    gone->release();
}

TEST_F(EventDispatcherOrderTest, refusedCallsLeaveTheListenerUnregistered) {
    ge::EventListenerCustom* l = custom("e", "l");
    dispatcher->addEventListenerWithFixedPriority(l, 0);
    EXPECT_FALSE(l->isRegistered());
    dispatcher->addEventListenerWithSceneGraphPriority(l, nullptr);
    EXPECT_FALSE(l->isRegistered());
    // The first valid registration stands and the next two calls are ignored: the priority stays
    // 1, and a single "l" shows that the listener was not filed twice.
    dispatcher->addEventListenerWithFixedPriority(l, 1);
    dispatcher->addEventListenerWithFixedPriority(l, 2);
    dispatcher->addEventListenerWithSceneGraphPriority(l, scene);
    EXPECT_EQ(l->getFixedPriority(), 1);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"l"}));

    // Removed and re-added inside one dispatch.
    ge::EventListenerCustom* x = fixed(3, "x");
    // At priority -1 the juggler runs before x at 3. Its removal takes effect at once but its add
    // is refused, so x is not called and ends up unregistered.
    auto* juggler = ge::EventListenerCustom::create("e", [&](ge::EventCustom*) {
        dispatcher->removeEventListener(x);
        dispatcher->addEventListenerWithFixedPriority(x, 3);
    });
    dispatcher->addEventListenerWithFixedPriority(juggler, -1);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"l"}));
    EXPECT_FALSE(x->isRegistered());
}

TEST_F(EventDispatcherOrderTest, cleanupOfFixedListenersKeepsTheWalkInsideAndInOrder) {
    // Two negatives removed during a dispatch: after the cleanup a stale count would start
    // the walk with the positive listener, or read past the end of the list.
    ge::EventListenerCustom* m2 = fixed(-2, "m2");
    ge::EventListenerCustom* m1 = fixed(-1, "m1");
    auto* remover = ge::EventListenerCustom::create("e", [&](ge::EventCustom*) {
        dispatcher->removeEventListener(m2);
        dispatcher->removeEventListener(m1);
    });
    // At -3 the remover runs before m2 and m1, which are still in the list but no longer called.
    // The cleanup brings the negatives from three down to one.
    dispatcher->addEventListenerWithFixedPriority(remover, -3);
    fixed(4, "p4");
    onNode(scene, "s");
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"s", "p4"}));
    // This leaves no negative listener at all, so the next walk must begin with the scene's
    // listener and still end with p4.
    dispatcher->removeEventListener(remover);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"s", "p4"}));
}

} // namespace
