// Listener kinds: which are available, what their wrappers call, what a clone copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerFocus.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Tests listeners mostly without a dispatcher: they are created, given callbacks, and driven by
// calling the wrapper from getOnEvent directly with an event built on the stack. That isolates
// what each kind decides for itself, namely whether it is available, which callback an event
// reaches and what a clone takes over. Listeners made here are autoreleased, so the fixture's pool
// clearing frees them unless a test does so earlier.
class EventListenerTest : public DirectorTestBase {};

TEST_F(EventListenerTest, availabilityFollowsTheCallbacksSet) {
    auto noop2 = [](ge::Touch*, ge::Event*) {};
    auto noopAll = [](const std::vector<ge::Touch*>&, ge::Event*) {};
    struct Case {
        const char* what;
        // A factory rather than a ready listener, so that each one is built inside the loop and
        // kinds with different types fit one table.
        std::function<ge::EventListener*()> make;
        bool available;
    };
    const std::vector<Case> cases = {
        {"one-by-one without began", [&] {
             auto* l = ge::EventListenerTouchOneByOne::create();
             // Every callback except began is set, which shows that began alone decides
             // availability for this kind.
             l->onTouchMoved = l->onTouchEnded = l->onTouchCancelled = noop2;
             return l;
         }, false},
        {"one-by-one with began", [&] {
             auto* l = ge::EventListenerTouchOneByOne::create();
             l->onTouchBegan = [](ge::Touch*, ge::Event*) { return true; };
             return l;
         }, true},
        {"all-at-once empty", [&] { return ge::EventListenerTouchAllAtOnce::create(); }, false},
        {"all-at-once with only ended", [&] {
             auto* l = ge::EventListenerTouchAllAtOnce::create();
             l->onTouchesEnded = noopAll;
             return l;
         }, true},
        {"keyboard empty", [&] { return ge::EventListenerKeyboard::create(); }, false},
        {"keyboard released only", [&] {
             auto* l = ge::EventListenerKeyboard::create();
             l->onKeyReleased = [](int32_t, ge::Event*) {};
             return l;
         }, true},
        {"mouse empty", [&] { return ge::EventListenerMouse::create(); }, true},
        {"acceleration", [&] { return ge::EventListenerAcceleration::create([](ge::Acceleration*, ge::Event*) {}); }, true},
        {"focus empty", [&] { return ge::EventListenerFocus::create(); }, false},
        {"custom with empty callback", [&] { return ge::EventListenerCustom::create("x", nullptr); }, false},
        {"custom with callback", [&] { return ge::EventListenerCustom::create("x", [](ge::EventCustom*) {}); }, true},
    };
    for (const Case& c : cases) {
        ge::EventListener* l = c.make();
        ASSERT_NE(l, nullptr) << c.what;
        EXPECT_EQ(l->checkAvailable(), c.available) << c.what;
        // Whatever its availability, a new listener starts paused, enabled and unregistered.
        EXPECT_TRUE(l->isPaused()) << c.what;
        EXPECT_TRUE(l->isEnabled()) << c.what;
        EXPECT_FALSE(l->isRegistered()) << c.what;
    }
}

TEST_F(EventListenerTest, listenerIdsAndTypes) {
    EXPECT_EQ(ge::EventListenerTouchOneByOne::create()->getListenerID(), "__ge_touch_one_by_one");
    EXPECT_EQ(ge::EventListenerTouchAllAtOnce::create()->getListenerID(), "__ge_touch_all_at_once");
    EXPECT_EQ(ge::EventListenerKeyboard::create()->getListenerID(), "__ge_keyboard");
    EXPECT_EQ(ge::EventListenerMouse::create()->getType(), ge::EventListener::Type::kMouse);
    EXPECT_EQ(ge::EventListenerMouse::create()->getListenerID(), "__ge_mouse");
    EXPECT_EQ(ge::EventListenerFocus::create()->getListenerID(), "__ge_focus_event");
    // A null callback still yields a listener object with its ID, as it does for the custom kind
    // below; availability is a separate question answered by checkAvailable.
    EXPECT_EQ(ge::EventListenerAcceleration::create(nullptr)->getListenerID(), "__ge_acceleration");
    // A custom listener's ID is the event name it was given, whereas the other kinds tested here
    // have a fixed one.
    EXPECT_EQ(ge::EventListenerCustom::create("x", nullptr)->getListenerID(), "x");
}

