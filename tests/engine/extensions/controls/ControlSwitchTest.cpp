// Switch control: the sliding parts' layout and clamp, taps and drags with the value they
// leave, the event sent once per change (also for an unchanged value), the 0.2 s slide, the
// disabled look and the size taken from a tall thumb.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/actions/ActionManager.h"
#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/base/EventTestSupport.h"
#include "extensions/controls/ControlSwitch.h"

using namespace getest;

namespace {

using ge::extension::ControlSwitch;
using ge::extension::ControlSwitchSprite;
using Ev = ge::extension::Control::EventType;

// An untextured sprite of the given size.
ge::Sprite* switchPart(float w, float h) {
    // The rect alone gives the sprite its size, which is what the switch's layout is worked out
    // from.
    ge::Sprite* sprite = ge::Sprite::create();
    sprite->setTextureRect(ge::Rect(0, 0, w, h));
    return sprite;
}

// Stores two lists in step: the switch's value with the event number, such as "off:256", and the
// slider position at that same moment. The second shows whether an event went out before or after
// the slide moved.
class SwitchValueRecorder : public ge::Ref {
public:
    void changed(ge::Ref* sender, Ev event) {
        // The cast holds because makeSwitch registers this recorder on switches and on nothing
        // else.
        auto* control = static_cast<ControlSwitch*>(sender);
        heard.push_back(std::string(control->isOn() ? "on" : "off") + ":" + std::to_string(static_cast<int>(event)));
        sliderAtEvent.push_back(control->getSwitchSprite()->getSliderXPosition());
    }
    std::vector<std::string> heard;
    std::vector<float> sliderAtEvent;
};

class ControlSwitchTest : public RunningSceneTestBase {
protected:
    // Mask and halves 60 x 30, thumb 30 x thumbHeight: off position 15 - 60 = -45.
    ControlSwitch* makeSwitch(float thumbHeight = 30, ge::Label* onLabel = nullptr, ge::Label* offLabel = nullptr) {
        ControlSwitch* control = ControlSwitch::create(switchPart(60, 30), switchPart(60, 30), switchPart(60, 30),
                                                       switchPart(30, thumbHeight), onLabel, offLabel);
        if (!control) return nullptr;
        // Centred at (100, 100) a 60 x 30 switch covers x 70-130 and y 85-115. touchAt relies on
        // this corner, so it does not fit the switch with the 44 high thumb, whose box starts
        // lower.
        control->setPosition(100, 100);   // anchored at its centre
        scene->addChild(control);
        // Registered after creation, so the recorder hears only what happens once the switch is
        // built.
        control->addTargetWithActionForControlEvents(
            &recorder, GE_CONTROL_SELECTOR(SwitchValueRecorder::changed), Ev::VALUE_CHANGED);
        return control;
    }
    // One finger at a point in the switch's own space (its box starts at (70, 85)).
    void touchAt(ge::EventTouch::EventCode code, float localX, float localY = 15) {
        // The same touch serves every phase, so began, moved and ended are seen as one finger
        // rather than as separate ones.
        if (!finger) finger = makeTouch(0);
        // Touches are given in view coordinates, so the scene point is converted first. Local (30,
        // 15) is scene (100, 100), the middle of the switch.
        const ge::Vec2 view = director()->convertToUI(ge::Vec2(70 + localX, 85 + localY));
        finger->setTouchInfo(0, view.x, view.y);
        dispatchTouches(code, {finger});
    }
    // Lets the slide run to its end.
    void runSlide() {
        // Six updates of 0.05 s make 0.3 s, beyond the 0.2 s slide. Even if the first update
        // merely starts the action, the other five still give 0.25 s.
        for (int i = 0; i < 6; ++i) director()->getScheduler()->update(0.05f);
    }
    float slider(ControlSwitch* control) { return control->getSwitchSprite()->getSliderXPosition(); }

