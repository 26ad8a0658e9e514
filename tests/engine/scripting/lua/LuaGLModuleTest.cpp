// The script table "gl" on a real GL context (Mesa, headless): its entries, argument errors,
// numeric strings, fractions, buffers and index data as drawn, uniforms and names read back,
// pixel transfers, and every count checked against what GL would touch.
#include "LuaGLTestSupport.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/renderer/GLCallLog.h"
#include "renderer/GLStateCache.h"

namespace {

using gltest::GLCallLog;

// Draws a 4-pixel point at the centre whose red is the float attribute 0 of the vertex.
const char* const kLuaProgram = R"(
local function compile(kind, source)
  local s = gl._createShader(kind)
  gl._shaderSource(s, source)
  gl._compileShader(s)
  assert(gl._getShaderParameter(s, gl.COMPILE_STATUS) == 1, gl._getShaderInfoLog(s))
  return s
end
prog = gl._createProgram()
gl._attachShader(prog, compile(gl.VERTEX_SHADER, [[
attribute float a_v;
varying float v;
void main() { v = a_v; gl_Position = vec4(0.0, 0.0, 0.0, 1.0); gl_PointSize = 4.0; }]]))
gl._attachShader(prog, compile(gl.FRAGMENT_SHADER, [[
precision mediump float;
varying float v;
void main() { gl_FragColor = vec4(v, 0.0, 0.0, 1.0); }]]))
gl._bindAttribLocation(prog, 0, "a_v")
gl._linkProgram(prog)
linked = gl._getProgramParameter(prog, gl.LINK_STATUS)
gl._useProgram(prog)
)";

// Shared ground for the tests on the script table. The base fixture supplies the Lua state L and
// the framebuffer, SetUp adds the GL constants that the scripts name, and the helpers run a
// script, read its globals or read a drawn pixel. A script's globals outlive its run, so a later
// script or a C++ check in the same test can pick them up.
class LuaGLModuleTest : public luatest::LuaGLFixture {
protected:
    void SetUp() override {
        LuaGLFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so control comes
        // back here. Without this check the lines below would use a Lua state that may not have
        // been set up.
        if (HasFatalFailure()) return;
        // The GL constants the scripts below use, as a script's own constant table would give them.
        const std::pair<const char*, unsigned> constants[] = {
            {"VERTEX_SHADER", GL_VERTEX_SHADER},
            {"FRAGMENT_SHADER", GL_FRAGMENT_SHADER},
            {"COMPILE_STATUS", GL_COMPILE_STATUS},
            {"LINK_STATUS", GL_LINK_STATUS},
            {"ARRAY_BUFFER", GL_ARRAY_BUFFER},
            {"ELEMENT_ARRAY_BUFFER", GL_ELEMENT_ARRAY_BUFFER},
            {"STATIC_DRAW", GL_STATIC_DRAW},
            {"FLOAT", GL_FLOAT},
            {"POINTS", GL_POINTS},
            {"UNSIGNED_BYTE", GL_UNSIGNED_BYTE},
            {"UNSIGNED_SHORT", GL_UNSIGNED_SHORT},
            {"RGBA", GL_RGBA},
            {"RGB", GL_RGB},
            {"TEXTURE_2D", GL_TEXTURE_2D},
            {"FRAMEBUFFER", GL_FRAMEBUFFER},
            {"COLOR_ATTACHMENT0", GL_COLOR_ATTACHMENT0},
            {"UNPACK_ALIGNMENT", GL_UNPACK_ALIGNMENT},
            {"COLOR_BUFFER_BIT", GL_COLOR_BUFFER_BIT},
        };
        // The table stays on the stack for the whole loop. Each number is pushed above it, which
        // puts the table at -2, and lua_setfield pops the number again, so every round starts with
        // the table on top.
        lua_getglobal(L, "gl");
        for (const auto& c : constants) {
            lua_pushnumber(L, c.second);
            lua_setfield(L, -2, c.first);
        }
        lua_pop(L, 1);
    }

    // "" on success, else the error text.
    std::string lua(const std::string& code) { return run(code); }

