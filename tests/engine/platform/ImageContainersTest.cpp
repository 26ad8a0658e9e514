// The GPU texture containers read by ge::Image (PVR 2 and 3, PKM, DDS, KTX): level sizes and
// offsets, the compressed and software paths by device capability, and refusal of headers and
// levels that lie past the end of the file. Files are built by the tests.
// Sections: PVR version 2; PVR version 3; PKM; DDS; KTX; Device capabilities (real GL context,
// extensions shown or hidden).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/Configuration.h"
#include "base/ZipUtils.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace {

using Bytes = std::vector<uint8_t>;
using PF = ge::Texture2D::PixelFormat;
using gltest::GLCallLog;

void putLE32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes repeat(const Bytes& unit, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) append(out, unit);
    return out;
}

// A version 2 header; the data length defaults to the bytes that follow.
Bytes pvr2(uint32_t w, uint32_t h, uint32_t type, const Bytes& levels, int64_t dataLength = -1) {
    Bytes out;
    for (uint32_t v : {52u, h, w, 0u, type, static_cast<uint32_t>(dataLength < 0 ? levels.size() : dataLength), 0u,
                       0u, 0u, 0u, 0u}) {
        putLE32(out, v);
    }
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    putLE32(out, 1);
    append(out, levels);
    return out;
}

// A version 3 header with its pixel format as the 8 bytes of the file.
Bytes pvr3(const Bytes& format, uint32_t w, uint32_t h, uint32_t mipmaps, uint32_t flags, const Bytes& levels,
           const Bytes& metadata = {}, int64_t metadataLength = -1) {
    Bytes out = {0x50, 0x56, 0x52, 0x03};
    putLE32(out, flags);
    append(out, format);
    for (uint32_t v : {0u, 0u, h, w, 1u, 1u, 1u, mipmaps,
                       static_cast<uint32_t>(metadataLength < 0 ? metadata.size() : metadataLength)}) {
        putLE32(out, v);
    }
    append(out, metadata);
    append(out, levels);
    return out;
}

Bytes pvr3Value(uint64_t value) {
    Bytes out;
    putLE32(out, static_cast<uint32_t>(value));
    putLE32(out, static_cast<uint32_t>(value >> 32));
    return out;
}

Bytes dds(const char* code, uint32_t w, uint32_t h, uint32_t mipmaps, const Bytes& blocks) {
    Bytes out(128, 0);
    std::memcpy(out.data(), "DDS ", 4);
    auto at = [&out](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    at(4, 124);
    at(12, h);
    at(16, w);
    at(28, mipmaps);
    at(76, 32);
    std::memcpy(out.data() + 84, code, 4);
    append(out, blocks);
    return out;
}

// A KTX header; each level is written with its image-size word before it.
Bytes ktx(uint32_t internalFormat, uint32_t w, uint32_t h, uint32_t levels, const std::vector<Bytes>& data,
          uint32_t keyValueLength = 0) {
    Bytes out = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    for (uint32_t v : {0x04030201u, 0u, 1u, 0u, internalFormat, 0u, w, h, 0u, 0u, 1u, levels, keyValueLength}) {
        putLE32(out, v);
    }
    out.resize(out.size() + keyValueLength, 0);
    for (const Bytes& level : data) {
        putLE32(out, static_cast<uint32_t>(level.size()));
        append(out, level);
    }
    return out;
}

bool decodeContainer(ge::Image& image, const Bytes& bytes) {
    return image.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
}

std::vector<int> levelLengths(const ge::Image& image) {
    std::vector<int> out;
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) out.push_back(image.getMipmaps()[i].len);
    return out;
}

std::vector<long> levelOffsets(const ge::Image& image) {
    std::vector<long> out;
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i) out.push_back(image.getMipmaps()[i].address - image.getData());
    return out;
}

