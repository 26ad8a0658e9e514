// Texture2D on a real Mesa context: the format table, conversions, uploads (alignment, sizes,
// mipmaps, filters), string textures through the device hook, and pixels drawn from textures.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "TestImage.h"
#include "base/Configuration.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/FontDefinition.h"
#include "engine/base/StdoutCapture.h"
#include "platform/Device.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;
using PF = ge::Texture2D::PixelFormat;

// Fixture for tests that create textures and images freely. Each test gets gathered GPU facts, and
// the process-wide settings the tests change (the default alpha format and the device's text hook)
// are put back afterwards. Objects made through newTexture and newImage stay alive until TearDown,
// so a test can return early from a failed ASSERT without releasing anything itself.
class Texture2DTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Comes after the base SetUp, because reading facts from GL needs a context. The size
        // limit and PVRTC checks below read those facts from Configuration.
        gatherGPUInfo();
        // The default format is static in Texture2D, so a value left by one test would change how
        // later tests convert their images.
        savedDefault = ge::Texture2D::getDefaultAlphaPixelFormat();
    }
    void TearDown() override {
        ge::Texture2D::setDefaultAlphaPixelFormat(savedDefault);
        // The hook in the string texture test captures a local by reference. Clearing it here also
        // covers a test that stopped at a failed ASSERT, so no later test calls into a dead stack
        // frame.
        ge::Device::setDrawTextHook(nullptr);
        // Textures go before the base TearDown, since releasing one deletes its GL name and that
        // needs the context the fixture set up.
        for (ge::Ref* r : owned) r->release();
        owned.clear();
        GLTest::TearDown();
    }
    ge::Texture2D* newTexture() {
        auto* t = new ge::Texture2D();
        // Takes over the reference that new gives. TearDown releases it once, so a test must not
        // release or autorelease the pointer too.
        owned.push_back(t);
        return t;
    }
    // Takes the levels largest first, as tightly packed bytes, with w and h giving the size of
    // level 0. The sizes are not checked against the format here, so a wrong byte count goes
    // straight to the code under test.
    ge::Image* newImage(PF format, int w, int h, std::vector<std::vector<unsigned char>> levels,
                        bool premultiplied = false) {
        auto* image = new gltest::TestImage();
        // Registered before fill, so the image is released in TearDown whatever happens next.
        owned.push_back(image);
        image->fill(format, w, h, levels, premultiplied);
        return image;
    }
    // Draws the texture over the whole framebuffer and reads the centre pixel.
    std::array<int, 4> drawnCentre(ge::Texture2D* t) {
        // Clearing first keeps an earlier draw in the same test from passing as this one, which
        // matters where a test draws several textures in turn.
        glClear(GL_COLOR_BUFFER_BIT);
        t->drawInRect(ge::Rect(-1, -1, 2, 2));
        return pixel(kSize / 2, kSize / 2);
    }

    PF savedDefault = PF::AUTO;
    // Holds one reference for each object. Textures and images share the list because both are
    // ge::Ref.
    std::vector<ge::Ref*> owned;
};

// Pins the table row by row. The size check together with a successful find for 13 distinct
// formats proves there are no extra entries. Compressed rows carry 0xFFFFFFFF as type, as a
// compressed upload in GL takes no type argument. A8 is listed with alpha false although it stores
// only alpha, so that flag alone can't tell whether a texture is opaque.
TEST_F(Texture2DTest, formatTableHoldsTheThirteenUploadableFormats) {
    struct Row {
        PF format;
        uint32_t internalFormat, type;
        int bits;
        bool compressed, alpha;
    } rows[] = {
        {PF::BGRA8888, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true},
        {PF::RGBA8888, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true},
        {PF::RGBA4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true},
        {PF::RGB5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true},
        {PF::RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false},
        {PF::RGB888, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false},
        {PF::A8, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false},
        {PF::I8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false},
        {PF::AI88, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true},
        {PF::PVRTC2, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0xFFFFFFFFu, 2, true, false},
        {PF::PVRTC2A, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0xFFFFFFFFu, 2, true, true},
        {PF::PVRTC4, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0xFFFFFFFFu, 4, true, false},
        {PF::PVRTC4A, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0xFFFFFFFFu, 4, true, true},
    };
    const auto& table = ge::Texture2D::getPixelFormatInfoMap();
    EXPECT_EQ(table.size(), 13u);
    ge::Texture2D* t = newTexture();
    for (const Row& r : rows) {
        auto it = table.find(r.format);
        // ASSERT rather than EXPECT, because the lines below dereference the iterator.
        ASSERT_NE(it, table.end()) << static_cast<int>(r.format);
        EXPECT_EQ(it->second.internalFormat, r.internalFormat) << static_cast<int>(r.format);
        EXPECT_EQ(it->second.type, r.type) << static_cast<int>(r.format);
        EXPECT_EQ(it->second.bpp, r.bits);
        EXPECT_EQ(it->second.compressed, r.compressed);
        EXPECT_EQ(it->second.alpha, r.alpha);
        EXPECT_EQ(t->getBitsPerPixelForFormat(r.format), static_cast<unsigned>(r.bits));
    }
    // Formats outside the table report 0 bits, so code that divides by the bit count or sizes a
    // buffer from it has to handle zero.
    for (PF none : {PF::NONE, PF::AUTO, PF::ETC, PF::DXT1, PF::ATC_RGB}) {
        EXPECT_EQ(table.count(none), 0u);
        EXPECT_EQ(t->getBitsPerPixelForFormat(none), 0u);
    }
}

