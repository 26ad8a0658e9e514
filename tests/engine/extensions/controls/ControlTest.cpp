// Extension control base: target-action lists per event bit, their removal rules, the report to
// a scripted control's engine, the flags and state, and the touch listener subclasses inherit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/EventListenerTouch.h"
#include "engine/base/EventTestSupport.h"
#include "engine/base/FakeScriptEngine.h"
#include "extensions/controls/Control.h"

using namespace getest;

namespace {

using ge::extension::Control;
using Ev = ge::extension::Control::EventType;

// Records "<label>:<event>" for each action it receives.
class ControlActionRecorder : public ge::Ref {
public:
    // The list belongs to the fixture and is only pointed to. Several recorders can share it,
    // which puts the calls of different targets into one order.
    explicit ControlActionRecorder(std::vector<std::string>* heard) : heard(heard) {}
    void first(ge::Ref* sender, Ev event) { note("first", sender, event); }
    void second(ge::Ref* sender, Ev event) { note("second", sender, event); }
    void note(const char* label, ge::Ref* sender, Ev event) {
        lastSender = sender;
        heard->push_back(std::string(label) + ":" + std::to_string(static_cast<int>(event)));
        // Runs after the entry is written, so a callback that changes the lists or releases the
        // control cannot lose the record. An empty callback is skipped.
        if (onAction) onAction();
    }
    std::vector<std::string>* heard;
    ge::Ref* lastSender = nullptr;
    std::function<void()> onAction;
};

// Counts the layout hook and claims touches when asked, to show the virtual slots are reached.
class ClaimingControl : public Control {
public:
    static ClaimingControl* create(bool claims) {
        auto* c = new ClaimingControl();
        // Set before init, so the control is complete by the time init calls into the overrides.
        c->claims = claims;
        c->init();
        c->autorelease();
        return c;
    }
    void needsLayout() override { layouts++; }
    // The answer decides what follows: phases reads "b" when the touch is refused and "bme" when
    // it is claimed, moved and lifted.
    bool onTouchBegan(ge::Touch*, ge::Event*) override {
        phases += "b";
        return claims;
    }
    void onTouchMoved(ge::Touch*, ge::Event*) override { phases += "m"; }
    void onTouchEnded(ge::Touch*, ge::Event*) override { phases += "e"; }
    void onTouchCancelled(ge::Touch*, ge::Event*) override { phases += "c"; }
    bool claims = false;
    int layouts = 0;
    std::string phases;
};

class ControlTest : public RunningSceneTestBase {
protected:
    void SetUp() override {
        RunningSceneTestBase::SetUp();
        // The recorder lives on the heap with one reference held by the fixture, which TearDown
        // gives back before the base class cleans up.
        recorder = new ControlActionRecorder(&heard);
    }
    void TearDown() override {
        recorder->release();
        RunningSceneTestBase::TearDown();
    }
    ControlActionRecorder* recorder = nullptr;
};

// Registration and removal use the same constants, since a removal finds its entries by comparing
// the action.
const auto kFirst = GE_CONTROL_SELECTOR(ControlActionRecorder::first);
const auto kSecond = GE_CONTROL_SELECTOR(ControlActionRecorder::second);

TEST_F(ControlTest, valueChangedRunsEachInvocationOnceInRegistrationOrder) {
    Control* control = Control::create();
    ASSERT_NE(control, nullptr);
    // second is registered ahead of first, so the result shows the order of registration. The
    // TOUCH_DOWN entry must stay silent.
    control->addTargetWithActionForControlEvents(recorder, kSecond, Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::TOUCH_DOWN);
    control->sendActionsForControlEvents(static_cast<Ev>(256));
    EXPECT_EQ(heard, (std::vector<std::string>{"second:256", "first:256"}));
    EXPECT_EQ(recorder->lastSender, control);
}

TEST_F(ControlTest, anActionWhoseTargetIsGoneIsSkipped) {
    Control* control = Control::create();
    auto* gone = new ControlActionRecorder(&heard);
    control->addTargetWithActionForControlEvents(gone, kSecond, Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
    // Gives up the test's only reference. Registering must not have kept the target alive, because
    // its action is expected not to run.
    gone->release();
    control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:256"}));
}

TEST_F(ControlTest, aMaskOfSeveralBitsRegistersAndRunsEachBitOnItsOwn) {
    Control* control = Control::create();
    // TOUCH_DOWN is bit 0 and TOUCH_UP_INSIDE bit 5, so this one call makes two entries, each
    // carrying its own single event.
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::TOUCH_DOWN | Ev::TOUCH_UP_INSIDE);
    EXPECT_EQ(control->getInvocations(Ev::TOUCH_DOWN).size(), 1u);
    EXPECT_EQ(control->getInvocations(Ev::TOUCH_UP_INSIDE).size(), 1u);
    EXPECT_EQ(control->getInvocations(Ev::TOUCH_UP_INSIDE).at(0)->getControlEvent(), Ev::TOUCH_UP_INSIDE);
    // Bits past the ninth event are no events.
    control->addTargetWithActionForControlEvents(recorder, kSecond, static_cast<Ev>(1 << 9));
    // The action gets the single bit, 1 and then 32, not the mask of 545. Bit 9 yields nothing
    // although an action was offered for it above.
    control->sendActionsForControlEvents(static_cast<Ev>((1 << 0) | (1 << 5) | (1 << 9)));
    EXPECT_EQ(heard, (std::vector<std::string>{"first:1", "first:32"}));
}

TEST_F(ControlTest, scriptedControlReportsTheWholeMaskOncePerBit) {
    struct Case {
        const char* what;
        int engineKind;
        // The mask that is sent, and also the value each report must carry: 257 has two bits, so
        // it is reported twice, each time as 257. Native actions differ, as they get one bit at a
        // time.
        int mask;
        size_t reports;
    };
    const Case cases[] = {
        {"Lua, one bit, no native handler", 1, 256, 1},
        {"Lua, two bits", 1, 256 | 1, 2},
        {"not Lua", 2, 256 | 1, 0},
    };
    for (const Case& c : cases) {
        InstalledEngine engine(c.engineKind);
        Control* control = Control::create();
        ASSERT_NE(control, nullptr);
        control->sendActionsForControlEvents(static_cast<Ev>(c.mask));
        std::vector<getest::RecordedEvent> reports;
        // Only control events count here; anything else the engine recorded is left aside.
        for (const auto& e : engine->events) {
            if (e.type == ge::kControlEvent) reports.push_back(e);
        }
        ASSERT_EQ(reports.size(), c.reports) << c.what;
        for (const auto& r : reports) {
            EXPECT_EQ(r.nativeObject, control) << c.what;
            EXPECT_EQ(r.value, c.mask) << c.what;
        }
        // Frees this row's control while its engine is still installed, as the engine goes away at
        // the end of the loop body.
        clearPool();
    }
}

TEST_F(ControlTest, duplicateRegistrationsRunTwiceAndGoTogether) {
    Control* control = Control::create();
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(recorder, kSecond, Ev::VALUE_CHANGED);
    control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:256", "first:256", "second:256"}));

    heard.clear();
    // One removal takes out both equal entries, so registrations are not counted against removals.
    control->removeTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
    control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
    EXPECT_EQ(heard, (std::vector<std::string>{"second:256"}));
}

TEST_F(ControlTest, removalMatchesAnyTargetOrActionLeftOut) {
    auto* other = new ControlActionRecorder(&heard);
    // A null target or an empty action matches anything. left lists what is still heard, in
    // registration order.
    struct Case {
        const char* what;
        ge::Ref* target;
        ge::extension::ControlHandler action;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"null target, empty action: all", nullptr, nullptr, {}},
        {"this target, any action", recorder, nullptr, {"first:256"}},  // other's first stays
        {"any target, this action", nullptr, kFirst, {"second:256"}},
        {"target and action", other, kFirst, {"first:256", "second:256"}},
    };
    for (const Case& c : cases) {
        Control* control = Control::create();
        // Each row starts from recorder first, other first, recorder second. The entries in heard
        // do not name the target, so the rows are told apart by which of these three remain.
        control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
        control->addTargetWithActionForControlEvents(other, kFirst, Ev::VALUE_CHANGED);
        control->addTargetWithActionForControlEvents(recorder, kSecond, Ev::VALUE_CHANGED);
        control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::TOUCH_DOWN);
        control->removeTargetWithActionForControlEvents(c.target, c.action, Ev::VALUE_CHANGED);
        heard.clear();
        control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
        EXPECT_EQ(heard, c.left) << c.what;
        // The removal names VALUE_CHANGED alone, so the TOUCH_DOWN entry must survive even the row
        // that matches everything.
        EXPECT_EQ(control->getInvocations(Ev::TOUCH_DOWN).size(), 1u) << c.what << ": other events untouched";
    }
    // Released after the loop, because the rows hold a plain pointer to it.
    other->release();
}