TEST_F(EventListenerTest, keyboardWithOnlyReleasedIgnoresPresses) {
    std::vector<int> released;
    auto* l = ge::EventListenerKeyboard::create();
    l->onKeyReleased = [&](int32_t key, ge::Event*) { released.push_back(key); };
    ge::EventKeyboard press(18, true), release(18, false);
    // No pressed callback is set, so the wrapper has to skip the press instead of calling an empty
    // function. Only the release adds 18 to the list.
    l->getOnEvent()(&press);
    l->getOnEvent()(&release);
    EXPECT_EQ(released, (std::vector<int>{18}));
}

TEST_F(EventListenerTest, mouseCallsByEventTypeAndNothingForNoneOrUnknown) {
    std::vector<std::string> calls;
    auto* l = ge::EventListenerMouse::create();
    l->onMouseDown = [&](ge::EventMouse*) { calls.push_back("down"); };
    l->onMouseUp = [&](ge::EventMouse*) { calls.push_back("up"); };
    l->onMouseMove = [&](ge::EventMouse*) { calls.push_back("move"); };
    l->onMouseScroll = [&](ge::EventMouse*) { calls.push_back("scroll"); };
    // Six type values go in and four calls come out, so two of the values must reach no callback.
    // The order of the result also ties each of the others to its own callback.
    for (int type : {0, 1, 2, 3, 4, 5}) {
        ge::EventMouse event(static_cast<ge::EventMouse::MouseEventType>(type));
        l->getOnEvent()(&event);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up", "move", "scroll"}));
}

TEST_F(EventListenerTest, cloneCopiesCallbacksAndClaimsButStartsUnregistered) {
    auto* l = ge::EventListenerTouchOneByOne::create();
    int began = 0;
    // The increment both counts the call and makes the result true: the first call gives 1 > 0.
    l->onTouchBegan = [&](ge::Touch*, ge::Event*) { return ++began > 0; };
    l->setSwallowTouches(true);
    l->setEnabled(false);
    // A made-up address is enough because the test compares the pointer and never follows it.
    auto* touch = reinterpret_cast<ge::Touch*>(0x40);
    // The getter gives read-only access, so the cast is what lets the test plant a claim without
    // dispatching a touch.
    const_cast<std::vector<ge::Touch*>&>(l->getClaimedTouches()).push_back(touch);
    ge::EventListenerTouchOneByOne* copy = l->clone();
    ASSERT_NE(copy, l);
    EXPECT_EQ(copy->getClaimedTouches(), (std::vector<ge::Touch*>{touch}));
    EXPECT_TRUE(copy->isSwallowTouches());
    // The source was disabled above, so this shows that the enabled flag is not carried over,
    // while the swallow flag and the claimed touches are.
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(copy->isPaused());
    // The copied callback refers to the same local counter as the original, so calling it through
    // the clone raises began to 1.
    EXPECT_TRUE(copy->onTouchBegan(nullptr, nullptr));
    EXPECT_EQ(began, 1);

    std::string heard;
    // Names are appended, so a callback run twice would give "xx" and fail the comparison.
    auto* custom = ge::EventListenerCustom::create("x", [&](ge::EventCustom* e) { heard += e->getEventName(); });
    ge::EventListenerCustom* customCopy = custom->clone();
    EXPECT_EQ(customCopy->getListenerID(), "x");
    ge::EventCustom event("x");
    customCopy->getOnEvent()(&event);
    EXPECT_EQ(heard, "x");
}

TEST_F(EventListenerTest, unregisteredListenerIsFreedWithThePool) {
    struct Probe : ge::EventListenerKeyboard {
        // Follows the usual create() steps of new, init and autorelease. The flag's address is
        // stored before the object can die, because the destructor writes through it without a
        // check.
        static Probe* make(bool* freed) {
            auto* p = new Probe();
            p->freed = freed;
            p->init();
            p->autorelease();
            return p;
        }
        ~Probe() override { *freed = true; }
        bool* freed = nullptr;
    };
    bool freed = false;
    Probe::make(&freed);
    // The listener was never registered, so the pool's reference is the only one and clearing the
    // pool destroys it.
    clearPool();
    EXPECT_TRUE(freed);
}

} // namespace
