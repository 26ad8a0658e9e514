// Control slider: range and allowed range (a fresh slider takes touches over its whole range),
// touches clamped to the background, the progress cut at the thumb, the held thumb, and
// VALUE_CHANGED on every setValue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "engine/extensions/controls/ControlTestSupport.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "extensions/controls/ControlSlider.h"

namespace {

using ge::Vec2;
using ge::extension::ControlSlider;
using Ev = ge::extension::Control::EventType;

// Touches travel through view coordinates and back, which costs a little float precision.
constexpr float kTouchSlack = 1e-3f;

// With the left end at x 100 and a width of 200, a touch at x stands for the fraction (x - 100) /
// 200 of the range. Touches use y 300, the slider's vertical middle, because the anchor is halfway
// up.
class ControlSliderTest : public getest::GLSceneTest {
protected:
    // A 200 x 20 background with a 20 x 30 thumb, placed so its left end is at GL x 100.
    ControlSlider* placedSlider() {
        ControlSlider* slider = ControlSlider::create(writePng("bg.png", 200, 20).c_str(),
                                                      writePng("progress.png", 200, 20).c_str(),
                                                      writePng("thumb.png", 20, 30).c_str());
        EXPECT_NE(slider, nullptr);
        if (!slider) return nullptr;
        slider->setAnchorPoint(Vec2(0, 0.5f));
        slider->setPosition(Vec2(100, 300));
        scene->addChild(slider);
        return slider;
    }
    // The progress is shortened by narrowing its texture rectangle, so the rectangle's width is
    // the length that shows.
    static float progressWidth(ControlSlider* s) { return s->getProgressSprite()->getTextureRect().size.width; }
    static float thumbX(ControlSlider* s) { return s->getThumbSprite()->getPosition().x; }
};

TEST_F(ControlSliderTest, freshSliderSpansZeroToOneAndTakesTouchesOverIt) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    // The width comes from the background and the height from the thumb, the taller of the two.
    EXPECT_EQ(slider->getContentSize(), ge::Size(200, 30));
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 1.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 0.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumAllowedValue(), 1.0f);

    press(200, 300);
    // x 200 is 100 points along the 200 wide background, hence 0.5; x 250 gives 0.75.
    EXPECT_NEAR(slider->getValue(), 0.5f, kTouchSlack);
    move(250, 300);
    EXPECT_NEAR(slider->getValue(), 0.75f, kTouchSlack);
    lift(250, 300);
    EXPECT_NEAR(slider->getValue(), 0.75f, kTouchSlack);
}

TEST_F(ControlSliderTest, touchesPastEitherEndGiveTheEndValues) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    slider->setMaximumValue(10);
    slider->setMinimumValue(2);
    struct Case {
        float x;
        float value;
    };
    // Half a thumb past each end still counts as inside.
    const Case cases[] = {{91, 2}, {100, 2}, {150, 4}, {300, 10}, {309, 10}};
    for (const Case& c : cases) {
        press(c.x, 300);
        EXPECT_NEAR(slider->getValue(), c.value, kTouchSlack) << c.x;
        lift(c.x, 300);
    }
    // 5 is neither end value, so a wrongly accepted touch at x 80 would show up as 2.
    slider->setValue(5);
    press(80, 300);  // beyond half a thumb: refused
    EXPECT_FLOAT_EQ(slider->getValue(), 5);
    lift(80, 300);
}

// The allowed range limits the value a finger can reach without changing the scale: x 120 means
// 0.1 and is raised to 0.25, and x 290 means 0.95 and is lowered to 0.5. setValue is held only to
// the full range, so 0.9 stands.
TEST_F(ControlSliderTest, allowedRangeNarrowsTouchesButNotCode) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    slider->setMinimumAllowedValue(0.25f);
    slider->setMaximumAllowedValue(0.5f);
    press(120, 300);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    move(290, 300);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    lift(290, 300);
    slider->setValue(0.9f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.9f);
}