std::array<int, 4> rgbaAt(const unsigned char* pixels, int width, int x, int y) {
    const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// One ETC1 block of one grey level n (individual mode, table 0, indices 0): every pixel n x 17 + 2.
Bytes etcGrey(int n) {
    const uint8_t c = static_cast<uint8_t>((n << 4) | n);
    return {c, c, c, 0, 0, 0, 0, 0};
}

// One PVRTC block: modulation 0 (colour A), colour A opaque red.
Bytes pvrtcRed() {
    Bytes out;
    putLE32(out, 0);
    putLE32(out, 0x8000u | (31u << 10));
    return out;
}

// A DXT1/ATC colour block of one colour word for both endpoints, indices 0.
Bytes colourBlock(uint16_t colour) {
    return {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
            static_cast<uint8_t>(colour >> 8), 0, 0, 0, 0};
}

class ImageContainersTest : public ::testing::Test {
protected:
    void TearDown() override {
        ge::Image::setPVRImagesHavePremultipliedAlpha(false);
        ge::Configuration::destroyInstance();
        ge::ZipUtils::setMaxInflateSize(0);
    }
};

// Decodes the file with standard error captured; the text written goes to log.
bool decodeLogged(ge::Image& image, const Bytes& file, std::string& log) {
    testing::internal::CaptureStderr();
    const bool decoded = decodeContainer(image, file);
    log = testing::internal::GetCapturedStderr();
    return decoded;
}

// [SECTION] PVR version 2

TEST_F(ImageContainersTest, pvr2LevelsPointIntoOneCopyAndTheLastIsCutToTheBytesLeft) {
    // RGBA8888 2x2 (16 bytes) then 1x1, whose 2x2 minimum is cut to the 4 bytes present.
    Bytes levels(20);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<uint8_t>(i);
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, pvr2(2, 2, 0x12, levels)));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image.getFileType(), ge::Image::Format::PVR);
    EXPECT_EQ(levelLengths(image), (std::vector<int>{16, 4}));
    EXPECT_EQ(levelOffsets(image), (std::vector<long>{0, 16}));
    EXPECT_EQ(image.getDataLen(), 20);
    EXPECT_EQ(image.getMipmaps()[1].address[0], 16);
    EXPECT_FALSE(image.hasPremultipliedAlpha());  // the process-wide PVR flag, false by default

    ge::Image::setPVRImagesHavePremultipliedAlpha(true);
    ge::Image premultiplied;
    ASSERT_TRUE(decodeContainer(premultiplied, pvr2(2, 2, 0x12, levels)));
    EXPECT_TRUE(premultiplied.hasPremultipliedAlpha());
}

TEST_F(ImageContainersTest, pvr2PvrtcWithoutDeviceSupportIsDecodedOneBufferPerLevel) {
    // 0x18 (PVRTC 2 bpp): an 8x8 level occupies 32 bytes (1 x 2 blocks raised to 2 x 2).
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, pvr2(8, 8, 0x18, repeat(pvrtcRed(), 4))));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(levelLengths(image), (std::vector<int>{8 * 8 * 4}));
    EXPECT_EQ(image.getDataLen(), 8 * 8 * 4);
    EXPECT_EQ(image.getData(), image.getMipmaps()[0].address);
    EXPECT_EQ(rgbaAt(image.getData(), 8, 5, 6), (std::array<int, 4>{255, 0, 0, 255}));

    // 0x19 (PVRTC 4 bpp) 4x4 then 2x2: 32 bytes each (2 x 2 blocks at least).
    ge::Image chain;
    ASSERT_TRUE(decodeContainer(chain, pvr2(4, 4, 0x19, repeat(pvrtcRed(), 8))));
    EXPECT_EQ(levelLengths(chain), (std::vector<int>{64, 16}));
    EXPECT_EQ(rgbaAt(chain.getMipmaps()[1].address, 2, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST_F(ImageContainersTest, pvr2RefusesWhatItCannotPlaceOrDecode) {
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"unknown pixel type 0x14", pvr2(2, 2, 0x14, Bytes(16))},
        {"unknown pixel type 0x20", pvr2(2, 2, 0x20, Bytes(16))},
        {"BGRA8888 without device support", pvr2(2, 2, 0x1A, Bytes(16))},
        {"zero width", pvr2(0, 2, 0x12, Bytes(16))},
        {"side past the maximum", pvr2(20000, 1, 0x1B, Bytes(20000))},
        {"PVRTC blocks cut short", pvr2(4, 4, 0x19, Bytes(16))},
        {"PVRTC of a size that is not a power of two", pvr2(12, 12, 0x19, Bytes(3 * 3 * 8 * 4))},
        {"no level data", pvr2(2, 2, 0x12, Bytes())},
    };
    for (const Case& c : cases) {
        ge::Image image;
        EXPECT_FALSE(decodeContainer(image, c.file)) << c.name;
    }
}

