// Touch dispatch: one-by-one claims and swallowing, then the all-at-once stage with the
// touches nobody swallowed; stale claims are forgotten when a touch ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/EventListenerTouch.h"
#include "base/RefPtr.h"
#include "engine/base/EventTestSupport.h"

using namespace getest;

namespace {

using Code = ge::EventTouch::EventCode;

// Drives touches through the event dispatcher and compares the complete list of what the listeners
// heard, so a call that is missing, extra or out of order fails the test. Listeners append to the
// shared heard list; the one-by-one kind comes first, front-most node first, and whatever none of
// them swallowed then goes to the all-at-once kind. The order of the addOnFront calls matters,
// because each one puts its listener in front of those added before.
class TouchDispatchTest : public RunningSceneTestBase {
protected:
    // A one-by-one listener that records "<label>:<phase><touch id>" and claims when asked.
    ge::EventListenerTouchOneByOne* oneByOne(const std::string& label, bool claims, bool swallows) {
        auto* l = ge::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The label and the claim flag are captured by copy because the callback runs long after
        // this helper has returned. The returned value is the claim, which decides whether the
        // later phases of the same touch reach this listener.
        l->onTouchBegan = [this, label, claims](ge::Touch* t, ge::Event*) {
            heard.push_back(label + ":b" + std::to_string(t->getId()));
            return claims;
        };
        l->onTouchMoved = [this, label](ge::Touch* t, ge::Event*) { heard.push_back(label + ":m" + std::to_string(t->getId())); };
        l->onTouchEnded = [this, label](ge::Touch* t, ge::Event*) { heard.push_back(label + ":e" + std::to_string(t->getId())); };
        l->onTouchCancelled = [this, label](ge::Touch* t, ge::Event*) {
            heard.push_back(label + ":c" + std::to_string(t->getId()));
        };
        return l;
    }
    ge::EventListenerTouchAllAtOnce* allAtOnce(const std::string& label) {
        auto* l = ge::EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. All ids of a call are joined into a single entry, so
        // began with touches 1 and 2 would be heard as "all:b12", while two separate calls would
        // leave two entries.
        auto record = [this, label](const char* phase) {
            return [this, label, phase](const std::vector<ge::Touch*>& touches, ge::Event*) {
                std::string ids;
                for (ge::Touch* t : touches) ids += std::to_string(t->getId());
                heard.push_back(label + ":" + phase + ids);
            };
        };
        l->onTouchesBegan = record("b");
        l->onTouchesMoved = record("m");
        l->onTouchesEnded = record("e");
        l->onTouchesCancelled = record("c");
        return l;
    }
    // Front-most first: later siblings are drawn later.
    ge::Node* front() {
        // The new node becomes the scene's latest child, which puts it in front of the nodes made
        // by earlier calls.
        ge::Node* n = ge::Node::create();
        scene->addChild(n);
        return n;
    }
    void addOnFront(ge::EventListener* l) { dispatcher->addEventListenerWithSceneGraphPriority(l, front()); }
};

TEST_F(TouchDispatchTest, frontMostClaimAndSwallowHidesTheTouchFromEveryoneElse) {
    // Registered first and yet never heard here: the all-at-once stage comes after the one-by-one
    // stage, whatever the order of registration.
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    addOnFront(oneByOne("back", true, false));
    addOnFront(oneByOne("front", true, true));
    ge::Touch* t = makeTouch(0);
    // The same Touch object goes through the three phases because a claim is tied to that object.
    // A new one for each phase would arrive unclaimed.
    for (Code code : {Code::kBegan, Code::kMoved, Code::kEnded}) dispatchTouches(code, {t});
    EXPECT_EQ(heard, (std::vector<std::string>{"front:b0", "front:m0", "front:e0"}));
}

TEST_F(TouchDispatchTest, claimWithoutSwallowLetsTheOthersAndAllAtOnceHaveIt) {
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    addOnFront(oneByOne("back", false, false));
    addOnFront(oneByOne("front", true, false));
    ge::Touch* t = makeTouch(0);
    for (Code code : {Code::kBegan, Code::kMoved, Code::kEnded}) dispatchTouches(code, {t});
    // "front" claims without swallowing, so "back" is still offered the began. It refuses, and
    // therefore hears neither moved nor ended, while "all" gets the three phases because nothing
    // was swallowed.
    EXPECT_EQ(heard, (std::vector<std::string>{"front:b0", "back:b0", "all:b0", "front:m0", "all:m0", "front:e0",
                                               "all:e0"}));
}

TEST_F(TouchDispatchTest, allAtOnceGetsOnlyTheTouchesNotSwallowed) {
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    auto* picky = ge::EventListenerTouchOneByOne::create();
    picky->setSwallowTouches(true);
    // Claims touch 0 only. With swallowing on, that touch is taken out of the set, and the
    // all-at-once listener gets the remaining touch 1 in its one call.
    picky->onTouchBegan = [](ge::Touch* t, ge::Event*) { return t->getId() == 0; };
    addOnFront(picky);
    dispatchTouches(Code::kBegan, {makeTouch(0), makeTouch(1)});
    EXPECT_EQ(heard, (std::vector<std::string>{"all:b1"}));
}

TEST_F(TouchDispatchTest, touchesAreProcessedTouchByTouch) {
    addOnFront(oneByOne("B", false, false));
    addOnFront(oneByOne("A", false, false));
    dispatchTouches(Code::kBegan, {makeTouch(1), makeTouch(2)});
    // The outer loop runs over touches and the inner one over listeners: A and B both hear touch 1
    // before either hears touch 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"A:b1", "B:b1", "A:b2", "B:b2"}));
}

TEST_F(TouchDispatchTest, movedOfAnUnclaimedTouchReachesOnlyAllAtOnce) {
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    // Swallowing is on but has no effect here: without a claim from a began, the listener is not
    // offered the moved at all and so cannot hide it.
    addOnFront(oneByOne("one", false, true));
    dispatchTouches(Code::kMoved, {makeTouch(4)});
    EXPECT_EQ(heard, (std::vector<std::string>{"all:m4"}));
}

TEST_F(TouchDispatchTest, onlyOneByOneListenersStillStopAtTheSwallower) {
    addOnFront(oneByOne("back", true, false));
    addOnFront(oneByOne("front", true, true));
    // With no all-at-once listener registered, the swallow must still end the walk over the
    // one-by-one listeners. "back" would have claimed the touch and been heard.
    dispatchTouches(Code::kBegan, {makeTouch(0)});
    EXPECT_EQ(heard, (std::vector<std::string>{"front:b0"}));
}

TEST_F(TouchDispatchTest, selfRemovalInBeganNeitherClaimsNorSwallows) {
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    addOnFront(oneByOne("back", false, false));
    auto* leaver = ge::EventListenerTouchOneByOne::create();
    leaver->setSwallowTouches(true);
    leaver->onTouchBegan = [&](ge::Touch*, ge::Event*) {
        heard.push_back("leaver");
        // The listener removes itself while its own callback is running, and is used again on the
        // next line, so the object has to outlive its registration at least until the callback
        // returns.
        dispatcher->removeEventListener(leaver);
        EXPECT_TRUE(leaver->getClaimedTouches().empty());
        return true;
    };
    addOnFront(leaver);
    dispatchTouches(Code::kBegan, {makeTouch(0)});
    // The returned true and the swallow flag count for nothing once the listener is no longer
    // registered: touch 0 goes on to "back" and then to "all".
    EXPECT_EQ(heard, (std::vector<std::string>{"leaver", "back:b0", "all:b0"}));
}

TEST_F(TouchDispatchTest, stopInBeganEndsAllProcessingOfTheEvent) {
    dispatcher->addEventListenerWithFixedPriority(allAtOnce("all"), 1);
    addOnFront(oneByOne("back", true, false));
    auto* stopper = ge::EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [&](ge::Touch* t, ge::Event* e) {
        heard.push_back("stop" + std::to_string(t->getId()));
        // Ends the whole event, not just this touch: "back" does not hear touch 0, touch 1 is not
        // offered to anyone, and the all-at-once stage is skipped. Returning false rules out a
        // claim as the reason for the silence.
        e->stopPropagation();
        return false;
    };
    addOnFront(stopper);
    dispatchTouches(Code::kBegan, {makeTouch(0), makeTouch(1)});
    EXPECT_EQ(heard, (std::vector<std::string>{"stop0"}));
}

TEST_F(TouchDispatchTest, currentTargetIsTheListenersNode) {
    auto* l = ge::EventListenerTouchOneByOne::create();
    ge::Node* seen = nullptr;
    l->onTouchBegan = [&](ge::Touch*, ge::Event* e) {
        // The target is read during the callback, because it belongs to the delivery that is in
        // progress.
        seen = e->getCurrentTarget();
        return false;
    };
    ge::Node* node = front();
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    dispatchTouches(Code::kBegan, {makeTouch(0)});
    EXPECT_EQ(seen, node);
}

TEST_F(TouchDispatchTest, endedForgetsTheTouchEvenForAPausedClaimant) {
    ge::EventListenerTouchOneByOne* l = oneByOne("l", true, false);
    ge::Node* node = front();
    dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    ge::Touch* t = makeTouch(0);
    dispatchTouches(Code::kBegan, {t});
    // The began left exactly one claim, so the empty list checked further down is the work of the
    // ended phase.
    EXPECT_EQ(l->getClaimedTouches().size(), 1u);
    dispatcher->pauseEventListenersForTarget(node);
    dispatchTouches(Code::kEnded, {t});
    // Paused: not told, but the claim is gone, so a new touch at this address is not claimed.
    EXPECT_TRUE(l->getClaimedTouches().empty());
    // Resumed before the moved is sent, so that the silence afterwards comes from the missing
    // claim and not from the pause.
    dispatcher->resumeEventListenersForTarget(node);
    // Drops the "l:b0" recorded by the began, which leaves the list empty unless the moved is
    // delivered.
    heard.clear();
    dispatchTouches(Code::kMoved, {t});
    EXPECT_TRUE(heard.empty());
}

TEST_F(TouchDispatchTest, disabledListenerIsSkippedAndEnabledOneHearsItsClaims) {
    ge::EventListenerTouchOneByOne* l = oneByOne("l", true, false);
    addOnFront(l);
    ge::Touch* t = makeTouch(0);
    // A began sent while the listener is disabled creates no claim, so the moved that follows goes
    // unheard although the listener is enabled by then.
    l->setEnabled(false);
    dispatchTouches(Code::kBegan, {t});
    l->setEnabled(true);
    dispatchTouches(Code::kMoved, {t});
    EXPECT_TRUE(heard.empty());
    // A second began, now heard, makes the claim that lets the cancelled through. Cancelling drops
    // the claim just as ending does.
    dispatchTouches(Code::kBegan, {t});
    dispatchTouches(Code::kCancelled, {t});
    EXPECT_EQ(heard, (std::vector<std::string>{"l:b0", "l:c0"}));
    EXPECT_TRUE(l->getClaimedTouches().empty());
}

// A re-sort moves the listeners into their new order: ones only the dispatcher holds all
// survive it and are heard in the order the nodes are now drawn.
TEST_F(TouchDispatchTest, reorderedNodesResortListenersThatOnlyTheDispatcherHolds) {
    std::vector<ge::Node*> nodes;
    std::vector<ge::WeakRef<ge::EventListener>> watches;
    for (const char* label : {"a", "b", "c"}) {
        ge::EventListenerTouchOneByOne* l = oneByOne(label, false, false);
        // Weak references watch the listeners without keeping them alive, so they show whether the
        // dispatcher still does.
        watches.emplace_back(l);
        nodes.push_back(front());
        dispatcher->addEventListenerWithSceneGraphPriority(l, nodes.back());
    }
    // Releases what the pool still holds. From here a listener dropped during the re-sort would be
    // destroyed, and its watch would turn null.
    clearPool();
    ge::Touch* t = makeTouch(0);
    dispatchTouches(Code::kBegan, {t});
    EXPECT_EQ(heard, (std::vector<std::string>{"c:b0", "b:b0", "a:b0"}));
    heard.clear();
    // Only the draw order of the nodes changes and no listener is registered again, so the
    // dispatcher has to notice this by itself. With c at -2, b at -1 and a left as it was, a is
    // now in front and is heard first.
    nodes[2]->setLocalZOrder(-2);
    nodes[1]->setLocalZOrder(-1);
    dispatchTouches(Code::kBegan, {t});
    EXPECT_EQ(heard, (std::vector<std::string>{"a:b0", "b:b0", "c:b0"}));
    for (const auto& watch : watches) EXPECT_NE(watch.get(), nullptr);
}

} // namespace
