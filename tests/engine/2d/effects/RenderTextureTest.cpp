// ge::RenderTexture on a real Mesa context: texture and viewport sizes, what lands in the texture
// and how it reads back, the clears, the depth and stencil attachments, and saving to files.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "2d/node/LayerColor.h"
#include "2d/effects/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace {

using Pixel = std::array<int, 4>;

// Runs a function at its place in the render queue (between a begin and an end, say).
class Probe {
public:
    explicit Probe(std::function<void()> fn) { command.func = std::move(fn); }
    // The renderer is given the address of the member command, not a copy, so a Probe must stay
    // alive until render() has run. Queueing it between begin() and end() makes its function run
    // while the texture's framebuffer is bound.
    void queue() {
        command.init(0);
        ge::Director::getInstance()->getRenderer()->addCommand(&command);
    }

private:
    ge::CustomCommand command;
};

// A file shorter than n bytes gives a shorter string, not an error.
std::string fileHead(const std::string& path, size_t n) { return ge_test::readFile(path).substr(0, n); }

// Row counts from the first row stored in the image; whether that is the top or the bottom depends
// on how the image was made.
Pixel imagePixel(const ge::Image& image, int x, int row) {
    // Bytes per pixel follow from the data size: 48 bytes for a 4 x 3 image make 4. This relies on
    // rows without padding.
    const int channels = static_cast<int>(image.getDataLen() / (image.getWidth() * image.getHeight()));
    // For x = 1, row = 2 in a 4-pixel-wide RGBA image the offset is (2 * 4 + 1) * 4 = 36. Images
    // without alpha report 255, so both kinds compare against the same Pixel.
    const unsigned char* p = image.getData() + (static_cast<size_t>(row) * image.getWidth() + x) * channels;
    return {p[0], p[1], p[2], channels == 4 ? p[3] : 255};
}

// Paints the GL rows [y, y + h) of the bound framebuffer in one colour.
void paintRows(int y, int h, float r, float g, float b) {
    // glClear ignores the viewport but respects the scissor box, so enabling it limits the clear
    // to the wanted rows. It must be disabled again, or later clears and draws would be cut off
    // too.
    glEnable(GL_SCISSOR_TEST);
    // 64 is wider than the textures painted in these tests, so whole rows are covered.
    glScissor(0, y, 64, h);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

class TexturelessRenderTexture : public ge::RenderTexture {
public:
    // Can be called only after initialisation, which creates the texture; from then on newImage()
    // has nothing to read and returns null.
    void dropTexture() { texture = nullptr; }
};

class RenderTextureTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        // Saved files go to the writable path, so the fixture points it at a new temporary folder
        // and remembers the old one for TearDown.
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        previousWritable = files->getWritablePath();
        // mkdtemp writes the generated name over the X characters, so this has to be a modifiable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/ge-rendertexture-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        // The trailing slash matters: the tests build expected paths as folder + name.
        folder = std::string(pattern) + "/";
        files->setWritablePath(folder);

        view = getest::FakeGLView::create(kSize, kSize);
        // The design size equals the window size, so one point is one pixel on screen.
        view->setDesignResolutionSize(kSize, kSize, 0);
        director = ge::Director::getInstance();
        // The view is installed before the projection and the renderer setup that follow it.
        director->setOpenGLView(view);
        director->setProjection(ge::Director::Projection::_2D);
        renderer = director->getRenderer();
        renderer->setupForGLView();
    }
    void TearDown() override {
        // SetUp may have stopped before finding the file utilities, in which case there is no path
        // to restore.
        if (files) files->setWritablePath(previousWritable);
        // With an error_code, remove_all reports a failure instead of throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        GLTest::TearDown();
    }
    // The texture's pixel (x, GL row y), read back bottom-up.
    Pixel texel(ge::RenderTexture* rt, int x, int y) {
        // Passing false keeps GL's bottom-up row order, so y can be used directly as the stored
        // row. The caller owns the returned image and must release it.
        ge::Image* image = rt->newImage(false);
        // Real channels lie between 0 and 255, so -1 can never match an expected colour.
        if (!image) return {-1, -1, -1, -1};
        const Pixel p = imagePixel(*image, x, y);
        image->release();
        return p;
    }

    ge::FileUtilsLinux* files = nullptr;
    std::string previousWritable;
    std::string folder;
    getest::FakeGLView* view = nullptr;
    ge::Director* director = nullptr;
    ge::Renderer* renderer = nullptr;
};

