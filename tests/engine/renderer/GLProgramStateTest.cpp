// Program states and their cache on Mesa: shared and own states, texture units, the attribute
// mask, values sent by uniform type, callbacks, a draw through a state in both vertex array
// object modes, and states that outlive a reload of their program.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

using ge::GLProgram;
using ge::GLProgramCache;
using ge::GLProgramState;
using ge::GLProgramStateCache;
using ge::GLStateCache;
using ge::Mat4;
using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

namespace {

// GE_MVPMatrix is used without a declaration, so this text compiles only through GLProgram, which
// has to supply the built-ins. Paired with kSamplersFragment, all three attributes affect the
// output and so stay active after linking.
const char* const kSamplersVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() { v_color = a_color; v_texCoord = a_texCoord; gl_Position = GE_MVPMatrix * a_position; }
)";

// Each sampler contributes to the colour because a linker may drop a uniform that has no effect,
// and the state would then have no value to give a texture unit to.
const char* const kSamplersFragment = R"(
uniform sampler2D u_first;
uniform sampler2D u_second;
uniform sampler2D u_third;
varying vec4 v_color;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = v_color * (texture2D(u_first, v_texCoord) + texture2D(u_second, v_texCoord)
                              + texture2D(u_third, v_texCoord));
}
)";

// One uniform of each type the state sends.
const char* const kTypesFragment = R"(
uniform int u_int;
uniform float u_float;
uniform vec2 u_vec2;
uniform vec3 u_vec3;
uniform vec4 u_vec4;
uniform mat4 u_mat4;
uniform sampler2D u_sampler;
void main()
{
    gl_FragColor = vec4(float(u_int) + u_float + u_vec2.y + u_vec3.z + u_mat4[3][3]) + u_vec4
                   + texture2D(u_sampler, vec2(0.5));
}
)";

// Asks GL itself, so a test sees what arrived in the program and not what the state believes it
// sent. When the query fails GL writes nothing, and the -99 left in value makes the comparison
// fail.
GLint uniformInt(GLuint program, const char* name) {
    GLint value = -99;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

class GLProgramStateTest : public gltest::GLTest {
protected:
    // Records a failure but still returns the null, because a gtest ASSERT cannot be used in a
    // function that returns a value. Stopping on null is left to the caller.
    static GLProgram* build(const char* vertex, const char* fragment) {
        GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
        EXPECT_NE(program, nullptr);
        return program;
    }
};

// Follows the reference count of one program through the shared state and two created ones. The
// shared state is found by key or by program and is held by the cache alone, while create()
// returns a new state each time.
TEST_F(GLProgramStateTest, builtInKeyGivesOneSharedStateAndCreateGivesOwnOnes) {
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"), shared);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor");
    EXPECT_EQ(shared->getGLProgram(), program);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), shared);
    EXPECT_EQ(shared->getReferenceCount(), 1u);  // the cache's
    EXPECT_EQ(program->getReferenceCount(), 2u);  // the program cache's and the state's

    GLProgramState* own = GLProgramState::create(program);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    // This second state is not kept in a variable, yet it still holds the program when the count
    // is taken at the end.
    EXPECT_NE(GLProgramState::create(program), own);
    EXPECT_EQ(own->getVertexAttribCount(), 3u);
    EXPECT_EQ(own->getUniformCount(), 0u);

    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchKey"), nullptr);
    EXPECT_EQ(GLProgramState::create(nullptr), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);

    // Destroying the cache drops the only reference to the shared state, which in turn lets go of
    // the program: 2 references plus 2 from the created states, minus 1, leaves 3. The pointer in
    // shared must not be used after this.
    GLProgramStateCache::destroyInstance();
    EXPECT_EQ(program->getReferenceCount(), 3u);  // the program cache's and two own states'
}

