// The headless GL context on Mesa: display kinds, framebuffer formats, storage from a layer,
// present with capture, extensions, the multisample road and failures.
#include <gtest/gtest.h>

#include <thread>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "HostFixture.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "platform/host/Layer.h"
#include "support/TestPaths.h"

using host::Backend;
using host::GLContext;

namespace {

// Runs real GL calls on headless backends and checks the contexts, the storage made from a layer,
// the presented picture and sharing between contexts. The fixture makes a backend current, creates
// a context from it and makes that current on the test thread, so plain gl calls in a test go
// there; teardown undoes this in reverse. Framebuffer and layerOf supply the drawing target and
// the layer. A test that switches backend or context must not leave a destroyed context current.
class GLContextTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Must come before create, which is given no backend and works with the current one.
        Backend::setCurrent(Backend::makeHeadless());
        context = GLContext::create(2);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(GLContext::setCurrent(context.get()));
    }
    void TearDown() override {
        // The context is released from the thread before its last reference goes, and the backend
        // is dropped only after the context.
        GLContext::setCurrent(nullptr);
        context.reset();
        Backend::setCurrent(nullptr);
        HostFixture::TearDown();
    }
    std::shared_ptr<GLContext> context;
};

// A framebuffer with one colour renderbuffer and an optional depth one, freed by the destructor.
// The constructor leaves both bound, and the storage calls in the tests rely on that binding. It
// needs a current context for its whole life, so it is kept local to the test body, which ends
// before teardown.
struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    Framebuffer() {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
    }
    ~Framebuffer() {
        glDeleteRenderbuffers(1, &color);
        // Zero until attachDepth has run, so a colour-only framebuffer has nothing more to delete.
        if (depth) glDeleteRenderbuffers(1, &depth);
        glDeleteFramebuffers(1, &fbo);
    }
    void attachColor() { glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color); }
    void attachDepth(GLenum format, GLsizei w, GLsizei h) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        // The packed format holds stencil bits as well, so the same renderbuffer is attached a
        // second time. The 16-bit depth format has none and skips this.
        if (format == GL_DEPTH24_STENCIL8_OES)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        // Puts the colour renderbuffer back as the bound one; otherwise a later storage or present
        // call would act on the depth buffer.
        glBindRenderbuffer(GL_RENDERBUFFER, color);
    }
};

// Builds a layer with bounds in points and a separate scale. The format name is passed on as
// given, which lets a test try an unknown one.
std::shared_ptr<host::EAGLLayer> layerOf(double w, double h, double scale, const char* format) {
    auto layer = std::make_shared<host::EAGLLayer>();
    layer->setBounds(host::Rect(0, 0, w, h));
    layer->setContentsScale(scale);
    layer->setDrawableProperties({false, format});
    return layer;
}

TEST_F(GLContextTest, surfacelessDisplayGivesAnOpenGLESContext) {
    EXPECT_EQ(context->backend()->displayKind(), "surfaceless");
    EXPECT_EQ(GLContext::current(), context.get());
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // A search that may match only at position 0, so it tests the beginning of the string. Version
    // strings of OpenGL ES start with these words, those of desktop GL do not.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES", 0), 0u) << version;
}

TEST_F(GLContextTest, pbufferDisplayIsTheFallback) {
    auto backend = Backend::makeHeadless(Backend::HeadlessMode::Pbuffer);
    // Replaces the fixture's backend so that the context created next belongs to this one.
    Backend::setCurrent(backend);
    auto other = GLContext::create(2);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(backend->displayKind(), "pbuffer");
    ASSERT_TRUE(GLContext::setCurrent(other.get()));
    // No framebuffer object is bound here: the clear and the read use the default framebuffer,
    // which the pbuffer provides.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    GLubyte px[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[2], 255);
    // Released before other goes out of scope, so no destroyed context stays current.
    GLContext::setCurrent(nullptr);
}

struct FormatCase {
    GLenum color, depth;
};

