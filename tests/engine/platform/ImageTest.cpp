// Image decoding (PNG, JPEG, TIFF, WebP, TGA and the wrapped forms), detection, raw pixels,
// saving, and refusal of truncated or damaged files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "base/StatsGlyphImage.h"
#include "engine/platform/FileTestSupport.h"
#include "platform/Image.h"

namespace {

using getest::Bytes;
using PF = ge::PixelFormat;
using Format = ge::Image::Format;

// Copies exactly getDataLen bytes into a vector, so one EXPECT_EQ on the result checks both length
// and content. It is used after a decode or raw initialisation has been asserted, when the data
// pointer is set.
Bytes pixelsOf(const ge::Image& image) {
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

// The length parameter is signed, hence the cast. An empty vector reaches initWithImageData with
// length 0, which the damaged-file test relies on.
bool decode(ge::Image& image, const Bytes& bytes) {
    return image.initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
}

TEST(ImageTest, decodesThePngGlyphStripPremultiplied) {
    ge::Image image;
    // ASSERT rather than EXPECT, because the checks below walk the pixel buffer and mean nothing
    // after a failed decode.
    ASSERT_TRUE(image.initWithImageData(ge::kStatsGlyphPng, ge::kStatsGlyphPngSize));
    EXPECT_EQ(image.getWidth(), 972);
    EXPECT_EQ(image.getHeight(), 32);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_EQ(image.getFileType(), Format::PNG);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    // 972 * 32 * 4 is 124416 bytes. It is asserted because the loop below reads whole four-byte
    // pixels up to this length.
    ASSERT_EQ(image.getDataLen(), 972 * 32 * 4);
    // White ink premultiplied: every colour channel equals (255 * (A + 1)) >> 8.
    size_t inked = 0;
    const unsigned char* p = image.getData();
    for (ssize_t i = 0; i < image.getDataLen(); i += 4) {
        // For white ink the formula gives back the alpha itself: A = 128 gives 255 * 129 = 32895,
        // and 32895 >> 8 = 128, while A = 0 gives 0 and A = 255 gives 255. A straight-alpha decode
        // would leave 255 here instead.
        const unsigned expected = (255u * (p[i + 3] + 1u)) >> 8;
        ASSERT_EQ(p[i], expected);
        ASSERT_EQ(p[i + 2], expected);
        // Counts pixels with non-zero alpha. A fully transparent strip would satisfy the formula
        // with zeros, so the check after the loop proves there was something to test.
        if (p[i + 3]) inked++;
    }
    EXPECT_GT(inked, 0u);
}

TEST(ImageTest, pngColourTypesGiveTheirRenderFormats) {
    getest::PngRecipe palette;
    palette.width = 2;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{255, 128, 0}, {10, 20, 30}};
    // Entry 0 gets alpha 128 and entry 1 stays opaque. Premultiplying entry 0 gives (255 * 129) >>
    // 8 = 128 and (128 * 129) >> 8 = 64, hence the expected 128, 64, 0, 128, while alpha 255
    // leaves 10, 20, 30 unchanged.
    palette.trns = {128, 255};
    palette.pixels = {0, 1};

    getest::PngRecipe grey16;
    grey16.width = 2;
    grey16.colorType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    // PNG stores 16-bit samples big-endian, so these are the two greys 0x1234 and 0xABCD. The
    // expected I8 pixels 0x12 and 0xAB are their high bytes.
    grey16.pixels = {0x12, 0x34, 0xAB, 0xCD};

    getest::PngRecipe greyTrns;
    greyTrns.width = 2;
    greyTrns.colorType = PNG_COLOR_TYPE_GRAY;
    greyTrns.pixels = {7, 200};
    // The pixel equal to 7 must come out with alpha 0 and the pixel 200 with alpha 255. The grey 7
    // itself survives beside its zero alpha, since this format is expected not to be
    // premultiplied.
    greyTrns.trnsGrey = 7;

    getest::PngRecipe grey2;
    grey2.width = 4;
    grey2.colorType = PNG_COLOR_TYPE_GRAY;
    grey2.bitDepth = 2;
    // 0x1B is 00 01 10 11 in binary, so one byte holds the whole row. Widening two bits to eight
    // multiplies by 85, which gives 0, 85, 170 and 255.
    grey2.pixels = {0x1B};  // 0, 1, 2, 3

    getest::PngRecipe rgb;
    rgb.width = 1;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.pixels = {1, 2, 3};

    getest::PngRecipe greyAlpha;
    greyAlpha.width = 1;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.pixels = {200, 100};

    getest::PngRecipe interlaced;
    interlaced.width = 3;
    interlaced.height = 3;
    interlaced.colorType = PNG_COLOR_TYPE_RGB;
    interlaced.interlaced = true;
    // 3 * 3 pixels of 3 bytes make 27, and the values are all different, so a pixel put in the
    // wrong place by one of the interlace passes shows up in the comparison.
    for (unsigned char i = 0; i < 27; i++) interlaced.pixels.push_back(i);

    const struct Case {
        const char* what;
        getest::PngRecipe recipe;
        PF format;
        bool premultiplied;
        // The exact decoded bytes in memory order. For AI88 that is grey first, then alpha.
        Bytes pixels;
    } cases[] = {
        {"palette with tRNS", palette, PF::RGBA8888, true, {128, 64, 0, 128, 10, 20, 30, 255}},
        {"16-bit grey", grey16, PF::I8, false, {0x12, 0xAB}},
        {"grey with tRNS", greyTrns, PF::AI88, false, {7, 0, 200, 255}},
        {"2-bit grey", grey2, PF::I8, false, {0, 85, 170, 255}},
        {"rgb", rgb, PF::RGB888, false, {1, 2, 3}},
        {"grey with alpha", greyAlpha, PF::AI88, false, {200, 100}},
        {"interlaced", interlaced, PF::RGB888, false, interlaced.pixels},
    };
    for (const Case& c : cases) {
        const Bytes file = getest::makePng(c.recipe);
        // makePng returns an empty vector when libpng rejects the recipe. Checking it here keeps a
        // bad recipe from looking like a decoder failure.
        ASSERT_FALSE(file.empty()) << c.what;
        ge::Image image;
        ASSERT_TRUE(decode(image, file)) << c.what;
        EXPECT_EQ(image.getFileType(), Format::PNG) << c.what;
        EXPECT_EQ(image.getRenderFormat(), c.format) << c.what;
        EXPECT_EQ(image.hasPremultipliedAlpha(), c.premultiplied) << c.what;
        EXPECT_EQ(image.getWidth(), c.recipe.width) << c.what;
        // The recipe's height is not compared on its own, but a wrong number of rows changes the
        // byte count and fails here.
        EXPECT_EQ(pixelsOf(image), c.pixels) << c.what;
    }
}

TEST(ImageTest, wrappedPngDecodesLikeThePlainFile) {
    // The second pixel is partly transparent, so the comparison also covers premultiplication:
    // blue 255 at alpha 64 becomes (255 * 65) >> 8 = 64.
    const Bytes png = getest::makeRgbaPng(2, 1, {255, 0, 0, 255, 0, 0, 255, 64});
    ge::Image plain;
    ASSERT_TRUE(decode(plain, png));
    for (const Bytes& wrapped : {getest::gzipBytes(png), getest::gezBytes(png)}) {
        ge::Image image;
        ASSERT_TRUE(decode(image, wrapped));
        // The reported type is that of the picture inside, so the wrapper has to be removed before
        // the format is detected.
        EXPECT_EQ(image.getFileType(), Format::PNG);
        EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
        // Compared with the decode of the unwrapped file rather than with literal bytes, so the
        // test states only that wrapping changes nothing.
        EXPECT_EQ(pixelsOf(image), pixelsOf(plain));
    }
}

TEST(ImageTest, jpegGreyGivesI8AndColourGivesRgb888) {
    // One flat 8 by 8 block. With no detail in it, the loss at quality 100 is limited to rounding,
    // which is why tolerances of 2 and 3 are enough below.
    Bytes grey(8 * 8, 77);
    Bytes colour;
    for (int i = 0; i < 8 * 8; i++) colour.insert(colour.end(), {200, 100, 50});
    ge::Image g;
    ASSERT_TRUE(decode(g, getest::makeJpeg(8, 8, 1, grey)));
    EXPECT_EQ(g.getFileType(), Format::JPG);
    EXPECT_EQ(g.getRenderFormat(), PF::I8);
    EXPECT_FALSE(g.hasPremultipliedAlpha());
    // Asserted before the loop, since an empty buffer would let the loop pass without checking a
    // pixel.
    ASSERT_EQ(g.getDataLen(), 64);
    for (unsigned char v : pixelsOf(g)) EXPECT_NEAR(v, 77, 2);

    ge::Image c;
    ASSERT_TRUE(decode(c, getest::makeJpeg(8, 8, 3, colour)));
    EXPECT_EQ(c.getRenderFormat(), PF::RGB888);
    // Guards the indexing of the first three bytes below.
    ASSERT_EQ(c.getDataLen(), 8 * 8 * 3);
    const Bytes px = pixelsOf(c);
    // The wider tolerance than for grey leaves room for the conversion from RGB to the JPEG colour
    // space and back. Red, green and blue differ clearly, so swapped channels would fail.
    EXPECT_NEAR(px[0], 200, 3);
    EXPECT_NEAR(px[1], 100, 3);
    EXPECT_NEAR(px[2], 50, 3);
}

TEST(ImageTest, tiffDecodesToPremultipliedRgba) {
    // makeTiff marks the fourth sample as unassociated alpha, so these colours are straight and
    // the decoder has to multiply them. The alpha values cover opaque, half and fully transparent
    // pixels.
    const Bytes rgba = {10, 20, 30, 255, 200, 100, 50, 128, 1, 2, 3, 255, 4, 5, 6, 0};
    ge::Image image;
    ASSERT_TRUE(decode(image, getest::makeTiff(2, 2, 4, rgba)));
    EXPECT_EQ(image.getFileType(), Format::TIFF);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    const Bytes px = pixelsOf(image);
    ASSERT_EQ(px.size(), 16u);
    EXPECT_EQ(Bytes(px.begin(), px.begin() + 4), Bytes({10, 20, 30, 255}));  // top row first
    // Red 200 at alpha 128 becomes about 200 * 128 / 255 = 100.4, and green 100 about 50.2. The
    // tolerance of 1 accepts either way of rounding.
    EXPECT_NEAR(px[4], 100, 1);
    EXPECT_NEAR(px[5], 50, 1);
    EXPECT_EQ(px[7], 128);
    // Bytes 8 to 11 are the first pixel of the second row, which together with the check of the
    // first pixel fixes the row order.
    EXPECT_EQ(Bytes(px.begin() + 8, px.begin() + 12), Bytes({1, 2, 3, 255}));
}

TEST(ImageTest, webpWithAlphaStaysStraightWhileReportingPremultiplied) {
    // Only the first pixel can tell straight from premultiplied: multiplied by its alpha it would
    // read 128, 64, 0, 128. The second is opaque and looks the same either way.
    const Bytes rgba = {255, 128, 0, 128, 0, 0, 255, 255};
    ge::Image image;
    ASSERT_TRUE(decode(image, getest::makeWebp(2, 1, rgba)));
    EXPECT_EQ(image.getFileType(), Format::WEBP);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    // Exact equality is possible because makeWebp encodes without loss. The colours must arrive
    // unmultiplied even though the flag checked above is true, so code that reads the flag has to
    // allow for this pair.
    EXPECT_EQ(pixelsOf(image), rgba);
}

TEST(ImageTest, tgaDataIsDecodedForWhatNoOtherFormatClaims) {
    const struct Case {
        const char* what;
        Bytes file;
        PF format;
        // The file stores colours as blue, green, red, so the 24-bit and 32-bit rows expect bytes
        // 0 and 2 of a pixel exchanged: 1, 2, 3 becomes 3, 2, 1. The 16-bit pixel is expected to
        // pass through with its two bytes untouched.
        Bytes pixels;
    } cases[] = {
        {"24-bit", getest::makeTga(2, 2, 1, 24, 0, {1, 2, 3, 4, 5, 6}), PF::RGB888, {3, 2, 1, 6, 5, 4}},
        {"32-bit", getest::makeTga(2, 1, 1, 32, 0, {1, 2, 3, 4}), PF::RGBA8888, {3, 2, 1, 4}},
        {"16-bit", getest::makeTga(2, 1, 1, 16, 0, {0x34, 0x12}), PF::RGB5A1, {0x34, 0x12}},
        {"grey", getest::makeTga(3, 2, 1, 8, 0, {9, 8}), PF::I8, {9, 8}},
    };
    for (const Case& c : cases) {
        ge::Image image;
        ASSERT_TRUE(decode(image, c.file)) << c.what;
        EXPECT_EQ(image.getFileType(), Format::TGA) << c.what;
        EXPECT_EQ(image.getRenderFormat(), c.format) << c.what;
        // The 32-bit case has alpha 4 and colours that are kept as stored, so claiming
        // premultiplied alpha would be wrong for it.
        EXPECT_FALSE(image.hasPremultipliedAlpha()) << c.what;
        EXPECT_EQ(pixelsOf(image), c.pixels) << c.what;
    }
    ge::Image grey16;
    // One 16-bit pixel needs two bytes and two are given, so the refusal comes from the depth and
    // not from missing data.
    EXPECT_FALSE(decode(grey16, getest::makeTga(3, 1, 1, 16, 0, {1, 2}))) << "16-bit grey is refused";
}

TEST(ImageTest, detectionTable) {
    // 52 bytes is the shortest header that is recognised in this table: the same bytes less one
    // are expected to be UNKNOWN, although the tag at 44 is still whole.
    Bytes pvr(52, 0);
    std::memcpy(pvr.data() + 44, "PVR!", 4);
    Bytes pvr3(52, 0);
    std::memcpy(pvr3.data(), "PVR\x03", 4);
    // After the tag and type come four big-endian 16-bit numbers: padded width 8, padded height 8,
    // real width 6 and real height 6. 8 is 6 rounded up to a multiple of four.
    Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 8, 0, 6, 0, 6};
    Bytes pkmWide = pkm;
    // Byte 9 is the low byte of the padded width. 12 is a multiple of four too, but not the
    // nearest one above 6, so the header contradicts itself and is not taken for ETC.
    pkmWide[9] = 12;  // extended width 12 for width 6
    const struct Case {
        const char* what;
        Bytes bytes;
        Format type;
    } cases[] = {
        {"four JPEG bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Format::UNKNOWN},
        {"DDS and anything", {'D', 'D', 'S'}, Format::S3TC},
        {"DDS and more", {'D', 'D', 'S', ' ', 1, 2, 3}, Format::S3TC},
        {"PVR! at 44", pvr, Format::PVR},
        {"PVR version 3", pvr3, Format::PVR},
        {"PVR! one byte short", Bytes(pvr.begin(), pvr.end() - 1), Format::UNKNOWN},
        {"PKM", pkm, Format::ETC},
        {"PKM with a wide extension", pkmWide, Format::UNKNOWN},
        {"KTX", {0xAB, 'K', 'T', 'X', ' ', '1', '1'}, Format::ATITC},
    };
    for (const Case& c : cases) {
        // A new image for each row, so that a type left by an earlier row cannot satisfy the
        // check.
        ge::Image image;
        // These are bare headers with nothing to decode, so each decode fails. The type must still
        // be set by then, because callers can ask what the data was after a refusal.
        EXPECT_FALSE(decode(image, c.bytes)) << c.what;
        EXPECT_EQ(image.getFileType(), c.type) << c.what;
    }
}

TEST(ImageTest, rawDataIsCopiedAsRgba8888AndShortBuffersFail) {
    // A 2 by 2 RGBA picture needs 16 bytes. The 17th, 99, is surplus and must not reach the image.
    const Bytes px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99};
    ge::Image image;
    ASSERT_TRUE(image.initWithRawData(px.data(), 17, 2, 2, 8, true));
    EXPECT_EQ(image.getDataLen(), 16);
    EXPECT_EQ(image.getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image.hasPremultipliedAlpha());
    // Raw pixels come from no file format, so there is no type to report.
    EXPECT_EQ(image.getFileType(), Format::UNKNOWN);
    EXPECT_EQ(pixelsOf(image), Bytes(px.begin(), px.begin() + 16));