// Packed 16-bit results are listed low byte first. RGBA (255, 255, 255, 128) as RGBA4444 has alpha
// 128 >> 4 = 8, giving 0xFFF8, stored as F8 FF; as RGB5A1 the alpha is 128 >> 7 = 1, giving
// 0xFFFF. Magenta as RGB565 is 0xF81F, stored as 1F F8. Grey 124 from (200, 100, 50) agrees with
// the usual luma weights: 59.8 + 58.7 + 5.7 = 124.2.
TEST_F(Texture2DTest, convertPixelsFollowsTheConverterTable) {
    struct Case {
        PF source, target;
        std::vector<unsigned char> in;
        PF resultFormat;
        std::vector<unsigned char> out;  // empty: the input comes back untouched
    } cases[] = {
        {PF::RGBA8888, PF::I8, {200, 100, 50, 255}, PF::I8, {124}},
        {PF::RGBA8888, PF::RGBA4444, {255, 255, 255, 128}, PF::RGBA4444, {0xF8, 0xFF}},
        {PF::RGBA8888, PF::RGB5A1, {255, 255, 255, 128}, PF::RGB5A1, {0xFF, 0xFF}},
        {PF::RGBA8888, PF::AI88, {200, 100, 50, 77}, PF::AI88, {124, 77}},
        {PF::RGBA8888, PF::A8, {1, 2, 3, 4}, PF::A8, {4}},
        {PF::RGBA8888, PF::RGB888, {1, 2, 3, 4, 5, 6, 7, 8}, PF::RGB888, {1, 2, 3, 5, 6, 7}},
        {PF::RGBA8888, PF::RGB565, {255, 0, 255, 9}, PF::RGB565, {0x1F, 0xF8}},
        {PF::RGB888, PF::RGBA8888, {9, 8, 7}, PF::RGBA8888, {9, 8, 7, 255}},
        {PF::RGB888, PF::RGB5A1, {255, 0, 0}, PF::RGB5A1, {0x01, 0xF8}},
        {PF::I8, PF::RGBA8888, {124}, PF::RGBA8888, {124, 124, 124, 255}},
        {PF::I8, PF::RGBA4444, {0xFF}, PF::RGBA4444, {0xFF, 0xFF}},
        {PF::I8, PF::AI88, {33}, PF::AI88, {33, 255}},
        {PF::AI88, PF::A8, {10, 20, 30, 40}, PF::A8, {20, 40}},
        {PF::AI88, PF::RGBA8888, {10, 20}, PF::RGBA8888, {10, 10, 10, 20}},
        // No converter: unchanged in the source format.
        {PF::RGB888, PF::A8, {1, 2, 3}, PF::RGB888, {}},
        {PF::I8, PF::A8, {1}, PF::I8, {}},
        {PF::RGBA8888, PF::BGRA8888, {1, 2, 3, 4}, PF::RGBA8888, {}},
        {PF::RGB565, PF::RGBA8888, {1, 2}, PF::RGB565, {}},
        {PF::RGBA8888, PF::AUTO, {1, 2, 3, 4}, PF::RGBA8888, {}},
        {PF::RGBA8888, PF::RGBA8888, {1, 2, 3, 4}, PF::RGBA8888, {}},
    };
    for (const Case& c : cases) {
        auto r = ge::Texture2D::convertPixels(c.in.data(), c.in.size(), c.source, c.target);
        const std::string label = std::to_string(static_cast<int>(c.source)) + "->" +
                                  std::to_string(static_cast<int>(c.target));
        EXPECT_EQ(r.format, c.resultFormat) << label;
        // With no conversion the result must be the caller's own pointer, not a copy, so the input
        // has to outlive the result.
        if (c.out.empty()) {
            EXPECT_EQ(r.data, c.in.data()) << label;
            EXPECT_EQ(r.length, c.in.size()) << label;
        } else {
            // The length must match before the bytes are compared, otherwise the vector built from
            // r.data could run past the buffer.
            ASSERT_EQ(r.length, c.out.size()) << label;
            EXPECT_EQ(std::vector<unsigned char>(r.data, r.data + r.length), c.out) << label;
        }
    }
}