TEST_F(ControlTest, handlersMayChangeTheListsAndDropTheControlWhileItSends) {
    Control* control = Control::create();
    // Taken before the pool is emptied; the other way round the control would be destroyed there.
    control->retain();
    clearPool();  // the test's reference is now the only one
    control->addTargetWithActionForControlEvents(recorder, kFirst, Ev::VALUE_CHANGED);
    control->addTargetWithActionForControlEvents(recorder, kSecond, Ev::VALUE_CHANGED);
    bool dropped = false;
    recorder->onAction = [&] {
        // Both actions call this, and without the guard the second would release the control
        // again.
        if (dropped) return;
        dropped = true;
        // Empties the list while it is being run and then gives up the last reference, so the
        // sending call itself has to keep the control and its entries alive until it is done. The
        // control must not be touched after that call.
        control->removeTargetWithActionForControlEvents(nullptr, nullptr, Ev::VALUE_CHANGED);
        control->release();
    };
    control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
    // The list ran as it stood when the event was sent.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:256", "second:256"}));
}

TEST_F(ControlTest, initEnablesThroughTheOverridesAndDisablingSetsState4) {
    ClaimingControl* control = ClaimingControl::create(false);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_FALSE(control->isSelected());
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    // The count comes from the override, so init is shown to reach needsLayout through the virtual
    // call, three times in all.
    EXPECT_EQ(control->layouts, 3);
    control->setEnabled(false);
    EXPECT_EQ(static_cast<int>(control->getState()), 4);
    control->setHighlighted(true);
    EXPECT_TRUE(control->isHighlighted());
    // Enabling again gives state 1 although the control was highlighted just before, so the
    // highlighted flag does not carry over into the state.
    control->setEnabled(true);
    EXPECT_EQ(static_cast<int>(control->getState()), 1);
    EXPECT_EQ(control->getContentSize(), director()->getWinSize());
}