    const struct Case {
        const char* what;
        ssize_t length;
        int w, h;
    } bad[] = {{"width 0", 16, 0, 2}, {"height 0", 16, 2, 0}, {"short", 15, 2, 2}, {"negative", 16, -2, -2}};
    // In the last row the negative sides cancel: -2 * -2 * 4 is 16, equal to the given length.
    // Checking only the product would accept it, so the signs need a check of their own. The short
    // row is one byte under the 16 needed.
    for (const Case& c : bad) {
        ge::Image other;
        EXPECT_FALSE(other.initWithRawData(px.data(), c.length, c.w, c.h, 8, false)) << c.what;
        // A refused call must leave no buffer behind, so null data tells a caller that nothing was
        // loaded.
        EXPECT_EQ(other.getData(), nullptr) << c.what;
    }
}

TEST(ImageTest, savesPngAndJpegThatDecodeBack) {
    ge_test::TempDir dir;
    // Premultiplied pixels, as a decoded PNG holds them.
    const Bytes rgba = {128, 64, 0, 128, 10, 20, 30, 255, 0, 0, 0, 0, 200, 200, 200, 255};
    ge::Image source;
    ASSERT_TRUE(source.initWithRawData(rgba.data(), 16, 2, 2, 8, true));

    const struct Case {
        const char* name;
        // Asks the save to drop alpha. The JPEG row leaves it false and still expects RGB888, as
        // JPEG holds no alpha.
        bool toRGB;
        // The file type is taken from the decoded file, not from its name: an upper-case extension
        // still gives a PNG, and so does a name ending in .bak.
        Format type;
        PF format;
    } cases[] = {
        {"Shot.PNG", false, Format::PNG, PF::RGBA8888},
        {"shot.jpg", false, Format::JPG, PF::RGB888},
        {"a.png.bak", true, Format::PNG, PF::RGB888},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        ASSERT_TRUE(source.saveToFile(path, c.toRGB)) << c.name;
        ge::Image back;
        ASSERT_TRUE(back.initWithFullPath(path)) << c.name;
        EXPECT_EQ(back.getFileType(), c.type) << c.name;
        EXPECT_EQ(back.getRenderFormat(), c.format) << c.name;
        const Bytes px = pixelsOf(back);
        if (c.format == PF::RGBA8888) {
            // Decoding a PNG multiplies by alpha, so the saved file has to hold straight colours
            // for this to match. Had it held 128, 64, 0, 128 as they are in memory, the decode
            // would have given 64, 32, 0, 128.
            EXPECT_EQ(px, rgba) << c.name;
        } else if (c.type == Format::PNG) {
            // Without alpha nothing can be multiplied back on load, so the first pixel keeps its
            // premultiplied 128, 64, 0 and is not brightened to 255, 128, 0.
            EXPECT_EQ(px, Bytes({128, 64, 0, 10, 20, 30, 0, 0, 0, 200, 200, 200})) << c.name;
        } else {
            ASSERT_EQ(px.size(), 12u) << c.name;
            // Byte 9 is the red of the fourth pixel. The four pixels differ strongly and share one
            // compressed block, so the tolerance is wide.
            EXPECT_NEAR(px[9], 200, 12) << c.name;  // lossy: only roughly
        }
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask can be read only by setting it, so it is set to 0 and put back at once. It
        // belongs to the whole process, and files created in between would get the wrong mode.
        const mode_t mask = umask(0);
        umask(mask);
        // With a mask of 022 this expects 0644. A save through a private temporary file with mode
        // 0600 would have to widen the mode to pass.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "an ordinary file, not a private one";
    }
    // A failed save is a warning that names the file and the cause.
    const struct {
        std::string path;
        // The system's own text for the error. One path lies in a directory that does not exist,
        // the other is itself a directory.
        const char* cause;
    } unwritable[] = {{dir / "missing/x.png", "No such file or directory"}, {dir / "occupied.png", "Is a directory"}};
    // Must run before the loop: without this directory the second path would be an ordinary
    // writable name and the save would succeed.
    ASSERT_EQ(mkdir((dir / "occupied.png").c_str(), 0700), 0);
    for (const auto& c : unwritable) {
        // Capturing starts just before the save and is read back straight after it, so the log
        // holds the output of this one call.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(source.saveToFile(c.path, false)) << c.path;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("warning: Image: cannot write " + c.path + ": " + c.cause), std::string::npos) << log;
    }
    // New files cannot be created in /proc even by root, so the check does not depend on who runs
    // the tests.
    EXPECT_FALSE(source.saveToFile("/proc/ge-no-such.png", false)) << "unwritable path";
    ge::Image empty;
    // The directory is writable, so the failure must come from the image having no pixels.
    EXPECT_FALSE(empty.saveToFile(dir / "empty.png", false));
}

