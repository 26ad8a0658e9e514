// Image decoding: PNG bytes to RGBA rows, and refusal of what is no readable image.
#include <gtest/gtest.h>

#include <vector>

#include "base/StatsGlyphImage.h"
#include "platform/Image.h"

namespace {

TEST(ImageTest, decodesThePngGlyphStripToRgbaRows) {
    ge::Image image;
    ASSERT_TRUE(image.initWithImageData(ge::kStatsGlyphPng, ge::kStatsGlyphPngSize));
    EXPECT_EQ(image.getWidth(), 972);
    EXPECT_EQ(image.getHeight(), 32);
    ASSERT_EQ(image.getDataLen(), 972u * 32u * 4u);
    // Every pixel is white; the glyphs are in the alpha channel, and some cells have ink.
    size_t inked = 0;
    const unsigned char* p = image.getData();
    for (size_t i = 0; i < image.getDataLen(); i += 4) {
        ASSERT_EQ(p[i], 255);
        ASSERT_EQ(p[i + 1], 255);
        ASSERT_EQ(p[i + 2], 255);
        if (p[i + 3]) inked++;
    }
    EXPECT_GT(inked, 0u);
    EXPECT_LT(inked, 972u * 32u / 2);
}

TEST(ImageTest, refusesBytesThatAreNoReadableImage) {
    const std::vector<unsigned char> png(ge::kStatsGlyphPng, ge::kStatsGlyphPng + ge::kStatsGlyphPngSize);
    std::vector<unsigned char> badChunk = png;
    badChunk[40] ^= 0xFF;  // inside the image data: its check sum no longer matches
    const struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"signature only", std::vector<unsigned char>(png.begin(), png.begin() + 8)},
        {"truncated", std::vector<unsigned char>(png.begin(), png.begin() + png.size() / 2)},
        {"damaged", badChunk},
    };
    for (const Case& c : cases) {
        ge::Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(image.getWidth(), 0) << c.what;
        EXPECT_EQ(image.getDataLen(), 0u) << c.what;
    }
}

} // namespace
