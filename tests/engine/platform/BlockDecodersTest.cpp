// The software block decoders: S3TC and ATITC palettes, alpha blocks, partial edge blocks, ETC1
// blocks and the PKM header, and PVRTC constant-colour and two-colour blocks.
// Sections: S3TC; ATITC; ETC1; PVRTC.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/BlockDecoders.h"
#include "platform/ETC1Decoder.h"
#include "platform/PVRTCDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using RGBA = std::array<int, 4>;
using ge::BlockDecodeMode;

void putLE16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putLE32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putLE64(Bytes& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A colour block: two colour words and the 2-bit indices.
Bytes colourBlock(uint16_t w0, uint16_t w1, uint32_t indices) {
    Bytes out;
    putLE16(out, w0);
    putLE16(out, w1);
    putLE32(out, indices);
    return out;
}

RGBA pixelAt(const Bytes& rgba, int width, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

// [SECTION] S3TC

TEST(S3TCDecodeTest, colourOnlyBlockWithAscendingWordsHasTheThreeColourPalette) {
    // Index bytes 0xE4 are 0, 1, 2, 3 from the lowest bits: each row shows the palette in order.
    const Bytes block = colourBlock(0x0000, 0xFFFF, 0xE4E4E4E4u);
    Bytes out(4 * 4 * 4, 0x55);
    ge::s3tcDecode(block.data(), out.data(), 4, 4, BlockDecodeMode::COLOR_ONLY);
    const RGBA palette[4] = {{0, 0, 0, 255}, {248, 255, 248, 255}, {124, 127, 124, 255}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(out, 4, x, y), palette[x]) << x << "," << y;
    }
}

TEST(S3TCDecodeTest, descendingWordsGiveTheFourColourPalette) {
    const Bytes block = colourBlock(0xFFFF, 0x0000, 0xE4E4E4E4u);
    Bytes out(64, 0);
    ge::s3tcDecode(block.data(), out.data(), 4, 4, BlockDecodeMode::COLOR_ONLY);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (RGBA{248, 255, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 2), (RGBA{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 2, 1), (RGBA{162, 167, 162, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 3), (RGBA{81, 83, 81, 255}));
}

TEST(S3TCDecodeTest, interpolatedAlphaTablesFollowTheEndpointOrder) {
    struct Case {
        const char* name;
        unsigned a0, a1, index;
        int alpha;
    } cases[] = {
        {"seven-step, last entry", 255, 0, 7, 36},
        {"five-step, entry 7 is opaque", 0, 255, 7, 255},
        {"five-step, entry 6 is clear", 0, 255, 6, 0},
        {"equal endpoints use the seven-step table", 70, 70, 6, 70},
        {"entry 1 is the second endpoint", 200, 10, 1, 10},
    };
    for (const Case& c : cases) {
        uint64_t word = c.a0 | (c.a1 << 8);
        for (int k = 0; k < 16; ++k) word |= uint64_t(c.index) << (16 + 3 * k);
        Bytes block;
        putLE64(block, word);
        const Bytes colour = colourBlock(0xF800, 0xF800, 0);  // red, index 0
        block.insert(block.end(), colour.begin(), colour.end());
        Bytes out(64, 0);
        ge::s3tcDecode(block.data(), out.data(), 4, 4, BlockDecodeMode::INTERPOLATED_ALPHA);
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(pixelAt(out, 4, k % 4, k / 4), (RGBA{248, 0, 0, c.alpha})) << c.name << " pixel " << k;
        }
    }
}

TEST(S3TCDecodeTest, explicitAlphaScalesEachNibbleFromTheLowestBits) {
    // Pixel 0 has nibble 0xF, every other pixel 0x8.
    const uint64_t word = 0x888888888888888Full;
    Bytes block;
    putLE64(block, word);
    const Bytes colour = colourBlock(0x001F, 0x001F, 0);
    block.insert(block.end(), colour.begin(), colour.end());
    Bytes out(64, 0);
    ge::s3tcDecode(block.data(), out.data(), 4, 4, BlockDecodeMode::EXPLICIT_ALPHA);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (RGBA{0, 0, 248, 136}));
    EXPECT_EQ(pixelAt(out, 4, 3, 3), (RGBA{0, 0, 248, 136}));
}

TEST(S3TCDecodeTest, edgeBlocksOfSmallAndOddLevelsAreDecodedAndClipped) {
    // 2x2 and 1x1 mip levels still come from one block; a 6x6 level reads 2x2 blocks in order.
    for (int side : {1, 2}) {
        const Bytes block = colourBlock(0xFFFF, 0x0000, 0);
        Bytes out(static_cast<size_t>(side * side * 4) + 8, 0x55);
        ge::s3tcDecode(block.data(), out.data(), side, side, BlockDecodeMode::COLOR_ONLY);
        for (int i = 0; i < side * side; ++i) EXPECT_EQ(pixelAt(out, side, i % side, i / side), (RGBA{248, 255, 248, 255}));
        for (size_t i = static_cast<size_t>(side * side * 4); i < out.size(); ++i) EXPECT_EQ(out[i], 0x55) << "past the level";
    }
    Bytes blocks;
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (uint16_t c : colours) {
        const Bytes b = colourBlock(c, c, 0);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    EXPECT_EQ(ge::blockDecodeInputSize(6, 6, BlockDecodeMode::COLOR_ONLY), 32);
    Bytes out(6 * 6 * 4 + 16, 0x55);
    ge::s3tcDecode(blocks.data(), out.data(), 6, 6, BlockDecodeMode::COLOR_ONLY);
    EXPECT_EQ(pixelAt(out, 6, 3, 3), (RGBA{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 6, 5, 0), (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(out, 6, 0, 5), (RGBA{0, 0, 248, 255}));
    EXPECT_EQ(pixelAt(out, 6, 5, 5), (RGBA{248, 255, 248, 255}));
    for (size_t i = 6 * 6 * 4; i < out.size(); ++i) EXPECT_EQ(out[i], 0x55) << "past the level";
}

TEST(S3TCDecodeTest, unknownModesAndEmptySizesDecodeNothing) {
    const Bytes block(16, 0xFF);
    for (int mode : {0, 2, 4, 6}) {
        Bytes out(64, 0x55);
        ge::s3tcDecode(block.data(), out.data(), 4, 4, static_cast<BlockDecodeMode>(mode));
        ge::atitcDecode(block.data(), out.data(), 4, 4, static_cast<BlockDecodeMode>(mode));
        EXPECT_EQ(out, Bytes(64, 0x55)) << mode;
    }
    Bytes out(64, 0x55);
    ge::s3tcDecode(block.data(), out.data(), 0, 4, BlockDecodeMode::COLOR_ONLY);
    ge::s3tcDecode(block.data(), out.data(), 4, -4, BlockDecodeMode::COLOR_ONLY);
    EXPECT_EQ(out, Bytes(64, 0x55));
}

// [SECTION] ATITC

TEST(ATITCDecodeTest, firstWordFieldsAndBothPaletteModes) {
    // Word 0 0x0010: red field 16 (bit 4 shared) -> 128, green 6-bit value from bits 4-9 = 1 -> 4.
    // Word 1 0xF800: blue field 31 -> 248.
    const Bytes clear = colourBlock(0x0010, 0xF800, 0xE4E4E4E4u);
    Bytes out(64, 0);
    ge::atitcDecode(clear.data(), out.data(), 4, 4, BlockDecodeMode::COLOR_ONLY);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (RGBA{128, 4, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (RGBA{84, 2, 81, 255}));  // ((2 c0 + c1) x 21) >> 6
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (RGBA{42, 1, 162, 255}));  // ((c0 + 2 c1) x 21) >> 6
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (RGBA{0, 0, 248, 255}));

    // Mode flag set: entry 0 is clear black, entry 1 is c0 - c1 / 4 held at 0, entry 2 c0, 3 c1.
    // c0 red 8, green 62 at six bits (251), blue 248; c1 red 248 (/4 = 62 > 8), green and blue 0.
    const uint16_t w0 = 0x8000 | (31 << 10) | (0x1F << 5) | 0x01;
    const Bytes set = colourBlock(w0, 0x001F, 0xE4E4E4E4u);
    ge::atitcDecode(set.data(), out.data(), 4, 4, BlockDecodeMode::COLOR_ONLY);
    EXPECT_EQ(pixelAt(out, 4, 2, 1), (RGBA{8, 251, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 0, 1), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 4, 1, 1), (RGBA{0, 251, 248, 255}));
    EXPECT_EQ(pixelAt(out, 4, 3, 1), (RGBA{248, 0, 0, 255}));
}

TEST(ATITCDecodeTest, alphaBlocksAndPartialLevelsShareTheWalk) {
    uint64_t word = 255 | (0 << 8);
    for (int k = 0; k < 16; ++k) word |= uint64_t(7) << (16 + 3 * k);
    Bytes block;
    putLE64(block, word);
    const Bytes colour = colourBlock(0x0000, 0x001F, 0xFFFFFFFFu);  // every pixel c1, red 248
    block.insert(block.end(), colour.begin(), colour.end());
    Bytes out(2 * 2 * 4 + 4, 0x55);
    ge::atitcDecode(block.data(), out.data(), 2, 2, BlockDecodeMode::INTERPOLATED_ALPHA);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixelAt(out, 2, i % 2, i / 2), (RGBA{248, 0, 0, 36}));
    EXPECT_EQ(out[16], 0x55);
}

// [SECTION] ETC1

// Individual mode: base colours 8 and 4 (136 and 68), tables 0 and 1, flip as given.
Bytes etcIndividualBlock(bool flip, uint32_t indexBits) {
    return {0x84, 0x84, 0x84, static_cast<uint8_t>((1 << 2) | (flip ? 1 : 0)), static_cast<uint8_t>(indexBits >> 24),
            static_cast<uint8_t>(indexBits >> 16), static_cast<uint8_t>(indexBits >> 8), static_cast<uint8_t>(indexBits)};
}

TEST(ETC1DecodeTest, subBlocksFollowTheFlipBitAndIndicesRunDownColumns) {
    Bytes out(16 * 3, 0);
    // Pixel (x 1, y 0) is index 4: its high bit (bit 20) selects -a.
    Bytes block = etcIndividualBlock(false, 1u << 20);
    ASSERT_EQ(ge::etc1DecodeImage(block.data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(out[0], 138);                // left half: 136 + 2
    EXPECT_EQ(out[(0 * 4 + 1) * 3], 134);  // 136 - 2
    EXPECT_EQ(out[(0 * 4 + 2) * 3], 73);   // right half: 68 + 5
    EXPECT_EQ(out[(3 * 4 + 1) * 3], 138);
    block = etcIndividualBlock(true, 0);
    ASSERT_EQ(ge::etc1DecodeImage(block.data(), out.data(), 4, 4, 3, 12), 0);
    EXPECT_EQ(out[(1 * 4 + 3) * 3], 138);  // top half
    EXPECT_EQ(out[(2 * 4 + 0) * 3], 73);   // bottom half
}

TEST(ETC1DecodeTest, differentialBaseColoursAndClamping) {
    // Red 16 with delta -1 (132 and 123); green and blue 0 with delta 0; table 7 (+-47, +-183).
    const Bytes block = {0x87, 0x00, 0x00, static_cast<uint8_t>((7 << 5) | (7 << 2) | 2), 0x00, 0x00, 0xFF, 0xFF};
    Bytes out(16 * 3, 0);
    ASSERT_EQ(ge::etc1DecodeImage(block.data(), out.data(), 4, 4, 3, 12), 0);
    // Every low bit set: +b = +183.
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 183);
    EXPECT_EQ((std::array<int, 3>{out[3 * 3 + 0], out[3 * 3 + 1], out[3 * 3 + 2]}), (std::array<int, 3>{255, 183, 183}));
    const Bytes minus = {0x87, 0x00, 0x00, static_cast<uint8_t>((7 << 5) | (7 << 2) | 2), 0xFF, 0xFF, 0x00, 0x00};
    ASSERT_EQ(ge::etc1DecodeImage(minus.data(), out.data(), 4, 4, 3, 12), 0);
    // Every high bit set: -a = -47, so 132 - 47 and 123 - 47 in red; green clamps at 0.
    EXPECT_EQ(out[0], 85);
    EXPECT_EQ(out[2 * 3], 76);
    EXPECT_EQ(out[1], 0);
}

TEST(ETC1DecodeTest, twoBytesPerPixelGivesRGB565) {
    const Bytes block = etcIndividualBlock(false, 0);
    Bytes out(16 * 2, 0);
    ASSERT_EQ(ge::etc1DecodeImage(block.data(), out.data(), 4, 4, 2, 8), 0);
    const unsigned v = out[0] | (out[1] << 8);
    EXPECT_EQ(v, ((138u >> 3) << 11) | ((138u >> 2) << 5) | (138u >> 3));
}

TEST(ETC1DecodeTest, refusesOtherPixelSizesAndWritesOnlyInsideTheImage) {
    const Bytes block = etcIndividualBlock(false, 0);
    Bytes out(64, 0x55);
    EXPECT_EQ(ge::etc1DecodeImage(block.data(), out.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(ge::etc1DecodeImage(block.data(), out.data(), 4, 4, 3, 11), -1);  // stride shorter than a row
    EXPECT_EQ(out, Bytes(64, 0x55));

    // 6x6: four blocks (8x8 encoded), 36 pixels written, row r at r x 18 bytes.
    EXPECT_EQ(ge::etc1EncodedDataSize(6, 6), 32);
    Bytes blocks;
    for (int i = 0; i < 4; ++i) blocks.insert(blocks.end(), block.begin(), block.end());
    Bytes image(6 * 6 * 3 + 9, 0x55);
    ASSERT_EQ(ge::etc1DecodeImage(blocks.data(), image.data(), 6, 6, 3, 18), 0);
    EXPECT_EQ(image[(5 * 6 + 3) * 3], 73);   // right half of the first block
    EXPECT_EQ(image[(5 * 6 + 5) * 3], 138);  // left half of the second
    for (size_t i = 6 * 6 * 3; i < image.size(); ++i) EXPECT_EQ(image[i], 0x55) << "past the image";
}

TEST(ETC1PkmHeaderTest, acceptsExtendedSizesWithinOneBlock) {
    struct Case {
        const char* name;
        const char* magic;
        int format, extendedWidth, extendedHeight, width, height;
        bool valid;
    } cases[] = {
        {"width 6 in 8", "PKM 10", 0, 8, 8, 6, 6, true},
        {"exact sizes", "PKM 10", 0, 8, 4, 8, 4, true},
        {"width 6 in 12", "PKM 10", 0, 12, 8, 6, 6, false},
        {"extended below the width", "PKM 10", 0, 7, 8, 8, 8, false},
        {"height 6 in 12", "PKM 10", 0, 8, 12, 8, 6, false},
        {"another format", "PKM 10", 1, 8, 8, 8, 8, false},
        {"another version", "PKM 20", 0, 8, 8, 8, 8, false},
    };
    for (const Case& c : cases) {
        Bytes header(c.magic, c.magic + 6);
        for (int v : {c.format, c.extendedWidth, c.extendedHeight, c.width, c.height}) {
            header.push_back(static_cast<uint8_t>(v >> 8));
            header.push_back(static_cast<uint8_t>(v));
        }
        EXPECT_EQ(ge::etc1PkmIsValid(header.data()), c.valid) << c.name;
        EXPECT_EQ(ge::etc1PkmGetWidth(header.data()), c.width) << c.name;
        EXPECT_EQ(ge::etc1PkmGetHeight(header.data()), c.height) << c.name;
    }
}

// [SECTION] PVRTC

// Colour A opaque red (5-5-4 bits), colour B opaque blue (5-5-5 bits), mode bit as given.
uint32_t pvrtcRedBlue(bool modeBit) { return 0x8000u | (31u << 10) | 0x80000000u | (31u << 16) | (modeBit ? 1u : 0u); }

Bytes pvrtcUniform(int blocks, uint32_t modulation, uint32_t colour) {
    Bytes out;
    for (int i = 0; i < blocks; ++i) {
        putLE32(out, modulation);
        putLE32(out, colour);
    }
    return out;
}

TEST(PVRTCDecodeTest, constantBlocksBlendTheirTwoColoursByModulation) {
    struct Case {
        const char* name;
        uint32_t modulationValue;  // the same 2-bit value for every pixel
        bool modeBit;
        RGBA expected;
    } cases[] = {
        {"value 0 is colour A", 0, false, {255, 0, 0, 255}},
        {"value 1 weighs B 3/8", 1, false, {159, 0, 95, 255}},
        {"value 2 weighs B 5/8", 2, false, {95, 0, 159, 255}},
        {"value 3 is colour B", 3, false, {0, 0, 255, 255}},
        {"punch-through value 1 is half", 1, true, {127, 0, 127, 255}},
        {"punch-through value 2 is clear", 2, true, {127, 0, 127, 0}},
        {"punch-through value 3 is colour B", 3, true, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        uint32_t modulation = 0;
        for (int k = 0; k < 16; ++k) modulation |= c.modulationValue << (2 * k);
        const Bytes blocks = pvrtcUniform(4, modulation, pvrtcRedBlue(c.modeBit));
        ASSERT_EQ(ge::pvrtcEncodedDataSize(8, 8, false), static_cast<int64_t>(blocks.size()));
        Bytes out(8 * 8 * 4, 0);
        EXPECT_EQ(ge::pvrtcDecompress(blocks.data(), 8, 8, out.data(), false), 32);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) ASSERT_EQ(pixelAt(out, 8, x, y), c.expected) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(PVRTCDecodeTest, translucentColoursExpandTheirAlphaAndChannels) {
    // A: alpha 7 (4-bit 14 -> 238), red 15 (-> 255), green 0, blue 7 (3 bits -> 255).
    // B: alpha 0, everything 0. Modulation 0 shows colour A.
    const uint32_t colour = (7u << 12) | (15u << 8) | (7u << 1);
    const Bytes blocks = pvrtcUniform(4, 0, colour);
    Bytes out(8 * 8 * 4, 0);
    ge::pvrtcDecompress(blocks.data(), 8, 8, out.data(), false);
    EXPECT_EQ(pixelAt(out, 8, 3, 5), (RGBA{255, 0, 255, 238}));
}

TEST(PVRTCDecodeTest, blocksAreTwiddledAndBlendedBilinearlyBetweenCentres) {
    // 16x8 pixels: 4 x 2 blocks, stored in Morton order with the extra column bit on top.
    const int stored[2][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}};
    Bytes blocks(8 * 8, 0);
    // Only block (1, 0) is red (colour A, modulation 0); the others are black.
    const int red = stored[0][1];
    for (int i = 0; i < 4; ++i) blocks[static_cast<size_t>(red) * 8 + 4 + i] = static_cast<uint8_t>(pvrtcRedBlue(false) >> (8 * i));
    Bytes out(16 * 8 * 4, 0);
    ge::pvrtcDecompress(blocks.data(), 16, 8, out.data(), false);
    // A block's centre pixel (offset 2, 2) takes its colour alone; halfway to the next centre
    // the colour is half of 31 at five bits, expanded: 127.
    EXPECT_EQ(pixelAt(out, 16, 6, 2), (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 16, 2, 2), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 16, 8, 2), (RGBA{127, 0, 0, 127}));
    EXPECT_EQ(pixelAt(out, 16, 10, 2), (RGBA{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 16, 6, 6), (RGBA{0, 0, 0, 0}));
}

TEST(PVRTCDecodeTest, twoBitModesDirectAndInterpolated) {
    // Direct mode: one bit per pixel, set = colour B.
    Bytes blocks = pvrtcUniform(4, 0xFFFFFFFFu, pvrtcRedBlue(false));
    ASSERT_EQ(ge::pvrtcEncodedDataSize(16, 8, true), static_cast<int64_t>(blocks.size()));
    Bytes out(16 * 8 * 4, 0);
    ge::pvrtcDecompress(blocks.data(), 16, 8, out.data(), true);
    EXPECT_EQ(pixelAt(out, 16, 9, 3), (RGBA{0, 0, 255, 255}));

    // Interpolated mode (colour mode bit): stored values 2 (weight 5); the first stored value
    // takes its high bit as its low bit (3, weight 8). Unstored pixels average their four
    // neighbours, rounding: pixel (1, 0) sees 8, 5, 5, 5 -> 6.
    blocks = pvrtcUniform(4, 0xAAAAAAAAu, pvrtcRedBlue(true));
    ge::pvrtcDecompress(blocks.data(), 16, 8, out.data(), true);
    EXPECT_EQ(pixelAt(out, 16, 0, 0), (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixelAt(out, 16, 2, 0), (RGBA{95, 0, 159, 255}));
    EXPECT_EQ(pixelAt(out, 16, 1, 0), (RGBA{63, 0, 191, 255}));
    EXPECT_EQ(pixelAt(out, 16, 3, 0), (RGBA{95, 0, 159, 255}));
}

TEST(PVRTCDecodeTest, sizesThatAreNotPowersOfTwoDecodeNothing) {
    const Bytes blocks(3 * 3 * 8 * 4, 0xFF);
    Bytes out(12 * 12 * 4, 0x55);
    EXPECT_EQ(ge::pvrtcDecompress(blocks.data(), 12, 12, out.data(), false), 0);
    EXPECT_EQ(out, Bytes(12 * 12 * 4, 0x55));
    // Small levels still read whole 2 x 2 blocks.
    EXPECT_EQ(ge::pvrtcEncodedDataSize(2, 2, false), 32);
    EXPECT_EQ(ge::pvrtcEncodedDataSize(8, 8, true), 32);
}

} // namespace