TEST_F(ImageContainersTest, pvr2DataLengthPastTheFileAndLongChainsAreBounded) {
    // A8 4x4 (16 bytes) and 2x2 (4 bytes) with only 18 bytes present though 1000 are claimed.
    ge::Image cut;
    ASSERT_TRUE(decodeContainer(cut, pvr2(4, 4, 0x1B, Bytes(18, 9), 1000)));
    EXPECT_EQ(levelLengths(cut), (std::vector<int>{16, 2}));

    // 1x1 A8 levels of 4 bytes each: data for 25 of them fills only the 16 table entries.
    ge::Image capped;
    ASSERT_TRUE(decodeContainer(capped, pvr2(1, 1, 0x1B, Bytes(100, 1))));
    EXPECT_EQ(capped.getNumberOfMipmaps(), ge::Image::kMaxMipmapLevels);
}

// [SECTION] PVR version 3

TEST_F(ImageContainersTest, pvr3Etc1LevelsAreDecodedFromTheirOffsets) {
    // 8x8 (4 blocks, offset 0), 4x4 (1 block, offset 32), 2x2 (1 block, offset 40).
    Bytes levels = repeat(etcGrey(1), 4);
    append(levels, etcGrey(2));
    append(levels, etcGrey(3));
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, pvr3(pvr3Value(6), 8, 8, 3, 0, levels, Bytes(5, 0xEE))));
    EXPECT_EQ(image.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(levelLengths(image), (std::vector<int>{192, 48, 12}));
    const int grey[3] = {19, 36, 53};
    for (int i = 0; i < 3; ++i) {
        const ge::MipmapLevel& level = image.getMipmaps()[i];
        EXPECT_EQ(level.address[0], grey[i]) << "level " << i;
        EXPECT_EQ(level.address[level.len - 1], grey[i]) << "level " << i;
    }
    EXPECT_EQ(image.getData(), image.getMipmaps()[0].address);
    EXPECT_EQ(image.getDataLen(), 192);
}

TEST_F(ImageContainersTest, pvr3PlainLayoutsAndThePremultipliedFlag) {
    struct Case {
        Bytes format;
        PF expected;
        int bytesPerPixel;
    } cases[] = {
        {{'r', 'g', 'b', 'a', 8, 8, 8, 8}, PF::RGBA8888, 4}, {{'r', 'g', 'b', 'a', 4, 4, 4, 4}, PF::RGBA4444, 2},
        {{'r', 'g', 'b', 'a', 5, 5, 5, 1}, PF::RGB5A1, 2},   {{'r', 'g', 'b', 0, 5, 6, 5, 0}, PF::RGB565, 2},
        {{'r', 'g', 'b', 0, 8, 8, 8, 0}, PF::RGB888, 3},     {{'a', 0, 0, 0, 8, 0, 0, 0}, PF::A8, 1},
        {{'l', 0, 0, 0, 8, 0, 0, 0}, PF::I8, 1},             {{'l', 'a', 0, 0, 8, 8, 0, 0}, PF::AI88, 2},
    };
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, 2u}) {
            ge::Image image;
            ASSERT_TRUE(decodeContainer(image, pvr3(c.format, 4, 4, 1, flags, Bytes(16 * c.bytesPerPixel, 3))))
                << static_cast<int>(c.expected);
            EXPECT_EQ(image.getRenderFormat(), c.expected);
            EXPECT_EQ(levelLengths(image), (std::vector<int>{16 * c.bytesPerPixel}));
            EXPECT_TRUE(image.hasPremultipliedAlpha()) << "flags " << flags;
        }
    }
}