TEST_F(GLProgramStateTest, samplersGetUnitsFromOneInTheOrderFirstSet) {
    GLProgram* program = build(kSamplersVertex, kSamplersFragment);
    ASSERT_TRUE(program);
    GLProgramState* state = GLProgramState::create(program);
    // The samplers are set in another order than the shader declares them, so the units can only
    // come from the order of the calls. Setting u_second again swaps texture 11 for 13 but keeps
    // unit 1, and u_first still gets 2.
    state->setUniformTexture("u_second", 11u);
    state->setUniformTexture("u_first", 12u);
    state->setUniformTexture("u_second", 13u);
    EXPECT_EQ(state->getUniformValue("u_second")->getTextureUnit(), 1u);
    EXPECT_EQ(state->getUniformValue("u_first")->getTextureUnit(), 2u);
    // The location form goes through the name.
    state->setUniformTexture(program->getUniformLocation("u_third"), static_cast<ge::Texture2D*>(nullptr));
    // A null texture takes a unit like any other: units 1 and 2 are in use, so u_third gets 3.
    EXPECT_EQ(state->getUniformValue("u_third")->getTextureUnit(), 3u);
    // A name the program lacks takes no unit.
    state->setUniformTexture("u_missing", 14u);
    EXPECT_EQ(state->getUniformValue("u_missing"), nullptr);

    // The log starts after the setters, so the binds found below were made by apply() and not
    // while the values were stored.
    ScopedGLCallLog log;
    state->apply(Mat4());
    // A sampler uniform holds the index of a texture unit, not the name of a texture, so 1 and 2
    // are expected here and 13 and 12 in the binds.
    EXPECT_EQ(uniformInt(program->getProgram(), "u_second"), 1);
    EXPECT_EQ(uniformInt(program->getProgram(), "u_first"), 2);
    // 3553 is GL_TEXTURE_2D. The calls are searched for and not compared as a whole list, so the
    // test does not depend on the order in which the uniforms are applied.
    const std::vector<std::string> binds = GLCallLog::callsOf("glBindTexture");
    EXPECT_NE(std::find(binds.begin(), binds.end(), "glBindTexture(3553, 13)"), binds.end());
    EXPECT_NE(std::find(binds.begin(), binds.end(), "glBindTexture(3553, 12)"), binds.end());
    EXPECT_EQ(GLStateCache::getBoundTexture(1), 13u);
    EXPECT_EQ(GLStateCache::getBoundTexture(2), 12u);

    // Another program forgets the units: the first sampler set gets 1 again.
    GLProgram* other = build(kSamplersVertex, kSamplersFragment);
    state->setGLProgram(other);
    // u_first had unit 2 under the old program. Getting 1 now shows that the unit counter starts
    // over together with the values.
    state->setUniformTexture("u_first", 12u);
    EXPECT_EQ(state->getUniformValue("u_first")->getTextureUnit(), 1u);
}

