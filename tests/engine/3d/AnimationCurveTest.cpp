// Animation curves: clamping at the ends, the sampling modes between keys, equal key times and
// keys out of order kept inside the arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "3d/AnimationCurve.h"
#include "base/AutoreleasePool.h"

// Named, so the helpers meet no other test file's in a unity batch.
namespace animation_curve_test {

using Curve3 = ge::AnimationCurve<3>;
using Curve4 = ge::AnimationCurve<4>;
using Mode = ge::AnimationCurveBase::SampleMode;

// The key count comes from the times alone, so values must hold three floats for each time; a
// shorter list would be read past its end.
Curve3* curve3(const std::vector<float>& times, const std::vector<float>& values) {
    return Curve3::create(times.data(), values.data(), static_cast<int32_t>(times.size()));
}

// Fills the output with -42 first, so a component the curve doesn't write shows up as -42 in the
// result.
std::vector<float> sample3(const Curve3* curve, float time, Mode mode) {
    std::vector<float> out(3, -42.0f);
    curve->sample(time, out.data(), mode);
    return out;
}

TEST(AnimationCurveTest, aSingleKeyGivesItsValueAtEveryTime) {
    Curve3* curve = curve3({0.5f}, {1, 2, 3});
    ASSERT_NE(curve, nullptr);
    // The times lie before, on and after the key. Even CUSTOM gives the key's value here, though
    // no function is set: with one key there is nothing to mix.
    for (float time : {-1.0f, 0.0f, 0.5f, 0.7f, 2.0f})
        for (Mode mode : {Mode::LINEAR, Mode::NEAREST, Mode::CUSTOM})
            EXPECT_EQ(sample3(curve, time, mode), (std::vector<float>{1, 2, 3})) << time;
}

// At 0.375 a quarter of the gap between the keys has passed, so the first component is 1 + 0.25 *
// 2 = 1.5 and the second 10 + 0.25 * 20 = 15. NEAREST gives the earlier key at the exact midpoint
// and the later one beyond it. A mode the curve can't serve leaves the output untouched.
TEST(AnimationCurveTest, samplesBetweenKeysByModeAndHoldsTheEndValuesOutside) {
    Curve3* curve = curve3({0.25f, 0.75f}, {1, 10, -2, 3, 30, 2});
    struct Case {
        float time;
        Mode mode;
        std::vector<float> expected;
    } cases[] = {
        {0.0f, Mode::LINEAR, {1, 10, -2}},     {0.25f, Mode::LINEAR, {1, 10, -2}},
        {0.375f, Mode::LINEAR, {1.5f, 15, -1}}, {0.5f, Mode::LINEAR, {2, 20, 0}},
        {0.5f, Mode::NEAREST, {1, 10, -2}},    {0.625f, Mode::NEAREST, {3, 30, 2}},
        {0.75f, Mode::NEAREST, {3, 30, 2}},    {5.0f, Mode::LINEAR, {3, 30, 2}},
        {0.5f, Mode::QUAT_SLERP, {-42, -42, -42}},  // a vector curve has no spherical mix
        {0.5f, static_cast<Mode>(9), {-42, -42, -42}},
    };
    for (const Case& c : cases) {
        const std::vector<float> got = sample3(curve, c.time, c.mode);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << "time " << c.time << " mode " << static_cast<int>(c.mode);
    }
}

TEST(AnimationCurveTest, rotationsMixAlongTheSphere) {
    const float s = std::sqrt(0.5f);
    const float times[] = {0, 1};
    const float values[] = {0, 0, 0, 1, 0, 0, s, s};  // none, then a quarter turn about z
    Curve4* curve = Curve4::create(times, values, 2);
    float q[4] = {};
    curve->sample(0.5f, q, Mode::QUAT_SLERP);
    const float eighth = 3.14159265f / 8;  // half of the eighth turn
    EXPECT_NEAR(q[0], 0, 1e-4f);
    EXPECT_NEAR(q[1], 0, 1e-4f);
    EXPECT_NEAR(q[2], std::sin(eighth), 2e-3f);
    EXPECT_NEAR(q[3], std::cos(eighth), 2e-3f);
    // The mix gives z about 0.354 and w about 0.854, a quaternion of length 0.92 instead of 1.
    curve->sample(0.5f, q, Mode::LINEAR);  // component-wise, off the sphere
    EXPECT_FLOAT_EQ(q[2], s / 2);
    EXPECT_FLOAT_EQ(q[3], (1 + s) / 2);
}

TEST(AnimationCurveTest, theCustomModeCallsItsFunctionOnlyWhenOneIsSet) {
    Curve3* curve = curve3({0, 1}, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(sample3(curve, 0.5f, Mode::CUSTOM), (std::vector<float>{-42, -42, -42}));
    float seen = -1;
    curve->setCustomFunction([&](float time, float* dst) {
        seen = time;
        dst[0] = 7;
    });
    // The function writes straight into the caller's buffer: the components it skips keep their
    // -42.
    EXPECT_EQ(sample3(curve, 0.5f, Mode::CUSTOM), (std::vector<float>{7, -42, -42}));
    EXPECT_EQ(seen, 0.5f);
}

TEST(AnimationCurveTest, equalKeyTimesGiveTheEarlierValueInsteadOfDividingByZero) {
    Curve3* curve = curve3({0, 0.5f, 0.5f, 1}, {0, 0, 0, 1, 1, 1, 5, 5, 5, 9, 9, 9});
    EXPECT_EQ(sample3(curve, 0.5f, Mode::LINEAR), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(sample3(curve, 0.5f, Mode::NEAREST), (std::vector<float>{1, 1, 1}));
    // Past the doubled time the mix starts from the second of the two keys: halfway from 5 to 9 is
    // 7.
    EXPECT_EQ(sample3(curve, 0.75f, Mode::LINEAR), (std::vector<float>{7, 7, 7}));
}

TEST(AnimationCurveTest, keysOutOfOrderStayInsideTheArrays) {
    // Under the address sanitizer a read past either array fails this test.
    Curve3* curve = curve3({0, 0.9f, 0.1f, 0.95f, 0.2f, 1}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5});
    // The range runs a little beyond both ends, so the clamping is exercised along with the search
    // among unsorted keys.
    for (float time = -0.05f; time <= 1.05f; time += 0.01f)
        for (Mode mode : {Mode::LINEAR, Mode::NEAREST})
            for (float v : sample3(curve, time, mode)) EXPECT_TRUE(std::isfinite(v)) << time;
    // Every comparison with NAN is false, which can mislead a search for the right key. Only the
    // reads are at stake here, so the result is dropped.
    for (Mode mode : {Mode::LINEAR, Mode::NEAREST}) (void)sample3(curve, NAN, mode);
}

TEST(AnimationCurveTest, isMadeOnlyWithKeysAndCopiesThem) {
    const float none[] = {0};
    EXPECT_EQ(Curve3::create(none, none, 0), nullptr);
    EXPECT_EQ(Curve3::create(nullptr, none, 1), nullptr);
    std::vector<float> times = {0, 1}, values = {0, 0, 0, 2, 2, 2};
    Curve3* curve = Curve3::create(times.data(), values.data(), 2);
    // Both vectors keep their size and so their storage. A curve that had kept the pointers would
    // now read 9 everywhere instead of the expected 1.
    times.assign(2, 9.0f);
    values.assign(6, 9.0f);
    EXPECT_EQ(sample3(curve, 0.5f, Mode::LINEAR), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(curve->getReferenceCount(), 1u);
}

} // namespace animation_curve_test
