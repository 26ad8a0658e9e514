// Engine configuration before any GL context: build keys, defaults and capability flags.
#include <gtest/gtest.h>

#include "base/Configuration.h"

using ge::Configuration;
using ge::Value;

namespace {

// Covers the configuration while no GL context exists: capabilities report off, build keys are
// already present, and gathering leaves things as they were. The tests share one lazily made
// instance through getInstance, and TearDown destroys it so that the next test builds a new one.
class ConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override { Configuration::destroyInstance(); }
};

TEST_F(ConfigurationTest, everyCapabilityIsOffBeforeAGLContext) {
    Configuration* c = Configuration::getInstance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    EXPECT_FALSE(c->supportsNPOT());
    EXPECT_FALSE(c->supportsPVRTC());
    EXPECT_FALSE(c->supportsETC());
    EXPECT_FALSE(c->supportsS3TC());
    EXPECT_FALSE(c->supportsATITC());
    EXPECT_FALSE(c->supportsBGRA8888());
    EXPECT_FALSE(c->supportsDiscardFramebuffer());
    EXPECT_FALSE(c->supportsVertexArrayObject());
    EXPECT_EQ(c->getMaxDirectionalLightsInShader(), 1);
    EXPECT_EQ(c->getMaxPointLightsInShader(), 1);
    EXPECT_EQ(c->getMaxSpotLightsInShader(), 1);
    EXPECT_FALSE(c->checkForGLExtension(""));
    EXPECT_FALSE(c->checkForGLExtension("GL_"));
}

TEST_F(ConfigurationTest, buildKeysAreListedBeforeAGLContext) {
    Configuration* c = Configuration::getInstance();
    EXPECT_EQ(c->getValue("ge.version").asString(), "ge 3.3");
    EXPECT_EQ(std::string(ge::engineVersion()), "ge 3.3");
    EXPECT_EQ(c->getValue("ge.compiled_with_profiler").getType(), Value::Type::BOOL);
    EXPECT_FALSE(c->getValue("ge.compiled_with_profiler").asBool());
    EXPECT_TRUE(c->getValue("ge.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(c->getValue("ge.build_type").asString(), "RELEASE");

    const std::string info = c->getInfo();
    // A reverse search from position 0 can match only at index 0, so this is a starts-with test
    // for the opening brace line.
    EXPECT_EQ(info.rfind("\n{\n", 0), 0u) << info;
    for (const char* line : {"\tge.version: ge 3.3\n", "\tge.compiled_with_profiler: false\n",
                             "\tge.compiled_with_gl_state_cache: true\n", "\tge.build_type: RELEASE\n"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line;
    }
    // GPU keys share the gl. prefix, so its absence shows that the listing holds none of them
    // before gathering.
    EXPECT_EQ(info.find("gl."), std::string::npos);
}

TEST_F(ConfigurationTest, absentKeysGiveTheDefault) {
    Configuration* c = Configuration::getInstance();
    EXPECT_EQ(c->getValue("ge.fps", Value(60)).asInt(), 60);
    EXPECT_TRUE(c->getValue("ge.display_fps").isNull());
    // The default is an integer and the stored value a string. Getting the string back shows that
    // a present key wins over the default, whatever its type.
    EXPECT_EQ(c->getValue("ge.version", Value(1)).asString(), "ge 3.3");
}

TEST_F(ConfigurationTest, gatheringWithoutAContextChangesNothing) {
    Configuration* c = Configuration::getInstance();
    const std::string before = c->getInfo();
    c->gatherGPUInfo();
    // Comparing the whole listing also catches a key that is added with an empty or zero value.
    EXPECT_EQ(c->getInfo(), before);
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    EXPECT_FALSE(c->supportsNPOT());
}

TEST_F(ConfigurationTest, destroyInstanceForgetsTheObject) {
    Configuration* first = Configuration::getInstance();
    EXPECT_EQ(Configuration::getInstance(), first);
    Configuration::destroyInstance();
    Configuration* second = Configuration::getInstance();
    // The new pointer is not compared with the old one, because the allocator may reuse the same
    // address for the second object.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getValue("ge.build_type").asString(), "RELEASE");
}

} // namespace
