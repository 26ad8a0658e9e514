// GL state cache on Mesa: which requests reach GL (counted by the call shim) and what GL holds
// afterwards.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLStateCache.h"

using ge::GLStateCache;
using gltest::GLCallLog;
using gltest::ScopedGLCallLog;
using Calls = std::vector<std::string>;

namespace {

// Drives the static state cache on a real context and compares two views of each request: the
// calls recorded by GLCallLog and, in several tests, the state GL itself reports. The cache
// outlives a single test, so the fixture invalidates it and returns it to unit 0 before each one.
// A ScopedGLCallLog opened after the preparation keeps those calls out of the record, and
// GLCallLog::start() empties it between steps. The parameterized tests at the end run once with
// vertex array objects supported and once without.
class GLStateCacheTest : public gltest::GLTest {};

TEST_F(GLStateCacheTest, useProgramReachesGLOnceUntilTheCacheIsInvalidated) {
    const GLuint program = linkRawProgram();
    ScopedGLCallLog log;
    GLStateCache::useProgram(program);
    GLStateCache::useProgram(program);
    EXPECT_EQ(GLCallLog::count("glUseProgram"), 1);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program);

    // GL still has the program current, but the cache no longer knows it, so the same request goes
    // through again. The record is not restarted here, which is why the count goes from 1 to 2.
    GLStateCache::invalidateStateCache();
    GLStateCache::useProgram(program);
    EXPECT_EQ(GLCallLog::count("glUseProgram"), 2);
    // Program 0 goes first because GL only marks a program for deletion while it is in use, and
    // the raw delete below does not tell the cache.
    GLStateCache::useProgram(0);
    glDeleteProgram(program);
}

TEST_F(GLStateCacheTest, deletingTheCurrentProgramForgetsIt) {
    const GLuint program = linkRawProgram();
    GLStateCache::useProgram(program);
    ScopedGLCallLog log;
    GLStateCache::deleteProgram(program);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glDeleteProgram(" + std::to_string(program) + ")"}));
    // The forgotten state is a value other than 0, since 0 is itself a program that can be
    // requested.
    EXPECT_EQ(GLStateCache::getCurrentProgram(), 0xFFFFFFFFu);
    // Deleting one that is not current leaves the current one alone.
    const GLuint other = linkRawProgram();
    GLStateCache::useProgram(other);
    const GLuint third = glCreateProgram();
    GLStateCache::deleteProgram(third);
    EXPECT_EQ(GLStateCache::getCurrentProgram(), other);
    GLStateCache::useProgram(0);
    glDeleteProgram(other);
}

TEST_F(GLStateCacheTest, blendFuncOneZeroDisablesBlendingAndOthersSetTheFactors) {
    ScopedGLCallLog log;
    // Source times one plus destination times zero is just the source, so switching blending off
    // gives the same result and no factors are sent. The request reaches GL even though a new
    // context starts with blending off, because the cache was invalidated in SetUp.
    GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glDisable(3042)"}));  // GL_BLEND
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    GLCallLog::start();
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glEnable(3042)", "glBlendFunc(770, 771)"}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    // glBlendFunc sets the colour and alpha factors together, so reading the RGB pair is enough.
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);

    GLCallLog::start();
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(GLCallLog::calls().empty());

    // Only one factor changing is a change.
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(GLCallLog::count("glBlendFunc"), 1);
}