// The alignment is the largest of 8, 4, 2 and 1 that divides the row's byte length. RGB888 at
// width 5 has 15 bytes a row, so 1; at width 6 it has 18, so 2. RGBA8888 at width 3 has 12, so 4;
// at width 2 it has 8, so 8. Too large a value would make GL skip padding that the tightly packed
// rows don't have, shearing the picture.
TEST_F(Texture2DTest, unpackAlignmentFollowsTheRowLength) {
    struct Case {
        PF format;
        int width;
        int alignment;
    } cases[] = {{PF::RGB888, 5, 1}, {PF::RGB888, 6, 2}, {PF::RGBA8888, 3, 4}, {PF::RGBA8888, 2, 8}};
    for (const Case& c : cases) {
        // Four bytes a pixel for two rows is enough for both formats; RGB888 leaves the tail
        // unused.
        std::vector<unsigned char> data(static_cast<size_t>(c.width) * 2 * 4, 0x7F);
        ge::Texture2D* t = newTexture();
        // A fresh log for each case, so the comparison sees the single glPixelStorei of this
        // upload.
        ScopedGLCallLog log;
        ASSERT_TRUE(t->initWithData(data.data(), data.size(), c.format, c.width, 2, ge::Size()));
        EXPECT_EQ(GLCallLog::callsOf("glPixelStorei"),
                  std::vector<std::string>{"glPixelStorei(3317, " + std::to_string(c.alignment) + ")"})
            << "width " << c.width;
    }
}

TEST_F(Texture2DTest, uploadSetsSizesCoordinatesAndTheTexturedProgram) {
    const unsigned char px[16] = {};
    ge::Texture2D* t = newTexture();
    // The content size of 99 x 99 is deliberately at odds with the pixels: the checks below expect
    // 2 x 2, so the argument has no effect on the stored size.
    ASSERT_TRUE(t->initWithData(px, sizeof px, PF::RGBA8888, 2, 2, ge::Size(99, 99)));
    EXPECT_NE(t->getName(), 0u);
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->getContentSizeInPixels(), ge::Size(2, 2));
    EXPECT_FLOAT_EQ(t->getMaxS(), 1.0f);
    EXPECT_FLOAT_EQ(t->getMaxT(), 1.0f);
    EXPECT_FALSE(t->hasMipmaps());
    ASSERT_NE(t->getGLProgram(), nullptr);

    // A second upload replaces the GL name.
    const uint32_t first = t->getName();
    ScopedGLCallLog log;
    ASSERT_TRUE(t->initWithData(px, sizeof px, PF::RGBA8888, 2, 2, ge::Size()));
    EXPECT_EQ(GLCallLog::callsOf("glDeleteTextures"), std::vector<std::string>{"glDeleteTextures(1, " +
                                                                               std::to_string(first) + ")"});
    // Releasing drops only the GL name. The pixel size remains, so a non-zero width does not prove
    // that the texture can be used, and updateSubImage has to refuse.
    t->releaseGLTexture();
    EXPECT_EQ(t->getName(), 0u);
    EXPECT_EQ(t->getPixelsWide(), 2);
    EXPECT_FALSE(t->updateSubImage(px, 0, 0, 1, 1));
}