    SwitchValueRecorder recorder;
    ge::Touch* finger = nullptr;
};

using Code = ge::EventTouch::EventCode;

TEST_F(ControlSwitchTest, startsOnWithTheTrackLaidOutUnderTheMask) {
    ControlSwitch* control = makeSwitch();
    ASSERT_NE(control, nullptr);
    ControlSwitchSprite* sprite = control->getSwitchSprite();
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(control->getContentSize(), ge::Size(60, 30));
    EXPECT_EQ(control->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(control->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(control->getColor(), ge::Color3B(255, 0, 0));
    EXPECT_FLOAT_EQ(sprite->getOnPosition(), 0);
    EXPECT_FLOAT_EQ(sprite->getOffPosition(), -45);
    EXPECT_EQ(sprite->getPosition(), ge::Vec2(30, 15));
    EXPECT_TRUE(sprite->isFlippedY());
    ASSERT_NE(sprite->getClipperStencil(), nullptr);
    EXPECT_EQ(sprite->getClipperStencil()->getPosition(), ge::Vec2(30, 15));

    struct Row { float slider; float onX, offX, thumbX; };
    // The centres follow the slider by fixed offsets of 30, 90 and 60: at -20 they stand at 10, 70
    // and 40. The last two rows lie outside -45 to 0 and must give the layout of the nearer end.
    const Row rows[] = {{0, 30, 90, 60}, {-45, -15, 45, 15}, {-20, 10, 70, 40}, {25, 30, 90, 60}, {-90, -15, 45, 15}};
    for (const Row& r : rows) {
        sprite->setSliderXPosition(r.slider);
        EXPECT_EQ(sprite->getOnSprite()->getPosition(), ge::Vec2(r.onX, 15)) << r.slider;
        EXPECT_EQ(sprite->getOffSprite()->getPosition(), ge::Vec2(r.offX, 15)) << r.slider;
        EXPECT_EQ(sprite->getThumbSprite()->getPosition(), ge::Vec2(r.thumbX, 15)) << r.slider;
    }
    // The tween's key is not looked at.
    sprite->updateTweenAction(-10, "anything");
    EXPECT_FLOAT_EQ(sprite->getSliderXPosition(), -10);
}

TEST_F(ControlSwitchTest, labelsSitASixthOfTheThumbOutsideTheirHalves) {
    ge::Label* onText = ge::Label::create();
    ge::Label* offText = ge::Label::create();
    ControlSwitch* control = makeSwitch(30, onText, offText);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(onText->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    // A sixth of the 30 wide thumb is 5. With the slider at 0 the halves are centred at 30 and 90,
    // so the on label moves left to 25 and the off label right to 95.
    EXPECT_EQ(onText->getPosition(), ge::Vec2(30 - 5, 15));
    EXPECT_EQ(offText->getPosition(), ge::Vec2(90 + 5, 15));
    // Drawn inside the clipper, below the thumb.
    ge::Node* clipper = onText->getParent();
    ASSERT_NE(clipper, nullptr);
    // The thumb as last child is drawn over the labels.
    EXPECT_EQ(clipper->getChildren().back(), control->getSwitchSprite()->getThumbSprite());
}

TEST_F(ControlSwitchTest, aTapTogglesAndSlidesWithOneEventAtTheStart) {
    ControlSwitch* control = makeSwitch();
    ASSERT_NE(control, nullptr);
    touchAt(Code::kBegan, 30);
    EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), ge::Color3B(166, 166, 166));
    touchAt(Code::kEnded, 30);
    EXPECT_FALSE(control->isOn());
    // No moved phase came between began and ended, which is what makes this a tap that toggles
    // instead of a drag that snaps.
    EXPECT_FALSE(control->hasMoved());
    EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor(), ge::Color3B(255, 255, 255));
    ASSERT_EQ(recorder.heard, (std::vector<std::string>{"off:256"}));
    EXPECT_FLOAT_EQ(recorder.sliderAtEvent[0], 0);   // sent before the slide moved

    // The zero update gets the slide started, so the next one counts as 0.1 s of its 0.2 s. The
    // position is only checked to lie strictly between the ends, which leaves the slide's curve
    // open.
    director()->getScheduler()->update(0.0f);
    director()->getScheduler()->update(0.1f);
    EXPECT_LT(slider(control), 0);
    EXPECT_GT(slider(control), -45);
    runSlide();
    EXPECT_FLOAT_EQ(slider(control), -45);
    // Still one event: neither the slide nor its end sends another.
    EXPECT_EQ(recorder.heard.size(), 1u);

    touchAt(Code::kBegan, 30);
    touchAt(Code::kEnded, 30);
    runSlide();
    EXPECT_TRUE(control->isOn());
    EXPECT_FLOAT_EQ(slider(control), 0);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"off:256", "on:256"}));
}

