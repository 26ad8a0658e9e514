// TGA reader: status codes, byte order, row order, run-length packets, the ID field and
// colour map skipped, truncated streams.
#include <gtest/gtest.h>

#include <memory>

#include "ImageTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "platform/TgaImage.h"

namespace {

using getest::Bytes;

// Feeds small TGA images, built by makeTga or cut from its output, to the reader and checks the
// status, header fields and decoded pixels. load wraps the result in an owning TgaPtr, and
// pixelsOf copies the pixels out for comparison with a plain byte list. A rejected image still
// comes back as an object carrying its status, while a null buffer or a missing file gives a null
// pointer, so the tables check the pointer before reading through it.
struct TgaFree {
    void operator()(ge::TgaImage* t) const { ge::tgaFreeImage(t); }
};
using TgaPtr = std::unique_ptr<ge::TgaImage, TgaFree>;

TgaPtr load(const Bytes& b) { return TgaPtr(ge::tgaLoadBuffer(b.data(), b.size())); }

// Needs non-null pixels, so callers check the status or the pointer first. The size is in bytes:
// 2x1 at 24 bits gives 2 * 1 * 3 = 6. The cast makes the product size_t rather than int.
Bytes pixelsOf(const ge::TgaImage& t) {
    return Bytes(t.pixels, t.pixels + static_cast<size_t>(t.width) * t.height * (t.pixelDepth / 8));
}

TEST(TgaImageTest, statusCodesForHeadersAndTypes) {
    const Bytes tga24 = getest::makeTga(2, 2, 1, 24, 0, {1, 2, 3, 4, 5, 6});
    Bytes colourMapped = getest::makeTga(1, 1, 1, 8, 0, {0});
    // tga24 is an 18-byte header plus 6 pixel bytes, so 17 bytes cut the header and 23 cut the
    // pixels, which gives a different status. 32767 squared at 4 bytes a pixel is 4294705156
    // bytes, beyond a signed 32-bit size, and must be refused as a memory error, not as a short
    // read.
    const struct Case {
        const char* what;
        Bytes bytes;
        int status;
    } cases[] = {
        {"17 bytes", Bytes(tga24.begin(), tga24.begin() + 17), ge::TGA_ERROR_MEMORY},
        {"3 bytes", Bytes(tga24.begin(), tga24.begin() + 3), ge::TGA_ERROR_MEMORY},
        {"type 1", colourMapped, ge::TGA_ERROR_INDEXED_COLOR},
        {"type 11", getest::makeTga(11, 1, 1, 24, 0, {1, 2, 3}), ge::TGA_ERROR_UNSUPPORTED_TYPE},
        {"type 0", getest::makeTga(0, 1, 1, 24, 0, {1, 2, 3}), ge::TGA_ERROR_UNSUPPORTED_TYPE},
        {"one byte short", Bytes(tga24.begin(), tga24.end() - 1), ge::TGA_ERROR_READING_FILE},
        {"whole", tga24, ge::TGA_OK},
        {"negative width", getest::makeTga(2, -2, 1, 24, 0, Bytes(6, 0)), ge::TGA_ERROR_MEMORY},
        {"zero height", getest::makeTga(2, 2, 0, 24, 0, {}), ge::TGA_ERROR_MEMORY},
        {"32767 squared", getest::makeTga(2, 32767, 32767, 32, 0, Bytes(64, 0)), ge::TGA_ERROR_MEMORY},
        {"depth 40", getest::makeTga(2, 1, 1, 40, 0, Bytes(5, 0)), ge::TGA_ERROR_UNSUPPORTED_TYPE},
        {"depth 0", getest::makeTga(2, 1, 1, 0, 0, {}), ge::TGA_ERROR_UNSUPPORTED_TYPE},
    };
    for (const Case& c : cases) {
        TgaPtr t = load(c.bytes);
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->status, c.status) << c.what;
    }
    EXPECT_EQ(ge::tgaLoadBuffer(nullptr, 18), nullptr);
}

TEST(TgaImageTest, uncompressedPixelsSwapRedAndBlue) {
    const struct Case {
        const char* what;
        Bytes file;
        Bytes pixels;
    } cases[] = {
        {"24-bit 2x1", getest::makeTga(2, 2, 1, 24, 0, {1, 2, 3, 4, 5, 6}), {3, 2, 1, 6, 5, 4}},
        {"32-bit", getest::makeTga(2, 1, 1, 32, 0, {1, 2, 3, 4}), {3, 2, 1, 4}},
        {"16-bit unchanged", getest::makeTga(2, 1, 1, 16, 0, {1, 2}), {1, 2}},
        {"grey unchanged", getest::makeTga(3, 3, 1, 8, 0, {7, 8, 9}), {7, 8, 9}},
        {"ID field skipped", getest::makeTga(2, 1, 1, 24, 0, {1, 2, 3}, {'i', 'd', '!'}), {3, 2, 1}},
    };
    for (const Case& c : cases) {
        TgaPtr t = load(c.file);
        ASSERT_TRUE(t) << c.what;
        ASSERT_EQ(t->status, ge::TGA_OK) << c.what;
        EXPECT_EQ(pixelsOf(*t), c.pixels) << c.what;
    }
}

