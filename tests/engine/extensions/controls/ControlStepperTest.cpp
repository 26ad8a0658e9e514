// Control stepper: taps, the auto-repeat timing on the display clock, wrapping, the greyed
// label at an end, silent repeats without continuous mode, and ranges stored as given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "engine/extensions/controls/ControlTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "extensions/controls/ControlStepper.h"

namespace {

using ge::Color3B;
using ge::Vec2;
using ge::extension::ControlStepper;

// Expected label colours: kGrey for a part whose value is already at its end, kDark for one that
// can still step.
const Color3B kGrey(147, 147, 147);
const Color3B kDark(55, 55, 55);

// A stepper whose repeats change the value without telling anyone.
class QuietStepper : public ControlStepper {
public:
    static QuietStepper* create(ge::Sprite* minus, ge::Sprite* plus) {
        auto* stepper = new QuietStepper();
        stepper->initWithMinusSpriteAndPlusSprite(minus, plus);
        // Set after the init call, so whatever that leaves in the flag, the repeats are silent by
        // the time the caller gets the stepper.
        stepper->continuous = false;
        stepper->autorelease();
        return stepper;
    }
};

// Each test drives a stepper through the scene with press, move, lift and tick. The log collects
// the event numbers, and timer adds the moment of each event when a test asks for it.
class ControlStepperTest : public getest::GLSceneTest {
protected:
    // Minus and plus 40 x 30 each, the stepper's left edge at GL x 100: minus spans 100-140,
    // plus 140-180.
    ControlStepper* placedStepper() {
        ControlStepper* stepper = ControlStepper::create(sprite("minus.png", 40, 30), sprite("plus.png", 40, 30));
        EXPECT_NE(stepper, nullptr);
        if (!stepper) return nullptr;
        // With the anchor at the left middle, x 100 is the left edge and y 300 the middle of the
        // 30 high sprites, so touches at y 300 land well inside.
        stepper->setAnchorPoint(Vec2(0, 0.5f));
        stepper->setPosition(Vec2(100, 300));
        scene->addChild(stepper);
        // Listening starts here, so a value that a test sets before its press has to be cleared
        // from the log before events are counted.
        log.listenTo(stepper);
        return stepper;
    }
    // Records the clock at every VALUE_CHANGED.
    void timeSteps(ControlStepper* stepper) {
        stepper->addTargetWithActionForControlEvents(
            &timer, GE_CONTROL_SELECTOR(StepTimes::heard), ge::extension::Control::EventType::VALUE_CHANGED);
        // heard() reads through this pointer, so it must be set before the first event goes out.
        timer.clock = &clock;
    }
    struct StepTimes : ge::Ref {
        void heard(ge::Ref*, ge::extension::ControlEventType) { times.push_back(*clock); }
        float* clock = nullptr;
        std::vector<float> times;
    };
    getest::ControlEventLog log;
    StepTimes timer;
};

TEST_F(ControlStepperTest, quickTapOnPlusStepsOnceWithOneEvent) {
    ControlStepper* stepper = placedStepper();
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->getContentSize(), ge::Size(80, 30));
    press(160, 300);
    EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::PLUS);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B(166, 166, 166));
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0);  // the press itself does not step
    // The first repeat is due after 27 ticks of 1/60 s, so 20 ticks leave the value alone and the
    // single step below comes from the release.
    tick(20);  // 0.33 s, before the first repeat
    lift(160, 300);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1);
    EXPECT_EQ(log.events, (std::vector<int>{256}));
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);
    // The repeat stopped with the release.
    tick(60);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1);
}

TEST_F(ControlStepperTest, holdingRepeatsSlowlyThenOnEveryTick) {
    ControlStepper* stepper = placedStepper();
    ASSERT_NE(stepper, nullptr);
    timeSteps(stepper);
    press(160, 300);
    tick(138);  // 2.3 s
    // Repeats lie 0.45 s apart. 2.25 s is the last one inside the 2.3 s hold, as the next would
    // fall at 2.70 s.
    const float expected[] = {0.45f, 0.90f, 1.35f, 1.80f, 2.25f};
    // An assertion rather than an expectation, because the loop below indexes five entries.
    ASSERT_EQ(timer.times.size(), 5u);
    // Half a refresh of tolerance ties each step to the tick nearest its due time; one tick early
    // or late fails.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(timer.times[i], expected[i], 0.5f * kRefresh) << i;
    EXPECT_DOUBLE_EQ(stepper->getValue(), 5);
    // The release steps once more on top of the five repeats, giving six steps and six events.
    lift(160, 300);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 6);
    EXPECT_EQ(log.events.size(), 6u);
}