TEST_F(Texture2DTest, smallImageUploadsQuietlyBeforeTheGPUFactsAreGatheredAndNeedsAContext) {
    // What a program that never set a GL view has: facts not gathered, a context current.
    ge::Configuration::destroyInstance();
    ge::Image* image = newImage(PF::RGBA8888, 2, 2, {std::vector<unsigned char>(16, 255)});
    ge::Texture2D* t = newTexture();
    const std::string out = getest::captureStderr([&] { EXPECT_TRUE(t->initWithImage(image, PF::AUTO)); });
    EXPECT_EQ(out.find("maximum texture size"), std::string::npos) << out;
    EXPECT_EQ(t->getPixelsWide(), 2);

    // Without a current context nothing tells the maximum, and the log says why.
    ge::Configuration::destroyInstance();
    ASSERT_TRUE(host::GLContext::setCurrent(nullptr));
    ge::Texture2D* loose = newTexture();
    // Starts as true, so the later EXPECT_FALSE passes only if the call itself reported failure.
    bool made = true;
    const std::string why = getest::captureStderr([&] { made = loose->initWithImage(image, PF::AUTO); });
    // The context is restored before the results are checked, so TearDown can still delete the
    // first texture.
    ASSERT_TRUE(host::GLContext::setCurrent(context.get()));
    EXPECT_FALSE(made);
    EXPECT_EQ(why, "warning: Texture2D: no current GL context for an image of 2 x 2\n");
}

// Checks both sides of the limit. The accepted sizes reach the maximum in width or in height; the
// refused ones exceed it by one in a single dimension. The empty call log shows that the refusal
// is made from the known limit and not from a GL error.
TEST_F(Texture2DTest, imageAtTheMaximumSizeUploadsAndOnePixelMoreFailsBeforeAnyGLCall) {
    const int max = ge::Configuration::getInstance()->getMaxTextureSize();
    ASSERT_GT(max, 0);
    // The limit applies to each side on its own; a one-byte format keeps the strips small
    // (a full max x max upload takes minutes on a loaded software rasteriser).
    for (auto size : {std::make_pair(max, 1), std::make_pair(1, max), std::make_pair(max, 2)}) {
        std::vector<std::vector<unsigned char>> level(
            1, std::vector<unsigned char>(static_cast<size_t>(size.first) * size.second, 9));
        ge::Image* image = newImage(PF::A8, size.first, size.second, std::move(level));
        ge::Texture2D* t = newTexture();
        EXPECT_TRUE(t->initWithImage(image, PF::AUTO)) << size.first << " x " << size.second;
        EXPECT_EQ(t->getPixelsWide(), size.first);
        EXPECT_EQ(t->getPixelFormat(), PF::A8);
        // Frees the GL storage between sizes instead of holding all the strips until TearDown.
        t->releaseGLTexture();
    }
    for (auto size : {std::make_pair(max + 1, 1), std::make_pair(1, max + 1)}) {
        std::vector<std::vector<unsigned char>> level(
            1, std::vector<unsigned char>(static_cast<size_t>(size.first) * size.second, 9));
        ge::Image* image = newImage(PF::A8, size.first, size.second, std::move(level));
        ge::Texture2D* t = newTexture();
        // Opened after the image and texture exist, so whatever it records comes from
        // initWithImage alone.
        ScopedGLCallLog log;
        EXPECT_FALSE(t->initWithImage(image, PF::AUTO));
        EXPECT_TRUE(GLCallLog::calls().empty());
        EXPECT_EQ(t->getName(), 0u);
    }
}

// Without an explicit format, initWithImage converts to the default; AUTO keeps the image's own
// format. Where no converter exists, as from RGB888 to A8, the upload still succeeds in the source
// format, so callers must read getPixelFormat and not assume their request was met.
TEST_F(Texture2DTest, imageFormatFollowsTheRequestOrTheDefault) {
    struct Case {
        PF imageFormat;
        int bytes;
        PF defaultFormat;
        PF expected;
    } cases[] = {
        {PF::I8, 1, PF::AUTO, PF::I8},
        {PF::I8, 1, PF::RGBA8888, PF::RGBA8888},
        {PF::RGB888, 3, PF::A8, PF::RGB888},  // no converter
        {PF::RGBA8888, 4, PF::RGBA4444, PF::RGBA4444},
        {PF::AI88, 2, PF::I8, PF::I8},
    };
    for (const Case& c : cases) {
        ge::Texture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        // Four pixels of the given byte size. The image is marked premultiplied to show that the
        // flag reaches the texture whether or not the pixels were converted.
        ge::Image* image = newImage(c.imageFormat, 2, 2, {std::vector<unsigned char>(4u * c.bytes, 200)}, true);
        ge::Texture2D* t = newTexture();
        ASSERT_TRUE(t->initWithImage(image)) << static_cast<int>(c.imageFormat);
        EXPECT_EQ(t->getPixelFormat(), c.expected) << static_cast<int>(c.imageFormat);
        EXPECT_TRUE(t->hasPremultipliedAlpha());
    }
}