TEST(ImageTest, greyImagesSaveAsRgb) {
    ge_test::TempDir dir;
    getest::PngRecipe ga;
    ga.width = 1;
    ga.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Alpha is 255, so the grey is the same with or without premultiplication and the expected
    // bytes depend only on the widening.
    ga.pixels = {90, 255};
    ge::Image source;
    ASSERT_TRUE(decode(source, getest::makePng(ga)));
    ASSERT_TRUE(source.saveToFile(dir / "g.png", false));
    ge::Image back;
    ASSERT_TRUE(back.initWithFullPath(dir / "g.png"));
    EXPECT_EQ(back.getRenderFormat(), PF::RGBA8888);
    // The single grey value is repeated into red, green and blue, and alpha keeps its own channel.
    EXPECT_EQ(pixelsOf(back), Bytes({90, 90, 90, 255}));
}

TEST(ImageTest, readsFilesByFullPathAndFailsForMissingOnes) {
    ge_test::TempDir dir;
    const Bytes png = getest::makeRgbaPng(1, 1, {1, 2, 3, 255});
    // writeFile takes a string, which holds binary data here. It is built from the vector's range,
    // so zero bytes in the PNG are kept.
    ASSERT_TRUE(ge_test::writeFile(dir / "p.png", std::string(png.begin(), png.end())));
    ge::Image image;
    ASSERT_TRUE(image.initWithFullPath(dir / "p.png"));
    EXPECT_EQ(image.getFilePath(), dir / "p.png");
    ge::Image missing;
    EXPECT_FALSE(missing.initWithFullPath(dir / "nothing.png"));
    ge::Image directory;
    // On Linux a directory can be opened for reading and fails only when it is read, so a
    // successful open is not enough to go on.
    EXPECT_FALSE(directory.initWithFullPath(dir.path()));
}