// The mask has bit 1 << location for each attribute that was given a pointer. a_color at location
// 1 gives 2, a_texCoord at location 2 adds 4, and the sum is 6. A name the program lacks leaves
// the mask as it was.
TEST_F(GLProgramStateTest, attributePointerSetsTheMaskBitOfItsLocation) {
    GLProgramState* state = GLProgramState::create(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColor"));
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    // Nothing is drawn in this test, so only the address is passed on and the contents do not
    // matter.
    const float data[8] = {};
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, 0, data);
    EXPECT_EQ(state->getVertexAttribsFlags(), 2u);
    state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, false, 0, data);
    EXPECT_EQ(state->getVertexAttribsFlags(), 2u);
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 8, data);
    EXPECT_EQ(state->getVertexAttribsFlags(), 6u);

    ScopedGLCallLog log;
    state->applyAttributes();
    // The enable calls are expected in rising order of location, with no call for location 0,
    // because a_position never got a pointer.
    EXPECT_EQ(GLCallLog::callsOf("glEnableVertexAttribArray"),
              (std::vector<std::string>{"glEnableVertexAttribArray(1)", "glEnableVertexAttribArray(2)"}));
    // Sorted first, so that the order in which the state walks its attributes does not matter. The
    // logged numbers are location, size, type, normalized and stride, where 5121 is
    // GL_UNSIGNED_BYTE and 5126 is GL_FLOAT.
    std::vector<std::string> pointers = GLCallLog::callsOf("glVertexAttribPointer");
    std::sort(pointers.begin(), pointers.end());
    EXPECT_EQ(pointers, (std::vector<std::string>{"glVertexAttribPointer(1, 4, 5121, 1, 0)",
                                                  "glVertexAttribPointer(2, 2, 5126, 0, 8)"}));
    // The enabled arrays are GL state that outlives this test, while data does not. A later draw
    // with them still enabled would read from a dead stack address.
    GLStateCache::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, stateWithoutEnabledAttributesLeavesGLsAttributesAlone) {
    // Enables a location the state never asked for. If apply() treated its empty mask as an order
    // to disable everything, this array would be switched off and the checks below would fail.
    GLStateCache::enableVertexAttribs(1u << 3);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionColor");
    ScopedGLCallLog log;
    state->apply(Mat4());
    EXPECT_EQ(GLCallLog::count("glEnableVertexAttribArray"), 0);
    EXPECT_EQ(GLCallLog::count("glDisableVertexAttribArray"), 0);
    EXPECT_EQ(GLCallLog::count("glVertexAttribPointer"), 0);
    GLint enabled = 0;
    // Reads the flag from GL and not from the cache, so a change made around the cache would show
    // as well.
    glGetVertexAttribiv(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    GLStateCache::enableVertexAttribs(0);
}

// Stores one value per uniform type, applies them once and reads them back from GL. Then it checks
// that equal values are not sent again and that the type of the uniform, not the setter used,
// decides what is sent.
TEST_F(GLProgramStateTest, valuesAreSentAsTheUniformTypeSays) {
    GLProgram* program = build(kSamplersVertex, kTypesFragment);
    ASSERT_TRUE(program);
    GLProgramState* state = GLProgramState::create(program);
    // Seven user uniforms from the fragment shader. GE_MVPMatrix in the vertex shader is a
    // built-in and is not counted.
    EXPECT_EQ(state->getUniformCount(), 7u);
    Mat4 matrix;
    // Makes the matrix differ from the identity. The 0.5 off the diagonal would turn up in element
    // 4 instead of 1 if the matrix were transposed on the way.
    matrix.m[15] = 3;
    matrix.m[1] = 0.5f;
    state->setUniformInt("u_int", 4);
    state->setUniformFloat("u_float", 0.25f);
    state->setUniformVec2("u_vec2", ge::Vec2(1, 2));
    state->setUniformVec3(program->getUniformLocation("u_vec3"), ge::Vec3(3, 4, 5));
    state->setUniformVec4("u_vec4", ge::Vec4(6, 7, 8, 9));
    state->setUniformMat4("u_mat4", matrix);
    state->setUniformTexture("u_sampler", 21u);
    // Names the program lacks, and built-ins, change nothing.
    state->setUniformFloat("u_missing", 1);
    state->setUniformFloat("GE_Time", 1);
    // No uniform has this location, so the form that takes a location has to find nothing and
    // ignore the value.
    state->setUniformFloat(12345, 1);
    EXPECT_EQ(state->getUniformCount(), 7u);

    state->apply(Mat4());
    const GLuint name = program->getProgram();
    EXPECT_EQ(uniformInt(name, "u_int"), 4);
    EXPECT_EQ(gltest::uniformFloats(name, "u_float", 1), std::vector<float>{0.25f});
    EXPECT_EQ(gltest::uniformFloats(name, "u_vec2", 2), (std::vector<float>{1, 2}));
    EXPECT_EQ(gltest::uniformFloats(name, "u_vec3", 3), (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(gltest::uniformFloats(name, "u_vec4", 4), (std::vector<float>{6, 7, 8, 9}));
    EXPECT_EQ(gltest::uniformFloats(name, "u_mat4", 16), std::vector<float>(matrix.m, matrix.m + 16));
    EXPECT_EQ(uniformInt(name, "u_sampler"), 1);
    EXPECT_EQ(GLStateCache::getBoundTexture(1), 21u);

    // Unchanged values make no uniform calls the second time.
    ScopedGLCallLog log;
    state->apply(Mat4());
    // rfind with position 0 can only match at the start of the text, so this accepts a call only
    // if its name does not begin with glUniform.
    for (const std::string& call : GLCallLog::calls()) EXPECT_EQ(call.rfind("glUniform", 0), std::string::npos) << call;

    // The type alone decides how the value is read: a float stored for a vec4 sends the float
    // followed by what the area held.
    state->setUniformFloat("u_vec4", 0.5f);
    state->applyUniforms();
    // Of the stored 6, 7, 8, 9 only the first four bytes were overwritten, so 0.5 replaces the 6
    // and the other three go out unchanged.
    EXPECT_EQ(gltest::uniformFloats(name, "u_vec4", 4), (std::vector<float>{0.5f, 7, 8, 9}));
}

TEST_F(GLProgramStateTest, callbackRunsWithProgramAndUniformUntilAValueReplacesIt) {
    GLProgram* program = build(kSamplersVertex, kTypesFragment);
    ASSERT_TRUE(program);
    GLProgramState* state = GLProgramState::create(program);
    int calls = 0;
    // The lambda captures locals of this test by reference, so it must not run after the test
    // ends. It sends the value itself, through the program it is handed.
    state->setUniformCallback("u_float", [&](GLProgram* p, ge::Uniform* uniform) {
        calls++;
        EXPECT_EQ(p, program);
        EXPECT_EQ(uniform->name, "u_float");
        p->setUniformLocationWith1f(uniform->location, 0.75f);
    });
    EXPECT_TRUE(state->getUniformValue("u_float")->usesCallback());
    // The callback runs once for apply() and once for applyUniforms(), which makes 2 although it
    // sends the same 0.75 both times.
    state->apply(Mat4());
    state->applyUniforms();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(gltest::uniformFloats(program->getProgram(), "u_float", 1), std::vector<float>{0.75f});

    // Storing a plain value takes the place of the callback, so the next applyUniforms() sends
    // 0.125 and the call count stays at 2.
    state->setUniformFloat("u_float", 0.125f);
    EXPECT_FALSE(state->getUniformValue("u_float")->usesCallback());
    state->applyUniforms();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(gltest::uniformFloats(program->getProgram(), "u_float", 1), std::vector<float>{0.125f});
}

TEST_F(GLProgramStateTest, settingTheHeldProgramKeepsEverythingAndAnotherForgetsIt) {
    GLProgram* program = build(kSamplersVertex, kTypesFragment);
    ASSERT_TRUE(program);
    GLProgramState* state = GLProgramState::create(program);
    const float data[2] = {};
    state->setUniformFloat("u_float", 2);
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, data);
    // Setting the program already held must change nothing. If it rebuilt the tables, the mask
    // would fall from 1 to 0 and the attribute would be disabled.
    state->setGLProgram(program);
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u);
    EXPECT_TRUE(state->getVertexAttribValue("a_position")->isEnabled());

    GLProgram* other = build(kSamplersVertex, kTypesFragment);
    // Taken after the second program is built, so the difference below comes from setGLProgram()
    // alone.
    const uint32_t before = program->getReferenceCount();
    state->setGLProgram(other);
    EXPECT_EQ(program->getReferenceCount(), before - 1);
    EXPECT_EQ(state->getGLProgram(), other);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
    EXPECT_FALSE(state->getVertexAttribValue("a_position")->isEnabled());
    state->apply(Mat4());
    // The 2 stored for the first program is gone. GL starts each uniform at 0 after linking, and
    // the state sends nothing that was not set again.
    EXPECT_EQ(gltest::uniformFloats(other->getProgram(), "u_float", 1), std::vector<float>{0});
}

// A draw of the textured built-in through a state, with vertex array objects used where Mesa
// has them and with the capability forced off.
class GLProgramStateDrawTest : public gltest::GLTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GLProgramStateDrawTest, stateDrawsTheTexturedQuad) {
    if (GetParam()) gatherGPUInfo();
    // Makes sure the two runs really differ. Without this check both could take the same path and
    // the other one would go untested.
    ASSERT_EQ(ge::Configuration::getInstance()->supportsVertexArrayObject(), GetParam());
    // With an identity projection only the model-view given to apply() can shrink the quad.
    ge::Director::getInstance()->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION, Mat4());
    const GLuint texture = makeTexture(255, 128, 0, 255);

    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    gltest::FullScreenQuad quad;
    // The pointers lead into the arrays of quad in client memory, which GL reads at the draw, so
    // quad has to stay alive until then. A stride of 0 means tightly packed.
    state->setVertexAttribPointer("a_position", 2, GL_FLOAT, false, 0, quad.positions);
    state->setVertexAttribPointer("a_color", 4, GL_UNSIGNED_BYTE, true, 0, quad.colors);
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 0, quad.texCoords);
    // Half size through the model-view passed to apply.
    Mat4 half;
    Mat4::createScale(ge::Vec3(0.5f, 0.5f, 1), &half);

    ScopedGLCallLog log;
    // The texture of the built-in shader is not one of the state's values, as this program has no
    // user uniforms. The caller therefore binds it before the draw.
    GLStateCache::bindTexture2D(texture);
    state->apply(half);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixel(kSize / 2, kSize / 2), (std::array<int, 4>{255, 128, 0, 255}));
    // At half size the quad reaches from -0.5 to 0.5 in clip space, so the corner pixel keeps the
    // clear colour while the centre shows the texture's.
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(GLCallLog::count("glBindVertexArrayOES"), 0);  // the default VAO was already bound
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A second apply of the same state sends nothing but the pointers.
    GLCallLog::start();
    state->apply(half);
    EXPECT_EQ(GLCallLog::count("glVertexAttribPointer"), 3);
    // Three calls in all, and all three are pointers: the program, the matrix and the enabled
    // arrays were found unchanged and caused no GL call.
    EXPECT_EQ(GLCallLog::calls().size(), 3u);
    GLStateCache::enableVertexAttribs(0);
    GLStateCache::deleteTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(VAO, GLProgramStateDrawTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // gtest appends this text to the test's name, where only letters,
                             // digits and underscores are allowed.
                             return info.param ? "supported" : "forcedOff";
                         });