TEST_F(ImageContainersTest, pvr3RefusesUnknownFormatsAndDataPastTheEnd) {
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"DXT1", pvr3(pvr3Value(7), 4, 4, 1, 0, Bytes(8))},
        {"DXT5", pvr3(pvr3Value(11), 4, 4, 1, 0, Bytes(16))},
        {"unknown channel layout", pvr3({'r', 'g', 'b', 'a', 16, 16, 16, 16}, 1, 1, 1, 0, Bytes(8))},
        {"BGRA8888 without device support", pvr3({'b', 'g', 'r', 'a', 8, 8, 8, 8}, 1, 1, 1, 0, Bytes(4))},
        {"metadata past the end", pvr3(pvr3Value(6), 4, 4, 1, 0, Bytes(8), Bytes(4), 400)},
        {"ETC1 level cut short", pvr3(pvr3Value(6), 8, 8, 1, 0, Bytes(24))},
        {"PVRTC level cut short", pvr3(pvr3Value(3), 8, 8, 1, 0, Bytes(24))},
    };
    for (const Case& c : cases) {
        ge::Image image;
        EXPECT_FALSE(decodeContainer(image, c.file)) << c.name;
    }
    ge::Image capped;
    ASSERT_TRUE(decodeContainer(capped, pvr3({'a', 0, 0, 0, 8, 0, 0, 0}, 1, 1, 40, 0, Bytes(200))));
    EXPECT_EQ(capped.getNumberOfMipmaps(), ge::Image::kMaxMipmapLevels);
}

// [SECTION] PKM

Bytes pkm(int extendedWidth, int extendedHeight, int width, int height, const Bytes& blocks) {
    Bytes out = {'P', 'K', 'M', ' ', '1', '0'};
    for (int v : {0, extendedWidth, extendedHeight, width, height}) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    append(out, blocks);
    return out;
}

TEST_F(ImageContainersTest, pkmDecodesToRGB888InsideTheImage) {
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, pkm(8, 8, 6, 6, repeat(etcGrey(4), 4))));
    EXPECT_EQ(image.getFileType(), ge::Image::Format::ETC);
    EXPECT_EQ(image.getRenderFormat(), PF::RGB888);
    EXPECT_EQ(image.getWidth(), 6);
    ASSERT_EQ(image.getDataLen(), 6 * 6 * 3);
    EXPECT_EQ(image.getData()[image.getDataLen() - 1], 4 * 17 + 2);
    EXPECT_EQ(image.getNumberOfMipmaps(), 0);

    for (const Bytes& bad : {pkm(12, 8, 6, 6, repeat(etcGrey(4), 6)), pkm(8, 8, 6, 6, repeat(etcGrey(4), 3)),
                             pkm(0, 4, 0, 4, etcGrey(4))}) {
        ge::Image refused;
        EXPECT_FALSE(decodeContainer(refused, bad));
    }
}

// [SECTION] DDS

TEST_F(ImageContainersTest, ddsWithoutS3TCDecodesTheWholeChainIntoOneBuffer) {
    // 8x8 DXT1 with three levels: 4 blocks (red), 1 block (green), 1 block (blue, a 2x2 level).
    Bytes blocks = repeat(colourBlock(0xF800), 4);
    append(blocks, colourBlock(0x07E0));
    append(blocks, colourBlock(0x001F));
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, dds("DXT1", 8, 8, 3, blocks)));
    EXPECT_EQ(image.getFileType(), ge::Image::Format::S3TC);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image.getDataLen(), 256 + 64 + 16);
    EXPECT_EQ(levelLengths(image), (std::vector<int>{256, 64, 16}));
    EXPECT_EQ(levelOffsets(image), (std::vector<long>{0, 256, 320}));
    EXPECT_EQ(rgbaAt(image.getMipmaps()[0].address, 8, 7, 7), (std::array<int, 4>{248, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(image.getMipmaps()[1].address, 4, 3, 3), (std::array<int, 4>{0, 255, 0, 255}));
    // The partial 2x2 level is decoded too.
    EXPECT_EQ(rgbaAt(image.getMipmaps()[2].address, 2, 1, 1), (std::array<int, 4>{0, 0, 248, 255}));
}

TEST_F(ImageContainersTest, ddsLevelCountsAndAlphaFormats) {
    struct Case {
        const char* name;
        const char* code;
        uint32_t mipmaps;
        Bytes blocks;
        std::vector<int> lengths;
    } cases[] = {
        {"count 0 is one level", "DXT1", 0, colourBlock(0xFFFF), {64}},
        {"count 1", "DXT3", 1, Bytes(16, 0xFF), {64}},
        // 4x4, 2x2, 1x1: only three levels exist, however many the header claims.
        {"count past the chain", "DXT5", 40, Bytes(48, 0), {64, 16, 4}},
        {"unknown code decodes to zero", "ABCD", 1, Bytes(16, 0xFF), {64}},
    };
    for (const Case& c : cases) {
        ge::Image image;
        ASSERT_TRUE(decodeContainer(image, dds(c.code, 4, 4, c.mipmaps, c.blocks))) << c.name;
        EXPECT_EQ(levelLengths(image), c.lengths) << c.name;
        EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888) << c.name;
    }
    ge::Image unknown;
    ASSERT_TRUE(decodeContainer(unknown, dds("ABCD", 4, 4, 1, Bytes(16, 0xFF))));
    EXPECT_EQ(Bytes(unknown.getData(), unknown.getData() + 64), Bytes(64, 0));
    ge::Image dxt3;
    ASSERT_TRUE(decodeContainer(dxt3, dds("DXT3", 4, 4, 1, Bytes(16, 0xFF))));
    // Index 3 of a four-colour palette between two equal whites, and alpha nibbles 0xF.
    EXPECT_EQ(rgbaAt(dxt3.getData(), 4, 2, 2), (std::array<int, 4>{244, 251, 244, 255}));
}