TEST(ImageTest, refusesTruncatedOrDamagedFiles) {
    const Bytes png = getest::makeRgbaPng(4, 4, Bytes(64, 100));
    Bytes pngBadChunk = png;
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at 33 and its
    // type fills bytes 37 to 40. This damages the last letter of IDAT.
    pngBadChunk[40] ^= 0xFF;
    Bytes colour;
    for (int i = 0; i < 16 * 16; i++) colour.insert(colour.end(), {200, 100, 50});
    const Bytes jpeg = getest::makeJpeg(16, 16, 3, colour);
    const Bytes tiff = getest::makeTiff(4, 4, 4, Bytes(64, 10));
    const Bytes webp = getest::makeWebp(4, 4, Bytes(64, 10));
    const Bytes gz = getest::gzipBytes(png);
    const Bytes gez = getest::gezBytes(png);
    Bytes gezWrongLength = gez;
    // Byte 15 is the lowest byte of the big-endian unpacked length. Flipping its lowest bit makes
    // the announced length wrong by one while the packed data stays intact.
    gezWrongLength[15] ^= 0x01;
    // A PNG header announcing 2^30 x 2^30 pixels.
    Bytes pngHuge = png;
    // In a PNG the width is at bytes 16 to 19 and the height at 20 to 23, big-endian. 0x40000000
    // is 2^30, and such a picture in RGBA would need 2^62 bytes.
    pngHuge[16] = 0x40, pngHuge[17] = 0, pngHuge[18] = 0, pngHuge[19] = 0;
    pngHuge[20] = 0x40, pngHuge[21] = 0, pngHuge[22] = 0, pngHuge[23] = 0;
    const Bytes tga = getest::makeTga(2, 2, 2, 32, 0, Bytes(16, 1));
    // 32767 * 32767 * 4 is 4294705156 bytes, past the signed 32-bit range, while only 16 bytes of
    // pixels follow. The announced size has to be compared with the data at hand without
    // overflowing.
    Bytes tgaHuge = getest::makeTga(2, 32767, 32767, 32, 0, Bytes(16, 1));
    // Keeps the first n bytes. n must not exceed the size, since the end iterator is not clamped.
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };

    const struct Case {
        const char* what;
        // The cuts fall at chosen borders: 12 bytes is the whole closing IEND chunk of a PNG, 17
        // is one short of the TGA header, and 16 is a GEZ header with no packed data behind it.
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"png signature only", cut(png, 8)},
        {"png header cut", cut(png, 20)},
        {"png half", cut(png, png.size() / 2)},
        {"png without its end", cut(png, png.size() - 12)},
        {"png damaged chunk", pngBadChunk},
        {"png huge header", pngHuge},
        {"jpeg five bytes", cut(jpeg, 5)},
        {"jpeg header cut", cut(jpeg, 100)},
        {"jpeg half", cut(jpeg, jpeg.size() / 2)},
        {"tiff header only", cut(tiff, 8)},
        {"tiff half", cut(tiff, tiff.size() / 2)},
        {"webp header", cut(webp, 13)},
        {"webp half", cut(webp, webp.size() / 2)},
        {"tga header cut", cut(tga, 17)},
        {"tga pixels short", cut(tga, tga.size() - 1)},
        {"tga 32767 squared", tgaHuge},
        {"gzip cut", cut(gz, gz.size() / 2)},
        {"gzip header only", cut(gz, 2)},
        {"gez cut", cut(gez, gez.size() - 4)},
        {"gez wrong length", gezWrongLength},
        {"gez header only", cut(gez, 16)},
    };
    for (const Case& c : cases) {
        ge::Image image;
        EXPECT_FALSE(decode(image, c.bytes)) << c.what;
    }
    ge::Image none;
    // A null pointer must be refused even with a positive length, and a good pointer must be
    // refused when the length is 0.
    EXPECT_FALSE(none.initWithImageData(nullptr, 10));
    EXPECT_FALSE(none.initWithImageData(png.data(), 0));
}

