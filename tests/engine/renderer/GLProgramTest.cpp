// Shader programs compiled and linked on Mesa: stages, tables, the uniform value cache, the
// built-in uniforms (read back from GL) and a draw through the model-view-projection matrix.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

using ge::Director;
using ge::GLProgram;
using ge::Mat4;
using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

namespace {

// Uses no built-in at all, so programs made with it have -1 as the location of each matrix
// built-in, unless the fragment shader uses it.
const char* const kPlainVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = a_position; }
)";

// Has a single user uniform, which lets a test tell from one lookup whether the tables were
// filled.
const char* const kPlainFragment = R"(
uniform vec4 u_color;
void main() { gl_FragColor = u_color; }
)";

// Uses every kind of user uniform the cache tests need, an array and one built-in.
const char* const kUniformsFragment = R"(
uniform int u_int;
uniform float u_float;
uniform vec2 u_vec2;
uniform vec3 u_vec3;
uniform vec4 u_vec4;
uniform ivec4 u_ivec4;
uniform float u_values[4];
uniform mat4 u_matrix;
void main()
{
    float sum = float(u_int) + u_float + u_vec2.x + u_vec3.y + u_vec4.z + float(u_ivec4.w) + u_matrix[1][2];
    for (int i = 0; i < 4; i++) sum += u_values[i];
    gl_FragColor = vec4(sum) + GE_Time;
}
)";

// Holds the director's frame count, which only a drawn frame advances.
struct DirectorFrames : Director {
    // The field is not accessible from outside Director. A derived class may name it, though, and
    // the resulting pointer to member has the type of the base, so it works on the real director.
    // No DirectorFrames object is ever made.
    static void set(Director* director, uint32_t frames) {
        uint32_t Director::*field = &DirectorFrames::totalFrames;
        director->*field = frames;
    }
};

class GLProgramTest : public gltest::GLTest {
protected:
    // Adds a test failure on null but cannot stop the test from here, so callers follow it with an
    // ASSERT before they use the program.
    static GLProgram* build(const char* vertex, const char* fragment) {
        GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
        EXPECT_NE(program, nullptr);
        return program;
    }
};

TEST_F(GLProgramTest, nullVertexSourceLeavesThatStageOut) {
    // Made with new and not with a create function, so the test owns the reference and has to
    // release it at the end.
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(nullptr, kPlainFragment));
    GLint attached = 0;
    // Asked before any link(), while the compiled shaders are still attached. Only the fragment
    // shader is expected.
    glGetProgramiv(program->getProgram(), GL_ATTACHED_SHADERS, &attached);
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(program->getVertexShaderLog().empty());
    program->release();
}