    // The numbers of a global array.
    std::vector<double> numbers(const char* global) {
        // Reads entries 1 to the table's length. A global that is not a table gives an empty
        // vector, because the loop condition tests the type before taking the length, and an entry
        // that is no number is read as 0.
        std::vector<double> out;
        lua_getglobal(L, global);
        for (int i = 1; lua_istable(L, -1) && i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            out.push_back(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        // Empties the whole stack, not just the global pushed above, so a caller must not keep
        // values of its own on the stack across this call.
        lua_settop(L, 0);
        return out;
    }

    // The red channel alone, 0 to 255. The shader in kLuaProgram writes the vertex attribute to
    // red, so this value tells which vertex was drawn.
    int red(int x, int y) const { return pixel(x, y)[0]; }
};

// Compares the functions in the table with a fixed list in both directions, so adding an entry to
// the module fails this test as surely as losing one. A new entry has to be added to the list and
// to the number below.
TEST_F(LuaGLModuleTest, theTableHoldsEveryEntryAndNothingElse) {
    const char* const names[] = {
        "getSupportedExtensions", "activeTexture", "_attachShader", "_bindAttribLocation", "_bindBuffer",
        "_bindFramebuffer", "_bindRenderbuffer", "_bindTexture", "blendColor", "blendEquation",
        "blendEquationSeparate", "blendFunc", "blendFuncSeparate", "bufferData", "bufferSubData",
        "checkFramebufferStatus", "clear", "clearColor", "clearDepthf", "clearStencil", "colorMask", "_compileShader",
        "compressedTexImage2D", "compressedTexSubImage2D", "copyTexImage2D", "copyTexSubImage2D", "_createProgram",
        "_createShader", "cullFace", "_deleteBuffer", "_deleteFramebuffer", "_deleteProgram", "_deleteRenderbuffer",
        "_deleteShader", "_deleteTexture", "depthFunc", "depthMask", "depthRangef", "detachShader", "disable",
        "disableVertexAttribArray", "drawArrays", "drawElements", "enable", "enableVertexAttribArray", "finish",
        "flush", "framebufferRenderbuffer", "framebufferTexture2D", "frontFace", "_createBuffer",
        "_createFramebuffer", "_createRenderbuffer", "_createTexture", "generateMipmap", "_getActiveAttrib",
        "_getActiveUniform", "_getAttachedShaders", "_getAttribLocation", "getError", "_getProgramInfoLog",
        "_getProgramParameter", "_getShaderInfoLog", "_getShaderSource", "_getShaderParameter", "getTexParameter",
        "_getUniformLocation", "_getUniform", "hint", "isBuffer", "isEnabled", "isFramebuffer", "isProgram",
        "isRenderbuffer", "isShader", "isTexture", "lineWidth", "_linkProgram", "pixelStorei", "polygonOffset",
        "readPixels", "releaseShaderCompiler", "renderbufferStorage", "sampleCoverage", "scissor", "_shaderSource",
        "stencilFunc", "stencilFuncSeparate", "stencilMask", "stencilMaskSeparate", "stencilOp",
        "stencilOpSeparate", "_texImage2D", "texParameterf", "texParameteri", "_texSubImage2D", "uniform1f",
        "uniform1fv", "uniform1i", "uniform1iv", "uniform2f", "uniform2fv", "uniform2i", "uniform2iv", "uniform3f",
        "uniform3fv", "uniform3i", "uniform3iv", "uniform4f", "uniform4fv", "uniform4i", "uniform4iv",
        "uniformMatrix2fv", "uniformMatrix3fv", "uniformMatrix4fv", "_useProgram", "_validateProgram",
        "vertexAttrib1f", "vertexAttrib1fv", "vertexAttrib2f", "vertexAttrib2fv", "vertexAttrib3f",
        "vertexAttrib3fv", "vertexAttrib4f", "vertexAttrib4fv", "vertexAttribPointer", "viewport",
        "glEnableVertexAttribs",
    };
    const std::set<std::string> expected(std::begin(names), std::end(names));
    // The set drops duplicates, so a name typed twice, or one left out of the list, shows up here
    // before the comparison with the module.
    ASSERT_EQ(expected.size(), 128u);
    std::set<std::string> functions;
    lua_getglobal(L, "gl");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        // Only functions are collected, since SetUp has also stored numeric constants in this
        // table. The key is converted only for a function entry: lua_tostring changes a numeric
        // key in place, which would confuse lua_next.
        if (lua_isfunction(L, -1)) functions.insert(lua_tostring(L, -2));
        // Pops the value and leaves the key, which the next lua_next needs to carry on from.
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    EXPECT_EQ(functions, expected);
}

// A script's own GL call may change what the next frame shows outside the queued commands: each
// one counts, so that frame is drawn.
TEST_F(LuaGLModuleTest, everyCallCountsAsAChangeTheFrameCannotSee) {
    // The generation is a static counter of the state cache, so only the difference is meaningful.
    // The script makes two GL calls, and the check wants exactly 2 more, not merely a change.
    const uint64_t before = ge::GLStateCache::getStateGeneration();
    ASSERT_EQ(lua("gl.texParameteri(0x0DE1, 0x2801, 0x2600)\ngl.clearColor(0, 0, 0, 1)"), "");
    EXPECT_EQ(ge::GLStateCache::getStateGeneration(), before + 2);
}

TEST_F(LuaGLModuleTest, wrongArgumentsRaiseTheErrorOfTheirGLFunction) {
    // Real names for the cases below, kept in the globals p, s and b. With them, a case that
    // passes a nil name or source is refused for that argument and not for a missing object.
    ASSERT_EQ(lua("p = gl._createProgram()\n"
                  "s = gl._createShader(gl.VERTEX_SHADER)\n"
                  "b = gl._createBuffer()\n"),
              "");
    // Each script is paired with the GL function its error must name, which may differ from the
    // entry: _createFramebuffer reports glGenFramebuffers. The counts are wrong by small steps.
    // Two vec3 need 6 numbers, so 5 is refused although the table holds 6; one 3x3 matrix needs 9,
    // so 8 is refused; 2 x 2 RGBA texels need 16 bytes, so 15 is refused. The order matters at the
    // end: the last script binds an array buffer, so the case that needs none bound must come
    // before it.
    const std::pair<const char*, const char*> cases[] = {
        {"gl.finish(1)", "glFinish"},
        {"gl.finish(nil)", "glFinish"},
        {"gl._createFramebuffer()", "glGenFramebuffers"},
        {"gl.activeTexture('unit')", "glActiveTexture"},
        {"gl.activeTexture()", "glActiveTexture"},
        {"gl.colorMask(1, 1, 1)", "glColorMask"},
        {"gl.getSupportedExtensions(1)", "glGetSupportedExtensions"},
        {"gl.glEnableVertexAttribs()", "glEnableVertexAttribs"},
        {"gl._getUniform(p)", "glGetUniformfv"},
        {"gl.isBuffer({})", "glIsBuffer"},
        {"gl.uniformMatrix4fv(0, 1, 16, {})", "glUniformMatrix4fv"},
        // Nil names and sources never reach GL.
        {"gl._getUniformLocation(p, nil)", "glGetUniformLocation"},
        {"gl._getAttribLocation(p)", "glGetAttribLocation"},
        {"gl._bindAttribLocation(p, 0, nil)", "glBindAttribLocation"},
        {"gl._shaderSource(s, nil)", "glShaderSource"},
        // Counts short of what GL reads, or negative, and tables short of the count.
        {"gl.bufferData(gl.ARRAY_BUFFER, -1, {}, gl.STATIC_DRAW)", "glBufferData"},
        {"gl.bufferData(gl.ARRAY_BUFFER, 3, {1, 2}, gl.STATIC_DRAW)", "glBufferData"},
        {"gl.bufferSubData(gl.ARRAY_BUFFER, 0, 2, {1})", "glBufferSubData"},
        {"gl.uniform3fv(0, 2, 5, {1, 2, 3, 4, 5, 6})", "glUniform3fv"},
        {"gl.uniform2iv(0, 1, 2, {1})", "glUniform2iv"},
        {"gl.uniformMatrix3fv(0, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8})", "glUniformMatrix3fv"},
        {"gl.vertexAttrib4fv(0, 3, {1, 2, 3})", "glVertexAttrib4fv"},
        {"gl.readPixels(0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, 15)", "glReadPixels"},
        {"gl.readPixels(0, 0, 0, 0, gl.RGBA, gl.UNSIGNED_BYTE, -1)", "glReadPixels"},
        {"gl.readPixels(0, 0, 1, 1, gl.RGBA, 0x1234, 64)", "glReadPixels"},
        {"gl._texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, 15)", "glTexSubImage2D"},
        // Counts past the rectangle would only build a larger table of zeros (here 6 GB).
        {"gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 3e8)", "glReadPixels"},
        {"gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 5)", "glReadPixels"},
        {"gl._texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 2e9)", "glTexSubImage2D"},
        {"gl._texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 3, {1, 2, 3})",
         "glTexImage2D"},
        {"gl._texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 4, {1, 2, 3})",
         "glTexImage2D"},
        {"gl.compressedTexImage2D(gl.TEXTURE_2D, 0, 0x8D64, 4, 4, 0, 8, 7, {1, 2, 3, 4, 5, 6, 7})",
         "glCompressedTexImage2D"},
        {"gl.compressedTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 4, 4, 0x8D64, 8, 8, {})", "glCompressedTexSubImage2D"},
        {"gl.drawElements(gl.POINTS, 3, gl.UNSIGNED_SHORT, 2, {0, 1})", "glDrawElements"},
        {"gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_SHORT, 1)", "glDrawElements"},
        // n 0 with a count to draw reads the element buffer, and none is bound.
        {"gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_SHORT, 0)", "glDrawElements"},
        // No array buffer bound: the offset would be an address.
        {"gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 0)", "glVertexAttribPointer"},
        {"gl._bindBuffer(gl.ARRAY_BUFFER, b) gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, -4)",
         "glVertexAttribPointer"},
    };
    for (const auto& c : cases) {
        GLCallLog::start();
        const std::string error = lua(c.first);
        const std::vector<std::string> calls = GLCallLog::calls();
        GLCallLog::stop();
        // The closing quote and full stop are part of the search text, so a longer function name
        // that merely begins the same way does not match.
        EXPECT_NE(error.find(std::string("error in function '") + c.second + "'."), std::string::npos)
            << c.first << "\n" << error;
        EXPECT_NE(error.find("argument #"), std::string::npos) << c.first << "\n" << error;
        // Nothing of the refused call reached GL (the binding in the last case is its own call).
        EXPECT_LE(calls.size(), 1u) << c.first;
        // rfind with position 0 can match only at the start of the string, which makes this a
        // prefix test.
        for (const std::string& call : calls) EXPECT_EQ(call.rfind("glBindBuffer(", 0), 0u) << c.first << " " << call;
    }
    // The refused counts name what they fall short of.
    EXPECT_NE(lua("gl.readPixels(0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, 15)").find("count of 16"),
              std::string::npos);
    // One byte too many is refused with the same figure as one too few. The count has to equal the
    // size of the rectangle, 2 * 2 * 4 = 16, not just cover it.
    EXPECT_NE(lua("gl.readPixels(0, 0, 2, 2, gl.RGBA, gl.UNSIGNED_BYTE, 17)").find("count of 16"),
              std::string::npos);
    EXPECT_NE(lua("gl.bufferData(gl.ARRAY_BUFFER, 3, {1, 2}, gl.STATIC_DRAW)").find("table of at least 3 entries"),
              std::string::npos);
    // Had a refused call been passed on with its bad arguments, GL would probably have recorded an
    // error by now. None may be pending after all the cases.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Checks that fractions are not cut to integers on their way to GL and that a string holding a
// number works like the number itself.
TEST_F(LuaGLModuleTest, fractionsAndNumericStringsArriveAsGiven) {
    // The second case repeats the first with every argument as a string; '16384', '6408' and
    // '5121' are the decimal values of the constants used in the first. The last case reads a
    // rectangle of width 0, where a count of 0 is the right one and the result has no entries.
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"gl.clearColor(0.25, 0.5, 0.75, 1) gl.clear(gl.COLOR_BUFFER_BIT)\n"
         "px = gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 4)",
         {64, 128, 191, 255}},
        {"gl.clearColor('0.25', '0.5', '0.75', '1') gl.clear('16384')\n"
         "px = gl.readPixels('0', '0', '1', '1', '6408', '5121', '4')",
         {64, 128, 191, 255}},
        {"gl.clearColor(1, 0, 0, 1) gl.clear(gl.COLOR_BUFFER_BIT)\n"
         "px = gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 4)",
         {255, 0, 0, 255}},
        {"px = gl.readPixels(0, 0, 0, 1, gl.RGBA, gl.UNSIGNED_BYTE, 0)", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(lua(c.first), "") << c.first;
        const std::vector<double> got = numbers("px");
        ASSERT_EQ(got.size(), c.second.size()) << c.first;
        // One step of tolerance covers rounding in the 8-bit framebuffer: 0.5 * 255 is 127.5,
        // which may be stored as 127 or 128.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.second[i], 1.0) << c.first << " #" << i;
    }
    // Read back from GL state instead of pixels, so nothing is rounded to 8 bits. 0.25, 0.5 and
    // 0.75 are exact in binary, which is why the floats can be compared for equality.
    ASSERT_EQ(lua("gl.blendColor(0.25, 0.5, 0.75, 1) gl.depthRangef('0.25', 0.75)"), "");
    GLfloat blend[4] = {};
    glGetFloatv(GL_BLEND_COLOR, blend);
    EXPECT_EQ(std::vector<float>(blend, blend + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
    GLfloat range[2] = {};
    glGetFloatv(GL_DEPTH_RANGE, range);
    EXPECT_EQ(std::vector<float>(range, range + 2), (std::vector<float>{0.25f, 0.75f}));
}

TEST_F(LuaGLModuleTest, createdNamesAndAnswersComeBackAsNumbersAndBooleans) {
    // _createFramebuffer and _createRenderbuffer are given a number here, while _createTexture
    // takes none. The 0 and the '7' make no difference to the check: each call returns one name.
    // The texture is bound before isTexture is asked, because GL counts a generated name as a
    // texture only once it has been bound.
    ASSERT_EQ(lua("fb = gl._createFramebuffer(0)\n"
                  "rb = gl._createRenderbuffer('7')\n"
                  "tex = gl._createTexture()\n"
                  "gl._bindTexture(gl.TEXTURE_2D, tex)\n"
                  "isTex = tostring(gl.isTexture(tex))\n"
                  "notTex = tostring(gl.isTexture(fb + tex + 1000))\n"
                  "gl._deleteTexture(tex)\n"
                  "gone = tostring(gl.isTexture(tex))\n"
                  "err = gl.getError()"),
              "");
    EXPECT_GT(number("fb"), 0);
    EXPECT_GT(number("rb"), 0);
    // tostring in the script keeps the type visible: a boolean gives "true", whereas the number 1
    // would give "1" and fail.
    EXPECT_EQ(text("isTex"), "true");
    EXPECT_EQ(text("notTex"), "false");
    EXPECT_EQ(text("gone"), "false");
    EXPECT_EQ(number("err"), GL_NO_ERROR);
}

// Floats 0-5 of a buffer, as reds of the centre pixel after a one-point draw from each.
TEST_F(LuaGLModuleTest, bufferSubDataWritesItsBytesAtFourTimesTheOffset) {
    // The program binds a_v to attribute 0 before linking and is left in use, so whatever array is
    // set on attribute 0 decides the red of the point.
    ASSERT_EQ(lua(kLuaProgram), "");
    ASSERT_EQ(number("linked"), 1);
    GLCallLog::start();
    ASSERT_EQ(lua("buf = gl._createBuffer()\n"
                  "gl._bindBuffer(gl.ARRAY_BUFFER, buf)\n"
                  "gl.bufferData(gl.ARRAY_BUFFER, 6, {1, 1, 1, 1, 1, 1}, gl.STATIC_DRAW)\n"
                  "gl.bufferSubData(gl.ARRAY_BUFFER, 2, 3, {0.25, 0.5, 0.75})\n"
                  "gl.enableVertexAttribArray(0)\n"
                  "gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 0)"),
              "");
    // The script counts in floats and GL in bytes: offset 2 becomes 2 * 4 = 8, and 3 entries
    // become 3 * 4 = 12.
    EXPECT_EQ(GLCallLog::callsOf("glBufferSubData"),
              std::vector<std::string>{"glBufferSubData(" + std::to_string(GL_ARRAY_BUFFER) + ", 8, 12)"});
    GLCallLog::stop();
    std::vector<int> reds;
    // Every draw puts its point on the same spot, over the previous one, so the pixel has to be
    // read after each draw and not once at the end.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(lua("gl.drawArrays(gl.POINTS, " + std::to_string(i) + ", 1)"), "");
        reds.push_back(red(8, 8));
    }
    // The buffer now holds 1, 1, 0.25, 0.5, 0.75, 1. The first two and the last keep their old
    // value, which shows that the write began at float 2 and ended after float 4.
    EXPECT_EQ(reds, (std::vector<int>{255, 255, 64, 128, 191, 255}));
    // The offset is the buffer offset: 8 bytes in is float 2.
    ASSERT_EQ(lua("gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 8) gl.drawArrays(gl.POINTS, 0, 1)"), "");
    // With the pointer 8 bytes in, vertex 0 is float 2, whose 0.25 gives 64. An offset scaled by
    // four, as in bufferSubData, would have pointed at byte 32, past the 24 bytes of the buffer.
    EXPECT_EQ(red(8, 8), 64);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The fourth argument of drawElements selects the source of the indices: 0 reads the bound element
// buffer, and any other number is the count of entries in the table that follows.
TEST_F(LuaGLModuleTest, drawElementsTakesTheBoundBufferOrItsOwnIndices) {
    ASSERT_EQ(lua(kLuaProgram), "");
    ASSERT_EQ(lua("buf = gl._createBuffer()\n"
                  "gl._bindBuffer(gl.ARRAY_BUFFER, buf)\n"
                  "gl.bufferData(gl.ARRAY_BUFFER, 4, {0, 0.25, 0.5, 0.75}, gl.STATIC_DRAW)\n"
                  "gl.enableVertexAttribArray(0)\n"
                  "gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 0)"),
              "");
    // The element buffer is filled by hand: bufferData stores floats.
    const GLushort elements[] = {2};
    // The single index 2 picks the float 0.5, a red of 128. None of the table cases below yields
    // that value, so a draw that wrongly took its index from this buffer would show.
    GLuint elementBuffer = 0;
    glGenBuffers(1, &elementBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof elements, elements, GL_STATIC_DRAW);

    ASSERT_EQ(lua("gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_SHORT, 0)"), "");
    EXPECT_EQ(red(8, 8), 128);
    // Own indices while an element buffer is bound: drawn from the table, the binding kept.
    const std::pair<const char*, int> cases[] = {
        {"gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_SHORT, 1, {3})", 191},
        {"gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_BYTE, 2, {257, 3})", 64},
        {"gl.drawElements(gl.POINTS, 1, 0x1405, 1, {'1'})", 64},
    };
    // Index 3 gives 0.75, a red of 191. As unsigned bytes, 257 keeps only its low byte 1, so
    // vertex 1 with 0.25 gives 64. The string '1' is taken as the number 1 and gives 64 too.
    for (const auto& c : cases) {
        ASSERT_EQ(lua(c.first), "") << c.first;
        EXPECT_EQ(red(8, 8), c.second) << c.first;
        // GL keeps a single element buffer binding. Drawing from the script's table must leave it
        // as it was, or the next draw with n 0 would read the wrong indices.
        GLint bound = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(elementBuffer)) << c.first;
    }
    // FLOAT is no index type. Both forms, with a table and with the bound buffer, return without a
    // Lua error and without a draw, and the glGetError check at the end wants no GL error from
    // them either.
    GLCallLog::start();
    ASSERT_EQ(lua("gl.drawElements(gl.POINTS, 1, gl.FLOAT, 1, {0})\n"
                  "gl.drawElements(gl.POINTS, 1, gl.FLOAT, 0)"),
              "");
    EXPECT_EQ(GLCallLog::drawCount(), 0);
    GLCallLog::stop();
    glDeleteBuffers(1, &elementBuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A buffer of four floats on attribute 0: draws whose vertices or indices reach past it, or that
// would read an enabled attribute with no buffer (a client-side array), are refused before GL.
TEST_F(LuaGLModuleTest, drawsReadNoVertexPastTheBoundArrays) {
    // The same program as in the other draw tests. Attribute 0 is enabled in the script below but
    // gets its pointer only in the loop, where each case starts from the same layout.
    ASSERT_EQ(lua(kLuaProgram), "");
    ASSERT_EQ(lua("buf = gl._createBuffer()\n"
                  "gl._bindBuffer(gl.ARRAY_BUFFER, buf)\n"
                  "gl.bufferData(gl.ARRAY_BUFFER, 4, {0, 0.25, 0.5, 0.75}, gl.STATIC_DRAW)\n"
                  "gl.enableVertexAttribArray(0)"),
              "");
    // One index only, pointing at the last vertex: a draw of 1 from this buffer is valid and gives
    // 191, while a count of 2 would read past its 2 bytes.
    const GLushort elements[] = {3};
    GLuint elementBuffer = 0;
    glGenBuffers(1, &elementBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof elements, elements, GL_STATIC_DRAW);
    struct Case {
        const char* code;
        const char* refusal;  // in the error; nullptr: drawn
        int red;              // of the drawn vertex
    };
    // The limit comes from buffer size, offset and stride. Of 16 bytes, offset 8 leaves 8, which
    // is 2 floats; stride 8 places vertices at bytes 0 and 8, again 2; offset 16 leaves none.
    // Indices are judged after narrowing to their type: the byte 260 becomes 4 and is refused.
    // Only the indices to be drawn count, so {257, 260} with count 1 passes as vertex 1. When
    // several points are drawn, the last one stays visible, so 0 to 3 gives 191.
    const Case cases[] = {
        {"gl.drawArrays(gl.POINTS, 0, 5)", "'count 5 from 0 within the 4 vertices of vertex attribute 0's buffer", 0},
        {"gl.drawArrays(gl.POINTS, 3, 2)", "within the 4 vertices", 0},
        {"gl.drawArrays(gl.POINTS, 0, 1e9)", "within the 4 vertices", 0},
        {"gl.drawArrays(gl.POINTS, 4, 1)", "within the 4 vertices", 0},
        // The driver would read before the arrays' start.
        {"gl.drawArrays(gl.POINTS, -1, 1000000)", "'first vertex of 0 or more'", 0},
        {"gl.drawElements(gl.POINTS, 1, 0x1405, 1, {4})", "'indices up to 4 within the 4 vertices", 0},
        {"gl.drawElements(gl.POINTS, 1, 0x1405, 1, {-1})", "within the 4 vertices", 0},
        {"gl.drawElements(gl.POINTS, 2, gl.UNSIGNED_BYTE, 2, {0, 260})", "indices up to 4", 0},
        {"gl.drawElements(gl.POINTS, 2, gl.UNSIGNED_SHORT, 0)", "count of at most 1", 0},
        {"gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 8) gl.drawArrays(gl.POINTS, 2, 1)", "within the 2 vertices",
         0},
        {"gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 8, 0) gl.drawArrays(gl.POINTS, 0, 3)", "within the 2 vertices",
         0},
        {"gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 16) gl.drawArrays(gl.POINTS, 0, 1)",
         "within the 0 vertices", 0},
        // An enabled attribute without a buffer reads from address 0.
        {"gl.enableVertexAttribArray(1) gl.drawArrays(gl.POINTS, 0, 1)",
         "'count 1 from 0 with vertex attribute 1 on an array buffer, not a client-side array'", 0},
        {"gl.enableVertexAttribArray(1) gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_SHORT, 0)",
         "'count 1 with vertex attribute 1 on an array buffer", 0},
        {"gl.drawArrays(gl.POINTS, 3, 1)", nullptr, 191},
        {"gl.drawArrays(gl.POINTS, 0, 4)", nullptr, 191},
        {"gl.drawElements(gl.POINTS, 1, 0x1405, 1, {2})", nullptr, 128},
        {"gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_BYTE, 2, {257, 260})", nullptr, 64},
        {"gl.drawElements(gl.POINTS, 1, gl.UNSIGNED_SHORT, 0)", nullptr, 191},
        {"gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 8, 0) gl.drawArrays(gl.POINTS, 1, 1)", nullptr, 128},
        {"gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 12) gl.drawArrays(gl.POINTS, 0, 1)", nullptr, 191},
        // Nothing to read: nothing to check.
        {"gl.enableVertexAttribArray(1) gl.drawArrays(gl.POINTS, 0, 0)", nullptr, 0},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case may have changed: attribute 1 enabled, or another offset
        // or stride on attribute 0. The clear to black removes the last point, so the red checked
        // below comes from this case's own draw, or is 0 when the count was 0.
        ASSERT_EQ(lua("gl.disableVertexAttribArray(1) gl.vertexAttribPointer(0, 1, gl.FLOAT, false, 0, 0)\n"
                      "gl.clearColor(0, 0, 0, 1) gl.clear(gl.COLOR_BUFFER_BIT)"),
                  "");
        GLCallLog::start();
        const std::string error = lua(c.code);
        const int draws = GLCallLog::drawCount();
        GLCallLog::stop();
        if (c.refusal) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.code << "\n" << error;
            // The search text stops after glDraw because the refusals come from both drawArrays
            // and drawElements.
            EXPECT_NE(error.find("error in function 'glDraw"), std::string::npos) << c.code << "\n" << error;
            EXPECT_EQ(draws, 0) << c.code;
        } else {
            EXPECT_EQ(error, "") << c.code;
            // This holds for the case with count 0 as well: the call still goes on to GL and is
            // counted, although it paints nothing and the pixel stays black.
            EXPECT_EQ(draws, 1) << c.code;
            EXPECT_EQ(red(8, 8), c.red) << c.code;
        }
        // Checked after refused and drawn cases alike, since a draw from the script's own indices
        // must keep the binding whether it succeeds or stops with an error.
        GLint bound = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(bound, static_cast<GLint>(elementBuffer)) << c.code;
    }
    // The last case in the list enables attribute 1, and no further round of the loop follows to
    // disable it.
    ASSERT_EQ(lua("gl.disableVertexAttribArray(1)"), "");
    glDeleteBuffers(1, &elementBuffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LuaGLModuleTest, uniformsReadBackWithAllTheirComponents) {
    // The programs are linked with plain GL, apart from the entries under test. Each has one
    // uniform of a different kind: a float vector, an integer vector and a sampler.
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const GLuint floats = linkRawProgram(vertex, "precision mediump float; uniform vec3 u_v;\n"
                                              "void main() { gl_FragColor = vec4(u_v, 1.0); }");
    const GLuint ints = linkRawProgram(vertex, "precision mediump float; uniform ivec3 u_i;\n"
                                            "void main() { gl_FragColor = vec4(vec3(u_i), 1.0); }");
    const GLuint sampler = linkRawProgram(vertex, "precision mediump float; uniform sampler2D u_s;\n"
                                               "void main() { gl_FragColor = texture2D(u_s, vec2(0.5)); }");
    // The entry uses one number as index and location; each program has one uniform at 0.
    ASSERT_EQ(glGetUniformLocation(floats, "u_v"), 0);
    ASSERT_EQ(glGetUniformLocation(ints, "u_i"), 0);
    ASSERT_EQ(glGetUniformLocation(sampler, "u_s"), 0);
    // Hands the GL program names to the scripts as the globals pf, pi and ps.
    lua_pushnumber(L, floats);
    lua_setglobal(L, "pf");
    lua_pushnumber(L, ints);
    lua_setglobal(L, "pi");
    lua_pushnumber(L, sampler);
    lua_setglobal(L, "ps");
    // uniform3f and uniform3iv act on the program in use, so each program is made current before
    // its uniform is set. pf has a single active uniform, so index 7 is out of range on purpose.
    // The last two lines ask a program that was never linked for its log and a shader that was
    // never given text for its source.
    ASSERT_EQ(lua("gl._useProgram(pf) gl.uniform3f(0, 1.5, 2, 3) vf = gl._getUniform(pf, 0)\n"
                  "gl._useProgram(pi) gl.uniform3iv(0, 1, 3, {4, 5.9, 6}) vi = gl._getUniform(pi, 0)\n"
                  "size, kind, name = gl._getActiveUniform(pf, 0)\n"
                  "size2, kind2, name2 = gl._getActiveUniform(pf, 7)\n"
                  "asize, akind, aname = gl._getActiveAttrib(pf, 0)\n"
                  "shaders = gl._getAttachedShaders(pf)\n"
                  "log = gl._getProgramInfoLog(gl._createProgram())\n"
                  "src = gl._getShaderSource(gl._createShader(gl.VERTEX_SHADER))"),
              "");
    EXPECT_EQ(numbers("vf"), (std::vector<double>{1.5, 2, 3}));
    // 5.9 comes back as 5: integer uniforms drop the fraction, they do not round.
    EXPECT_EQ(numbers("vi"), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(number("size"), 1);
    EXPECT_EQ(number("kind"), GL_FLOAT_VEC3);
    EXPECT_EQ(text("name"), "u_v");
    // An index GL refuses gives no name to read.
    EXPECT_EQ(number("size2"), 0);
    EXPECT_EQ(number("kind2"), 0);
    EXPECT_EQ(text("name2"), "");
    EXPECT_EQ(text("aname"), "a_position");
    EXPECT_EQ(number("akind"), GL_FLOAT_VEC4);
    EXPECT_EQ(numbers("shaders").size(), 2u);  // deleted after linking, still attached
    EXPECT_EQ(text("log"), "");
    EXPECT_EQ(text("src"), "");
    // A sampler is neither a float nor an integer vector, and _getUniform answers it with an error
    // instead of a value.
    const std::string error = lua("gl._getUniform(ps, 0)");
    EXPECT_NE(error.find("error in function 'glGetUniformfv'."), std::string::npos) << error;
    // Takes one pending GL error, such as the one GL records for an index past the active
    // uniforms, so that it does not stay behind after the test.
    glGetError();
    // One of these programs is still in use. GL only marks such a program for deletion and removes
    // it once another one is made current.
    for (GLuint p : {floats, ints, sampler}) glDeleteProgram(p);
}

TEST_F(LuaGLModuleTest, extensionNamesAreSplitAtSpacesAndCommas) {
    // Only the names added here are shown.
    std::vector<std::string> real;
    // Reading with >> splits at any run of spaces and ignores one at the end, so this list has no
    // empty names.
    std::istringstream words(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    for (std::string w; words >> w;) real.push_back(w);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a b", {"a", "b"}},  // shown as "a b ": the trailing space adds no name
        {"x,y z", {"x", "y", "z"}},
    };
    for (const auto& c : cases) {
        // The first argument is the text of added names and the second the real names to hide,
        // which leaves just the names of the case in the answer.
        GLCallLog::overrideExtensions(c.first, real);
        ASSERT_EQ(lua("names = gl.getSupportedExtensions()"), "");
        EXPECT_EQ(strings("names"), c.second) << c.first;
    }
    // Ends the override before the last check, which then expects the driver's own names in the
    // driver's own order.
    GLCallLog::clearExtensionOverride();
    ASSERT_EQ(lua("names = gl.getSupportedExtensions()"), "");
    EXPECT_EQ(strings("names"), real);
}

// Texels of the texture named by the global, read through a framebuffer of their own.
class LuaGLTextureTest : public LuaGLModuleTest {
protected:
    // Attaches level 0 of the texture to a temporary framebuffer and reads one texel of it with
    // pixel(). This works only for formats that GL can render to; drawTexture serves the others.
    std::array<int, 4> texel(GLuint texture, int x, int y) {
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::array<int, 4> rgba = pixel(x, y);
        // The fixture's framebuffer goes back before the temporary one is deleted. Deleting a
        // bound framebuffer would make GL fall back to framebuffer 0, and later draws and reads
        // would miss the fixture's own.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDeleteFramebuffers(1, &fb);
        return rgba;
    }
    GLuint textureGlobal(const char* name) { return static_cast<GLuint>(number(name)); }

    // The texture drawn over the whole framebuffer (for formats a framebuffer cannot hold).
    void drawTexture(GLuint texture) {
        // A small program that copies the texture to the screen, one corner of the quad for each
        // corner of the texture. Its output is then read from the fixture's framebuffer with
        // pixel().
        const GLuint program = linkRawProgram(
            "attribute vec4 a_position; attribute vec2 a_uv; varying vec2 v_uv;\n"
            "void main() { v_uv = a_uv; gl_Position = a_position; }",
            "precision mediump float; uniform sampler2D u_t; varying vec2 v_uv;\n"
            "void main() { gl_FragColor = texture2D(u_t, v_uv); }");
        // Attribute locations take effect only at the next link. linkRawProgram has already linked
        // once, so the program is linked again below; without that, positions and texture
        // coordinates could arrive at each other's attribute.
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_uv");
        glLinkProgram(program);
        glUseProgram(program);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL's default minifying filter uses mipmaps, and a texture with only level 0 would then
        // be incomplete and sample as black. Nearest filtering also keeps the texel values
        // unmixed.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const gltest::FullScreenQuad quad;
        // With no array buffer bound, the pointers below are memory addresses and not buffer
        // offsets. GL reads that memory during glDrawArrays, so quad has to live until after the
        // draw.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad.positions);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, quad.texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(1);
        glDeleteProgram(program);
        // The calls above went straight to GL, so what the state cache remembers about the
        // program, the texture and the attributes may no longer hold.
        ge::GLStateCache::invalidateStateCache();
    }
};

TEST_F(LuaGLTextureTest, uploadsStoreTheLowByteOfEachEntry) {
    // Two RGBA texels in one row, 8 entries. The first texel holds values outside 0 to 255 and the
    // second plain ones for comparison.
    ASSERT_EQ(lua("tex = gl._createTexture()\n"
                  "gl._bindTexture(gl.TEXTURE_2D, tex)\n"
                  "gl._texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 2, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, 8,\n"
                  "               {255, 384, -1, 64, 10, 20, 30, 40})"),
              "");
    // 384 is 256 + 128, so its low byte is 128, and the low byte of -1 is 255. Clamping would have
    // given 255 and 0 instead.
    EXPECT_EQ(texel(textureGlobal("tex"), 0, 0), (std::array<int, 4>{255, 128, 255, 64}));
    EXPECT_EQ(texel(textureGlobal("tex"), 1, 0), (std::array<int, 4>{10, 20, 30, 40}));
    // Zeros over one texel; the other keeps its colour.
    ASSERT_EQ(lua("zeros = gl._texSubImage2D(gl.TEXTURE_2D, 0, 1, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, 4)"), "");
    // _texSubImage2D takes a count but no table: it uploads that many zero bytes and returns them
    // as a table of zeros.
    EXPECT_EQ(numbers("zeros"), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(texel(textureGlobal("tex"), 1, 0), (std::array<int, 4>{0, 0, 0, 0}));
    // The update began at x 1 and was one texel wide, so the texel at x 0 must still hold the
    // first upload.
    EXPECT_EQ(texel(textureGlobal("tex"), 0, 0), (std::array<int, 4>{255, 128, 255, 64}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LuaGLTextureTest, rowsArePaddedToTheUnpackAlignment) {
    // The first upload is made with GL's default alignment of 4, so it needs 12 + 9 = 21 entries
    // for its two rows.
    ASSERT_EQ(lua("tex = gl._createTexture()\n"
                  "gl._bindTexture(gl.TEXTURE_2D, tex)\n"
                  "local t = {} for i = 1, 21 do t[i] = 0 end\n"
                  "gl._texImage2D(gl.TEXTURE_2D, 0, gl.RGB, 3, 2, 0, gl.RGB, gl.UNSIGNED_BYTE, 21, t)"),
              "");
    // 3 RGB texels are 9 bytes, 12 with the padding of alignment 4; the last row is not padded.
    const std::pair<int, int> cases[] = {{4, 21}, {1, 18}, {8, 25}};
    // The expected count is one padded row plus one bare row of 9 bytes. Alignment 4 pads to 12
    // and gives 21, alignment 1 pads nothing and gives 18, alignment 8 pads to 16 and gives 25.
    for (const auto& c : cases) {
        // Set with plain GL and not through the script's pixelStorei, so the expected counts
        // follow the value the context really holds.
        glPixelStorei(GL_UNPACK_ALIGNMENT, c.first);
        const std::string call = "gl._texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 3, 2, gl.RGB, gl.UNSIGNED_BYTE, ";
        EXPECT_EQ(lua(call + std::to_string(c.second) + ")"), "") << c.first;
        // One byte less and one byte more are both refused, and both messages give the exact
        // count.
        EXPECT_NE(lua(call + std::to_string(c.second - 1) + ")").find("count of " + std::to_string(c.second)),
                  std::string::npos)
            << c.first;
        EXPECT_NE(lua(call + std::to_string(c.second + 1) + ")").find("count of " + std::to_string(c.second)),
                  std::string::npos)
            << c.first;
    }
    // Back to GL's default, since the loop ends with alignment 8 and later uploads would otherwise
    // need other counts.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LuaGLTextureTest, compressedUploadsHandGLTheBytesOfTheTable) {
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without this extension the driver would refuse the format, and the test would fail for a
    // reason that has nothing to do with the Lua entry, so it is skipped.
    if (extensions.find("GL_OES_compressed_ETC1_RGB8_texture") == std::string::npos) {
        GTEST_SKIP() << "the driver decodes no ETC1";
    }
    // One ETC1 block: base red 15 (255), green and blue 0, table 0, every texel index 0 (+2).
    ASSERT_EQ(lua("tex = gl._createTexture()\n"
                  "gl._bindTexture(gl.TEXTURE_2D, tex)\n"
                  "gl.compressedTexImage2D(gl.TEXTURE_2D, 0, 0x8D64, 4, 4, 0, 8, 8, {0xFF, 0, 0, 0, 0, 0, 0, 0})"),
              "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    drawTexture(textureGlobal("tex"));
    // The modifier +2 is added to each channel: 255 + 2 is clamped to 255, and 0 + 2 gives 2 for
    // green and blue. ETC1 has no alpha, so it reads as 255. A byte lost or shifted on the way to
    // GL would change the colour.
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 2, 2, 255}));
}

} // namespace