TEST_F(GLStateCacheTest, texturesAreRememberedPerUnitWithTheActiveUnit) {
    ScopedGLCallLog log;
    // SetUp left unit 0 active, so unit 1 has to be selected first: 33985 is GL_TEXTURE0 (33984)
    // plus 1. Unit 0 then needs its own bind, although texture 5 is already on unit 1.
    GLStateCache::bindTexture2DN(1, 5);
    GLStateCache::bindTexture2DN(0, 5);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glActiveTexture(33985)", "glBindTexture(3553, 5)",
                                         "glActiveTexture(33984)", "glBindTexture(3553, 5)"}));
    GLCallLog::start();
    GLStateCache::bindTexture2DN(0, 5);
    // This form takes no unit and works on the active one, which is 0 here and already holds 5.
    GLStateCache::bindTexture2D(5);
    EXPECT_TRUE(GLCallLog::calls().empty());

    // Another texture on the active unit needs no glActiveTexture.
    GLStateCache::bindTexture2D(6);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glBindTexture(3553, 6)"}));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 6);

    // Units past 15 are not the cache's.
    GLCallLog::start();
    GLStateCache::bindTexture2DN(16, 7);
    EXPECT_TRUE(GLCallLog::calls().empty());
}

TEST_F(GLStateCacheTest, deletedTextureIsForgottenOnEveryUnit) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLStateCache::bindTexture2DN(0, texture);
    GLStateCache::bindTexture2DN(3, texture);
    ScopedGLCallLog log;
    // A single delete is enough, with no unbinding call for either unit. GL may hand out the freed
    // name again, and a remembered entry would then swallow the first bind of the new texture.
    GLStateCache::deleteTexture(texture);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glDeleteTextures(1, " + std::to_string(texture) + ")"}));
    EXPECT_FALSE(glIsTexture(texture));

    for (GLuint unit : {0u, 3u}) {
        // Restarted for each unit, so each count covers one bind; only glBindTexture is counted
        // because changing units also records glActiveTexture.
        GLCallLog::start();
        GLStateCache::bindTexture2DN(unit, texture);
        EXPECT_EQ(GLCallLog::count("glBindTexture"), 1) << "unit " << unit;
    }
}

TEST_F(GLStateCacheTest, enableVertexAttribsChangesOnlyTheBitsThatDiffer) {
    ScopedGLCallLog log;
    // The argument is a bit mask: 3 is binary 011, so attributes 0 and 1.
    GLStateCache::enableVertexAttribs(3);
    EXPECT_EQ(GLCallLog::callsOf("glEnableVertexAttribArray"),
              (Calls{"glEnableVertexAttribArray(0)", "glEnableVertexAttribArray(1)"}));

    GLCallLog::start();
    // Going from 011 to 111 changes bit 2 alone, so attributes 0 and 1 are not enabled again.
    GLStateCache::enableVertexAttribs(7);
    EXPECT_EQ(GLCallLog::callsOf("glEnableVertexAttribArray"), (Calls{"glEnableVertexAttribArray(2)"}));
    EXPECT_EQ(GLCallLog::count("glDisableVertexAttribArray"), 0);

    GLCallLog::start();
    GLStateCache::enableVertexAttribs(0);
    EXPECT_EQ(GLCallLog::callsOf("glDisableVertexAttribArray"),
              (Calls{"glDisableVertexAttribArray(0)", "glDisableVertexAttribArray(1)",
                     "glDisableVertexAttribArray(2)"}));
    for (GLuint i = 0; i < 3; i++) {
        // Starts at 1 so that a query that wrote nothing would fail the check.
        GLint enabled = 1;
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, 0) << "attribute " << i;
    }

    // Bits past 15 are remembered but never acted on.
    GLCallLog::start();
    GLStateCache::enableVertexAttribs(1u << 20);
    EXPECT_EQ(GLCallLog::count("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(GLStateCache::getEnabledVertexAttribs(), 1u << 20);
}

TEST_F(GLStateCacheTest, attributeLeftEnabledAcrossAnInvalidationIsNotDisabled) {
    GLStateCache::enableVertexAttribs(1);
    GLStateCache::invalidateStateCache();
    ScopedGLCallLog log;
    // After the invalidation the cache remembers no enabled attributes, so a request for none
    // shows no difference, while GL still has attribute 0 on.
    GLStateCache::enableVertexAttribs(0);
    EXPECT_EQ(GLCallLog::count("glDisableVertexAttribArray"), 0);
    GLint enabled = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    // Done with a raw call, because the cache already counts the attribute as off.
    glDisableVertexAttribArray(0);
}

TEST_F(GLStateCacheTest, invalidationResetsTheMatrixStacksAndKeepsTheActiveUnit) {
    ge::Director* director = ge::Director::getInstance();
    ge::Mat4 scaled;
    ge::Mat4::createScale(ge::Vec3(2, 2, 2), &scaled);
    director->pushMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW, scaled);
    director->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION, scaled);
    GLStateCache::bindTexture2DN(2, 9);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE);

    ScopedGLCallLog log;
    GLStateCache::invalidateStateCache();
    // Invalidating only forgets what was remembered; it sends nothing to GL.
    EXPECT_TRUE(GLCallLog::calls().empty());
    EXPECT_TRUE(director->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW).isIdentity());
    EXPECT_TRUE(director->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION).isIdentity());
    // The unit is reported as the GL enum, not as the index 2.
    EXPECT_EQ(GLStateCache::getActiveTextureUnit(), static_cast<uint32_t>(GL_TEXTURE2));

    // Everything reaches GL again; the unit is still known, so no glActiveTexture.
    GLStateCache::bindTexture2DN(2, 9);
    GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(GLCallLog::calls(), (Calls{"glBindTexture(3553, 9)", "glEnable(3042)", "glBlendFunc(770, 1)"}));
}