TEST_F(RenderTextureTest, textureAndViewportAreTheSizeTimesTheContentScale) {
    // Set before create(), which uses the factor to size the texture: 300 * 2 = 600 by 200 * 2 =
    // 400.
    director->setContentScaleFactor(2);
    ge::RenderTexture* rt = ge::RenderTexture::create(300, 200);
    ASSERT_NE(rt, nullptr);
    ge::Texture2D* texture = rt->getSprite()->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 600);
    EXPECT_EQ(texture->getPixelsHigh(), 400);
    EXPECT_EQ(texture->getPixelFormat(), ge::Texture2D::PixelFormat::RGBA8888);
    EXPECT_EQ(rt->getSprite()->getParent(), rt);
    // GL stores the bottom row first, so the sprite is flipped to show the picture upright.
    EXPECT_TRUE(rt->getSprite()->isFlippedY());

    GLint viewport[4] = {};
    GLint bound = -1;
    // The queries have to run from the queue: begin() and end() only queue their work, so asking
    // right here would still see the window's state.
    Probe probe([&] {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    });
    rt->begin();
    probe.queue();
    rt->end();
    renderer->render();
    EXPECT_EQ((std::vector<GLint>(viewport, viewport + 4)), (std::vector<GLint>{0, 0, 600, 400}));
    EXPECT_NE(bound, static_cast<GLint>(framebuffer)) << "drawing went into the texture";
    GLint after = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, static_cast<GLint>(framebuffer)) << "the end step binds the old framebuffer again";
    // The director is shared by all tests, so the factor goes back to 1.
    director->setContentScaleFactor(1);
}

TEST_F(RenderTextureTest, readsBackZeroWhenFreshAndRowsInEitherOrder) {
    ge::RenderTexture* rt = ge::RenderTexture::create(4, 3);
    ASSERT_NE(rt, nullptr);
    // Nothing has been drawn yet, so this reads the texture exactly as create() left it.
    ge::Image* fresh = rt->newImage(true);
    ASSERT_NE(fresh, nullptr);
    ASSERT_EQ(fresh->getWidth(), 4);
    ASSERT_EQ(fresh->getHeight(), 3);
    ASSERT_EQ(fresh->getDataLen(), 4 * 3 * 4);
    EXPECT_TRUE(std::all_of(fresh->getData(), fresh->getData() + fresh->getDataLen(),
                            [](unsigned char c) { return c == 0; }));
    fresh->release();

    // GL row 0 (the bottom) green.
    Probe paint([] { paintRows(0, 1, 0, 1, 0); });
    rt->begin();
    paint.queue();
    rt->end();
    renderer->render();

    const Pixel green{0, 255, 0, 255}, none{0, 0, 0, 0};
    ge::Image* bottomUp = rt->newImage(false);
    ge::Image* topDown = rt->newImage(true);
    ASSERT_NE(bottomUp, nullptr);
    ASSERT_NE(topDown, nullptr);
    // With three rows, stored row r of one image is row 2 - r of the other, so the green bottom
    // row is 0 here and 2 in the top-down image.
    EXPECT_EQ(imagePixel(*bottomUp, 1, 0), green);
    EXPECT_EQ(imagePixel(*bottomUp, 1, 2), none);
    EXPECT_EQ(imagePixel(*topDown, 1, 2), green);
    EXPECT_EQ(imagePixel(*topDown, 1, 0), none);
    bottomUp->release();
    topDown->release();
    GLint after = -1;
    // Reading back must not leave another framebuffer bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    EXPECT_EQ(after, static_cast<GLint>(framebuffer));
}