TEST_F(ControlSliderTest, rangeSettersKeepMinimumBelowMaximum) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    // A minimum at or above the maximum would leave an empty range, so 5 against the old maximum 1
    // moves the maximum to 6. The value and the allowed minimum are carried up to 5 with it.
    slider->setMinimumValue(5);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 5);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 6);
    EXPECT_FLOAT_EQ(slider->getValue(), 5);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 5);

    // The mirror case continues from the range 5 to 6: maximum 3 pushes the minimum down to 2 and
    // pulls the value to 3.
    slider->setMaximumValue(3);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 3);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 2);
    EXPECT_FLOAT_EQ(slider->getValue(), 3);
    EXPECT_FLOAT_EQ(slider->getMaximumAllowedValue(), 3);
}

TEST_F(ControlSliderTest, progressEndsExactlyAtTheThumb) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    // The values go up and down so that the progress has to grow again after being cut. 2 and -1
    // lie outside the range and are clamped, giving the full width and none.
    for (float v : {0.0f, 0.3f, 1.0f, 0.55f, 2.0f, -1.0f}) {
        slider->setValue(v);
        // The selected thumb is checked too because it replaces the normal one during a press and
        // must not appear elsewhere.
        EXPECT_FLOAT_EQ(progressWidth(slider), thumbX(slider)) << v;
        EXPECT_FLOAT_EQ(slider->getSelectedThumbSprite()->getPosition().x, thumbX(slider)) << v;
    }
    slider->setValue(0.3f);
    // 0.3 of the 200 wide background is 60; the press at x 250 below lies 150 points from the left
    // end.
    EXPECT_FLOAT_EQ(thumbX(slider), 60.0f);
    press(250, 300);
    EXPECT_NEAR(thumbX(slider), 150.0f, kTouchSlack);
    EXPECT_FLOAT_EQ(progressWidth(slider), thumbX(slider));
    lift(250, 300);
}

TEST_F(ControlSliderTest, everySetValueSendsValueChanged) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    getest::ControlEventLog log;
    log.listenTo(slider);
    slider->setValue(0.5f);
    slider->setValue(0.5f);
    slider->setValue(7);
    // One entry per call, although the second repeats the value and the third is clamped to the
    // maximum.
    EXPECT_EQ(log.events, (std::vector<int>{256, 256, 256}));
    // A touch sends one on the press, one per move and one on the release.
    log.events.clear();
    press(150, 300);
    move(160, 300);
    lift(160, 300);
    EXPECT_EQ(log.count(Ev::VALUE_CHANGED), 3);
    // Together with the count above, this shows that the touch logged no other kind of event.
    EXPECT_EQ(log.events.size(), 3u);
}

// The slider holds two thumb sprites and swaps their visibility on press and release. The selected
// one shares the normal thumb's texture and differs by its darker tint.
TEST_F(ControlSliderTest, heldSliderShowsTheSelectedThumb) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getSelectedThumbSprite()->getColor(), ge::Color3B(166, 166, 166));
    EXPECT_EQ(slider->getSelectedThumbSprite()->getTexture(), slider->getThumbSprite()->getTexture());
    press(150, 300);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_FALSE(slider->getThumbSprite()->isVisible());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    lift(150, 300);
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible());
}

TEST_F(ControlSliderTest, disabledSliderDimsItsThumbAndRefusesTouches) {
    ControlSlider* slider = placedSlider();
    ASSERT_NE(slider, nullptr);
    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    press(250, 300);
    // The fresh value 0 is kept; an accepted press at x 250 would have made it 0.75.
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    lift(250, 300);
    slider->setEnabled(true);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
}

TEST_F(ControlSliderTest, missingImagesAreRefused) {
    ControlSlider* made = nullptr;
    // The result is stored through the captured reference because captureStderr returns only the
    // text written while the lambda runs. Just the progress image is missing here, which is enough
    // to refuse the slider.
    const std::string out = getest::captureStderr([&] {
        made = ControlSlider::create(writePng("bg.png", 20, 20).c_str(), (dir / "none.png").c_str(),
                                     writePng("thumb.png", 4, 4).c_str());
    });
    EXPECT_EQ(made, nullptr);
    EXPECT_NE(out.find("ControlSlider: the background, progress and thumb sprites are required"), std::string::npos)
        << out;
}

} // namespace