TEST_F(GLProgramTest, failedCompileKeepsTheShaderLogUntilLink) {
    auto* program = new GLProgram();
    // A failed compile is reported by the return value, and the object stays usable enough to read
    // the log, in which the compiler names the undeclared identifier.
    EXPECT_FALSE(program->initWithByteArrays(kPlainVertex, "void main() { gl_FragColor = undeclared; }"));
    EXPECT_NE(program->getFragmentShaderLog().find("undeclared"), std::string::npos)
        << program->getFragmentShaderLog();
    // link() clears both shader logs even when there was nothing fit to link, so a caller who
    // wants the message has to read it first. It must not leave a GL error behind either.
    program->link();
    EXPECT_TRUE(program->getFragmentShaderLog().empty());
    EXPECT_TRUE(program->getVertexShaderLog().empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    program->release();

    // The create function gives null for a compile error and not a half-built program, so its
    // callers have no log to look at.
    EXPECT_EQ(GLProgram::createWithByteArrays(kPlainVertex, "not glsl"), nullptr);
}

TEST_F(GLProgramTest, linkFillsTheTablesWithUserUniformsAndFixedAttributeLocations) {
    // Each attribute goes into v_color or gl_Position, because an attribute without effect may be
    // dropped by the linker and would then be absent from the table.
    const char* vertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
attribute float a_extra;
varying vec4 v_color;
void main() { v_color = a_color + vec4(a_texCoord, a_normal.x, a_extra); gl_Position = a_position; }
)";
    const char* fragment = "varying vec4 v_color; void main() { gl_FragColor = v_color; }";
    GLProgram* program = build(vertex, fragment);
    ASSERT_TRUE(program);

    struct Case {
        const char* name;
        int location;  // -1: chosen by the linker
    };
    // The known names have to land on fixed locations whatever the order of declaration: a_normal
    // is declared fourth but sits at 6. a_extra is not a known name, so its location is only
    // compared with what the program reports.
    for (const Case& c : {Case{"a_position", 0}, Case{"a_color", 1}, Case{"a_texCoord", 2}, Case{"a_normal", 6},
                          Case{"a_extra", -1}}) {
        const ge::VertexAttrib* attrib = program->getVertexAttrib(c.name);
        ASSERT_NE(attrib, nullptr) << c.name;
        EXPECT_EQ(attrib->name, c.name);
        if (c.location >= 0) {
            EXPECT_EQ(attrib->index, static_cast<uint32_t>(c.location)) << c.name;
        }
        // The table and the lookup by name have to agree, also for a location chosen by the
        // linker.
        EXPECT_EQ(static_cast<int>(attrib->index), program->getAttribLocation(c.name)) << c.name;
    }
    EXPECT_EQ(program->getVertexAttrib("a_texCoord")->type, static_cast<uint32_t>(GL_FLOAT_VEC2));
    EXPECT_EQ(program->getVertexAttribs().size(), 5u);
    EXPECT_EQ(program->getVertexAttrib("a_unused"), nullptr);

    GLProgram* uniforms = build(kPlainVertex, kUniformsFragment);
    ASSERT_TRUE(uniforms);
    // GL lists an active array under the name of its first element, u_values[0]. The table keeps
    // the bare name, so the array is found as u_values with size 4, and the indexed name finds
    // nothing.
    const ge::Uniform* array = uniforms->getUniform("u_values");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size, 4);
    EXPECT_EQ(array->type, static_cast<uint32_t>(GL_FLOAT));
    EXPECT_EQ(array->location, uniforms->getUniformLocation("u_values"));
    EXPECT_EQ(uniforms->getUniform("u_values[0]"), nullptr);
    // The built-in is used but is not a user uniform.
    EXPECT_EQ(uniforms->getUniform("GE_Time"), nullptr);
    // A built-in that the shaders use has a real location, and one they do not use has -1. GE_Time
    // appears in the fragment shader, while no stage mentions the model-view-projection matrix.
    EXPECT_NE(uniforms->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), -1);
    EXPECT_EQ(uniforms->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // Eight declarations in the shader give eight entries: the array counts once and GE_Time not
    // at all.
    EXPECT_EQ(uniforms->getUserUniforms().size(), 8u);
}

// Reset, init and link together must raise the count by exactly one. Whoever keeps pointers to
// uniform or attribute records can compare the count to see that they are stale.
TEST_F(GLProgramTest, aProgramLinkedAgainCountsAGeneration) {
    GLProgram* program = build(kPlainVertex, kPlainFragment);
    ASSERT_TRUE(program);
    const uint32_t generation = program->getLinkGeneration();
    // Only checked for null here. It must not be read after the reset below, nor compared with the
    // new record, since a new one could be given the same address.
    const ge::Uniform* before = program->getUniform("u_color");
    ASSERT_NE(before, nullptr);
    program->reset();
    program->initWithByteArrays(kPlainVertex, kPlainFragment);
    program->link();
    EXPECT_EQ(program->getLinkGeneration(), generation + 1);
    EXPECT_NE(program->getUniform("u_color"), nullptr);
}

TEST_F(GLProgramTest, resetLeavesTheBuiltInLocationsAtZeroUntilUpdated) {
    GLProgram* program = build(kPlainVertex, kUniformsFragment);
    ASSERT_TRUE(program);
    // After a normal build an unused built-in has -1. The loop below shows that reset() puts 0
    // there instead, which GL would take for a real location, so nothing may be sent between a
    // reset and the next update of the uniforms.
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    // Saved now because reset() sets the program's own copy to 0, and the test needs the name to
    // delete the GL object.
    const GLuint name = program->getProgram();
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    for (int i = 0; i < GLProgram::UNIFORM_MAX; i++) {
        EXPECT_EQ(program->getBuiltInUniformLocation(i), 0) << "built-in " << i;
    }
    // The GL object was forgotten, not deleted.
    EXPECT_TRUE(glIsProgram(name));
    // After the reset nobody else knows this name, so the test has to delete the GL program
    // itself.
    glDeleteProgram(name);
}

