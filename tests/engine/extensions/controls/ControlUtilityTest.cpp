// Control helpers: RGB <-> HSV both ways (black, greys, every hue sector, hue 360), the grey
// kept through a hue change, rectangle union, and sprites placed from registered frames.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "2d/node/Node.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "extensions/controls/ControlUtility.h"

namespace {

using ge::Rect;
using ge::extension::ControlUtility;
using ge::extension::HsvColor;
using ge::extension::RgbaColor;

// Hue is counted in degrees, saturation and value from 0 to 1. For (0.2, 0.4, 0.8) the largest
// part is 0.8 and the spread 0.6, so the saturation is 0.6 / 0.8 = 0.75; blue leads, so the hue is
// 240 + 60 x (0.2 - 0.4) / 0.6 = 220.
TEST(ControlUtilityColours, hsvFromRgbGivesHueSaturationValue) {
    struct Case {
        double r, g, b;
        double h, s, v;
    };
    // Magenta must come out as 300: reckoned from red its hue would be -60, which needs a full
    // turn added. Black has no largest part to divide by, so it gets the marker hue -1 with
    // saturation 0.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1},          {0, 1, 0, 120, 1, 1},     {0, 0, 1, 240, 1, 1},
        {1, 0, 1, 300, 1, 1},        {1, 1, 0, 60, 1, 1},      {0.5, 0.25, 0.25, 0, 0.5, 0.5},
        {0.2, 0.4, 0.8, 220, 0.75, 0.8}, {0, 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const HsvColor out = ControlUtility::hsvFromRgb(RgbaColor{c.r, c.g, c.b, 1});
        EXPECT_NEAR(out.h, c.h, 1e-9) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(out.s, c.s, 1e-9) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(out.v, c.v, 1e-9) << c.r << "," << c.g << "," << c.b;
    }
}

// With all parts equal the spread is 0, and the hue is NaN, not the -1 that black gets. NaN equals
// nothing, itself included, so only isnan can check it.
TEST(ControlUtilityColours, aGreyHasNoHueAndNoSaturation) {
    const HsvColor grey = ControlUtility::hsvFromRgb(RgbaColor{0.5, 0.5, 0.5, 1});
    EXPECT_TRUE(std::isnan(grey.h));
    EXPECT_EQ(grey.s, 0.0);
    EXPECT_EQ(grey.v, 0.5);
}

// The way back for hue 220: 220 / 60 is sector 3 with 2/3 left over. The low part is 0.8 x (1 -
// 0.75) = 0.2 and the falling part 0.8 x (1 - 0.75 x 2/3) = 0.4, which gives (0.2, 0.4, 0.8), the
// colour the test above started from.
TEST(ControlUtilityColours, rgbFromHsvCoversEverySectorAndWrapsHue360ToRed) {
    struct Case {
        double h, s, v;
        double r, g, b;
    };
    const Case cases[] = {
        {0, 1, 1, 1, 0, 0},     {60, 1, 1, 1, 1, 0},      {120, 1, 1, 0, 1, 0}, {180, 1, 1, 0, 1, 1},
        {240, 1, 1, 0, 0, 1},   {300, 1, 1, 1, 0, 1},     {360, 1, 1, 1, 0, 0}, {720, 1, 1, 1, 0, 0},
        {30, 1, 1, 1, 0.5, 0},  {220, 0.75, 0.8, 0.2, 0.4, 0.8},
        // Far outside the circle: the last sector, not an overflowing conversion.
        {-1e300, 1, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        const RgbaColor out = ControlUtility::rgbFromHsv(HsvColor{c.h, c.s, c.v});
        EXPECT_NEAR(out.r, c.r, 1e-9) << "hue " << c.h;
        EXPECT_NEAR(out.g, c.g, 1e-9) << "hue " << c.h;
        EXPECT_NEAR(out.b, c.b, 1e-9) << "hue " << c.h;
        // HSV carries no alpha, so the result is opaque.
        EXPECT_EQ(out.a, 1.0) << "hue " << c.h;
    }
}

// The hue must stay out of the sum when the saturation is 0, because NaN times 0 is still NaN. NaN
// and -1 are the hues that hsvFromRgb gives for grey and black, so its results can be passed
// straight back. The comparison is exact: the value goes to all three parts unchanged.
TEST(ControlUtilityColours, noSaturationGivesTheGreyOfItsValueWhateverTheHue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double hue : {nan, 0.0, 90.0, 359.0, -1.0}) {
        const RgbaColor out = ControlUtility::rgbFromHsv(HsvColor{hue, 0.0, 0.6});
        EXPECT_EQ(out.r, 0.6) << "hue " << hue;
        EXPECT_EQ(out.g, 0.6) << "hue " << hue;
        EXPECT_EQ(out.b, 0.6) << "hue " << hue;
    }
    // A grey survives the trip through HSV and a hue change.
    HsvColor grey = ControlUtility::hsvFromRgb(RgbaColor{0.3, 0.3, 0.3, 1});
    grey.h = 200;
    const RgbaColor back = ControlUtility::rgbFromHsv(grey);
    EXPECT_EQ(back.r, 0.3);
    EXPECT_EQ(back.g, 0.3);
    EXPECT_EQ(back.b, 0.3);
}

// The union runs from the smaller origin to the larger far edge. In the fourth case x goes from
// -20 to max(-15, 12) = 12 and y from 3 to max(4, 32) = 32, hence 32 x 29. Rect::ZERO counts as a
// point at the origin, not as nothing, so it pulls the last union down to (0, 0).
TEST(ControlUtilityRects, unionSpansBothRectangles) {
    struct Case {
        Rect a, b, expected;
    };
    const Case cases[] = {
        {Rect(0, 0, 10, 10), Rect(5, -5, 10, 10), Rect(0, -5, 15, 15)},
        {Rect(5, -5, 10, 10), Rect(0, 0, 10, 10), Rect(0, -5, 15, 15)},
        {Rect(0, 0, 4, 4), Rect(1, 1, 2, 2), Rect(0, 0, 4, 4)},
        {Rect(-20, 3, 5, 1), Rect(10, 30, 2, 2), Rect(-20, 3, 32, 29)},
        {Rect::ZERO, Rect(2, 2, 3, 3), Rect(0, 0, 5, 5)},
    };
    for (const Case& c : cases) {
        const Rect out = ControlUtility::rectUnion(c.a, c.b);
        EXPECT_TRUE(out.equals(c.expected)) << out.origin.x << "," << out.origin.y << " " << out.size.width << "x"
                                            << out.size.height;
    }
}

class ControlUtilitySprites : public getest::GLSceneTest {};

TEST_F(ControlUtilitySprites, addSpriteToTargetPlacesARegisteredFrameOnly) {
    ge::Node* target = ge::Node::create();
    addFrame("knob.png", 6, 4);
    ge::Sprite* sprite =
        ControlUtility::addSpriteToTarget("knob.png", target, ge::Vec2(3, 7), ge::Vec2(0.25f, 1.0f));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), target);
    EXPECT_EQ(sprite->getPosition(), ge::Vec2(3, 7));
    EXPECT_EQ(sprite->getAnchorPoint(), ge::Vec2(0.25f, 1.0f));
    EXPECT_EQ(sprite->getContentSize(), ge::Size(6, 4));

    // An unregistered frame gives null and must leave the target alone: the one child counted
    // below is the knob.
    EXPECT_EQ(ControlUtility::addSpriteToTarget("missing.png", target, ge::Vec2::ZERO, ge::Vec2::ZERO), nullptr);
    EXPECT_EQ(target->getChildrenCount(), 1);
}

} // namespace