TEST(TgaImageTest, colourMapOfATrueColourImageIsSkipped) {
    // The map takes 2 * 3 = 6 bytes, 0xAA to 0xFF, so the pixel starts at offset 18 + 6 = 24. A
    // reader that ignored the map would return CC BB AA.
    Bytes file = getest::makeTga(2, 1, 1, 24, 0, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 1, 2, 3});
    file[1] = 1;      // a colour map is present
    file[5] = 2;      // two entries
    file[7] = 24;     // of three bytes each
    TgaPtr t = load(file);
    ASSERT_EQ(t->status, ge::TGA_OK);
    EXPECT_EQ(pixelsOf(*t), Bytes({3, 2, 1}));
}

TEST(TgaImageTest, descriptorBit5ReversesTheRows) {
    // Each row is one pixel of four equal bytes, so the red and blue swap cannot show and only the
    // row order is tested. After reversing, the loader must also clear topDown.
    const Bytes rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    TgaPtr topDown = load(getest::makeTga(2, 1, 3, 32, 0x20, rows));
    ASSERT_EQ(topDown->status, ge::TGA_OK);
    EXPECT_EQ(topDown->topDown, 0);
    EXPECT_EQ(pixelsOf(*topDown), Bytes({3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));

    TgaPtr bottomUp = load(getest::makeTga(2, 1, 3, 32, 0, rows));
    ASSERT_EQ(bottomUp->status, ge::TGA_OK);
    EXPECT_EQ(pixelsOf(*bottomUp), rows);
}

TEST(TgaImageTest, runLengthPackets) {
    // The top bit of a packet byte marks a run and the low seven bits hold the count less one:
    // 0x83 repeats one pixel four times, 0x02 is followed by three raw pixels. In "pixel cut" 0x01
    // promises two pixels but the second has one byte, so it stays zero entirely.
    const struct Case {
        const char* what;
        int w;
        Bytes stream;
        int status;
        Bytes pixels;
    } cases[] = {
        {"run of four", 4, {0x83, 1, 2, 3}, ge::TGA_OK, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
        {"raw of three", 3, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ge::TGA_OK, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"run then raw", 3, {0x81, 1, 2, 3, 0x00, 4, 5, 6}, ge::TGA_OK, {3, 2, 1, 3, 2, 1, 6, 5, 4}},
        // Truncated streams report status 2; what was not written stays zero.
        {"stream ends early", 4, {0x01, 1, 2, 3, 4, 5, 6}, ge::TGA_ERROR_READING_FILE,
         {3, 2, 1, 6, 5, 4, 0, 0, 0, 0, 0, 0}},
        {"pixel cut", 2, {0x01, 1, 2, 3, 4}, ge::TGA_ERROR_READING_FILE, {3, 2, 1, 0, 0, 0}},
        {"no packets", 1, {}, ge::TGA_ERROR_READING_FILE, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        TgaPtr t = load(getest::makeTga(10, c.w, 1, 24, 0, c.stream));
        ASSERT_TRUE(t) << c.what;
        EXPECT_EQ(t->status, c.status) << c.what;
        ASSERT_NE(t->pixels, nullptr) << c.what;
        EXPECT_EQ(pixelsOf(*t), c.pixels) << c.what;
    }
}

TEST(TgaImageTest, headerFieldsNeedTheirBytes) {
    const Bytes file = getest::makeTga(2, 3, 4, 24, 0x20, {});
    // One image is reused across the calls, so fields read before a failure must remain. Depth is
    // byte 16 and the descriptor byte 17, which is why 17 bytes give the depth yet still fail.
    ge::TgaImage t;
    EXPECT_FALSE(ge::tgaReadHeader(file.data(), 2, &t));
    EXPECT_FALSE(ge::tgaReadHeader(file.data(), 16, &t));
    EXPECT_EQ(t.type, 2);
    EXPECT_FALSE(ge::tgaReadHeader(file.data(), 17, &t));
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.pixelDepth, 24);
    EXPECT_TRUE(ge::tgaReadHeader(file.data(), 18, &t));
    EXPECT_EQ(t.height, 4);
    EXPECT_EQ(t.topDown, 1);
}

TEST(TgaImageTest, loadsFilesAndGivesNoneForMissingOnes) {
    ge_test::TempDir dir;
    const Bytes file = getest::makeTga(3, 2, 1, 8, 0, {4, 5});
    ASSERT_TRUE(ge_test::writeFile(dir / "map.tga", std::string(file.begin(), file.end())));
    TgaPtr t(ge::tgaLoadFile(dir / "map.tga"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->status, ge::TGA_OK);
    EXPECT_EQ(pixelsOf(*t), Bytes({4, 5}));
    EXPECT_EQ(ge::tgaLoadFile(dir / "none.tga"), nullptr);
    ge::tgaFreeImage(nullptr);
}

} // namespace