// Runs each setter with a first value twice and then with a second one, and counts the GL calls.
// The value cache of the program has to swallow the repeat and let the change through.
TEST_F(GLProgramTest, uniformValueIsSentOnlyWhenItChanges) {
    GLProgram* program = build(kPlainVertex, kUniformsFragment);
    ASSERT_TRUE(program);
    // The glUniform functions act on the current program, so it has to be in use before any setter
    // is called.
    program->use();
    auto at = [&](const char* name) { return program->getUniformLocation(name); };
    // The two values of each pair differ in a single element: the last one for the matrices and
    // integers, the first one for the floats. A comparison that covered only part of the value
    // would miss the change.
    const float m1[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float m2[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
    const int32_t i1[4] = {1, 2, 3, 4};
    const int32_t i2[4] = {1, 2, 3, 5};
    const float f1[4] = {1, 2, 3, 4};
    const float f2[4] = {0, 2, 3, 4};
    struct Case {
        const char* glFunction;
        // A false argument sets the first value and true sets the second one.
        std::function<void(bool second)> set;  // the first or the second value
    };
    const Case cases[] = {
        {"glUniform1i", [&](bool b) { program->setUniformLocationWith1i(at("u_int"), b ? 7 : 6); }},
        {"glUniform1f", [&](bool b) { program->setUniformLocationWith1f(at("u_float"), b ? 0.5f : 0.25f); }},
        {"glUniform2f", [&](bool b) { program->setUniformLocationWith2f(at("u_vec2"), 1, b ? 3.0f : 2.0f); }},
        {"glUniform3f", [&](bool b) { program->setUniformLocationWith3f(at("u_vec3"), 1, 2, b ? 4.0f : 3.0f); }},
        {"glUniform4f", [&](bool b) { program->setUniformLocationWith4f(at("u_vec4"), 1, 2, 3, b ? 5.0f : 4.0f); }},
        {"glUniform4iv", [&](bool b) { program->setUniformLocationWith4iv(at("u_ivec4"), b ? i2 : i1, 1); }},
        {"glUniform1fv", [&](bool b) { program->setUniformLocationWith1fv(at("u_values"), b ? f2 : f1, 4); }},
        {"glUniformMatrix4fv",
         [&](bool b) { program->setUniformLocationWithMatrix4fv(at("u_matrix"), b ? m2 : m1, 1); }},
    };
    for (const Case& c : cases) {
        ScopedGLCallLog log;
        c.set(false);
        c.set(false);
        // The first call was sent and the equal second one was not. The changed value below makes
        // it 2.
        EXPECT_EQ(GLCallLog::count(c.glFunction), 1) << c.glFunction;
        c.set(true);
        EXPECT_EQ(GLCallLog::count(c.glFunction), 2) << c.glFunction;
        // The total is checked too, so a setter that also caused some other GL call would fail
        // even with the right count for its own function.
        EXPECT_EQ(GLCallLog::calls().size(), 2u) << c.glFunction;
    }
    // The last value set for u_vec4 ended in 5, so this shows that the change reached GL and not
    // only the cache.
    EXPECT_EQ(gltest::uniformFloats(program->getProgram(), "u_vec4", 4), (std::vector<float>{1, 2, 3, 5}));

    ScopedGLCallLog log;
    // Location -1 stands for a uniform the program does not have. The setters drop it before GL is
    // called, so nothing is logged.
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    program->setUniformLocationWithMatrix4fv(-1, m1, 1);
    EXPECT_TRUE(GLCallLog::calls().empty());
}

// Sends values of different lengths to one location. The cache has to compare lengths before
// contents, because a 16-byte value cannot be checked against a block that holds 4 bytes.
TEST_F(GLProgramTest, laterLongerValueGrowsItsCacheBlock) {
    GLProgram* program = build(kPlainVertex, kUniformsFragment);
    ASSERT_TRUE(program);
    program->use();
    const int32_t location = program->getUniformLocation("u_values");
    const float four[4] = {1, 2, 3, 4};

    ScopedGLCallLog log;
    program->setUniformLocationWith1f(location, 1);  // a 4-byte block
    // The first element equals the 1 already stored, so only the greater length can tell that this
    // value is new.
    program->setUniformLocationWith1fv(location, four, 4);  // 16 bytes: grows, and is sent
    EXPECT_EQ(GLCallLog::count("glUniform1fv"), 1);
    EXPECT_EQ(gltest::uniformFloats(program->getProgram(), "u_values", 1)[0], 1.0f);
    for (int i = 0; i < 4; i++) {
        // A query returns a single element even for an array, so each one is asked for by its own
        // indexed name.
        const std::string element = "u_values[" + std::to_string(i) + "]";
        EXPECT_EQ(gltest::uniformFloats(program->getProgram(), element.c_str(), 1)[0], four[i]) << element;
    }
    // All four were kept: the same four again, or a shorter equal prefix, send nothing.
    program->setUniformLocationWith1fv(location, four, 4);
    program->setUniformLocationWith1f(location, 1);
    // Still the two calls from the start, one glUniform1f and one glUniform1fv. The lone 1 matches
    // the first 4 bytes of the block and is therefore not sent.
    EXPECT_EQ(GLCallLog::calls().size(), 2u);
    const float changedLast[4] = {1, 2, 3, 9};
    // Only the fourth element differs, 9 instead of 4, so the comparison has to run through all 16
    // bytes to see it.
    program->setUniformLocationWith1fv(location, changedLast, 4);
    EXPECT_EQ(GLCallLog::count("glUniform1fv"), 2);
}

// Nothing is set by hand here: building the program already gives each built-in sampler the unit
// of its number. GE_Texture1 is left out of the shader on purpose, to show that a gap does not
// shift GE_Texture2 down to unit 1.
TEST_F(GLProgramTest, samplersGetTheirUnitsWhenUniformsAreUpdated) {
    const char* fragment = R"(
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(GE_Texture0, vec2(0.5)) + texture2D(GE_Texture2, vec2(0.5));
}
)";
    GLProgram* program = build(kPlainVertex, fragment);
    ASSERT_TRUE(program);
    GLint unit = -1;
    glGetUniformiv(program->getProgram(), program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER2), &unit);
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER1), -1);
    // Giving a sampler its unit is a uniform call, which needs the program to be current, so the
    // build makes it current and leaves it that way.
    EXPECT_EQ(ge::GLStateCache::getCurrentProgram(), program->getProgram());
}