// Vertex array objects: with the capability read from Mesa, and forced off (never gathered).
class GLStateCacheVAOTest : public gltest::GLTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GLStateCacheVAOTest, bindVAOFollowsTheCapability) {
    const bool supported = GetParam();
    if (supported) {
        gatherGPUInfo();
        ASSERT_TRUE(ge::Configuration::getInstance()->supportsVertexArrayObject()) << "Mesa offers OES VAOs";
    }
    // Also guards the forced-off run: a capability left over from an earlier test would fail here.
    EXPECT_EQ(ge::Configuration::getInstance()->supportsVertexArrayObject(), supported);

    ScopedGLCallLog log;
    // The repeated bind of 4 is dropped, so three requests make two calls. Only the calls are
    // checked, not what GL has bound.
    GLStateCache::bindVAO(4);
    GLStateCache::bindVAO(4);
    GLStateCache::bindVAO(0);
    if (supported) {
        EXPECT_EQ(GLCallLog::calls(), (Calls{"glBindVertexArrayOES(4)", "glBindVertexArrayOES(0)"}));
    } else {
        EXPECT_TRUE(GLCallLog::calls().empty());
    }
}

TEST_P(GLStateCacheVAOTest, enablingAttributesUnbindsTheVertexArrayObjectFirst) {
    const bool supported = GetParam();
    if (supported) gatherGPUInfo();
    GLuint vertexArray = 0;
    if (supported) {
        ge::GLExtensions::genVertexArraysOES(1, &vertexArray);
        GLStateCache::bindVAO(vertexArray);
    }
    ScopedGLCallLog log;
    // A vertex array object keeps its own attribute enables, so with one still bound this would
    // change that object instead of the default state.
    GLStateCache::enableVertexAttribs(1);
    Calls expected;
    if (supported) expected.push_back("glBindVertexArrayOES(0)");
    expected.push_back("glEnableVertexAttribArray(0)");
    EXPECT_EQ(GLCallLog::calls(), expected);
    EXPECT_EQ(GLStateCache::getBoundVAO(), 0u);
    GLStateCache::enableVertexAttribs(0);
    if (supported) ge::GLExtensions::deleteVertexArraysOES(1, &vertexArray);
}

INSTANTIATE_TEST_SUITE_P(VAO, GLStateCacheVAOTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes the end of the test name, as in
                             // bindVAOFollowsTheCapability/forcedOff.
                             return info.param ? "supported" : "forcedOff";
                         });

} // namespace
