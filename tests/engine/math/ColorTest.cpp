// Colour types: conversions, named constants and packing; blend function constants.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/BlendFunc.h"
#include "math/Color.h"

namespace {

// Runs tables of inputs and expected values over the colour and blend types, with bytes compared
// exactly and floats nearly. Going from float to byte truncates and wraps instead of rounding or
// clamping, and going from three components to four adds full alpha. The size checks matter
// because arrays of these types are meant to be read by GL as plain memory.
TEST(Color, color4BFromColor4FTruncatesAndKeepsLowBits) {
    const struct {
        ge::Color4F in;
        ge::Color4B expected;
    } cases[] = {
        {{0.5f, 1.0f, 0.0f, 0.999f}, {127, 255, 0, 254}},
        {{0.0039f, 0.0040f, 0.2f, 1.0f}, {0, 1, 51, 255}},
        // No clamping: 2.0 x 255 = 510 -> 254; -0.1 x 255 = -25.5 -> -25 -> 231; 1.004 x 255 -> 256 -> 0.
        {{2.0f, -0.1f, 1.004f, 0.0f}, {254, 231, 0, 0}},
        {{std::numeric_limits<float>::quiet_NaN(), 1e30f, 1, 1}, {0, 0, 255, 255}},
    };
    // In the first rows, 0.5 x 255 = 127.5 gives 127 and 0.999 x 255 = 254.7 gives 254, where
    // rounding would give 128 and 255. 0.0039 and 0.0040 fall on either side of 1/255.
    for (const auto& c : cases) {
        const ge::Color4B b(c.in);
        // The casts make a failure print numbers, as byte-sized channels would stream as
        // characters.
        EXPECT_EQ(b, c.expected) << int(b.r) << " " << int(b.g) << " " << int(b.b) << " " << int(b.a);
    }
}

TEST(Color, conversionsBetweenByteAndFloatForms) {
    EXPECT_EQ(ge::Color4B(ge::Color3B(1, 2, 3)), ge::Color4B(1, 2, 3, 255));
    const ge::Color4F f(ge::Color3B(255, 51, 0));
    EXPECT_FLOAT_EQ(f.r, 1.0f);
    EXPECT_FLOAT_EQ(f.g, 0.2f);
    EXPECT_FLOAT_EQ(f.b, 0.0f);
    EXPECT_FLOAT_EQ(f.a, 1.0f);
    // Four integers keep their low 8 bits.
    int red = 256 + 7, alpha = 511;
    // 256 + 7 keeps 7, and 511, which is 0x1FF, keeps 255.
    EXPECT_EQ(ge::Color4B(red, 255, 0, alpha), ge::Color4B(7, 255, 0, 255));
    EXPECT_EQ(ge::Color3B(), ge::Color3B::BLACK);
    EXPECT_EQ(ge::Color4B(), ge::Color4B(0, 0, 0, 0));
}

TEST(Color, namedConstantsAgreeAcrossTheThreeTypes) {
    const struct {
        const char* name;
        ge::Color3B c3;
        ge::Color4B c4;
        ge::Color4F f;
        ge::Color3B expected3;
        // Listed apart from the bytes because the two forms are not always exact conversions:
        // ORANGE has 127 / 255 = 0.498 against 0.5, and GRAY 166 / 255 = 0.651 against 0.65.
        float expectedF[3];
    } cases[] = {
        {"WHITE", ge::Color3B::WHITE, ge::Color4B::WHITE, ge::Color4F::WHITE, {255, 255, 255}, {1, 1, 1}},
        {"YELLOW", ge::Color3B::YELLOW, ge::Color4B::YELLOW, ge::Color4F::YELLOW, {255, 255, 0}, {1, 1, 0}},
        {"GREEN", ge::Color3B::GREEN, ge::Color4B::GREEN, ge::Color4F::GREEN, {0, 255, 0}, {0, 1, 0}},
        {"BLUE", ge::Color3B::BLUE, ge::Color4B::BLUE, ge::Color4F::BLUE, {0, 0, 255}, {0, 0, 1}},
        {"RED", ge::Color3B::RED, ge::Color4B::RED, ge::Color4F::RED, {255, 0, 0}, {1, 0, 0}},
        {"MAGENTA", ge::Color3B::MAGENTA, ge::Color4B::MAGENTA, ge::Color4F::MAGENTA, {255, 0, 255}, {1, 0, 1}},
        {"BLACK", ge::Color3B::BLACK, ge::Color4B::BLACK, ge::Color4F::BLACK, {0, 0, 0}, {0, 0, 0}},
        {"ORANGE", ge::Color3B::ORANGE, ge::Color4B::ORANGE, ge::Color4F::ORANGE, {255, 127, 0}, {1, 0.5f, 0}},
        {"GRAY", ge::Color3B::GRAY, ge::Color4B::GRAY, ge::Color4F::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.c3, c.expected3) << c.name;
        // Widening the expected colour sets alpha to 255, so this also requires each constant to
        // be opaque.
        EXPECT_EQ(c.c4, ge::Color4B(c.expected3)) << c.name;
        EXPECT_FLOAT_EQ(c.f.r, c.expectedF[0]) << c.name;
        EXPECT_FLOAT_EQ(c.f.g, c.expectedF[1]) << c.name;
        EXPECT_FLOAT_EQ(c.f.b, c.expectedF[2]) << c.name;
        EXPECT_FLOAT_EQ(c.f.a, 1.0f) << c.name;
    }
}

TEST(Color, typesArePackedForGl) {
    EXPECT_EQ(sizeof(ge::Color3B), 3u);
    EXPECT_EQ(sizeof(ge::Color4B), 4u);
    EXPECT_EQ(sizeof(ge::Color4F), 16u);
    EXPECT_EQ(sizeof(ge::BlendFunc), 8u);
    ge::Color4F quad[2] = {ge::Color4F::RED, ge::Color4F::BLUE};
    // Index 6 is four floats of red plus two, the b of the second colour, so no padding lies
    // between neighbours.
    EXPECT_EQ((&quad[0].r)[6], 1.0f);
}

TEST(BlendFunc, constantsHoldTheGlFactors) {
    const struct {
        ge::BlendFunc f;
        // Given as raw numbers, so the table needs no GL header and does not depend on the
        // constants it checks.
        uint32_t src, dst;
    } cases[] = {
        {ge::BlendFunc::DISABLE, 1, 0},
        {ge::BlendFunc::ALPHA_PREMULTIPLIED, 1, 0x0303},
        {ge::BlendFunc::ALPHA_NON_PREMULTIPLIED, 0x0302, 0x0303},
        {ge::BlendFunc::ADDITIVE, 0x0302, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.f.src, c.src);
        EXPECT_EQ(c.f.dst, c.dst);
    }
}

} // namespace