// Sets up a projection and a model-view that are easy to tell apart. The model-view has a
// rotation, unequal scales and a translation, so that a normal matrix made by merely copying its
// upper 3x3 would give wrong numbers.
class GLProgramBuiltinsTest : public GLProgramTest {
protected:
    void SetUp() override {
        GLProgramTest::SetUp();
        director = Director::getInstance();
        Mat4::createOrthographicOffCenter(-2, 2, -2, 2, -10, 10, &projection);
        Mat4 rotation;
        Mat4::createRotationZ(0.5f, &rotation);
        Mat4::createScale(ge::Vec3(2, 3, 4), &modelView);
        // The scale is applied first and the rotation after it. With unequal scales the order
        // matters.
        modelView = rotation * modelView;
        // Elements 12 to 14 hold the translation, as the matrices are stored column by column.
        modelView.m[12] = 5;
        modelView.m[13] = -1;
        modelView.m[14] = 0.5f;
        // Only the projection goes to the director. The model-view stays in the fixture, and tests
        // hand it over as an argument.
        director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, projection);
    }
    Director* director = nullptr;
    Mat4 projection;
    Mat4 modelView;
};

TEST_F(GLProgramBuiltinsTest, matricesComeFromTheDirectorAndTheModelView) {
    // Uses all four matrix built-ins so that each one is active and can be read back.
    const char* vertex = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
varying vec4 v_sum;
void main()
{
    v_sum = vec4(GE_NormalMatrix * a_normal, 1.0) + GE_PMatrix * a_position + GE_MVMatrix * a_position;
    gl_Position = GE_MVPMatrix * a_position;
}
)";
    GLProgram* program = build(vertex, "varying vec4 v_sum; void main() { gl_FragColor = v_sum; }");
    ASSERT_TRUE(program);
    program->use();
    program->setUniformsForBuiltins(modelView);

    const GLuint name = program->getProgram();
    // Projection on the left, so a vertex goes through the model-view first.
    const Mat4 mvp = projection * modelView;
    EXPECT_EQ(gltest::uniformFloats(name, "GE_PMatrix", 16), std::vector<float>(projection.m, projection.m + 16));
    EXPECT_EQ(gltest::uniformFloats(name, "GE_MVMatrix", 16), std::vector<float>(modelView.m, modelView.m + 16));
    const std::vector<float> sentMVP = gltest::uniformFloats(name, "GE_MVPMatrix", 16);
    // This matrix is a computed product and not a copy, so it is compared with a small tolerance,
    // while the two above must match exactly.
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(sentMVP[i], mvp.m[i]) << "element " << i;

    // Inverse transpose of the model-view without its translation, upper 3x3.
    Mat4 linear = modelView;
    // Normals are directions and must not move with the object, so the translation is cleared
    // before the inverse is taken.
    linear.m[12] = linear.m[13] = linear.m[14] = 0;
    Mat4 normal = linear.getInversed().getTransposed();
    const std::vector<float> sentNormal = gltest::uniformFloats(name, "GE_NormalMatrix", 9);
    // Positions of the upper 3x3 in a 4x4 matrix stored by columns: the fourth element of each
    // column, 3, 7 and 11, is skipped.
    const int upperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    for (int i = 0; i < 9; i++) EXPECT_NEAR(sentNormal[i], normal.m[upperLeft[i]], 1e-5f) << "element " << i;
    // Checked without Mat4::inverse too: the transposed normal matrix times the linear part is I.
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            float sum = 0;
            // Both matrices are stored by columns, so this is the dot product of column r of the
            // normal matrix and column c of the linear part. If one is the inverse transpose of
            // the other, it gives 1 where r equals c and 0 elsewhere.
            for (int k = 0; k < 3; k++) sum += sentNormal[r * 3 + k] * linear.m[c * 4 + k];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    }

    // Without an argument the model-view top of the director is used.
    const Mat4 identity;
    // The identity differs from the model-view sent before, so a value left over from the first
    // call would be noticed.
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, identity);
    program->setUniformsForBuiltins();
    EXPECT_EQ(gltest::uniformFloats(name, "GE_MVMatrix", 16), std::vector<float>(identity.m, identity.m + 16));
}