TEST_F(RenderTextureTest, nodesLandInTextureSpaceAndTheSpriteShowsThemUpright) {
    // A 4 x 4 red square at the origin of an 8 x 8 texture; with the window's own projection
    // kept, its 16-point-wide view squeezes the square into 2 x 2 pixels.
    struct Case {
        bool keepMatrix;
        // Expected side of the red square in pixels: 4 without the kept matrix, and 4 * 8 / 16 = 2
        // with it.
        int edge;
    };
    for (const Case c : {Case{false, 4}, Case{true, 2}}) {
        ge::RenderTexture* rt = ge::RenderTexture::create(8, 8);
        ASSERT_NE(rt, nullptr);
        rt->setKeepMatrix(c.keepMatrix);
        ge::LayerColor* square = ge::LayerColor::create(ge::Color4B(255, 0, 0, 255), 4, 4);
        rt->begin();
        // Visited between begin() and end(), so the square's draw command lands between theirs and
        // goes into the texture.
        square->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        rt->end();
        renderer->render();
        EXPECT_EQ(texel(rt, 0, 0), (Pixel{255, 0, 0, 255})) << c.keepMatrix;
        // The far corner inside the square, followed by the first pixel outside it on each axis;
        // together they pin the exact size.
        EXPECT_EQ(texel(rt, c.edge - 1, c.edge - 1), (Pixel{255, 0, 0, 255})) << c.keepMatrix;
        EXPECT_EQ(texel(rt, c.edge, 0), (Pixel{0, 0, 0, 0})) << c.keepMatrix;
        EXPECT_EQ(texel(rt, 0, c.edge), (Pixel{0, 0, 0, 0})) << c.keepMatrix;
    }

    // Shown by its sprite, centred on the node: the square sits in the lower left of the picture.
    ge::RenderTexture* rt = ge::RenderTexture::create(8, 8);
    ge::LayerColor* square = ge::LayerColor::create(ge::Color4B(255, 0, 0, 255), 4, 4);
    rt->begin();
    square->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    rt->end();
    // An 8 x 8 picture centred on (8, 8) covers pixels 4 to 11 on both axes, so the red quarter
    // covers 4 to 7.
    rt->setPosition(8, 8);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    rt->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    renderer->render();
    EXPECT_EQ(pixel(4, 4), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(7, 7), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixel(4, 11), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(11, 4), (Pixel{0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, beginWithClearClearsTheAskedBuffersAndRestoresTheClearValues) {
    struct Case {
        // Selects the overload: four arguments give a colour, the fifth adds depth and the sixth
        // adds stencil.
        int arguments;
        GLbitfield mask;
    };
    // The masks add up from the GL bits: 0x4000 is colour, 0x100 depth and 0x400 stencil.
    const Case cases[] = {{4, 0x4000}, {5, 0x4100}, {6, 0x4500}};
    for (const Case& c : cases) {
        ge::RenderTexture* rt = ge::RenderTexture::create(4, 4, ge::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
        ASSERT_NE(rt, nullptr);
        // Values different from the ones passed to beginWithClear, so a missing restore shows up
        // below.
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glClearDepthf(0.5f);
        glClearStencil(3);
        // Starts after create(), so clears made while setting up the texture are not counted.
        gltest::ScopedGLCallLog log;
        if (c.arguments == 4) rt->beginWithClear(0, 0, 1, 1);
        if (c.arguments == 5) rt->beginWithClear(0, 0, 1, 1, 0.25f);
        if (c.arguments == 6) rt->beginWithClear(0, 0, 1, 1, 0.25f, 7);
        rt->end();
        EXPECT_EQ(gltest::GLCallLog::count("glClear"), 0) << "nothing before the renderer runs";
        renderer->render();
        // The log prints the mask in decimal, so 0x4500 appears as glClear(17664). Exactly one
        // call is expected, with all buffers cleared together.
        EXPECT_EQ(gltest::GLCallLog::callsOf("glClear"), std::vector<std::string>{"glClear(" + std::to_string(c.mask) + ")"});
        EXPECT_EQ(rt->getClearFlags(), c.mask);
        GLfloat color[4] = {}, depth = 0;
        GLint stencil = 0;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
        EXPECT_EQ((std::vector<float>(color, color + 4)), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f})) << c.arguments;
        EXPECT_FLOAT_EQ(depth, 0.5f);
        EXPECT_EQ(stencil, 3);
        // The blue given to beginWithClear reached the texture, even though the clear colour in GL
        // state is the old one again.
        EXPECT_EQ(texel(rt, 2, 2), (Pixel{0, 0, 255, 255}));
    }
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
}

TEST_F(RenderTextureTest, autoDrawRendersTheOtherChildrenOnlyWhenOn) {
    ge::RenderTexture* rt = ge::RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    rt->addChild(ge::LayerColor::create(ge::Color4B(0, 255, 0, 255), 2, 2));
    // The flags and colour are set from the start, yet the first visit must leave the texture
    // untouched: with auto-draw off neither the clear nor the child runs.
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    rt->setClearColor(ge::Color4F(0, 0, 1, 1));
    rt->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    renderer->render();
    EXPECT_EQ(texel(rt, 0, 0), (Pixel{0, 0, 0, 0})) << "auto-draw off: the child is not drawn";
    rt->setAutoDraw(true);
    rt->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    renderer->render();
    // The green child covers pixels 0 and 1 on each axis; pixel (3, 3) lies outside it and shows
    // the clear colour.
    EXPECT_EQ(texel(rt, 0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(texel(rt, 3, 3), (Pixel{0, 0, 255, 255})) << "cleared first";
}

TEST_F(RenderTextureTest, depthStencilFormatDecidesTheAttachments) {
    struct Case {
        GLenum format;
        bool depth;
        bool stencil;
    };
    const Case cases[] = {
        {GL_DEPTH24_STENCIL8_OES, true, true},
        {GL_DEPTH_COMPONENT16, true, false},
        {0, false, false},
    };
    for (const Case& c : cases) {
        ge::RenderTexture* rt = ge::RenderTexture::create(4, 4, ge::Texture2D::PixelFormat::RGBA8888, c.format);
        ASSERT_NE(rt, nullptr) << c.format;
        // The types start at -1, which is neither GL_NONE nor GL_RENDERBUFFER, so a probe that
        // never ran fails the checks.
        GLint depthType = -1, stencilType = -1, depthName = 0, stencilName = 0;
        Probe probe([&] {
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &depthType);
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
            // The name is asked for only when a renderbuffer is attached: in GLES2, querying it on
            // an empty attachment point is an error.
            if (depthType == GL_RENDERBUFFER)
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &depthName);
            if (stencilType == GL_RENDERBUFFER)
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &stencilName);
        });
        rt->begin();
        probe.queue();
        rt->end();
        renderer->render();
        EXPECT_EQ(depthType, c.depth ? GL_RENDERBUFFER : GL_NONE) << c.format;
        EXPECT_EQ(stencilType, c.stencil ? GL_RENDERBUFFER : GL_NONE) << c.format;
        if (c.stencil) {
            // The packed format holds depth and stencil together, so the same object must sit on
            // both attachment points.
            EXPECT_EQ(stencilName, depthName) << "one renderbuffer for both";
        }
    }
}

TEST_F(RenderTextureTest, saveToFileChoosesTheFormatByTheNameAndCallsBackWhenRendered) {
    // Made in advance for the row that saves into a subfolder.
    std::filesystem::create_directories(folder + "sub");
    struct Case {
        std::string name;
        bool rgba;
        std::string magic;
        int pngColorType;  // byte 25 of a PNG: 6 with alpha, 2 without; 0 for JPEG
    };
    // The rows pin the naming rules: .PNG counts in upper case, and .png still decides when .jpg
    // follows it. Turning rgba off changes a PNG's colour type from 6 to 2. Two dots inside a name
    // are accepted, unlike a parent folder step.
    const Case cases[] = {
        {"A.PNG", true, "\x89PNG", 6},
        {"b.png", false, "\x89PNG", 2},
        {"x.jpeg", true, "\xff\xd8\xff", 0},
        {"y.jpg", true, "\xff\xd8\xff", 0},
        {"a.png.jpg", true, "\x89PNG", 6},
        {"sub/c.png", true, "\x89PNG", 6},
        {"two..dots.png", true, "\x89PNG", 6},
    };
    for (const Case& c : cases) {
        ge::RenderTexture* rt = ge::RenderTexture::create(16, 16);
        ASSERT_NE(rt, nullptr);
        // Upper half red, lower half blue.
        Probe paint([] {
            // GL rows count from the bottom, so rows 8 to 15 are the upper half.
            paintRows(8, 8, 1, 0, 0);
            paintRows(0, 8, 0, 0, 1);
        });
        rt->begin();
        paint.queue();
        rt->end();
        int calls = 0;
        std::string path;
        ge::RenderTexture* called = nullptr;
        // The callback writes to locals by reference, so render() has to run before this iteration
        // ends.
        EXPECT_TRUE(rt->saveToFile(c.name, c.rgba, [&](ge::RenderTexture* from, const std::string& p) {
            ++calls;
            called = from;
            path = p;
        }));
        // The save is only queued, behind the paint; that is why the file holds the painted
        // picture.
        EXPECT_EQ(calls, 0) << c.name << ": not inside saveToFile";
        renderer->render();
        ASSERT_EQ(calls, 1) << c.name;
        EXPECT_EQ(called, rt);
        EXPECT_EQ(path, folder + c.name);
        EXPECT_EQ(fileHead(path, c.magic.size()), c.magic) << c.name;
        if (c.pngColorType) {
            // A PNG starts with an 8-byte signature, then 4 bytes each for chunk length, type,
            // width and height and 1 for bit depth, so the colour type is byte 25. The cast
            // through unsigned char keeps the value from becoming negative.
            EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(fileHead(path, 26)[25])), c.pngColorType) << c.name;
        }

        ge::Image saved;
        ASSERT_TRUE(saved.initWithFullPath(path)) << c.name;
        // Written top row first; JPEG only near the colours.
        const Pixel top = imagePixel(saved, 1, 0), bottom = imagePixel(saved, 1, 15);
        // The limits leave room for JPEG loss while still telling red from blue. Rows 0 and 15 are
        // far from the colour border in the middle, where JPEG blurs most.
        EXPECT_GT(top[0], 200) << c.name;
        EXPECT_LT(top[2], 60) << c.name;
        EXPECT_GT(bottom[2], 200) << c.name;
        EXPECT_LT(bottom[0], 60) << c.name;
    }
}