TEST_F(ControlStepperTest, holdingMinusStepsDownAndLeavingStopsTheRepeat) {
    ControlStepper* stepper = placedStepper();
    ASSERT_NE(stepper, nullptr);
    stepper->setValue(50);
    // Drops what setValue(50) may have logged, so the count at the end covers the hold alone.
    log.events.clear();
    press(110, 300);
    EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::MINUS);
    // One tick to get the repeat going, then 27 x 1/60 = 0.45 s for exactly one step, from 50 to
    // 49.
    tick(1 + 27);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 49);
    move(400, 300);  // off the stepper
    EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::NONE);
    // Two seconds would be enough for four more repeats if leaving had not stopped them.
    tick(120);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 49);
    lift(400, 300);  // released outside: no step
    EXPECT_DOUBLE_EQ(stepper->getValue(), 49);
    EXPECT_EQ(log.events.size(), 1u);
}

TEST_F(ControlStepperTest, withWrappingPlusAtTheMaximumGoesToTheMinimum) {
    ControlStepper* stepper = placedStepper();
    ASSERT_NE(stepper, nullptr);
    stepper->setWraps(true);
    stepper->setValue(100);
    press(160, 300);
    // A part at its end is never picked, so holding does nothing...
    EXPECT_EQ(stepper->getTouchedPart(), ControlStepper::Part::NONE);
    tick(60);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 100);
    // ...but the release steps and wraps.
    lift(160, 300);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0);
    // Now at the minimum 0, so the minus release wraps the other way, to 100.
    press(110, 300);
    lift(110, 300);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 100);
}

TEST_F(ControlStepperTest, labelOfThePartAtItsEndIsGreyedWithoutWrapping) {
    ControlStepper* stepper = placedStepper();
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->getMinusLabel()->getString(), "-");
    EXPECT_EQ(stepper->getPlusLabel()->getString(), "+");
    EXPECT_EQ(stepper->getMinusLabel()->getParent(), stepper->getMinusSprite());
    struct Case {
        bool wraps;
        double value;
        Color3B minus, plus;
    };
    // One stepper runs through all the rows, so a greyed label must also turn dark again: plus is
    // grey at 100 and dark at the following 50. The -7 lies below the minimum and has to look like
    // 0.
    const Case cases[] = {
        {false, 0, kGrey, kDark},  {false, 100, kDark, kGrey}, {false, 50, kDark, kDark},
        {false, -7, kGrey, kDark}, {true, 0, kDark, kDark},     {true, 100, kDark, kDark},
    };
    for (const Case& c : cases) {
        // The mode goes first, so the colours are read after a value set under that row's mode.
        stepper->setWraps(c.wraps);
        stepper->setValue(c.value);
        EXPECT_EQ(stepper->getMinusLabel()->getColor(), c.minus) << c.wraps << " " << c.value;
        EXPECT_EQ(stepper->getPlusLabel()->getColor(), c.plus) << c.wraps << " " << c.value;
    }
}

TEST_F(ControlStepperTest, withoutContinuousRepeatsAreSilent) {
    ControlStepper* stepper = QuietStepper::create(sprite("minus.png", 40, 30), sprite("plus.png", 40, 30));
    ASSERT_NE(stepper, nullptr);
    stepper->setAnchorPoint(Vec2(0, 0.5f));
    stepper->setPosition(Vec2(100, 300));
    scene->addChild(stepper);
    log.listenTo(stepper);
    EXPECT_FALSE(stepper->isContinuous());
    press(160, 300);
    tick(1 + 60);  // two repeats: 0.45 s and 0.90 s
    // The value moved twice although the log stays empty: the flag silences the event, not the
    // step.
    EXPECT_DOUBLE_EQ(stepper->getValue(), 2);
    EXPECT_TRUE(log.events.empty());
    lift(160, 300);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 3);
    EXPECT_EQ(log.events, (std::vector<int>{256}));
}

TEST_F(ControlStepperTest, rangesAndStepsAreStoredAsGiven) {
    ControlStepper* stepper = placedStepper();
    ASSERT_NE(stepper, nullptr);
    stepper->setMinimumValue(200);  // above the maximum 100
    EXPECT_DOUBLE_EQ(stepper->getMinimumValue(), 200);
    EXPECT_DOUBLE_EQ(stepper->getMaximumValue(), 100);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 200);  // below the minimum: raised to it

    // The value was raised to 200 above, so both the range and the value are put back before the
    // step is tried.
    stepper->setMinimumValue(0);
    // The plus part adds the step with its sign, so a negative step makes it count down: 10 +
    // (-2.5) = 7.5.
    stepper->setStepValue(-2.5);
    EXPECT_DOUBLE_EQ(stepper->getStepValue(), -2.5);
    stepper->setValue(10);
    press(160, 300);
    lift(160, 300);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 7.5);
}

TEST_F(ControlStepperTest, missingSpritesAreRefused) {
    ControlStepper* made = nullptr;
    // Two things are expected of a refusal: a null result and a message on stderr, which is
    // captured only while create runs.
    const std::string out = getest::captureStderr([&] { made = ControlStepper::create(sprite("m.png", 4, 4), nullptr); });
    EXPECT_EQ(made, nullptr);
    EXPECT_NE(out.find("ControlStepper: the minus and plus sprites are required"), std::string::npos) << out;
}

} // namespace
