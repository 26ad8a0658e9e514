// Shader programs, uniforms, vertex attribute pointers and texture parameters set from scripts,
// read back from the GL context (Mesa, headless): the values sent, the argument forms and the
// errors; an attribute's integer form is only ever a buffer offset.
#include "LuaGLTestSupport.h"

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "engine/platform/FileTestSupport.h"

namespace {

// Each uniform and attribute contributes to an output, because a linker may drop unused ones,
// whose location would then be -1. u_m2 is an array of two so that a count above 1 can be sent.
const char* const kVertexShader =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_uv;\n"
    "uniform vec4 u_color;\n"
    "uniform mat2 u_m2[2];\n"
    "uniform ivec2 u_iv;\n"
    "varying vec4 v_mix;\n"
    "void main() {\n"
    "  v_mix = u_color + vec4(u_m2[0][0][0] + u_m2[1][1][1], float(u_iv.x + u_iv.y), a_uv);\n"
    "  gl_Position = a_position;\n"
    "}\n";
const char* const kFragmentShader = "varying vec4 v_mix;\nvoid main() { gl_FragColor = v_mix; }\n";

// Sets shader state from Lua and reads it back with plain GL queries, so that the result does not
// rest on the bindings being tested. Each test starts with a freshly linked program in use, known
// to scripts as p and to C++ as program. The attribute tests wrap it in a program state pushed as
// st, where values are stored first and reach the GL only through applyAttributes().
class LuaGLProgramBindingsTest : public luatest::LuaGLFixture {
protected:
    void SetUp() override {
        LuaGLFixture::SetUp();
        ASSERT_TRUE(ge_test::writeFile(dir / "mix.vsh", kVertexShader));
        ASSERT_TRUE(ge_test::writeFile(dir / "mix.fsh", kFragmentShader));
        // The / operator binds tighter than +, so each path is complete before it is joined into
        // the chunk.
        ASSERT_EQ(run("p = ge.GLProgram:create('" + dir / "mix.vsh" + "', '" + dir / "mix.fsh" + "')\n"
                      "kind = tolua.type(p)"),
                  "");
        ASSERT_EQ(text("kind"), "ge.GLProgram");
        program = objectGlobal<ge::GLProgram>("p", "ge.GLProgram");
        ASSERT_NE(program, nullptr);
        // The order matters: uniform locations exist only after linking, and glUniform calls write
        // to the program in use.
        ASSERT_TRUE(program->link());
        program->updateUniforms();
        program->use();
    }

    // Gives -1 for a name that is not an active uniform.
    int location(const char* name) const { return glGetUniformLocation(program->getProgram(), name); }

    // glGetUniformfv writes as many floats as the uniform's type holds, whatever n says, so the
    // buffer has room for a 4x4 matrix and is cut to n afterwards. Values the GL did not write
    // would show as -1.
    std::vector<float> floats(const char* name, int n) const {
        std::vector<float> out(16, -1.0f);
        glGetUniformfv(program->getProgram(), location(name), out.data());
        out.resize(static_cast<size_t>(n));
        return out;
    }

