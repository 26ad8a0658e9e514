// Control potentiometer: the range and its jumps, the progress and thumb following the value,
// turning by the swept angle (also across six o'clock), the circular hit test, the held thumb
// and the disabled look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/effects/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "engine/extensions/controls/ControlTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "extensions/controls/ControlPotentiometer.h"

namespace {

using ge::Vec2;
using ge::extension::ControlPotentiometer;
using Ev = ge::extension::Control::EventType;

// Drives a round knob control through synthetic touches and direct calls, then reads back its
// value, progress percentage, thumb rotation and events. The placed fixture builds a knob of
// radius 60 and turns offsets from its centre into world points, so the tests can speak in clock
// positions. A press only marks where turning starts; each move then adds the angle swept since
// the previous touch point. Rim and angle arithmetic are checked by calling the knob's methods
// directly, away from the touch path.
constexpr float kKnobSlack = 1e-3f;

// Touches reach a control through view coordinates, which moves them by a few ulps; this knob
// takes its touch location as given, so a point exactly on the rim can be tried.
class ExactTouchKnob : public ControlPotentiometer {
public:
    // Builds the knob in two phases: a failed init deletes the object before it has entered the
    // autorelease pool, so the caller gets nullptr and nothing is released twice. On success the
    // pool owns the knob, and a caller that wants to keep it longer must retain it or add it to a
    // parent.
    static ExactTouchKnob* create(ge::Sprite* track, ge::Sprite* progress, ge::Sprite* thumb) {
        auto* knob = new ExactTouchKnob();
        if (!knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, ge::ProgressTimer::create(progress), thumb)) {
            delete knob;
            return nullptr;
        }
        knob->autorelease();
        return knob;
    }
    // The touch argument is ignored, so the hit test sees exactly what the test stored in
    // location, in the knob's own space.
    Vec2 getTouchLocation(ge::Touch*) override { return location; }
    Vec2 location;
};

// Offsets passed to the helpers are in points from the knob's centre with y upwards: (0, 50) is
// twelve o'clock and (50, 0) is three o'clock.
class ControlPotentiometerTest : public getest::GLSceneTest {
protected:
    // A 120 x 120 track (radius 60) placed in the scene.
    ControlPotentiometer* placedKnob() {
        ControlPotentiometer* knob = ControlPotentiometer::create(writePng("track.png", 120, 120).c_str(),
                                                                  writePng("progress.png", 120, 120).c_str(),
                                                                  writePng("thumb.png", 20, 40).c_str());
        EXPECT_NE(knob, nullptr);
        if (!knob) return nullptr;
        knob->setPosition(Vec2(300, 250));
        scene->addChild(knob);
        return knob;
    }
    // A GL point at (dx, dy) from the knob's centre.
    Vec2 around(ControlPotentiometer* knob, float dx, float dy) {
        // The progress timer's position serves as the centre, the same point the thumb sits on, so
        // the offsets stay right wherever the knob is placed.
        return knob->convertToWorldSpace(knob->getProgressTimer()->getPosition() + Vec2(dx, dy));
    }
    void pressAround(ControlPotentiometer* k, float dx, float dy) { const Vec2 p = around(k, dx, dy); press(p.x, p.y); }
    void moveAround(ControlPotentiometer* k, float dx, float dy) { const Vec2 p = around(k, dx, dy); move(p.x, p.y); }
    void liftAround(ControlPotentiometer* k, float dx, float dy) { const Vec2 p = around(k, dx, dy); lift(p.x, p.y); }
};

TEST_F(ControlPotentiometerTest, freshKnobIsAtZeroOfZeroToOneWithItsPartsStacked) {
    ControlPotentiometer* knob = placedKnob();
    ASSERT_NE(knob, nullptr);
    EXPECT_FLOAT_EQ(knob->getValue(), 0);
    EXPECT_FLOAT_EQ(knob->getMinimumValue(), 0);
    EXPECT_FLOAT_EQ(knob->getMaximumValue(), 1);
    EXPECT_EQ(knob->getContentSize(), ge::Size(120, 120));
    EXPECT_EQ(knob->getThumbSprite()->getLocalZOrder(), 2);
    EXPECT_EQ(knob->getProgressTimer()->getLocalZOrder(), 1);
    EXPECT_EQ(knob->getThumbSprite()->getPosition(), knob->getProgressTimer()->getPosition());
    // The three children are the track, the progress and the thumb; the z orders above keep the
    // thumb over the progress.
    EXPECT_EQ(knob->getChildrenCount(), 3);
    // A track image that cannot be found makes the whole creation fail, even though the other two
    // files exist.
    EXPECT_EQ(ControlPotentiometer::create((dir / "none.png").c_str(), writePng("p.png", 8, 8).c_str(),
                                           writePng("t.png", 8, 8).c_str()),
              nullptr);
}