TEST_F(GLContextTest, deviceSurfaceFormatsMakeCompleteFramebuffers) {
    // Two pairs of formats: 32-bit colour with packed depth and stencil, and 16-bit colour with
    // 16-bit depth.
    const FormatCase cases[] = {{GL_RGBA8_OES, GL_DEPTH24_STENCIL8_OES}, {GL_RGB565, GL_DEPTH_COMPONENT16}};
    for (const auto& c : cases) {
        Framebuffer fb;
        // Colour and depth get the same size; the colour call works on the renderbuffer the
        // constructor left bound.
        glRenderbufferStorage(GL_RENDERBUFFER, c.color, 1136, 640);
        fb.attachColor();
        fb.attachDepth(c.depth, 1136, 640);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
            << std::hex << c.color << " " << c.depth;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(GLContextTest, storageFromTheLayerIsBoundsTimesScale) {
    struct Case {
        double w, h, scale;
        const char* format;
        GLint width, height;
        GLint internal;
    };
    // The second row has fractions: 320.6 * 2 = 641.2 and 100.2 * 2 = 200.4 must become 641 and
    // 200. The third row shows that an unknown format name falls back to RGBA8.
    const Case cases[] = {{568, 320, 2, host::kEAGLColorFormatRGBA8, 1136, 640, GL_RGBA8_OES},
                          {320.6, 100.2, 2, host::kEAGLColorFormat565, 641, 200, GL_RGB565},
                          {100, 50, 1, "SomethingElse", 100, 50, GL_RGBA8_OES}};
    for (const auto& c : cases) {
        Framebuffer fb;
        // The layer is a temporary that lives until the end of this statement, long enough for the
        // call. The size and format are then asked of GL itself, not of the layer.
        ASSERT_TRUE(context->renderbufferStorageFromDrawable(layerOf(c.w, c.h, c.scale, c.format).get()));
        GLint w = 0, h = 0, internal = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &internal);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(internal, c.internal);
    }
    Framebuffer fb;
    // A layer with no width, or no layer at all, is answered with false.
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(layerOf(0, 10, 2, host::kEAGLColorFormatRGBA8).get()));
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(nullptr));
}

