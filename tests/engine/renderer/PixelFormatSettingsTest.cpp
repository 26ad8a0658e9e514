// The process-wide pixel-format settings the director fills from the configuration.
#include <gtest/gtest.h>

#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace {

TEST(PixelFormatSettings, defaultAlphaFormatStartsAutoAndKeepsWhatIsSet) {
    using PF = ge::Texture2D::PixelFormat;
    EXPECT_EQ(ge::Texture2D::getDefaultAlphaPixelFormat(), PF::AUTO);
    for (PF f : {PF::RGBA8888, PF::RGBA4444, PF::RGB5A1}) {
        ge::Texture2D::setDefaultAlphaPixelFormat(f);
        EXPECT_EQ(ge::Texture2D::getDefaultAlphaPixelFormat(), f);
    }
    EXPECT_EQ(static_cast<int>(PF::RGBA8888), 2);
    EXPECT_EQ(static_cast<int>(PF::RGBA4444), 8);
    EXPECT_EQ(static_cast<int>(PF::RGB5A1), 9);
    ge::Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
}

TEST(PixelFormatSettings, pvrPremultipliedFlagStartsFalse) {
    EXPECT_FALSE(ge::Image::getPVRImagesHavePremultipliedAlpha());
    ge::Image::setPVRImagesHavePremultipliedAlpha(true);
    EXPECT_TRUE(ge::Image::getPVRImagesHavePremultipliedAlpha());
    ge::Image::setPVRImagesHavePremultipliedAlpha(false);
}

} // namespace