TEST_F(ImageContainersTest, ddsAndKtxRefuseHeadersAndLevelsPastTheEnd) {
    const Bytes ddsFile = dds("DXT1", 8, 8, 3, Bytes(40, 0));
    const Bytes ktxFile = ktx(0x8C92, 4, 4, 1, {Bytes(8)});
    Bytes ktxLongKeys = ktxFile;
    ktxLongKeys[60] = 0xE8;  // key-value length 1000, with no such bytes in the file
    ktxLongKeys[61] = 0x03;
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"DDS header cut short", Bytes(ddsFile.begin(), ddsFile.begin() + 100)},
        {"DDS third level missing", Bytes(ddsFile.begin(), ddsFile.begin() + 128 + 40)},
        {"DDS first level cut short", dds("DXT5", 8, 8, 1, Bytes(63, 0))},
        {"KTX header cut short", Bytes(ktxFile.begin(), ktxFile.begin() + 50)},
        {"KTX key-value data past the end", ktxLongKeys},
        {"KTX second level missing", ktx(0x8C92, 8, 8, 2, {Bytes(32)})},
    };
    for (const Case& c : cases) {
        ge::Image image;
        EXPECT_FALSE(decodeContainer(image, c.file)) << c.name;
    }
}

// [SECTION] KTX

TEST_F(ImageContainersTest, ktxLevelsSkipTheirImageSizeWords) {
    // 8x8 ATC RGB: level 0 red (4 blocks), level 1 green (1 block) after its size word.
    // ATC words: red field low in word 0; word 1's red field low as well.
    const Bytes red = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
    const Bytes green = {0x00, 0x00, 0xE0, 0x07, 0xFF, 0xFF, 0xFF, 0xFF};  // every pixel c1, green 63
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, ktx(0x8C92, 8, 8, 2, {repeat(red, 4), green}, 12)));
    EXPECT_EQ(image.getFileType(), ge::Image::Format::ATITC);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(levelLengths(image), (std::vector<int>{256, 64}));
    EXPECT_EQ(rgbaAt(image.getMipmaps()[0].address, 8, 0, 0)[0], 248);
    EXPECT_EQ(rgbaAt(image.getMipmaps()[1].address, 4, 2, 2), (std::array<int, 4>{0, 255, 0, 255}));

    // Interpolated alpha and an unknown internal format (all zero, still a success).
    Bytes alphaBlock = {255, 0};
    alphaBlock.resize(8, 0xFF);  // index 7 everywhere: 36
    append(alphaBlock, red);
    ge::Image alpha;
    ASSERT_TRUE(decodeContainer(alpha, ktx(0x87EE, 4, 4, 1, {alphaBlock})));
    EXPECT_EQ(rgbaAt(alpha.getData(), 4, 3, 3)[3], 36);
    ge::Image unknown;
    ASSERT_TRUE(decodeContainer(unknown, ktx(0x1234, 4, 4, 1, {Bytes(8, 0xFF)})));
    EXPECT_EQ(Bytes(unknown.getData(), unknown.getData() + 64), Bytes(64, 0));
}

