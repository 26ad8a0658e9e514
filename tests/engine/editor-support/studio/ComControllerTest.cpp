// The controller component and its input switches: which listeners exist, at which priority,
// what reaches the hooks, and that a repeated switch changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/Acceleration.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventAcceleration.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListener.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/GEAccelerometerDispatcher.h"
#include "platform/host/MotionManager.h"
#include "studio/ComController.h"

namespace comcontroller_test {

// Stands in for a real controller: every overridden hook adds one line of text to calls, and the
// accessors expose the listener pointers held by the base class. Tests compare calls as a whole
// vector, so an extra, missing or misplaced delivery fails just as a wrong one does.
class Recorder : public studio::ComController {
public:
    // Hands the only reference to the autorelease pool, so a controller that nobody else retains
    // lives until the pool is cleared, in TearDown at the latest.
    static Recorder* create() {
        auto* r = new Recorder();
        r->autorelease();
        return r;
    }
    void update(float) override { calls.push_back("update"); }
    void onAcceleration(ge::Acceleration*, ge::Event*) override { calls.push_back("acceleration"); }
    void onKeyPressed(int32_t key, ge::Event*) override { calls.push_back("pressed " + std::to_string(key)); }
    void onKeyReleased(int32_t key, ge::Event*) override { calls.push_back("released " + std::to_string(key)); }
    // Writes a different text from onTouchesBegan, so calls shows which of the two touch modes
    // delivered the event.
    bool onTouchBegan(ge::Touch*, ge::Event*) override {
        calls.push_back("touch began");
        return true;
    }
    void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event*) override {
        calls.push_back("touches began " + std::to_string(touches.size()));
    }

    ge::EventListener* touch() const { return touchListener; }
    ge::EventListener* keyboard() const { return keyboardListener; }
    ge::EventListener* accelerometer() const { return accelerometerListener; }

    std::vector<std::string> calls;
};

} // namespace comcontroller_test

class ComControllerTest : public ::testing::Test {
protected:
    // The director turns its dispatcher on with a view; there is none here.
    void SetUp() override { dispatcher()->setEnabled(true); }
    // Undoes the process-wide state a test leaves behind. The pool is cleared before the two
    // accelerometer singletons go, so autoreleased controllers are let go while those still exist.
    void TearDown() override {
        dispatcher()->setEnabled(false);
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        host::MotionManager::shared().reset();
        ge::GEAccelerometerDispatcher::destroyInstance();
    }
    static ge::EventDispatcher* dispatcher() { return ge::Director::getInstance()->getEventDispatcher(); }
    // Sends one finger, id 1 at (5, 5), straight through the dispatcher. The hooks have run by the
    // time this returns, so calls can be checked at once, and the finger is released only after
    // the dispatch.
    static void touch(ge::EventTouch::EventCode code = ge::EventTouch::EventCode::kBegan) {
        ge::Touch* finger = new ge::Touch();
        finger->setTouchInfo(1, 5, 5);
        ge::EventTouch event;
        event.setEventCode(code);
        event.setTouches({finger});
        dispatcher()->dispatchEvent(&event);
        finger->release();
    }
};

// Mode 1 registers a one-by-one listener and mode 0 an all-at-once one. The mode and the priority
// are changed while touch is on, which has to replace the listener rather than add a second.
TEST_F(ComControllerTest, touchModeChangeLeavesExactlyOneAllAtOnceListener) {
    comcontroller_test::Recorder* controller = comcontroller_test::Recorder::create();
    EXPECT_EQ("GEComController", controller->getName());
    EXPECT_EQ(-1, controller->getTouchPriority());
    controller->setTouchMode(1);
    controller->setTouchEnabled(true);
    ge::EventListener* first = controller->touch();
    ASSERT_NE(nullptr, first);
    // The mode change makes the controller drop this listener. The extra reference keeps the
    // object alive so that isRegistered can still be asked afterwards; it is given back below.
    first->retain();
    EXPECT_EQ(ge::EventListener::Type::kTouchOneByOne, first->getType());
    touch();
    controller->setTouchMode(0);
    ge::EventListener* second = controller->touch();
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(first->isRegistered()) << "the one-by-one listener is gone";
    EXPECT_EQ(ge::EventListener::Type::kTouchAllAtOnce, second->getType());
    EXPECT_TRUE(second->isRegistered());
    EXPECT_EQ(-1, second->getFixedPriority());
    touch();
    // One touch was sent in each mode. Had the one-by-one listener stayed registered, the second
    // touch would have added another "touch began". The 1 is the number of touches in the vector.
    EXPECT_EQ((std::vector<std::string>{"touch began", "touches began 1"}), controller->calls);
    first->release();

    // The listener is fetched again after the change, since a pointer taken before it may no
    // longer be the controller's.
    controller->setTouchPriority(-5);
    EXPECT_EQ(-5, controller->touch()->getFixedPriority()) << "re-registered at the new priority";
    controller->setTouchEnabled(false);
    EXPECT_EQ(nullptr, controller->touch());
    // Emptied first, so that any entry found below can only come from the touch sent after
    // switching off.
    controller->calls.clear();
    touch();
    EXPECT_TRUE(controller->calls.empty());
}