// A progressive file costs a pass over the picture a scan: past the scan ceiling it is refused
// before its scans are walked, with a line naming the file.
TEST(ImageTest, aJpegOfEndlessScansIsRefusedNamingTheFile) {
    Bytes grey(64 * 64);
    // The values wrap at 256 and form a pattern, so the picture has detail for the later scans to
    // carry, unlike a flat grey.
    for (size_t i = 0; i < grey.size(); i++) grey[i] = static_cast<unsigned char>(i * 7);
    const Bytes progressive = getest::makeJpeg(64, 64, 1, grey, true);
    // The helper copies the last scan, so the source must really be split into several scans for
    // this to be a progressive case.
    ASSERT_GT(getest::jpegScanCount(progressive), 1);
    // Exactly at the ceiling is still accepted; together with the refused stream below this shows
    // that the limit is inclusive.
    const Bytes atCeiling = getest::withRepeatedLastScan(progressive, ge::Image::kMaxJpegScans);
    const Bytes pastIt = getest::withRepeatedLastScan(progressive, 20000);
    // Checks the built streams before the decoder sees them, so that a mistake in the helpers is
    // not read as a result of the limit.
    ASSERT_EQ(getest::jpegScanCount(atCeiling), ge::Image::kMaxJpegScans);
    ASSERT_EQ(getest::jpegScanCount(pastIt), 20000);

    ge::Image plain;
    ASSERT_TRUE(decode(plain, progressive));
    // A repeated refinement refines again, so only the size is the plain file's.
    ge::Image repeated;
    ASSERT_TRUE(decode(repeated, atCeiling));
    EXPECT_EQ(repeated.getDataLen(), plain.getDataLen());

    ge_test::TempDir dir;
    const std::string path = dir / "scans.jpg";
    // The stream goes through a file because the refusal has to name it; bytes handed over in
    // memory have no path.
    ASSERT_TRUE(ge_test::writeFile(path, std::string(pastIt.begin(), pastIt.end())));
    ge::Image refused;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(refused.initWithFullPath(path));
    const std::string log = testing::internal::GetCapturedStderr();
    // The whole path is searched for, so a message with only a general error text would fail.
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_NE(log.find("scans"), std::string::npos) << log;
}