TEST_F(Texture2DTest, convertedImageDrawsItsColours) {
    // RGB888 (200, 100, 50) as RGBA4444 keeps the top nibbles: 12, 6, 3 -> 204, 102, 51.
    ge::Image* image = newImage(
        PF::RGB888, 2, 2, {std::vector<unsigned char>{200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50}});
    ge::Texture2D* t = newTexture();
    ASSERT_TRUE(t->initWithImage(image, PF::RGBA4444));
    EXPECT_EQ(drawnCentre(t), (std::array<int, 4>{204, 102, 51, 255}));

    // I8 is uploaded as luminance, so a single byte of 124 is drawn as equal red, green and blue
    // with full alpha.
    ge::Image* grey = newImage(PF::I8, 2, 2, {std::vector<unsigned char>(4, 124)});
    ge::Texture2D* g = newTexture();
    ASSERT_TRUE(g->initWithImage(grey, PF::AUTO));
    EXPECT_EQ(drawnCentre(g), (std::array<int, 4>{124, 124, 124, 255}));

    // updateSubImage rewrites level 0 in the texture's format.
    const unsigned char bright[4] = {250, 250, 250, 250};
    // The bytes must already be in the texture's format: here four I8 texels, one byte each. The
    // call takes no length, so the caller has to supply enough data for the rectangle.
    ASSERT_TRUE(g->updateSubImage(bright, 0, 0, 2, 2));
    EXPECT_EQ(drawnCentre(g), (std::array<int, 4>{250, 250, 250, 255}));
}

// Runs every failing upload on one texture, so the last two checks also prove that none of them
// left a format or size behind. ETC and AUTO are refused because they have no row in the format
// table.
TEST_F(Texture2DTest, uploadFailuresAreReported) {
    ge::Texture2D* t = newTexture();
    const unsigned char px[16] = {};
    EXPECT_FALSE(t->initWithMipmapLevels(nullptr, 1, PF::RGBA8888, 2, 2));
    ge::MipmapLevel level{const_cast<unsigned char*>(px), 16};
    EXPECT_FALSE(t->initWithMipmapLevels(&level, 0, PF::RGBA8888, 2, 2));
    EXPECT_FALSE(t->initWithMipmapLevels(&level, 1, PF::ETC, 2, 2));
    EXPECT_FALSE(t->initWithMipmapLevels(&level, 1, PF::AUTO, 2, 2));
    // Too few bytes for the rows: refused instead of letting GL read past them.
    ge::MipmapLevel shortLevel{const_cast<unsigned char*>(px), 15};
    EXPECT_FALSE(t->initWithMipmapLevels(&shortLevel, 1, PF::RGBA8888, 2, 2));
    EXPECT_FALSE(t->initWithImage(nullptr));
    // Mesa has no PVRTC: the upload fails (in GL, or before it when no compressed family is
    // reported at all), and the image upload says so.
    ASSERT_FALSE(ge::Configuration::getInstance()->supportsPVRTC());
    // Sixteen pixels at 4 bits each make 8 bytes, the right length for the format, so the failure
    // comes from missing support and not from the size check.
    ge::Image* pvr = newImage(PF::PVRTC4A, 4, 4, {std::vector<unsigned char>(8, 0)});
    EXPECT_FALSE(t->initWithImage(pvr));
    ge::Image* empty = new ge::Image();
    owned.push_back(empty);
    EXPECT_FALSE(t->initWithImage(empty));
    EXPECT_EQ(t->getPixelFormat(), PF::AUTO);
    EXPECT_EQ(t->getPixelsWide(), 0);
}