TEST_F(GLContextTest, presentCapturesTheClearedColourAndCountsFrames) {
    Framebuffer fb;
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(layerOf(568, 320, 2, host::kEAGLColorFormatRGBA8).get()));
    fb.attachColor();
    context->setCaptureEnabled(true);
    // The count is compared with this starting value, so the test does not depend on what was
    // presented before.
    const uint64_t before = context->presentedFrames();
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // A green block at the bottom left of GL's frame lands at the bottom left of the picture.
    glEnable(GL_SCISSOR_TEST);
    // Clears respect the scissor box, so the second clear colours only these 10 by 10 pixels and
    // the rest stays red.
    glScissor(0, 0, 10, 10);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(context->presentRenderbuffer());
    EXPECT_EQ(context->presentedFrames(), before + 1);
    const host::Image& frame = context->lastFrame();
    ASSERT_EQ(frame.width, 1136);
    ASSERT_EQ(frame.height, 640);
    EXPECT_EQ(frame.pixel(500, 300), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // Picture rows run from the top while GL's run from the bottom, so GL's row 0 becomes row 639.
    // The green corner is therefore found at (0, 639), and (0, 0) is still red.
    EXPECT_EQ(frame.pixel(0, 0), (std::array<uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(frame.pixel(0, 639), (std::array<uint8_t, 4>{0, 255, 0, 255}));
    // Presenting again with nothing drawn in between still counts as a frame.
    ASSERT_TRUE(context->presentRenderbuffer());
    EXPECT_EQ(context->presentedFrames(), before + 2);

    const std::string png = ge::test::binaryDir() + "/host-present.png";
    ASSERT_TRUE(frame.writePng(png));
    std::ifstream in(png, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with one non-text byte followed by these three letters, hence the offset
    // of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // An empty picture is refused instead of producing a file.
    EXPECT_FALSE(host::Image().writePng(png + ".empty"));
    // The failed write must also leave a warning that carries the path and the system's own
    // reason.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(frame.writePng("/nonexistent/dir/x.png"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("warning: host: cannot write /nonexistent/dir/x.png: No such file or directory"),
              std::string::npos)
        << log;
}

TEST_F(GLContextTest, presentWithoutCaptureKeepsNoPicture) {
    Framebuffer fb;
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(layerOf(4, 4, 1, host::kEAGLColorFormatRGBA8).get()));
    fb.attachColor();
    // Presenting works as before with capture off; only the copy of the picture is left out.
    context->setCaptureEnabled(false);
    EXPECT_TRUE(context->presentRenderbuffer());
    EXPECT_TRUE(context->lastFrame().empty());
}

TEST_F(GLContextTest, extensionsTheDeviceViewRelies) {
    EXPECT_TRUE(context->hasExtension("GL_OES_packed_depth_stencil"));
    EXPECT_TRUE(context->hasExtension("GL_OES_depth24"));
    EXPECT_TRUE(context->hasExtension("GL_EXT_discard_framebuffer"));
    // The extension name is not enough for a caller, who also needs the function's address.
    EXPECT_NE(context->procAddress("glDiscardFramebufferEXT"), nullptr);
    // Without this extension, a multisampled picture has to be resolved by the core blit, as the
    // next test does.
    EXPECT_FALSE(context->hasExtension("GL_APPLE_framebuffer_multisample"));
    EXPECT_FALSE(context->hasExtension("GL_OES_depth"));  // a prefix of a real name is no match
}

TEST_F(GLContextTest, multisampleStorageResolvesThroughTheCoreBlit) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // This limit belongs to OpenGL ES 3. A context that did not know it would leave the variable
    // at 0, and the test would stop here before using the multisample calls.
    ASSERT_GE(maxSamples, 1);
    GLuint msFbo = 0, msColor = 0;
    glGenFramebuffers(1, &msFbo);
    glGenRenderbuffers(1, &msColor);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    // Four samples if the driver allows them, otherwise as many as it has, since asking for more
    // than the limit is an error.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, std::min(4, maxSamples), GL_RGBA8_OES, 64, 32);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Its constructor binds new objects, so the storage and attachment below go to the resolved
    // framebuffer. The multisampled one has to be bound again as the source of the blit.
    Framebuffer resolved;
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 64, 32);
    resolved.attachColor();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.fbo);
    // Blitting from a multisampled source averages the samples. OpenGL ES requires equal source
    // and target rectangles for this, so the resolve cannot scale as well.
    glBlitFramebuffer(0, 0, 64, 32, 0, 0, 64, 32, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the resolved framebuffer for reading too. Until now the read side is the multisampled
    // one, from which glReadPixels is not allowed.
    glBindFramebuffer(GL_FRAMEBUFFER, resolved.fbo);
    GLubyte px[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255);
    glDeleteRenderbuffers(1, &msColor);
    glDeleteFramebuffers(1, &msFbo);
}

TEST_F(GLContextTest, contextsOfOneShareGroupShareTextures) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    // Generating a name only reserves it; the first bind creates the texture, and glIsTexture
    // answers true only after that.
    glBindTexture(GL_TEXTURE_2D, tex);
    // Completes the creation before another context looks for the texture.
    glFinish();
    auto shared = GLContext::create(2, context->shareGroup());
    auto separate = GLContext::create(2);
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(separate, nullptr);
    EXPECT_EQ(shared->shareGroup(), context->shareGroup());
    // The same texture name is asked for in both contexts: known in the one made with the share
    // group, unknown in the one made without it.
    ASSERT_TRUE(GLContext::setCurrent(shared.get()));
    EXPECT_TRUE(glIsTexture(tex));
    ASSERT_TRUE(GLContext::setCurrent(separate.get()));
    EXPECT_FALSE(glIsTexture(tex));
    // Moves the thread back to the fixture's context before the two local ones are destroyed.
    GLContext::setCurrent(context.get());
}