TEST(ImageTest, pixelFormatQueriesFollowTheTable) {
    getest::PngRecipe ga;
    ga.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    // Width, height and depth keep the recipe's defaults, so this is a single pixel of grey 1 with
    // alpha 2.
    ga.pixels = {1, 2};
    const struct Case {
        const char* what;
        Bytes file;
        int bits;
        // Alpha follows the render format. The 16-bit TGA is expected to have it because it
        // decodes to RGB5A1, although its descriptor byte is 0.
        bool alpha;
    } cases[] = {
        {"rgba", getest::makeRgbaPng(1, 1, {1, 2, 3, 4}), 32, true},
        {"grey jpeg", getest::makeJpeg(1, 1, 1, {5}), 8, false},
        {"rgb jpeg", getest::makeJpeg(1, 1, 3, {5, 6, 7}), 24, false},
        {"grey alpha", getest::makePng(ga), 16, true},
        {"16-bit tga", getest::makeTga(2, 1, 1, 16, 0, {1, 2}), 16, true},
    };
    for (const Case& c : cases) {
        ge::Image image;
        ASSERT_TRUE(decode(image, c.file)) << c.what;
        EXPECT_EQ(image.getBitPerPixel(), c.bits) << c.what;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.what;
        EXPECT_FALSE(image.isCompressed()) << c.what;
    }
    // An image that was never loaded has no format and so 0 bits per pixel, yet its premultiplied
    // flag starts out true.
    ge::Image empty;
    EXPECT_EQ(empty.getBitPerPixel(), 0);
    EXPECT_EQ(empty.getRenderFormat(), PF::NONE);
    EXPECT_TRUE(empty.hasPremultipliedAlpha());
}

} // namespace