// States keep working over a reload of the built-in programs, which rebuilds the records the
// states point into.
class GLProgramStateReloadTest : public gltest::GLTest {};

TEST_F(GLProgramStateReloadTest, sharedStateResolvesAgainAfterTheProgramsAreReloaded) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTexture_uColor");
    // Kept to show that a reload rebuilds the same GLProgram object, so that holders of the
    // pointer need not be told.
    GLProgram* program = state->getGLProgram();
    const float data[8] = {};
    state->setUniformVec4("u_color", ge::Vec4(0.25f, 0.5f, 0.75f, 1));
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, false, 0, data);
    state->apply(Mat4());
    // Shows that the value was resolved before the reload. The record itself must not be read
    // afterwards, since the reload replaces it.
    const ge::Uniform* oldRecord = state->getUniformValue("u_color")->getUniform();
    ASSERT_NE(oldRecord, nullptr);

    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    EXPECT_EQ(state->getGLProgram(), program);
    // The first use after the reload points the values at the new records and keeps them.
    state->apply(Mat4());
    EXPECT_EQ(state->getUniformValue("u_color")->getUniform(), program->getUniform("u_color"));
    EXPECT_EQ(state->getVertexAttribValue("a_texCoord")->getVertexAttrib(), program->getVertexAttrib("a_texCoord"));
    // a_texCoord is at location 2, so its bit is 1 << 2, which is 4.
    EXPECT_EQ(state->getVertexAttribsFlags(), 4u);
    // The freshly linked GL program started with zeros, so finding the colour here means that the
    // state kept its value and sent it again.
    EXPECT_EQ(gltest::uniformFloats(program->getProgram(), "u_color", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    GLStateCache::enableVertexAttribs(0);
}

TEST_F(GLProgramStateReloadTest, reloadWithOtherLightCountsDropsAndAddsUniforms) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("Shader3DPositionNormal");
    state->setUniformVec3("u_AmbientLightSourceColor", ge::Vec3(0.5f, 0.5f, 0.5f));
    ASSERT_NE(state->getUniformValue("u_PointLightSourceColor"), nullptr);
    const size_t withAllKinds = state->getUniformCount();

    // The light counts are compiled into the shaders, so they take effect only with the reload on
    // the next line. With 1, 0, 0 the directional uniforms remain and the point light ones
    // disappear.
    ge::Configuration::getInstance()->setMaxLightsInShader(1, 0, 0);
    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    state->apply(Mat4());
    EXPECT_EQ(state->getUniformValue("u_PointLightSourceColor"), nullptr);
    EXPECT_NE(state->getUniformValue("u_DirLightSourceColor"), nullptr);
    EXPECT_LT(state->getUniformCount(), withAllKinds);
    // Uniforms present both before and after the reload keep their stored value, even though
    // others around them were dropped.
    EXPECT_EQ(gltest::uniformFloats(state->getGLProgram()->getProgram(), "u_AmbientLightSourceColor", 3),
              (std::vector<float>{0.5f, 0.5f, 0.5f}));

    ge::Configuration::getInstance()->setMaxLightsInShader(1, 1, 1);
    GLProgramCache::getInstance()->reloadDefaultGLPrograms();
    // There is no apply() since the reload, so the lookup itself has to notice the new tables and
    // add the uniforms that came back.
    EXPECT_NE(state->getUniformValue("u_PointLightSourceColor"), nullptr);
    EXPECT_EQ(state->getUniformCount(), withAllKinds);
}

} // namespace