TEST_F(GLContextTest, anOffscreenContextSharesWithTheGroupsLiveContextOnly) {
    // Made and used on a worker, as the texture loader does, on either headless display.
    for (auto mode : {Backend::HeadlessMode::Surfaceless, Backend::HeadlessMode::Pbuffer}) {
        auto backend = Backend::makeHeadless(mode);
        // The main context, and later the worker's, are created on the backend of this round.
        Backend::setCurrent(backend);
        auto main = GLContext::create(2);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(GLContext::setCurrent(main.get()));
        GLuint made = 0;
        glGenTextures(1, &made);
        glBindTexture(GL_TEXTURE_2D, made);
        glFinish();
        bool seen = false;
        // A current context belongs to one thread, so the worker sets and releases its own while
        // main stays current here. If creation or activation fails, the early return leaves seen
        // false and the check after the join reports it. The join also makes seen readable without
        // a lock.
        std::thread([&] {
            auto worker = GLContext::createOffscreen(2, main->shareGroup());
            if (!worker || !GLContext::setCurrent(worker.get())) return;
            seen = glIsTexture(made);
            GLContext::setCurrent(nullptr);
        }).join();
        EXPECT_TRUE(seen) << backend->displayKind();
        GLContext::setCurrent(nullptr);
        // Holds on to the group after its only context is gone, to show that the group handle
        // alone is not enough: an offscreen context needs a live one to share with.
        auto group = main->shareGroup();
        main.reset();
        EXPECT_EQ(GLContext::createOffscreen(2, group), nullptr) << "no live context to share with";
    }
    // The loop leaves its last backend current and no context; the fixture's own pair is restored
    // for teardown.
    Backend::setCurrent(context->backend());
    GLContext::setCurrent(context.get());
}

// A backend whose every operation fails, so that create can be tested against a driver that yields
// no context, without touching the real one.
class BrokenBackend : public Backend {
public:
    const char* name() const override { return "broken"; }
    std::string displayKind() const override { return ""; }
    host::NativeContext* createContext(int, host::NativeContext*) override { return nullptr; }
    void destroyContext(host::NativeContext*) override {}
    bool makeCurrent(host::NativeContext*) override { return false; }
    void* procAddress(const char*) override { return nullptr; }
};

TEST_F(GLContextTest, noDriverGivesNoContext) {
    Backend::setCurrent(std::make_shared<BrokenBackend>());
    EXPECT_EQ(GLContext::create(2), nullptr);
}

// The child exits with 0 if create returned null and 1 if it made a context. An abort would end it
// by a signal, which does not match either. _Exit leaves without running destructors or exit
// handlers.
TEST(GLContextDeathTest, missingDriversGiveNullInsteadOfAnAbort) {
    // This style starts the test program again for the child instead of only forking, so drivers
    // already loaded by earlier tests are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process that cannot find any Mesa driver.
    EXPECT_EXIT(
        {
            ::setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
            ::setenv("GBM_BACKENDS_PATH", "/nonexistent", 1);
            ::setenv("__EGL_VENDOR_LIBRARY_DIRS", "/nonexistent", 1);
            host::Backend::setCurrent(host::Backend::makeHeadless());
            auto ctx = host::GLContext::create(2);
            std::_Exit(ctx ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

// The child allocates, fills and frees 8 MiB, then reads keepcost, the free space at the top of
// glibc's heap. With glibc's default thresholds a block this large would be mapped on its own and
// unmapped by free, so it would not show up there. Exit code 0 therefore needs a context, a
// successful allocation and at least 8388608 bytes still held at the top.
TEST(GLContextDeathTest, aContextKeepsTheFreedHeapTopForTheNextFrame) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for glibc's heap";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so that no earlier test's large block moved glibc's own thresholds: a
    // frame-sized block freed after a context exists stays on the heap instead of going back
    // to the kernel.
    EXPECT_EXIT(
        {
            host::Backend::setCurrent(host::Backend::makeHeadless());
            auto ctx = host::GLContext::create(2);
            constexpr size_t kFrameBlock = 8 << 20;
            auto* block = static_cast<char*>(std::malloc(kFrameBlock));
            if (block) std::memset(block, 1, kFrameBlock);
            std::free(block);
            std::_Exit(ctx && block && mallinfo2().keepcost >= kFrameBlock ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