TEST_F(GLProgramBuiltinsTest, timeUniformsFollowTheFrameCountAndInterval) {
    const char* fragment = "void main() { gl_FragColor = GE_Time + GE_SinTime + GE_CosTime; }";
    GLProgram* program = build(kPlainVertex, fragment);
    ASSERT_TRUE(program);
    DirectorFrames::set(director, 120);  // two seconds at the default 1/60
    program->use();
    program->setUniformsForBuiltins(modelView);
    const float t = 2.0f;
    const GLuint name = program->getProgram();
    // With t = 2 the four components are 0.2, 2, 4 and 8.
    EXPECT_EQ(gltest::uniformFloats(name, "GE_Time", 4), (std::vector<float>{t / 10, t, 2 * t, 4 * t}));
    const std::vector<float> sine = gltest::uniformFloats(name, "GE_SinTime", 4);
    EXPECT_EQ(std::vector<float>(sine.begin(), sine.begin() + 3), (std::vector<float>{t / 8, t / 4, t / 2}));
    EXPECT_FLOAT_EQ(sine[3], std::sin(t));
    EXPECT_FLOAT_EQ(gltest::uniformFloats(name, "GE_CosTime", 4)[3], std::cos(t));
}

// The time, sine and cosine uniforms must be looked at one by one. If the whole group were skipped
// when GE_Time has no location, this shader would never get its value.
TEST_F(GLProgramBuiltinsTest, programUsingOnlySineTimeStillGetsIt) {
    GLProgram* program = build(kPlainVertex, "void main() { gl_FragColor = GE_SinTime; }");
    ASSERT_TRUE(program);
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_TIME), -1);
    // Thirty frames at 1/60 make half a second, hence the sine of 0.5 at the end.
    DirectorFrames::set(director, 30);
    program->use();
    ScopedGLCallLog log;
    program->setUniformsForBuiltins(modelView);
    // Comparing the whole log shows that the built-ins this program does not use, the matrices
    // among them, cause no call.
    EXPECT_EQ(GLCallLog::calls(), std::vector<std::string>{"glUniform4f(" +
                                                           std::to_string(program->getBuiltInUniformLocation(
                                                               GLProgram::UNIFORM_SIN_TIME)) +
                                                           ")"});
    EXPECT_FLOAT_EQ(gltest::uniformFloats(program->getProgram(), "GE_SinTime", 4)[3], std::sin(0.5f));
}

