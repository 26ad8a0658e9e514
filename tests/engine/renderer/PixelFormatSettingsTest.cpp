// The process-wide pixel-format settings the director fills from the configuration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace {

TEST(PixelFormatSettings, defaultAlphaFormatStartsAutoAndKeepsWhatIsSet) {
    using PF = ge::Texture2D::PixelFormat;
    // What a process starts with, asked in a fresh one: a director made by an earlier test has
    // set it from the configuration.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ge::Texture2D::getDefaultAlphaPixelFormat() == PF::AUTO ? 0 : 1),
                testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
    const PF before = ge::Texture2D::getDefaultAlphaPixelFormat();
    for (PF f : {PF::RGBA8888, PF::RGBA4444, PF::RGB5A1}) {
        ge::Texture2D::setDefaultAlphaPixelFormat(f);
        EXPECT_EQ(ge::Texture2D::getDefaultAlphaPixelFormat(), f);
    }
    EXPECT_EQ(static_cast<int>(PF::RGBA8888), 2);
    EXPECT_EQ(static_cast<int>(PF::RGBA4444), 8);
    EXPECT_EQ(static_cast<int>(PF::RGB5A1), 9);
    ge::Texture2D::setDefaultAlphaPixelFormat(before);
}

TEST(PixelFormatSettings, pvrPremultipliedFlagStartsFalse) {
    EXPECT_FALSE(ge::Image::getPVRImagesHavePremultipliedAlpha());
    ge::Image::setPVRImagesHavePremultipliedAlpha(true);
    EXPECT_TRUE(ge::Image::getPVRImagesHavePremultipliedAlpha());
    ge::Image::setPVRImagesHavePremultipliedAlpha(false);
}

} // namespace