TEST_F(ControlTest, plainControlClaimsNoTouchAndAClaimingOneSwallows) {
    using Code = ge::EventTouch::EventCode;
    struct Case {
        bool claims;
        std::string controlPhases;
        bool behindHears;
    };
    for (const Case& c : {Case{false, "b", true}, Case{true, "bme", false}}) {
        auto* behindNode = ge::Node::create();
        // Added before the control, so the control is in front and is offered the touch first.
        scene->addChild(behindNode);
        int behind = 0;
        auto* listener = ge::EventListenerTouchOneByOne::create();
        // This listener claims what reaches it. It counts into a local of the loop body, so it has
        // to be removed before the row ends.
        listener->onTouchBegan = [&behind](ge::Touch*, ge::Event*) {
            behind++;
            return true;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, behindNode);
        ClaimingControl* control = ClaimingControl::create(c.claims);
        scene->addChild(control);
        ge::Touch* t = makeTouch(0, 10, 10);
        for (Code code : {Code::kBegan, Code::kMoved, Code::kEnded}) dispatchTouches(code, {t});
        EXPECT_EQ(control->phases, c.controlPhases) << "claims " << c.claims;
        // The node behind hears the touch only when the control in front refused it, which shows
        // that a claimed touch is swallowed.
        EXPECT_EQ(behind > 0, c.behindHears) << "claims " << c.claims;
        dispatcher->removeEventListener(listener);
        scene->removeAllChildren();
    }
    Control* plain = Control::create();
    // Called directly with null arguments: the base answer is false without needing a touch.
    EXPECT_FALSE(plain->onTouchBegan(nullptr, nullptr));
}

TEST_F(ControlTest, touchPlaceIsTestedInTheParentsSpace) {
    auto* parent = ge::Node::create();
    parent->setPosition(100, 50);
    scene->addChild(parent);
    Control* control = Control::create();
    control->setContentSize(ge::Size(40, 20));
    // Together with the parent's (100, 50) this puts the control's lower left corner at (110, 60),
    // so it covers x 110-150 and y 60-80.
    control->setPosition(10, 10);
    parent->addChild(control);
    struct Case {
        ge::Vec2 world;
        bool inside;
    };
    // Half a point off the edges: the view round trip is not exact.
    for (const Case& c : {Case{{110.5f, 60.5f}, true}, Case{{149.5f, 79.5f}, true}, Case{{150.5f, 70}, false},
                          Case{{120, 59.5f}, false}}) {
        ge::Touch touch;
        const ge::Vec2 view = director()->convertToUI(c.world);
        touch.setTouchInfo(0, view.x, view.y);
        EXPECT_EQ(control->isTouchInside(&touch), c.inside) << c.world.x << "," << c.world.y;
        // Measured from the control's own corner: the world point (110.5, 60.5) becomes (0.5,
        // 0.5).
        const ge::Vec2 local = control->getTouchLocation(&touch);
        EXPECT_NEAR(local.x, c.world.x - 110, 0.01);
        EXPECT_NEAR(local.y, c.world.y - 60, 0.01);
    }
}

TEST_F(ControlTest, visibleParentsAndOpacityFlagReachDownTheTree) {
    auto* grand = ge::Node::create();
    auto* parent = ge::Node::create();
    grand->addChild(parent);
    Control* control = Control::create();
    parent->addChild(control);
    EXPECT_TRUE(control->hasVisibleParents());
    // Hides the node two levels up while the control and its parent stay visible themselves, so
    // the check has to climb past the direct parent.
    grand->setVisible(false);
    EXPECT_FALSE(control->hasVisibleParents());

    Control* inner = Control::create();
    control->addChild(inner);
    // inner was added before, so its flag can only come from this call passing it on to the
    // children.
    control->setOpacityModifyRGB(true);
    EXPECT_TRUE(control->isOpacityModifyRGB());
    EXPECT_TRUE(inner->isOpacityModifyRGB());
}

} // namespace