TEST_F(GLProgramBuiltinsTest, randomValuesStayInTheUnitInterval) {
    GLProgram* program = build(kPlainVertex, "void main() { gl_FragColor = GE_Random01; }");
    ASSERT_TRUE(program);
    program->use();
    // Start at the opposite ends, so that the first value read replaces both.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 200; i++) {
        program->setUniformsForBuiltins(modelView);
        for (float v : gltest::uniformFloats(program->getProgram(), "GE_Random01", 4)) {
            // Zero is allowed and one is not.
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1.0f);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // 200 rounds of 4 components give 800 values. For an even spread the chance that none falls
    // below 0.1 is 0.9 to the power of 800, which is practically zero, so this guards against
    // values stuck in a narrow band.
    EXPECT_LT(lowest, 0.1f);
    EXPECT_GT(highest, 0.9f);
}

TEST_F(GLProgramBuiltinsTest, drawingThroughTheProgramAppliesTheProjection) {
    const char* vertex = R"(
attribute vec4 a_position;
void main() { gl_Position = GE_MVPMatrix * a_position; }
)";
    GLProgram* program = build(vertex, "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
    ASSERT_TRUE(program);
    // The projection halves the quad, which then covers only the middle of the target.
    Mat4 half;
    Mat4::createScale(ge::Vec3(0.5f, 0.5f, 1), &half);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_PROJECTION, half);
    program->use();
    // The model-view is the identity, so the halving seen in the pixels can only come from the
    // director's projection.
    program->setUniformsForBuiltins(Mat4());
    gltest::FullScreenQuad quad;
    // Enabled through the cache, so that its record of the enabled arrays stays in step with GL
    // and the call at the end really disables this one.
    ge::GLStateCache::enableVertexAttribs(ge::GLStateCache::kVertexAttribFlagPosition);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, quad.positions);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    EXPECT_EQ(pixel(kSize / 2, kSize / 2), (std::array<int, 4>{255, 0, 0, 255}));
    // Pixels near two opposite corners are checked, because a quad that was shifted and not shrunk
    // would still cover one of them.
    EXPECT_EQ(pixel(1, 1), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(kSize - 2, kSize - 2), (std::array<int, 4>{0, 0, 0, 0}));
    ge::GLStateCache::enableVertexAttribs(0);
}

TEST_F(GLProgramTest, filesAreReadThroughTheFileUtilities) {
    const std::string dir = ::testing::TempDir();
    const std::string vertexFile = dir + "/ge_program_test.vsh";
    const std::string fragmentFile = dir + "/ge_program_test.fsh";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the program reads it.
    std::ofstream(vertexFile) << kPlainVertex;
    std::ofstream(fragmentFile) << kPlainFragment;
    GLProgram* program = GLProgram::createWithFilenames(vertexFile, fragmentFile);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getUniform("u_color"), nullptr);

    // A missing file is an empty text: it compiles, fails to link, and leaves the tables empty.
    GLProgram* missing = GLProgram::createWithFilenames(dir + "/ge_no_such.vsh", fragmentFile);
    // Unlike a compile error, a failed link does not make the create function return null. Callers
    // who load files have to look at the tables to find out.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->getUserUniforms().empty());
    EXPECT_EQ(missing->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // The failed link leaves GL errors behind. Each call returns and clears one of them, so the
    // loop runs until none is left for a later check to trip over.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(GLProgramTest, descriptionNamesTheGLObjects) {
    auto* program = new GLProgram();
    program->initWithByteArrays(kPlainVertex, kPlainFragment);
    // Between init and link both shaders exist and have names other than 0.
    EXPECT_EQ(program->getDescription().find("VertexShader = 0"), std::string::npos);
    program->link();
    char expected[128];
    // Linking lets go of the shaders, so both show as 0 afterwards. The address is written in
    // capital hex digits, padded with zeros to at least eight.
    std::snprintf(expected, sizeof(expected), "<GLProgram = %08zX | Program = %i, VertexShader = 0, FragmentShader = 0>",
                  reinterpret_cast<size_t>(program), static_cast<int>(program->getProgram()));
    EXPECT_EQ(program->getDescription(), expected);
    program->release();
}

} // namespace