// Follows the filter through uploads and switches. The anti-alias flag picks the filters, and the
// minifying value also depends on whether there are mipmaps: 9985 or 9984 with them, 9728 for a
// single level with the flag off.
TEST_F(Texture2DTest, mipmapChainAndFilterSwitches) {
    std::vector<unsigned char> big(4 * 4 * 4, 255), small(2 * 2 * 4, 255);
    ge::Image* image = newImage(PF::RGBA8888, 4, 4, {big, small});
    ge::Texture2D* t = newTexture();
    {
        ScopedGLCallLog log;
        ASSERT_TRUE(t->initWithImage(image));
        EXPECT_EQ(GLCallLog::count("glTexImage2D"), 2);
        // With a chain the alignment is set once, to 1, for both levels. Rows of 16 and 8 bytes
        // would allow more, but 1 fits any row length.
        EXPECT_EQ(GLCallLog::callsOf("glPixelStorei"), std::vector<std::string>{"glPixelStorei(3317, 1)"});
        EXPECT_EQ(GLCallLog::callsOf("glTexParameteri")[0], "glTexParameteri(3553, 10241, 9985)");
    }
    EXPECT_TRUE(t->hasMipmaps());
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    {
        ScopedGLCallLog log;
        t->setAliasTexParameters();
        t->setAliasTexParameters();  // already off: no GL call
        EXPECT_EQ(GLCallLog::callsOf("glTexParameteri"),
                  (std::vector<std::string>{"glTexParameteri(3553, 10241, 9984)", "glTexParameteri(3553, 10240, 9728)"}));
    }
    {
        ScopedGLCallLog log;
        t->setAntiAliasTexParameters();
        EXPECT_EQ(GLCallLog::callsOf("glTexParameteri"),
                  (std::vector<std::string>{"glTexParameteri(3553, 10241, 9985)", "glTexParameteri(3553, 10240, 9729)"}));
    }
    // Switched off before an upload: only the flag, and the upload filters by it.
    ge::Texture2D* u = newTexture();
    {
        ScopedGLCallLog log;
        u->setAliasTexParameters();
        EXPECT_TRUE(GLCallLog::calls().empty());
        // A 1 x 1 texture has power-of-two sides, so ES 2.0 permits both the mipmap generation and
        // the GL_REPEAT wrapping used below.
        const unsigned char px[4] = {};
        ASSERT_TRUE(u->initWithData(px, 4, PF::RGBA8888, 1, 1, ge::Size()));
        EXPECT_EQ(GLCallLog::callsOf("glTexParameteri")[0], "glTexParameteri(3553, 10241, 9728)");
    }
    {
        ScopedGLCallLog log;
        u->generateMipmap();
        EXPECT_EQ(GLCallLog::count("glGenerateMipmap"), 1);
        EXPECT_TRUE(u->hasMipmaps());
        // Explicit linear filters are sent while the flag stays off, so isAntiAliasEnabled can't
        // be used to learn the filters in force after this call.
        u->setTexParameters({GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT});
        EXPECT_FALSE(u->isAntiAliasEnabled());  // the record bypasses the flag
    }
}

TEST_F(Texture2DTest, formatNamesSizesAndDescription) {
    struct Case {
        PF format;
        const char* name;
    } cases[] = {{PF::RGBA8888, "RGBA8888"}, {PF::RGB888, "RGB888"}, {PF::RGB565, "RGB565"}, {PF::A8, "A8"},
                 {PF::I8, "I8"}, {PF::AI88, "AI88"}, {PF::RGBA4444, "RGBA4444"}, {PF::RGB5A1, "RGB5A1"},
                 {PF::PVRTC4, "PVRTC4"}, {PF::PVRTC2, "PVRTC2"}, {PF::PVRTC4A, nullptr}, {PF::PVRTC2A, nullptr},
                 {PF::BGRA8888, nullptr}};
    for (const Case& c : cases) {
        // A null result is a normal answer for some uploadable formats, including BGRA8888, so
        // callers must test it before printing.
        const char* got = ge::Texture2D::stringForFormat(c.format);
        if (c.name) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.name);
        } else {
            EXPECT_EQ(got, nullptr) << static_cast<int>(c.format);
        }
    }
    ge::Texture2D* t = newTexture();
    // Null data with length 0 is accepted for a plain format: it reserves storage of the given
    // size without supplying texels.
    ASSERT_TRUE(t->initWithData(nullptr, 0, PF::RGBA8888, 256, 128, ge::Size()));
    EXPECT_STREQ(t->getStringForFormat(), "RGBA8888");
    // Content size is pixels divided by the scale factor, 256 x 128 becoming 128 x 64. The
    // Director is shared, so the factor goes back to 1 before anything else runs.
    ge::Director::getInstance()->setContentScaleFactor(2);
    EXPECT_EQ(t->getContentSize(), ge::Size(128, 64));
    ge::Director::getInstance()->setContentScaleFactor(1);
    t->setMaxS(0.5f);
    EXPECT_EQ(t->getDescription(), "<Texture2D | Name = " + std::to_string(t->getName()) +
                                       " | Dimensions = 256 x 128 | Coordinates = (0.50, 1.00)>");
}