TEST_F(ControlSwitchTest, aDragFollowsTheFingerAndSnapsToTheNearerSide) {
    struct Case { bool startOn; float releaseX; bool endsOn; };
    // Half the sprite width is 30: left of it is off, right of it on, whatever came before.
    const Case cases[] = {{true, 10, false}, {true, 29.5f, false}, {true, 30.5f, true}, {false, 30.5f, true},
                          {false, 59, true}, {false, 5, false}};
    for (const Case& c : cases) {
        ControlSwitch* control = makeSwitch();
        ASSERT_NE(control, nullptr);
        // setOn sends an event even when the value stays the same, hence the clear after it. It
        // also places the slider at once, so start is 0 or -45.
        control->setOn(c.startOn);
        recorder.heard.clear();
        const float start = slider(control);
        touchAt(Code::kBegan, 40);
        // Twelve points to the left: from on the slider goes to -12, while from off it would be
        // -57 and is held at -45.
        touchAt(Code::kMoved, 40 - 12);
        EXPECT_TRUE(control->hasMoved());
        EXPECT_NEAR(slider(control), std::max(-45.0f, std::min(0.0f, start - 12)), 0.01) << c.releaseX;
        EXPECT_TRUE(recorder.heard.empty()) << "no event while dragging";
        // This last place decides the side, not the earlier move: 29.5 and 30.5 lie just either
        // side of the middle at 30.
        touchAt(Code::kMoved, c.releaseX);
        touchAt(Code::kEnded, c.releaseX);
        runSlide();
        EXPECT_EQ(control->isOn(), c.endsOn) << c.startOn << " released at " << c.releaseX;
        EXPECT_FLOAT_EQ(slider(control), c.endsOn ? 0 : -45);
        // One event for each drag, also for those that end on the side they started from, such as
        // on released at 30.5.
        EXPECT_EQ(recorder.heard.size(), 1u);
        // The next row puts its switch at the same place, so the old one must be gone or both
        // would compete for the touches.
        control->removeFromParent();
    }
}

TEST_F(ControlSwitchTest, draggingPastEitherEndKeepsTheSliderAtThatEnd) {
    ControlSwitch* control = makeSwitch();
    ASSERT_NE(control, nullptr);
    touchAt(Code::kBegan, 30);
    touchAt(Code::kMoved, 300);
    EXPECT_FLOAT_EQ(slider(control), 0);
    touchAt(Code::kMoved, -300);
    EXPECT_FLOAT_EQ(slider(control), -45);
    // The finger is far to the left, so ending here settles on off, just as a release there would.
    touchAt(Code::kCancelled, -300);   // cancelled ends like a release
    EXPECT_FALSE(control->isOn());
}

TEST_F(ControlSwitchTest, setOnSendsTheEventAlsoForTheCurrentValue) {
    ControlSwitch* control = makeSwitch();
    ASSERT_NE(control, nullptr);
    control->setOn(true);
    control->setOn(true, true);
    control->setOn(false);
    // The first two calls keep the value on and are still reported, one without and one with
    // animation.
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"on:256", "on:256", "off:256"}));
    EXPECT_FLOAT_EQ(slider(control), -45);   // not animated: at once
}

TEST_F(ControlSwitchTest, aDisabledSwitchIsDimmedAndRefusesTouchesButKeepsItsState) {
    ControlSwitch* control = makeSwitch();
    ASSERT_NE(control, nullptr);
    const auto stateBefore = control->getState();
    control->setEnabled(false);
    EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
    // A disabled switch differs here from the plain Control, whose state becomes 4: it is dimmed
    // and refuses touches while its state stays as it was.
    EXPECT_EQ(control->getState(), stateBefore);
    touchAt(Code::kBegan, 30);
    touchAt(Code::kEnded, 30);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(recorder.heard.empty());

    control->setEnabled(true);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 255);
    // Outside the box and while hidden the touch is refused as well.
    touchAt(Code::kBegan, -20);
    // Local -20 is scene x 50, left of the box that starts at 70. As the began phase is refused,
    // the ended one changes nothing.
    touchAt(Code::kEnded, -20);
    control->setVisible(false);
    touchAt(Code::kBegan, 30);
    touchAt(Code::kEnded, 30);
    EXPECT_TRUE(recorder.heard.empty());
}

TEST_F(ControlSwitchTest, aThumbTallerThanTheMaskSetsTheHeight) {
    ControlSwitch* control = makeSwitch(44);
    ASSERT_NE(control, nullptr);
    // The height is the larger of mask and thumb, 44 against 30, and the parts are centred at half
    // of it, 22. The width still comes from the mask.
    EXPECT_EQ(control->getContentSize(), ge::Size(60, 44));
    EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getPosition(), ge::Vec2(60, 22));
}

TEST_F(ControlSwitchTest, missingPartsGiveNoSwitch) {
    // The first and the last part are left out in turn, so the refusal is checked at both ends of
    // the argument list.
    EXPECT_EQ(ControlSwitch::create(nullptr, switchPart(1, 1), switchPart(1, 1), switchPart(1, 1)), nullptr);
    EXPECT_EQ(ControlSwitch::create(switchPart(1, 1), switchPart(1, 1), switchPart(1, 1), nullptr), nullptr);
}

} // namespace