TEST_F(RenderTextureTest, severalSavesBeforeOneRenderEachWriteTheirOwnFile) {
    ge::RenderTexture* rt = ge::RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    const std::vector<std::string> names{"first.png", "second.jpg", "third.png"};
    std::vector<std::string> calledWith;
    for (const std::string& name : names) {
        // The name is captured by value, so each callback carries its own and a mixed-up pairing
        // of callback and path would show.
        EXPECT_TRUE(rt->saveToFile(name, true, [&calledWith, name](ge::RenderTexture*, const std::string& p) {
            calledWith.push_back(name + "=" + p);
        }));
    }
    renderer->render();
    // Fatal on a mismatch, since the loop below indexes calledWith by the number of names.
    ASSERT_EQ(calledWith.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(calledWith[i], names[i] + "=" + folder + names[i]) << "each callback in order, with its own path";
        EXPECT_TRUE(std::filesystem::exists(folder + names[i])) << names[i];
    }
    // The next frame's save is queued alone: the ones already run do not run again.
    calledWith.clear();
    EXPECT_TRUE(rt->saveToFile("fourth.png", true, [&](ge::RenderTexture*, const std::string& p) { calledWith.push_back(p); }));
    renderer->render();
    EXPECT_EQ(calledWith, std::vector<std::string>{folder + "fourth.png"});
}