// An unknown format's levels are all zero whatever the file holds; past the inflate ceiling such
// a chain is refused, while a known format's chain is read from the blocks the file has.
TEST_F(ImageContainersTest, zeroChainsOfAnUnknownFormatStayWithinTheInflateCeiling) {
    ge::ZipUtils::setMaxInflateSize(64 * 64 * 4);
    const struct {
        const char* name;
        Bytes file;
        const char* refusal;  // "" when the image is kept
    } cases[] = {
        {"KTX of one level at the ceiling", ktx(0x1234, 64, 64, 1, {Bytes(8)}), ""},
        {"KTX of two levels past it", ktx(0x1234, 64, 64, 2, {Bytes(8), Bytes(8)}),
         "warning: Image: KTX of 64 x 64 in an unknown format would take 20480 bytes, past the ceiling of 16384 "
         "(GE_MAX_INFLATE_SIZE); refused"},
        {"DDS at the ceiling", dds("ABCD", 64, 64, 1, {}), ""},
        {"DDS past it", dds("ABCD", 64, 65, 1, {}),
         "warning: Image: DDS of 64 x 65 in an unknown format would take 16640 bytes, past the ceiling of 16384 "
         "(GE_MAX_INFLATE_SIZE); refused"},
        {"KTX of a known format past it", ktx(0x8C92, 64, 64, 2, {Bytes(16 * 16 * 8), Bytes(8 * 8 * 8)}), ""},
    };
    for (const auto& c : cases) {
        ge::Image image;
        std::string log;
        const bool decoded = decodeLogged(image, c.file, log);
        if (*c.refusal) {
            EXPECT_FALSE(decoded) << c.name;
            EXPECT_NE(log.find(c.refusal), std::string::npos) << c.name << "\n" << log;
        } else {
            EXPECT_TRUE(decoded) << c.name << "\n" << log;
            EXPECT_EQ(log.find("refused"), std::string::npos) << c.name << "\n" << log;
        }
    }
}

// Blank levels are kept for an unknown format, but said: the file and its format are named.
TEST_F(ImageContainersTest, anUnknownFormatsBlankLevelsAreSaidNamingTheFileAndTheFormat) {
    ge_test::TempDir dir;
    const struct {
        std::string name;
        Bytes file;
        std::string said;
    } cases[] = {
        {"blank.ktx", ktx(0x1234, 8, 4, 1, {Bytes(8)}), "is a KTX in format 0x00001234, which is not read; its 8 x 4"},
        {"blank.dds", dds("ABCD", 4, 4, 1, {}), "is a DDS in format 0x44434241, which is not read; its 4 x 4"},
        {"known.ktx", ktx(0x8C92, 4, 4, 1, {Bytes(8)}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ge_test::writeFile(dir / c.name, std::string(c.file.begin(), c.file.end())));
        ge::Image image;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(image.initWithFullPath(dir / c.name));
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.said.empty()) {
            EXPECT_TRUE(log.empty()) << log;
        } else {
            EXPECT_NE(log.find("warning: Image: " + dir / c.name + " " + c.said), std::string::npos) << log;
        }
    }
}

// [SECTION] Device capabilities (real GL context, extensions shown or hidden)

class ImageContainersDeviceTest : public gltest::GLTest {};

TEST_F(ImageContainersDeviceTest, pvrtcStaysCompressedWhereTheDeviceSamplesIt) {
    GLCallLog::overrideExtensions("GL_IMG_texture_compression_pvrtc");
    gatherGPUInfo();
    ASSERT_TRUE(ge::Configuration::getInstance()->supportsPVRTC());
    ge::Image twoBit;
    ASSERT_TRUE(decodeContainer(twoBit, pvr2(8, 8, 0x18, repeat(pvrtcRed(), 4))));
    EXPECT_EQ(twoBit.getRenderFormat(), PF::PVRTC2A);
    EXPECT_EQ(levelLengths(twoBit), (std::vector<int>{32}));
    ge::Image chain;
    ASSERT_TRUE(decodeContainer(chain, pvr2(4, 4, 0x19, repeat(pvrtcRed(), 8))));
    EXPECT_EQ(chain.getRenderFormat(), PF::PVRTC4A);
    EXPECT_EQ(levelLengths(chain), (std::vector<int>{32, 32}));
    EXPECT_EQ(levelOffsets(chain), (std::vector<long>{0, 32}));
    ge::Image v3;
    ASSERT_TRUE(decodeContainer(v3, pvr3(pvr3Value(2), 8, 8, 2, 0, repeat(pvrtcRed(), 8))));
    EXPECT_EQ(v3.getRenderFormat(), PF::PVRTC4);
    EXPECT_EQ(levelLengths(v3), (std::vector<int>{32, 32}));
}