TEST_F(ComControllerTest, keyboardAndAccelerometerListenAtMinusOne) {
    comcontroller_test::Recorder* controller = comcontroller_test::Recorder::create();
    controller->setKeypadEnabled(true);
    controller->setAccelerometerEnabled(true);
    ASSERT_NE(nullptr, controller->keyboard());
    ASSERT_NE(nullptr, controller->accelerometer());
    EXPECT_EQ(-1, controller->keyboard()->getFixedPriority());
    EXPECT_EQ(-1, controller->accelerometer()->getFixedPriority());
    EXPECT_TRUE(host::MotionManager::shared().isAccelerometerActive());
    // Both events carry key 7 and differ only in the pressed flag, which selects the hook: true
    // gives "pressed 7", false gives "released 7".
    ge::EventKeyboard down(7, true), up(7, false);
    dispatcher()->dispatchEvent(&down);
    dispatcher()->dispatchEvent(&up);
    // The recorder ignores the values, so a default sample is enough to show that the event
    // arrives.
    ge::Acceleration sample;
    ge::EventAcceleration shake(sample);
    dispatcher()->dispatchEvent(&shake);
    EXPECT_EQ((std::vector<std::string>{"pressed 7", "released 7", "acceleration"}), controller->calls);

    // Switching off has to clear the listener pointers and, for the accelerometer, stop the device
    // as well.
    controller->setKeypadEnabled(false);
    controller->setAccelerometerEnabled(false);
    EXPECT_EQ(nullptr, controller->keyboard());
    EXPECT_EQ(nullptr, controller->accelerometer());
    EXPECT_FALSE(host::MotionManager::shared().isAccelerometerActive());
}

// The device state serves as the probe: it is put by hand into the opposite of what the switch
// asks for, so a repeated switch that still reached the device would show.
TEST_F(ComControllerTest, repeatedAccelerometerSwitchLeavesTheDeviceAlone) {
    host::MotionManager& motion = host::MotionManager::shared();
    // Started past the controller, whose own stored switch is still off.
    motion.startAccelerometerUpdates([](const host::AccelerometerSample&) {});
    comcontroller_test::Recorder* controller = comcontroller_test::Recorder::create();
    controller->setAccelerometerEnabled(false);
    EXPECT_TRUE(motion.isAccelerometerActive()) << "off was already stored: the device is not told";
    // This first real change stores "on" and starts the device. The device is then stopped behind
    // the controller's back, and the second "on" must not start it again.
    controller->setAccelerometerEnabled(true);
    motion.stopAccelerometerUpdates();
    controller->setAccelerometerEnabled(true);
    EXPECT_FALSE(motion.isAccelerometerActive()) << "on was already stored";
}

TEST_F(ComControllerTest, attachingSchedulesTheOwnersUpdateAndDestructionUnregisters) {
    ge::Node* owner = ge::Node::create();
    // No scene is running here, so the owner is entered by hand; the scheduler step below then
    // reaches its component.
    owner->onEnter();
    comcontroller_test::Recorder* controller = comcontroller_test::Recorder::create();
    ASSERT_TRUE(owner->addComponent(controller));
    ge::Director::getInstance()->getScheduler()->update(0.1f);
    EXPECT_EQ((std::vector<std::string>{"update"}), controller->calls) << "stepped through the owner";
    controller->setKeypadEnabled(true);
    // Retained because the controller is about to be destroyed and its listener is still
    // questioned afterwards.
    ge::EventListener* keys = controller->keyboard();
    keys->retain();
    // Removing the component drops the owner's reference and clearing the pool drops the one from
    // create, which together destroy the controller. Neither controller nor owner may be used
    // after this.
    owner->onExit();
    owner->removeAllComponents();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(keys->isRegistered()) << "a destroyed controller hears nothing";
    keys->release();
}