// The rows run on one knob and build on each other, so their order matters: each starts from the
// range the previous row left. Changing the minimum sends the value to the maximum, and changing
// the maximum sends it to the minimum. A new end that passes the other pushes that one a unit
// beyond it, so minimum 2 against maximum 1 gives 2 to 3.
TEST_F(ControlPotentiometerTest, rangeChangesMoveTheValueToTheNewEnd) {
    ControlPotentiometer* knob = placedKnob();
    ASSERT_NE(knob, nullptr);
    getest::ControlEventLog log;
    log.listenTo(knob);
    const struct Case {
        const char* name;
        void (*change)(ControlPotentiometer*);
        float minimum, maximum, value, percent;
    } cases[] = {
        {"value inside", [](ControlPotentiometer* k) { k->setValue(0.25f); }, 0, 1, 0.25f, 25},
        {"value clamped high", [](ControlPotentiometer* k) { k->setValue(7); }, 0, 1, 1, 100},
        {"value clamped low", [](ControlPotentiometer* k) { k->setValue(-7); }, 0, 1, 0, 0},
        {"minimum past maximum", [](ControlPotentiometer* k) { k->setMinimumValue(2); }, 2, 3, 3, 100},
        {"maximum inside keeps minimum", [](ControlPotentiometer* k) { k->setMaximumValue(6); }, 2, 6, 2, 0},
        {"maximum below minimum", [](ControlPotentiometer* k) { k->setMaximumValue(-1); }, -2, -1, -2, 0},
        {"minimum inside keeps maximum", [](ControlPotentiometer* k) { k->setMinimumValue(-5); }, -5, -1, -1, 100},
    };
    for (const Case& c : cases) {
        const size_t heard = log.events.size();
        c.change(knob);
        EXPECT_FLOAT_EQ(knob->getMinimumValue(), c.minimum) << c.name;
        EXPECT_FLOAT_EQ(knob->getMaximumValue(), c.maximum) << c.name;
        EXPECT_FLOAT_EQ(knob->getValue(), c.value) << c.name;
        EXPECT_FLOAT_EQ(knob->getProgressTimer()->getPercentage(), c.percent) << c.name;
        // One percent is 3.6 degrees, so the full range is a whole turn: value 0.25 is 25 percent
        // and 90 degrees.
        EXPECT_FLOAT_EQ(knob->getThumbSprite()->getRotation(), c.percent * 3.6f) << c.name;
        // Exactly one event per change, also where the setter moves both the other end and the
        // value.
        EXPECT_EQ(log.events.size(), heard + 1) << c.name;
    }
    knob->setValue(knob->getValue());
    EXPECT_EQ(log.events.back(), static_cast<int>(Ev::VALUE_CHANGED)) << "sent also without a change";
}

TEST_F(ControlPotentiometerTest, fingerTurnsTheValueByTheSweptAngle) {
    ControlPotentiometer* knob = placedKnob();
    ASSERT_NE(knob, nullptr);
    // Twelve o'clock to three o'clock: a quarter turn clockwise.
    pressAround(knob, 0, 50);
    EXPECT_TRUE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), ge::Color3B(166, 166, 166));
    moveAround(knob, 50, 0);
    EXPECT_NEAR(knob->getValue(), 0.25f, kKnobSlack);
    EXPECT_NEAR(knob->getProgressTimer()->getPercentage(), 25, 0.1f);
    EXPECT_NEAR(knob->getThumbSprite()->getRotation(), 90, 0.1f);
    // Far outside the circle still turns: only the start is hit-tested.
    moveAround(knob, 0, -500);
    EXPECT_NEAR(knob->getValue(), 0.5f, kKnobSlack);
    // Across six o'clock, anticlockwise: the small angle, not a whole turn.
    moveAround(knob, -10, -50);
    const float before = knob->getValue();
    moveAround(knob, 10, -50);
    // Each point lies atan2(10, 50), about 11.3 degrees, from the downward line, so the sweep is
    // 22.6 degrees or 0.063 of a turn. Without folding, the raw difference would be about 337
    // degrees and the value would run to an end.
    const float swept = 2 * std::atan2(10.0f, 50.0f) / (2 * 3.14159265f);
    EXPECT_NEAR(knob->getValue(), before - swept, kKnobSlack);
    liftAround(knob, 10, -50);
    EXPECT_FALSE(knob->isSelected());
    EXPECT_EQ(knob->getThumbSprite()->getColor(), ge::Color3B(255, 255, 255));

    // Turning past an end stops there.
    knob->setValue(0.9f);
    pressAround(knob, 0, 50);
    moveAround(knob, 50, 0);
    moveAround(knob, 0, -50);
    EXPECT_FLOAT_EQ(knob->getValue(), 1);
    liftAround(knob, 0, -50);
    // The previous location is kept in the knob's own space, so the centre is subtracted to
    // compare it with the offset of the last touch.
    EXPECT_NEAR(knob->getPreviousLocation().y - knob->getProgressTimer()->getPosition().y, -50, kKnobSlack);
}