// The code packs the vertical alignment in the high hex digit and the horizontal in the low one.
// Horizontal 0, 1, 2 become 1, 3, 2, and vertical 0, 1, 2 become 1, 3, 2 as well, so (2, 1) gives
// 0x32. An unknown horizontal value such as 7 is treated like 2, while an unknown vertical value
// fails the call.
TEST_F(Texture2DTest, stringTextureAsksTheDeviceWithTheAlignmentCodeAndScaledSize) {
    struct Seen {
        int code = -1;
        int fontSize = -1;
        ge::Size dimensions;
        // Starts as true so that the later EXPECT_FALSE shows the hook really received a disabled
        // shadow.
        bool shadow = true;
    } seen;
    // Stands in for the platform's text drawing: it records the request and returns a 2 x 2 opaque
    // red bitmap, reporting its size and premultiplied state through the reference parameters.
    ge::Device::setDrawTextHook([&seen](const char*, const ge::FontDefinition& d, int code, int& w, int& h,
                                        bool& premultiplied) {
        seen.code = code;
        seen.fontSize = d.fontSize;
        seen.dimensions = d.dimensions;
        seen.shadow = d.shadow.shadowEnabled;
        const unsigned char px[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        w = 2;
        h = 2;
        premultiplied = true;
        ge::Data data;
        data.copy(px, 16);
        return data;
    });
    struct Case {
        int h, v, code;
    } cases[] = {{0, 0, 0x11}, {2, 0, 0x12}, {1, 0, 0x13}, {0, 1, 0x31}, {2, 1, 0x32},
                 {1, 1, 0x33}, {0, 2, 0x21}, {2, 2, 0x22}, {1, 2, 0x23}, {7, 1, 0x32}};
    for (const Case& c : cases) {
        ge::Texture2D* t = newTexture();
        ASSERT_TRUE(t->initWithString("x", "any", 12, ge::Size(10, 5), static_cast<ge::TextHAlignment>(c.h),
                                      static_cast<ge::TextVAlignment>(c.v)));
        EXPECT_EQ(seen.code, c.code) << c.h << "," << c.v;
    }
    ge::Texture2D* bad = newTexture();
    // Reset to a value the hook never receives, so finding -1 afterwards proves that the call
    // failed before reaching the device.
    seen.code = -1;
    EXPECT_FALSE(bad->initWithString("x", "any", 12, ge::Size(), ge::TextHAlignment::CENTER,
                                     static_cast<ge::TextVAlignment>(3)));
    EXPECT_EQ(seen.code, -1);
    EXPECT_FALSE(bad->initWithString("", "any", 12));
    EXPECT_FALSE(bad->initWithString(nullptr, "any", 12));

    ge::Director::getInstance()->setContentScaleFactor(2);
    ge::Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    ge::Texture2D* t = newTexture();
    // The font size is cut to a whole number before scaling: 15.7 becomes 15, then 15 * 2 = 30.
    // Scaling first would give 31.4 and so 31. The dimensions scale from 10 x 5 to 20 x 10.
    ASSERT_TRUE(t->initWithString("x", "any", 15.7f, ge::Size(10, 5)));
    ge::Director::getInstance()->setContentScaleFactor(1);
    EXPECT_EQ(seen.fontSize, 30);
    EXPECT_EQ(seen.dimensions, ge::Size(20, 10));
    EXPECT_FALSE(seen.shadow);
    EXPECT_EQ(t->getPixelFormat(), PF::RGBA4444);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    // Pure red survives the trip through RGBA4444 exactly, since 255 keeps the nibble 15 and 15 *
    // 17 = 255.
    EXPECT_EQ(drawnCentre(t), (std::array<int, 4>{255, 0, 0, 255}));

    // An empty bitmap from the device fails the call.
    ge::Device::setDrawTextHook([](const char*, const ge::FontDefinition&, int, int&, int&, bool&) {
        return ge::Data();
    });
    EXPECT_FALSE(newTexture()->initWithString("x", "any", 12));
}

// No hook is set, so the device draws the text itself. A font name that doesn't exist must still
// give a bitmap. The bounds are loose because glyph sizes depend on the fonts installed on the
// machine.
TEST_F(Texture2DTest, stringTextureRendersTextWithTheSystemFont) {
    ge::Texture2D* t = newTexture();
    ASSERT_TRUE(t->initWithString("Hello", "no-such-font", 24));
    EXPECT_GT(t->getPixelsWide(), 24);
    EXPECT_GE(t->getPixelsHigh(), 24);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
}

} // namespace