TEST_F(RenderTextureTest, saveToFileRefusesNamesOutsideTheWritableFolder) {
    ge::RenderTexture* rt = ge::RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    // An absolute path, a step up, a step up hidden behind a subfolder, and the bare parent
    // folder. The third goes into sub and then up twice, so it ends one level above the writable
    // folder.
    for (const std::string& name : {std::string("/tmp/ge-rt-absolute.png"), std::string("../up.png"),
                                   std::string("sub/../../up.png"), std::string("..")}) {
        bool called = false;
        // Starts as true, so only a real refusal can turn it to false.
        bool result = true;
        const std::string out = getest::captureStderr([&] {
            result = rt->saveToFile(name, true, [&](ge::RenderTexture*, const std::string&) { called = true; });
        });
        EXPECT_FALSE(result) << name;
        EXPECT_NE(out.find("RenderTexture: refusing to save"), std::string::npos) << name << ": " << out;
        // Run anyway: a save that had been queued in spite of the refusal would call back here.
        renderer->render();
        EXPECT_FALSE(called) << name << ": nothing was queued";
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/ge-rt-absolute.png"));
    // The folder ends in a slash, so the first parent_path() only removes the slash and the second
    // reaches the enclosing folder, where ../up.png would have landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path().parent_path() / "up.png"));
}

TEST_F(RenderTextureTest, saveWithoutAnImageStillCallsBack) {
    auto* rt = new TexturelessRenderTexture();
    ASSERT_TRUE(rt->initWithWidthAndHeight(4, 4, ge::Texture2D::PixelFormat::RGBA8888));
    rt->autorelease();
    // Has to follow initialisation, which creates the texture being dropped.
    rt->dropTexture();
    EXPECT_EQ(rt->newImage(true), nullptr);
    std::string path;
    // Still true: the name is acceptable and the save is queued. The missing image is noticed only
    // when the queue runs, and the callback gets the path all the same.
    EXPECT_TRUE(rt->saveToFile("none.png", true, [&](ge::RenderTexture*, const std::string& p) { path = p; }));
    renderer->render();
    EXPECT_EQ(path, folder + "none.png");
    EXPECT_FALSE(std::filesystem::exists(path)) << "no image, no file";
}

TEST_F(RenderTextureTest, onDriversNamingGL_QCOMACopyIsClearedThroughTheFramebufferFirst) {
    // The driver's extension string is replaced and then read again into the configuration, which
    // would otherwise keep the real driver's answer.
    gltest::GLCallLog::overrideExtensions("GL_QCOM_tiled_rendering");
    gatherGPUInfo();
    // Confirms the setup: the prefix GL_QCOM is found within the longer extension name.
    ASSERT_TRUE(ge::Configuration::getInstance()->checkForGLExtension("GL_QCOM"));
    ge::RenderTexture* rt = ge::RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    Probe paint([] { paintRows(0, 4, 0, 1, 0); });
    rt->begin();
    paint.queue();
    rt->end();
    renderer->render();
    {
        gltest::ScopedGLCallLog log;
        // Nothing is drawn between begin() and end(), so the one logged clear comes from the
        // render texture itself.
        rt->begin();
        rt->end();
        renderer->render();
        // 16640 is 0x4100, the colour and depth bits together.
        EXPECT_EQ(gltest::GLCallLog::callsOf("glClear"), std::vector<std::string>{"glClear(16640)"});
    }
    EXPECT_EQ(texel(rt, 2, 2), (Pixel{0, 255, 0, 255})) << "the texture itself keeps what was drawn";
    // The override and the gathered information outlive this test, so both are put back: first the
    // override is removed, then the real extensions are read again.
    gltest::GLCallLog::clearExtensionOverride();
    gatherGPUInfo();
}

} // namespace