// Enabled and visible are set afresh in each row, so no row inherits them. The box corner (55, 55)
// is about 78 points from the centre: inside the 120 x 120 square but outside the circle of radius
// 60.
TEST_F(ControlPotentiometerTest, touchesCountOnlyStrictlyInsideAnEnabledVisibleKnob) {
    ControlPotentiometer* knob = placedKnob();
    ASSERT_NE(knob, nullptr);
    const struct Case {
        const char* name;
        float dx, dy;
        bool enabled, visible, taken;
    } cases[] = {
        {"centre", 0, 0, true, true, true},
        {"just inside", 59, 0, true, true, true},
        {"just outside", 61, 0, true, true, false},
        {"just outside below", 0, -61, true, true, false},
        {"corner of the box", 55, 55, true, true, false},
        {"disabled", 0, 0, false, true, false},
        {"hidden", 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        knob->setEnabled(c.enabled);
        knob->setVisible(c.visible);
        pressAround(knob, c.dx, c.dy);
        EXPECT_EQ(knob->isSelected(), c.taken) << c.name;
        liftAround(knob, c.dx, c.dy);
        EXPECT_FALSE(knob->isSelected()) << c.name;
        // Only the enabled flag dims the thumb; the hidden row still expects full opacity.
        EXPECT_EQ(knob->getThumbSprite()->getOpacity(), c.enabled ? 255 : 128) << c.name;
    }
}

// The result is the first line's angle minus the second's, each taken clockwise from the y axis.
// For (-1, -1) and (1, -1) that is -135 - 135 = -270, which a caller wanting the short way round
// must fold to 90 itself. Both lines start at (5, 5) to show that only their directions count.
TEST_F(ControlPotentiometerTest, angleBetweenLinesIsMeasuredFromTheYAxis) {
    ControlPotentiometer* knob = placedKnob();
    ASSERT_NE(knob, nullptr);
    const struct Case {
        Vec2 a, b;
        float degrees;
    } cases[] = {
        {{1, 0}, {0, 1}, 90}, {{0, 1}, {1, 0}, -90}, {{-1, 0}, {0, 1}, -90},
        {{0, -1}, {0, 1}, 180}, {{-1, -1}, {1, -1}, -270}, {{3, 3}, {1, 1}, 0},  // not folded here
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(knob->angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(Vec2(5, 5), Vec2(5, 5) + c.a,
                                                                                             Vec2(5, 5), Vec2(5, 5) + c.b),
                    c.degrees, 1e-4f)
            << c.a.x << "," << c.a.y;
    }
    EXPECT_FLOAT_EQ(knob->distanceBetweenPointAndPoint(Vec2(1, 1), Vec2(4, 5)), 5);
}

TEST_F(ControlPotentiometerTest, pointExactlyOnTheRimIsOutside) {
    ExactTouchKnob* knob = ExactTouchKnob::create(sprite("track.png", 120, 80), sprite("progress.png", 120, 80),
                                                  sprite("thumb.png", 10, 10));
    ASSERT_NE(knob, nullptr);
    ge::Touch anyTouch;
    // The radius is half the smaller side: 40.
    const struct Case {
        Vec2 location;
        bool inside;
    } cases[] = {{{0, 40}, false}, {{-40, 0}, false}, {{0, 39.99f}, true}, {{24, 32}, false}, {{24, 31.9f}, true}, {{0, 0}, true}};
    for (const Case& c : cases) {
        knob->location = c.location;
        EXPECT_EQ(knob->isTouchInside(&anyTouch), c.inside) << c.location.x << "," << c.location.y;
    }
}

} // namespace