    ge_test::TempDir dir;
    ge::GLProgram* program = nullptr;
};

TEST_F(LuaGLProgramBindingsTest, uniformsTakeTheValuesOfEveryForm) {
    // The linker chooses the locations, so they are written into the chunk as numbers at run time.
    ASSERT_EQ(run("loc = " + std::to_string(location("u_color")) + "\n"
                  "p:setUniformLocationF32(loc, 0.25, 0.5, 0.75, 1)"),
              "");
    EXPECT_EQ(floats("u_color", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    // Two 2x2 matrices take 8 values and the table holds 6. The count is accepted because the
    // second matrix is begun, and its missing values arrive as 0: {5, 6, 0, 0}.
    ASSERT_EQ(run("p:setUniformLocationWithMatrix2fv(" + std::to_string(location("u_m2")) +
                  ", {1, 2, 3, 4, 5, 6}, 2)"),
              "");
    EXPECT_EQ(floats("u_m2[0]", 4), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(floats("u_m2[1]", 4), (std::vector<float>{5, 6, 0, 0}));
    // The fraction is cut off, not rounded: 3.9 arrives as 3.
    ASSERT_EQ(run("p:setUniformLocationWith2iv(" + std::to_string(location("u_iv")) + ", {3.9, 4}, 1)"), "");
    GLint ints[2] = {};
    glGetUniformiv(program->getProgram(), location("u_iv"), ints);
    EXPECT_EQ(ints[0], 3);
    EXPECT_EQ(ints[1], 4);
    // A setter of the wrong type raises nothing by itself, it only records a GL error, so the flag
    // is checked last.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LuaGLProgramBindingsTest, descriptionsOfUniformsAndAttributes) {
    // An unknown name gives one nil, while an argument that is not a name gives no value at all,
    // which only select('#') can tell apart.
    ASSERT_EQ(run("u = p:getUniform('u_color')\n"
                  "desc = u.location .. ' ' .. u.size .. ' ' .. u.type .. ' ' .. u.name\n"
                  "missing = tostring(p:getUniform('missing'))\n"
                  "none = select('#', p:getUniform({}))\n"
                  "a = p:getVertexAttrib('a_uv')\n"
                  "attr = a.size .. ' ' .. a.type .. ' ' .. a.name\n"
                  "noattr = tostring(p:getVertexAttrib('a_none'))\n"
                  "name = p:getProgram()"),
              "");
    // The size counts array elements, not components, so a single vec4 has size 1.
    EXPECT_EQ(text("desc"), std::to_string(location("u_color")) + " 1 " + std::to_string(GL_FLOAT_VEC4) + " u_color");
    EXPECT_EQ(text("missing"), "nil");
    EXPECT_EQ(number("none"), 0);
    EXPECT_EQ(text("attr"), "1 " + std::to_string(GL_FLOAT_VEC2) + " a_uv");
    EXPECT_EQ(text("noattr"), "nil");
    EXPECT_EQ(number("name"), program->getProgram());
}

TEST_F(LuaGLProgramBindingsTest, wrongCountsAndUnreadableValuesRaiseTheirTexts) {
    // A count n of items with k values needs more than (n - 1) * k values, so that the last item
    // is at least begun. For 20000000 4x4 matrices that is 19999999 * 16 = 319999984; for two 2x2
    // matrices it is 4, which a table of exactly 4 does not exceed. An argument that is no table
    // counts as holding 0.
    const std::pair<std::string, std::string> cases[] = {
        {"p:setUniformLocationF32(1)", " ge.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was "
                                       "expecting 2\n"},
        {"p:setUniformLocationF32(1, 1, 2, 3, 4, 5)",
         " ge.GLProgram:setUniformLocationF32 has wrong number of arguments: 6, was expecting 2\n"},
        {"p:setUniformLocationWithMatrix2fv('here', {1, 2, 3, 4}, 1)",
         "Parse params error in the lua_ge_GLProgram_setUniformLocationWithMatrix2fv"},
        {"p:setUniformLocationWith3iv(1, {1, 2, 3}, 'one')", "Parse params error in the lua_ge_GLProgram_setUniformLocationWith3iv"},
        {"p:setUniformLocationWithMatrix4fv(1, {})",
         "ge.GLProgram:setUniformLocationWithMatrix4fv has wrong number of arguments: 2, was expecting 3 \n"},
        // Counts past the items the table begins: 9 s and 1.3 GB for the first before.
        {"p:setUniformLocationWithMatrix4fv(1, {}, 2e7)",
         "ge.GLProgram:setUniformLocationWithMatrix4fv: a count of 20000000 needs a table of more than 319999984 "
         "values, it holds 0"},
        {"p:setUniformLocationWithMatrix2fv(1, {1, 2, 3, 4}, 2)",
         "ge.GLProgram:setUniformLocationWithMatrix2fv: a count of 2 needs a table of more than 4 values, it holds 4"},
        {"p:setUniformLocationWith3iv(1, 5, 1)",
         "ge.GLProgram:setUniformLocationWith3iv: a count of 1 needs a table of more than 0 values, it holds 0"},
        {"p:getUniform()", "ge.GLProgram:getUniform:getUniform has wrong number of arguments: 0, was expecting 1 \n"},
        {"p:getVertexAttrib('a', 'b')", "ge.GLProgram:getVertexAttrib has wrong number of arguments: 2, was expecting 1 \n"},
        {"p:getProgram(1)", "ge.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n"},
        {"ge.GLProgram:create('a.vsh')", "ge.GLProgram:create wrong number of arguments: 1, was expecting 2\n"},
        {"ge.GLProgram.getProgram(nil)", "invalid 'self' in function 'lua_ge_GLProgram_getProgram'"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.first);
        // Only the end is compared, because Lua may put the chunk's position in front of the
        // message.
        EXPECT_TRUE(endsWith(error, c.second)) << c.first << "\n" << error;
    }
    // A value that is not a number leaves the uniform as it was.
    ASSERT_EQ(run("p:setUniformLocationF32(" + std::to_string(location("u_color")) + ", 1, 'x')"), "");
    // Uniforms are 0 after linking and no call above was accepted, so zeros mean untouched.
    EXPECT_EQ(floats("u_color", 4), (std::vector<float>{0, 0, 0, 0}));
}

TEST_F(LuaGLProgramBindingsTest, attributeValuesAreCopiedAndKeptByTheProgramState) {
    ge::GLProgramState* state = ge::GLProgramState::create(program);
    setGlobal("st", state, "ge.GLProgramState");
    EXPECT_TRUE(endsWith(run("st:setVertexAttribPointer('a_uv', 2, 5126, false, 8, {1, 2, 3, 4, 5, 6}, 5)"),
                         "table size is  6,but input size is 5 \n"));
    // The refused call must not have stored anything: the attribute stays disabled.
    EXPECT_FALSE(state->getVertexAttribValue("a_uv")->isEnabled());
    EXPECT_TRUE(endsWith(run("st:setVertexAttribPointer('a_uv', 2, 5126, false, 8)"),
                         "ge.GLProgramState:setVertexAttribPointer has wrong number of arguments: 5, was expecting 6 \n"));

    // The table is unreachable once the call returns, so the collection frees it, and the values
    // read below can only come from a copy.
    ASSERT_EQ(run("st:setVertexAttribPointer('a_uv', 2, 5126, false, 8, {1, 2, 3, 4, 5, 6}, 6)\n"
                  "collectgarbage('collect')"),
              "");
    ASSERT_TRUE(state->getVertexAttribValue("a_uv")->isEnabled());
    // Until this call the pointer is known to the state only, and the GL query below would not see
    // it.
    state->applyAttributes(true);
    const GLuint index = static_cast<GLuint>(program->getVertexAttrib("a_uv")->index);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    ASSERT_NE(pointer, nullptr);
    // This is an address in client memory, unlike the offset of the next test, so it can be read
    // directly.
    const float* values = static_cast<const float*>(pointer);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LuaGLProgramBindingsTest, anAttributesIntegerIsAnOffsetIntoTheBufferBoundWhenItIsSet) {
    ge::GLProgramState* state = ge::GLProgramState::create(program);
    setGlobal("st", state, "ge.GLProgramState");
    // Without a bound buffer the GL would take the 16 for a memory address, hence the refusal.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ASSERT_EQ(run("st:setVertexAttribPointer('a_uv', 2, 5126, false, 8, 16)"), "");
    EXPECT_FALSE(state->getVertexAttribValue("a_uv")->isEnabled());  // no buffer: refused

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float data[8] = {};
    glBufferData(GL_ARRAY_BUFFER, sizeof(data), data, GL_STATIC_DRAW);
    // A buffer is bound by now, so only the negative offset can be the reason for the refusal.
    ASSERT_EQ(run("st:setVertexAttribPointer('a_uv', 2, 5126, false, 8, -4)"), "");
    EXPECT_FALSE(state->getVertexAttribValue("a_uv")->isEnabled());
    // With a stride of 8 bytes, offset 16 starts at the third vertex, inside the 32 bytes of data.
    ASSERT_EQ(run("st:setVertexAttribPointer('a_uv', 2, 5126, false, 8, 16)"), "");
    ASSERT_TRUE(state->getVertexAttribValue("a_uv")->isEnabled());

    // Applied while no buffer is bound: the offset still goes with its buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state->applyAttributes(true);
    const GLuint index = static_cast<GLuint>(program->getVertexAttrib("a_uv")->index);
    GLint bound = -1;
    // The GL records the buffer bound at the moment the pointer is set, so applying has to bind
    // the remembered one first.
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(buffer));
    void* pointer = nullptr;
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 16u);
    GLint current = -1;
    // Applying must also put the earlier binding back, here 0.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &current);
    EXPECT_EQ(current, 0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(LuaGLProgramBindingsTest, textureParametersTakeFourNumbers) {
    ge::Texture2D* texture = solidTexture(2, 2, 1, 2, 3);
    setGlobal("tex", texture, "ge.Texture2D");
    EXPECT_TRUE(endsWith(run("tex:setTexParameters(9728, 9728, 33071)"),
                         "'setTexParameters' function of Texture2D wrong number of arguments: 3, was expecting 4\n"));
    // The second call raises no error but must be dropped whole: had its valid numbers been
    // applied, the minifying filter would read back as GL_LINEAR.
    ASSERT_EQ(run("tex:setTexParameters(9728, 9729, 33071, 33648)\n"
                  "tex:setTexParameters(9729, 'x', 10497, 10497)"),
              "");
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    // Both filters differ and both wraps differ, so swapped arguments would be noticed.
    const std::pair<GLenum, GLint> expected[] = {{GL_TEXTURE_MIN_FILTER, GL_NEAREST},
                                                 {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                                 {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                                 {GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT}};
    for (const auto& e : expected) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, e.first, &value);
        EXPECT_EQ(value, e.second) << e.first;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The direct glBindTexture calls went past the engine's record of bound textures. Left stale,
    // it could make a later bind be skipped.
    ge::GLStateCache::invalidateStateCache();
}

} // namespace