namespace {

// Opacity needs full alpha in every texel, so one 254 is enough to lose it. Formats without alpha
// are opaque whatever their bytes, but A8 is not, even when all its texels are 255.
TEST_F(Texture2DTest, opacityIsReadFromTheUploadedTexels) {
    struct Case {
        const char* what;
        PF format;
        std::vector<unsigned char> texels;  // two texels
        bool opaque;
    };
    // The 16-bit texels are low byte first with alpha in the lowest bits: 0F 12 is 0x120F with
    // alpha 15, 07 12 has alpha 7, and FE FF is 0xFFFE, whose single RGB5A1 alpha bit is 0.
    const Case cases[] = {
        {"RGBA8888 all 255", PF::RGBA8888, {1, 2, 3, 255, 4, 5, 6, 255}, true},
        {"RGBA8888 one 254", PF::RGBA8888, {1, 2, 3, 255, 4, 5, 6, 254}, false},
        {"RGB888", PF::RGB888, {1, 2, 3, 4, 5, 6}, true},
        {"RGB565", PF::RGB565, {0, 0, 0, 0}, true},
        {"I8", PF::I8, {0, 7}, true},
        {"A8", PF::A8, {255, 255}, false},
        {"AI88 opaque", PF::AI88, {9, 255, 0, 255}, true},
        {"AI88 clear", PF::AI88, {9, 255, 0, 0}, false},
        {"RGBA4444 opaque", PF::RGBA4444, {0x0F, 0x12, 0xFF, 0xFF}, true},
        {"RGBA4444 half", PF::RGBA4444, {0x07, 0x12, 0xFF, 0xFF}, false},
        {"RGB5A1 opaque", PF::RGB5A1, {0x01, 0, 0xFF, 0xFF}, true},
        {"RGB5A1 clear", PF::RGB5A1, {0x01, 0, 0xFE, 0xFF}, false},
    };
    for (const Case& c : cases) {
        ge::Texture2D* texture = newTexture();
        ASSERT_TRUE(texture->initWithData(c.texels.data(), c.texels.size(), c.format, 2, 1, ge::Size(2, 1))) << c.what;
        EXPECT_EQ(texture->isOpaque(), c.opaque) << c.what;
    }
    ge::Texture2D* empty = newTexture();
    // With no texels to read nothing proves opacity, so the answer is false.
    ASSERT_TRUE(empty->initWithData(nullptr, 0, PF::RGBA8888, 2, 1, ge::Size(2, 1)));
    EXPECT_FALSE(empty->isOpaque());

    ge::Texture2D* updated = newTexture();
    const unsigned char opaque[] = {1, 2, 3, 255, 4, 5, 6, 255};
    ASSERT_TRUE(updated->initWithData(opaque, sizeof opaque, PF::RGBA8888, 2, 1, ge::Size(2, 1)));
    // Even opaque texels written over an opaque texture clear the result, which errs towards
    // false: a wrong true could let a caller skip blending that is needed.
    ASSERT_TRUE(updated->updateSubImage(opaque, 0, 0, 1, 1));
    EXPECT_FALSE(updated->isOpaque()) << "a partial update is not read";
}

} // namespace
