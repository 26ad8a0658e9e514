// Engine configuration on a real headless GL context (Mesa): the GPU keys and flags.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "base/Configuration.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"

using ge::Configuration;
using ge::Value;

namespace {

// Checks the engine configuration against a live GL context by comparing the keys it stores with
// what GL itself answers. SetUp makes a headless backend current and then a context, and skips the
// test if the context cannot be made or made current. The tests work on the shared Configuration
// instance and, apart from the one about the first read of the texture limit, call gatherGPUInfo
// before they look at keys. TearDown destroys that instance, so each test starts without values
// gathered by the one before.
class ConfigurationGLTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        if (!context || !host::GLContext::setCurrent(context.get())) GTEST_SKIP() << "no GL display here";
    }
    // Runs after a skip in SetUp as well, so the context may be null here. The order mirrors
    // SetUp: the context stops being current before it is dropped, and the backend goes after it.
    void TearDown() override {
        Configuration::destroyInstance();
        host::GLContext::setCurrent(nullptr);
        context.reset();
        host::Backend::setCurrent(nullptr);
        HostFixture::TearDown();
    }
    std::shared_ptr<host::GLContext> context;
};

TEST_F(ConfigurationGLTest, gatherStoresTheGLStringsAndLimits) {
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();
    for (const char* key : {"gl.vendor", "gl.renderer", "gl.version"}) {
        EXPECT_EQ(c->getValue(key).getType(), Value::Type::STRING) << key;
        EXPECT_FALSE(c->getValue(key).asString().empty()) << key;
    }
    EXPECT_EQ(c->getValue("gl.version").asString(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_GT(c->getMaxTextureSize(), 0);
    EXPECT_EQ(c->getValue("gl.max_texture_size").asInt(), c->getMaxTextureSize());
    EXPECT_GT(c->getValue("gl.max_texture_units").asInt(), 0);
    // ES 3 contexts answer the sample limit; an ES 2 one leaves 0. Either way no error is left.
    EXPECT_EQ(c->getValue("gl.max_samples_allowed").getType(), Value::Type::INT);
    EXPECT_GE(c->getValue("gl.max_samples_allowed").asInt(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(c->supportsNPOT());
    EXPECT_TRUE(c->getValue("gl.supports_NPOT").asBool());
}

TEST_F(ConfigurationGLTest, maximumTextureSizeIsReadWhenFirstAskedForBeforeAnyGathering) {
    Configuration* c = Configuration::getInstance();
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    // Without this check a driver answer of 0 would let the comparison below pass for a limit that
    // was never read.
    ASSERT_GT(max, 0);
    EXPECT_EQ(c->getMaxTextureSize(), max);
    // The other facts wait for the gathering.
    EXPECT_FALSE(c->supportsNPOT());
}

TEST_F(ConfigurationGLTest, extensionFlagsFollowTheExtensionString) {
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    struct Flag {
        const char* key;
        const char* extension;
    };
    // The last entry has no vendor prefix, so as a substring it matches GL_OES_vertex_array_object
    // and the same extension under other prefixes.
    const Flag flags[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA888"},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
        {"gl.supports_vertex_array_object", "vertex_array_object"},
    };
    for (const auto& f : flags) {
        // The expected flag is worked out here from GL's own string, so the test holds on drivers
        // with different extensions.
        const bool present = extensions.find(f.extension) != std::string::npos;
        EXPECT_EQ(c->getValue(f.key).getType(), Value::Type::BOOL) << f.key;
        EXPECT_EQ(c->getValue(f.key).asBool(), present) << f.key;
        EXPECT_EQ(c->checkForGLExtension(f.extension), present) << f.extension;
    }
    EXPECT_EQ(c->supportsS3TC(), c->getValue("gl.supports_S3TC").asBool());
    EXPECT_EQ(c->supportsVertexArrayObject(), c->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_EQ(c->supportsDiscardFramebuffer(), c->getValue("gl.supports_discard_framebuffer").asBool());
    // ETC1 is gathered (llvmpipe offers it) but never reported as usable.
    EXPECT_FALSE(c->supportsETC());
    // Substring test: a prefix matches.
    EXPECT_TRUE(c->checkForGLExtension("GL_EXT_"));
    EXPECT_FALSE(c->checkForGLExtension("GL_NO_SUCH_EXTENSION_ANYWHERE"));
}

TEST_F(ConfigurationGLTest, gatheringAgainOverwritesTheSameKeys) {
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();
    const std::string first = c->getInfo();
    c->gatherGPUInfo();
    // Equal length shows that the second gathering added no lines. With duplicated keys the
    // listing would have grown.
    EXPECT_EQ(c->getInfo().size(), first.size());
    EXPECT_NE(first.find("\tge.version: ge 3.3\n"), std::string::npos);
    EXPECT_NE(first.find("\tgl.supports_NPOT: true\n"), std::string::npos);
}

} // namespace