TEST_F(ImageContainersDeviceTest, reportedS3TCAndATITCStillGiveTexturesTheDeviceCanTake) {
    // The texture has no rows for DXT and ATC blocks: they are decoded even where GL reports them.
    GLCallLog::overrideExtensions("GL_EXT_texture_compression_s3tc GL_AMD_compressed_ATC_texture");
    gatherGPUInfo();
    ASSERT_TRUE(ge::Configuration::getInstance()->supportsS3TC());
    ASSERT_TRUE(ge::Configuration::getInstance()->supportsATITC());
    Bytes blocks = repeat(colourBlock(0xF800), 4);
    append(blocks, colourBlock(0xF800));
    append(blocks, colourBlock(0xF800));
    const Bytes files[] = {dds("DXT1", 8, 8, 3, blocks), ktx(0x8C92, 4, 4, 1, {colourBlock(0x001F)})};
    for (const Bytes& file : files) {
        auto* image = new ge::Image();
        ASSERT_TRUE(decodeContainer(*image, file));
        EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
        auto* texture = new ge::Texture2D();
        EXPECT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
        texture->release();
        image->release();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// All-zero levels of an unknown format are kept for a size the device's textures can hold and
// refused past its texture size limit.
TEST_F(ImageContainersDeviceTest, zeroChainsOfAnUnknownFormatStayWithinTheTextureSizeLimit) {
    GLCallLog::overrideMaxTextureSize(64);
    gatherGPUInfo();
    ASSERT_EQ(ge::Configuration::getInstance()->getMaxTextureSize(), 64);
    const struct {
        const char* name;
        Bytes file;
        const char* refusal;
    } cases[] = {
        {"KTX at the limit", ktx(0x1234, 64, 64, 1, {Bytes(8)}), ""},
        {"KTX one pixel wider", ktx(0x1234, 65, 1, 1, {Bytes(8)}),
         "warning: Image: KTX of 65 x 1 in an unknown format is past the texture size limit of 64; refused"},
        {"KTX one pixel taller", ktx(0x1234, 1, 65, 1, {Bytes(8)}),
         "warning: Image: KTX of 1 x 65 in an unknown format is past the texture size limit of 64; refused"},
        {"DDS one pixel wider", dds("ABCD", 65, 1, 1, {}),
         "warning: Image: DDS of 65 x 1 in an unknown format is past the texture size limit of 64; refused"},
    };
    for (const auto& c : cases) {
        auto* image = new ge::Image();
        testing::internal::CaptureStderr();
        const bool decoded = decodeContainer(*image, c.file);
        const std::string log = testing::internal::GetCapturedStderr();
        if (*c.refusal) {
            EXPECT_FALSE(decoded) << c.name;
            EXPECT_NE(log.find(c.refusal), std::string::npos) << c.name << "\n" << log;
        } else {
            ASSERT_TRUE(decoded) << c.name << "\n" << log;
            auto* texture = new ge::Texture2D();
            EXPECT_TRUE(texture->initWithImage(image)) << c.name;
            texture->release();
        }
        image->release();
    }
    GLCallLog::overrideMaxTextureSize(0);
    gatherGPUInfo();
}

TEST_F(ImageContainersDeviceTest, hiddenS3TCTakesTheSameSoftwarePath) {
    GLCallLog::overrideExtensions("", {"GL_EXT_texture_compression_s3tc", "GL_EXT_texture_compression_s3tc_srgb"});
    gatherGPUInfo();
    ASSERT_FALSE(ge::Configuration::getInstance()->supportsS3TC());
    ge::Image image;
    ASSERT_TRUE(decodeContainer(image, dds("DXT1", 4, 4, 1, colourBlock(0x07E0))));
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(rgbaAt(image.getData(), 4, 0, 0), (std::array<int, 4>{0, 255, 0, 255}));
}

} // namespace
