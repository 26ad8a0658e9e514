// Easing curves: end points, special values and the type dispatcher.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/actions/Easing.h"

namespace {

namespace ez = ge::easing;

// Plain functions and lambdas that bind a rate both fit std::function, so one table holds them
// all. The name is printed when a row fails.
struct EasingCase {
    const char* name;
    std::function<float(float)> curve;
    float t;
    float expected;
};

TEST(EasingTest, curvesGiveTheirFormulaValuesAtSampledTimes) {
    // The expected numbers follow from each formula: quadInOut(0.25) is 2 * 0.25^2 = 0.125,
    // quadInOut(0.75) is 1 - 2 * 0.25^2 = 0.875, and quartInOut(0.75) is 1 - 8 * 0.25^4 = 0.96875.
    // The expo curves do not all end on 0 and 1: expoIn(1) is 0.999.
    const std::vector<EasingCase> cases = {
        {"expoIn(1)", ez::expoIn, 1.0f, 0.999f},
        {"expoIn(0)", ez::expoIn, 0.0f, 0.0f},
        {"expoOut(1)", ez::expoOut, 1.0f, 1.0f},
        {"expoInOut(0)", ez::expoInOut, 0.0f, 0.00048828125f},
        {"expoInOut(1)", ez::expoInOut, 1.0f, 0.99951171875f},
        {"bounceOut(1)", ez::bounceOut, 1.0f, 1.0f},
        {"bounceOut(0)", ez::bounceOut, 0.0f, 0.0f},
        {"bounceIn(0)", ez::bounceIn, 0.0f, 0.0f},
        {"bounceIn(1)", ez::bounceIn, 1.0f, 1.0f},
        {"sineInOut(0.5)", ez::sineInOut, 0.5f, 0.5f},
        {"quadInOut(0.25)", ez::quadInOut, 0.25f, 0.125f},
        {"quadInOut(0.75)", ez::quadInOut, 0.75f, 0.875f},
        {"cubicOut(0.5)", ez::cubicOut, 0.5f, 0.875f},
        {"quartInOut(0.75)", ez::quartInOut, 0.75f, 0.96875f},
        {"quintIn(0.5)", ez::quintIn, 0.5f, 0.03125f},
        {"circOut(1)", ez::circOut, 1.0f, 1.0f},
        {"circIn(1)", ez::circIn, 1.0f, 1.0f},
        {"circInOut(0.5)", ez::circInOut, 0.5f, 0.5f},
        {"backIn(1)", ez::backIn, 1.0f, 1.0f},
        {"backOut(1)", ez::backOut, 1.0f, 1.0f},
        {"backInOut(0)", ez::backInOut, 0.0f, 0.0f},
        {"rateInOut(0.5, 3)", [](float t) { return ez::rateInOut(t, 3.0f); }, 0.5f, 0.5f},
        {"rateInOut(0.5, 0.4)", [](float t) { return ez::rateInOut(t, 0.4f); }, 0.5f, 0.5f},
        {"rateIn(0.3, 1)", [](float t) { return ez::rateIn(t, 1.0f); }, 0.3f, 0.3f},
        {"rateOut(0.3, 1)", [](float t) { return ez::rateOut(t, 1.0f); }, 0.3f, 0.3f},
        {"rateIn(0.5, 2)", [](float t) { return ez::rateIn(t, 2.0f); }, 0.5f, 0.25f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 1e-6f) << c.name;
    // Values the curves must hit bit for bit.
    EXPECT_EQ(ez::expoIn(0.0f), 0.0f);
    // These two are 2^-11 and 1 - 2^-11. Both are exact in a float, so equality is a fair test,
    // and rounding the ends to 0 and 1 would fail it.
    EXPECT_EQ(ez::expoInOut(0.0f), 0.00048828125f);
    EXPECT_EQ(ez::expoInOut(1.0f), 0.99951171875f);
    EXPECT_EQ(ez::bounceOut(1.0f), 1.0f);
    EXPECT_EQ(ez::bounceIn(0.0f), 0.0f);
}

TEST(EasingTest, elasticCurvesAreExactAtTheEndsForAnyPeriod) {
    // A zero and a negative period are in the list because the end points must not depend on the
    // period at all.
    for (float period : {0.0f, 0.3f, 0.6f, -1.0f}) {
        EXPECT_EQ(ez::elasticIn(0.0f, period), 0.0f) << period;
        EXPECT_EQ(ez::elasticIn(1.0f, period), 1.0f) << period;
        EXPECT_EQ(ez::elasticOut(0.0f, period), 0.0f) << period;
        EXPECT_EQ(ez::elasticOut(1.0f, period), 1.0f) << period;
        EXPECT_EQ(ez::elasticInOut(0.0f, period), 0.0f) << period;
        EXPECT_EQ(ez::elasticInOut(1.0f, period), 1.0f) << period;
    }
    for (float t : {0.1f, 0.4f, 0.7f}) {
        // elasticInOut has a default period of its own, 0.3f * 1.5f. In float that product is
        // 0.45000002f, one step above 0.45f, so the literal needs its last digit.
        EXPECT_EQ(ez::elasticInOut(t, 0.0f), ez::elasticInOut(t, 0.45000002f)) << t;
        EXPECT_NE(ez::elasticInOut(t, 0.0f), ez::elasticInOut(t, 0.3f)) << t;
    }
}

TEST(EasingTest, elasticWithPeriodZeroUsesTheDefaultInsteadOfNaN) {
    for (float t : {0.2f, 0.5f, 0.9f}) {
        // NaN never equals anything, so the equalities below would fail as well. This check names
        // the cause.
        EXPECT_FALSE(std::isnan(ez::elasticIn(t, 0.0f)));
        EXPECT_EQ(ez::elasticIn(t, 0.0f), ez::elasticIn(t, 0.3f));
        EXPECT_EQ(ez::elasticOut(t, 0.0f), ez::elasticOut(t, 0.3f));
    }
}

TEST(EasingTest, byTypeDispatchesAndFallsBackToSineInOut) {
    // 31 lies just past the last known type and -2 just below the custom curve's -1.
    for (int type : {31, 10000, -2}) {
        EXPECT_FLOAT_EQ(ez::byType(0.5f, type, nullptr), 0.5f) << type;
        // At 0.5 a linear result would also be 0.5. At 0.3 sineInOut gives about 0.206, which
        // tells the two apart.
        EXPECT_EQ(ez::byType(0.3f, type, nullptr), ez::sineInOut(0.3f)) << type;
    }
    // Types 22 to 24 are absent because the elastic curves also take a period and do not fit this
    // pointer type. They have their own test below.
    struct { int type; float (*curve)(float); } table[] = {
        {1, ez::sineIn},   {2, ez::sineOut},   {3, ez::sineInOut},   {4, ez::quadIn},
        {5, ez::quadOut},  {6, ez::quadInOut}, {7, ez::cubicIn},     {8, ez::cubicOut},
        {9, ez::cubicInOut}, {10, ez::quartIn}, {11, ez::quartOut},  {12, ez::quartInOut},
        {13, ez::quintIn}, {14, ez::quintOut}, {15, ez::quintInOut}, {16, ez::expoIn},
        {17, ez::expoOut}, {18, ez::expoInOut}, {19, ez::circIn},    {20, ez::circOut},
        {21, ez::circInOut}, {25, ez::backIn}, {26, ez::backOut},    {27, ez::backInOut},
        {28, ez::bounceIn}, {29, ez::bounceOut}, {30, ez::bounceInOut},
    };
    // 0.37 is off the midpoint on purpose: at 0.5 the in-out curves meet at the same value, and a
    // mixed-up row could pass.
    for (const auto& row : table)
        EXPECT_EQ(ez::byType(0.37f, row.type, nullptr), row.curve(0.37f)) << row.type;
    // Type 0 is linear and returns the time unchanged.
    EXPECT_EQ(ez::byType(0.37f, 0, nullptr), 0.37f);
}

TEST(EasingTest, byTypeElasticPeriodComesFromTheArray) {
    const float params[] = {0.6f};
    EXPECT_EQ(ez::byType(0.4f, 22, nullptr), ez::elasticIn(0.4f, 0.3f));
    EXPECT_EQ(ez::byType(0.4f, 22, params), ez::elasticIn(0.4f, 0.6f));
    // Guards against an ignored array: with the period dropped, both sides would be equal.
    EXPECT_NE(ez::byType(0.7f, 22, params), ez::elasticIn(0.7f, 0.3f));
    EXPECT_EQ(ez::byType(0.4f, 23, params), ez::elasticOut(0.4f, 0.6f));
    // Without an array the dispatcher passes 0.3 here too, not the 0 that would make elasticInOut
    // pick its own longer default.
    EXPECT_EQ(ez::byType(0.4f, 24, nullptr), ez::elasticInOut(0.4f, 0.3f));
}

TEST(EasingTest, customCubicUsesOnlyTheYValues) {
    // Without control values the custom curve returns the time itself.
    EXPECT_EQ(ez::byType(0.3f, -1, nullptr), 0.3f);
    // x values are junk on purpose: only elements 1, 3, 5, 7 count.
    const float smooth[] = {9.0f, 0.0f, 9.0f, 0.0f, 9.0f, 1.0f, 9.0f, 1.0f};
    // With y values 0, 0, 1, 1 the cubic reduces to 3t^2 - 2t^3, for example 0.15625 at t = 0.25.
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(ez::byType(t, -1, smooth), 3 * t * t - 2 * t * t * t, 1e-6f) << t;
}

TEST(EasingTest, backCurvesOvershoot) {
    // backIn dips below its start by about a tenth, and backOut mirrors it: 1 - backIn(0.42) is
    // about 1.1 at 0.58.
    EXPECT_NEAR(ez::backIn(0.42f), -0.1f, 0.005f);
    EXPECT_GT(ez::backOut(0.58f), 1.05f);
    EXPECT_NEAR(ez::bezier(0.0f, 0.0f, 1.0f, 1.0f, 0.5f), 0.5f, 1e-6f);
    // At t = 0 and t = 1 only the first and the last control value count.
    EXPECT_NEAR(ez::bezier(2.0f, 0.0f, 0.0f, 5.0f, 0.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(ez::bezier(2.0f, 0.0f, 0.0f, 5.0f, 1.0f), 5.0f, 1e-6f);
}

} // namespace
