// The program cache and the built-in programs on Mesa: every key compiles and links cleanly,
// the table keeps its references right, reloading keeps identities, and the programs draw
// what their sources say.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

using ge::GLProgram;
using ge::GLProgramCache;
using ge::GLStateCache;
using ge::Mat4;
using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

namespace {

// Tests the program cache against a real GL context, from compiling its programs to the pixels
// they draw. The order of this table matters: it must be the order in which the cache builds its
// programs, since recorded shaders and links are matched to keys by position. Several tests depend
// on the cache being built during the test itself, so they start recording or set the light counts
// before the first getInstance(). The reference and reload tests compare object pointers, counts
// and GL names before and after an operation. The drawing tests set uniforms and client arrays,
// draw one quad and read the centre pixel.
const char* const kBuiltInKeys[GLProgramCache::kDefaultProgramCount] = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
};

// Asks GL itself, so the answer does not depend on what GLProgram believes about its state.
bool linked(const GLProgram* program) {
    GLint status = 0;
    glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// Mesa warns when a uniform of the fixed built-in declarations has another precision in the
// other stage; nothing else may appear.
bool onlyPrecisionWarnings(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // A line must hold both words to pass, so an error about precision fails as much as an
        // unrelated warning. An empty log passes.
        if (line.find("warning") == std::string::npos || line.find("precision") == std::string::npos) return false;
    }
    return true;
}

class GLProgramCacheTest : public gltest::GLTest {};

TEST_F(GLProgramCacheTest, everyBuiltInKeyCompilesAndLinksCleanly) {
    // Must come before getInstance(): the programs are built there, and compiles made before
    // recording starts would be missing from the lists.
    ScopedGLCallLog log;
    GLProgramCache* cache = GLProgramCache::getInstance();
    // These refer to the live lists, already filled by the line above.
    const auto& shaders = GLCallLog::compiledShaders();
    const auto& programs = GLCallLog::linkedPrograms();
    // 21 programs with a vertex and a fragment shader each make 42 compiles. The sizes are
    // asserted, not merely expected, because the loops below use them to index the key table.
    ASSERT_EQ(shaders.size(), 42u);
    ASSERT_EQ(programs.size(), 21u);
    for (size_t i = 0; i < shaders.size(); i++) {
        // Shaders come in pairs, vertex first: records 4 and 5 are the vertex and fragment shader
        // of key 2.
        const char* key = kBuiltInKeys[i / 2];
        EXPECT_TRUE(shaders[i].ok) << key << (i % 2 ? " fragment: " : " vertex: ") << shaders[i].log;
        // Shader logs must be empty even on success; precision warnings are accepted only in the
        // link logs below.
        EXPECT_EQ(shaders[i].log, "") << key;
    }
    for (size_t i = 0; i < programs.size(); i++) {
        EXPECT_TRUE(programs[i].ok) << kBuiltInKeys[i] << ": " << programs[i].log;
        EXPECT_TRUE(onlyPrecisionWarnings(programs[i].log)) << kBuiltInKeys[i] << ": " << programs[i].log;
    }
    for (int number = 0; number < GLProgramCache::kDefaultProgramCount; number++) {
        const char* key = kBuiltInKeys[number];
        EXPECT_STREQ(GLProgramCache::getDefaultProgramKey(number), key);
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr) << key;
        EXPECT_TRUE(linked(program)) << key;
        // The cache holds the one reference, so looking a program up does not add another.
        EXPECT_EQ(program->getReferenceCount(), 1u) << key;
        // -1 means the uniform is not in the linked program. The check covers the "_noMVP" keys
        // too, which must then have the projection matrix.
        EXPECT_TRUE(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX) != -1 ||
                    program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX) != -1)
            << key << " places its vertices with a built-in matrix";
    }
    EXPECT_EQ(cache->getGLProgram("ShaderNoSuchProgram"), nullptr);
    // Valid numbers run from 0 to 20, so this tries the value just outside each end.
    EXPECT_EQ(GLProgramCache::getDefaultProgramKey(-1), nullptr);
    EXPECT_EQ(GLProgramCache::getDefaultProgramKey(21), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Compares sizes as well as names, so an attribute or user uniform too many fails just as a
// missing one does. Built-in uniforms are not expected among the user uniforms, which is why
// several cases list none.
TEST_F(GLProgramCacheTest, programsHaveTheAttributesAndUniformsOfTheirSources) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    struct Case {
        const char* key;
        std::vector<std::string> attributes;
        std::vector<std::string> uniforms;
    };
    // GL names are case-sensitive: "ShaderPositionLengthTextureColor" has "a_texcoord" with a
    // small c, unlike the other textured programs here.
    const Case cases[] = {
        {"ShaderPositionTextureColor", {"a_position", "a_color", "a_texCoord"}, {}},
        {"ShaderPositionTextureColorAlphaTest", {"a_position", "a_color", "a_texCoord"}, {}},
        {"ShaderPositionColor_noMVP", {"a_position", "a_color"}, {}},
        {"ShaderPositionTexture_uColor", {"a_position", "a_texCoord"}, {"u_color"}},
        {"ShaderPosition_uColor", {"a_position"}, {"u_color", "u_pointSize"}},
        {"ShaderPositionLengthTextureColor", {"a_position", "a_color", "a_texcoord"}, {}},
        {"ShaderLabelDFGlow", {"a_position", "a_color", "a_texCoord"}, {"u_effectColor", "u_textColor"}},
        {"ShaderLabelOutline", {"a_position", "a_color", "a_texCoord"}, {"u_effectColor", "u_textColor"}},
        {"Shader3DPosition", {"a_position"}, {"u_color"}},
        {"Shader3DSkinPositionTexture", {"a_position", "a_blendWeight", "a_blendIndex", "a_texCoord"},
         {"u_matrixPalette", "u_color"}},
    };
    for (const Case& c : cases) {
        GLProgram* program = cache->getGLProgram(c.key);
        ASSERT_NE(program, nullptr) << c.key;
        EXPECT_EQ(program->getVertexAttribs().size(), c.attributes.size()) << c.key;
        for (const std::string& name : c.attributes) EXPECT_NE(program->getVertexAttrib(name), nullptr) << c.key << " " << name;
        EXPECT_EQ(program->getUserUniforms().size(), c.uniforms.size()) << c.key;
        for (const std::string& name : c.uniforms) EXPECT_NE(program->getUniform(name), nullptr) << c.key << " " << name;
    }
    // The alpha threshold is a "GE_" name: found by location only.
    GLProgram* alphaTest = cache->getGLProgram("ShaderPositionTextureColorAlphaTest");
    EXPECT_NE(alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), -1);
    EXPECT_EQ(cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette")->size, 180);
}

TEST_F(GLProgramCacheTest, addingKeepsOrReplacesTheReference) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* stored = cache->getGLProgram("ShaderPositionColor");
    // Storing the same object under its own key must leave the count at 1. Releasing the old entry
    // before retaining the new one would destroy the program, and retaining without releasing
    // would leave 2.
    cache->addGLProgram(stored, "ShaderPositionColor");
    EXPECT_EQ(stored->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), stored);

    // The test's own reference raises the count to 2, so the program outlives its replacement and
    // its count can still be read.
    stored->retain();
    GLProgram* other = cache->getGLProgram("ShaderPositionTexture");
    cache->addGLProgram(other, "ShaderPositionColor");
    EXPECT_EQ(stored->getReferenceCount(), 1u);  // only our own reference is left
    // This program is now stored under two keys, with one reference for each.
    EXPECT_EQ(other->getReferenceCount(), 2u);
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), other);
    stored->release();

    GLProgram* mine = GLProgram::createWithByteArrays(
        "attribute vec4 a_position; void main() { gl_Position = a_position; }",
        "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(mine, nullptr);
    cache->addGLProgram(mine, "MyProgram");
    EXPECT_EQ(cache->getGLProgram("MyProgram"), mine);
    EXPECT_EQ(mine->getReferenceCount(), 2u);  // the pool's and the cache's
    // Adding null removes the key and drops the cache's reference. The count goes from 2 to 1, and
    // the reference left with the pool keeps the object readable for the last check.
    cache->addGLProgram(nullptr, "MyProgram");
    EXPECT_EQ(cache->getGLProgram("MyProgram"), nullptr);
    EXPECT_EQ(mine->getReferenceCount(), 1u);
}

TEST_F(GLProgramCacheTest, loadingAgainKeepsTheStoredPrograms) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Plain pointers without references: the comparison below shows whether the cache kept the
    // very same objects.
    std::vector<GLProgram*> before;
    for (const char* key : kBuiltInKeys) before.push_back(cache->getGLProgram(key));
    // Recording starts after the first build, so the delete count covers only the second load.
    ScopedGLCallLog log;
    cache->loadDefaultGLPrograms();
    for (int i = 0; i < GLProgramCache::kDefaultProgramCount; i++) {
        EXPECT_EQ(cache->getGLProgram(kBuiltInKeys[i]), before[i]) << kBuiltInKeys[i];
        EXPECT_EQ(before[i]->getReferenceCount(), 1u) << kBuiltInKeys[i];
    }
    // A second load that replaced stored programs would show up here as deletes of the old GL
    // objects.
    EXPECT_EQ(GLCallLog::count("glDeleteProgram"), 0);

    // A cache made directly starts empty.
    auto* fresh = new GLProgramCache();
    EXPECT_EQ(fresh->getGLProgram(kBuiltInKeys[0]), nullptr);
    fresh->release();
}

// Other code may hold GLProgram pointers across a reload, so the objects must stay the same while
// the GL program inside each one is new.
TEST_F(GLProgramCacheTest, reloadingRebuildsEachProgramInPlace) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    std::vector<GLProgram*> programs;
    std::vector<GLuint> names;
    std::vector<uint32_t> generations;
    for (const char* key : kBuiltInKeys) {
        programs.push_back(cache->getGLProgram(key));
        names.push_back(programs.back()->getProgram());
        generations.push_back(programs.back()->getLinkGeneration());
    }
    // From here on the old GL names live only in the list taken above.
    cache->reloadDefaultGLPrograms();
    for (int i = 0; i < GLProgramCache::kDefaultProgramCount; i++) {
        GLProgram* program = cache->getGLProgram(kBuiltInKeys[i]);
        EXPECT_EQ(program, programs[i]) << kBuiltInKeys[i];
        // The names are sure to differ because the old programs still exist in this context; GL
        // could hand out a deleted name again.
        EXPECT_NE(program->getProgram(), names[i]) << kBuiltInKeys[i];
        // Exactly one more, so each program was linked once and not twice during the reload.
        EXPECT_EQ(program->getLinkGeneration(), generations[i] + 1) << kBuiltInKeys[i];
        EXPECT_TRUE(linked(program)) << kBuiltInKeys[i];
        // Fails only for location 0. A program without this sampler reports -1 and passes.
        EXPECT_NE(program->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER1), 0) << kBuiltInKeys[i];
    }
    // The old objects were only forgotten (a reload follows a lost context on a device).
    for (GLuint name : names) glDeleteProgram(name);
}

TEST_F(GLProgramCacheTest, destroyingTheSingletonReleasesItsPrograms) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture");
    // Without this reference the program would go away with the cache, and the count below would
    // be read from a destroyed object.
    program->retain();
    GLProgramCache::destroyInstance();
    // 2 before, 1 after: the cache gave up its own reference and no more.
    EXPECT_EQ(program->getReferenceCount(), 1u);
    program->release();
    // The next use builds a new cache with new programs.
    EXPECT_NE(GLProgramCache::getInstance()->getGLProgram("ShaderPositionTexture"), nullptr);
}

// Fixture for the lit programs. It loads a default projection matrix after the base set-up, so
// drawLitQuad() need only pass a default model-view matrix to place the quad.
class GLProgramCacheLightsTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ge::Director::getInstance()->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION, Mat4());
    }

    // A quad facing the viewer drawn with the lit colour program under one directional light
    // shining straight at it.
    std::array<int, 4> drawLitQuad(GLProgram* program) {
        // glUniform calls act on the program in use, so this comes before the uniforms are set.
        program->use();
        program->setUniformsForBuiltins(Mat4());
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), 1, 1, 1, 1);
        program->setUniformLocationWith3f(program->getUniformLocation("u_AmbientLightSourceColor"), 0.25f, 0.25f,
                                          0.25f);
        const float lightColor[3] = {0.5f, 0.5f, 0.5f};
        // The light travels along negative z and the quad's normal is positive z, so they are
        // exactly opposed and the diffuse term is at its full value of 1.
        const float lightDirection[3] = {0, 0, -1};
        // When the program is built without directional lights these look-ups give -1, and GL
        // ignores uniform calls for that location. This lets the test without lights use the same
        // method.
        program->setUniformLocationWith3fv(program->getUniformLocation("u_DirLightSourceColor"), lightColor, 1);
        program->setUniformLocationWith3fv(program->getUniformLocation("u_DirLightSourceDirection"), lightDirection,
                                           1);
        gltest::FullScreenQuad quad;
        // Only the position array is on. That leaves the normal to the constant set below, since
        // GL uses a constant attribute value when the array is disabled.
        GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosition);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, quad.positions);
        glVertexAttrib3f(GLProgram::VERTEX_ATTRIB_NORMAL, 0, 0, 1);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        // The position pointer refers to memory inside quad, so the array is switched off before
        // quad goes out of scope.
        GLStateCache::enableVertexAttribs(0);
        return pixel(kSize / 2, kSize / 2);
    }
};

TEST_F(GLProgramCacheLightsTest, litProgramsDeclareOnlyTheLightKindsConfigured) {
    // Must come before the first getInstance(), as the counts go into the shaders when the cache
    // builds them. The arguments are directional, point and spot lights, in that order.
    ge::Configuration::getInstance()->setMaxLightsInShader(1, 0, 0);
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const char* key : {"Shader3DPositionNormal", "Shader3DPositionNormalTexture",
                            "Shader3DSkinPositionNormalTexture"}) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_TRUE(linked(program)) << key;
        EXPECT_NE(program->getUniform("u_DirLightSourceColor"), nullptr) << key;
        for (const char* absent : {"u_PointLightSourceColor", "u_PointLightSourcePosition",
                                   "u_PointLightSourceRangeInverse", "u_SpotLightSourceColor",
                                   "u_SpotLightSourcePosition", "u_SpotLightSourceInnerAngleCos"}) {
            // A light kind with a count of 0 must leave no uniform behind, so each of its names
            // has to give -1.
            EXPECT_EQ(program->getUniformLocation(absent), -1) << key << " " << absent;
        }
    }
    // Ambient 0.25 plus the light's 0.5 at full incidence.
    EXPECT_EQ(drawLitQuad(cache->getGLProgram("Shader3DPositionNormal")), (std::array<int, 4>{191, 191, 191, 255}));
}

TEST_F(GLProgramCacheLightsTest, withoutLightsTheLitProgramsGiveTheUnlitColour) {
    ge::Configuration::getInstance()->setMaxLightsInShader(0, 0, 0);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DPositionNormal");
    ASSERT_TRUE(linked(program));
    EXPECT_EQ(program->getUniformLocation("u_DirLightSourceColor"), -1);
    // Without lights no normal is needed, so the normal matrix must be gone too.
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX), -1);
    // White u_color comes through unscaled: the ambient 0.25 that drawLitQuad() sets must have no
    // effect here.
    EXPECT_EQ(drawLitQuad(program), (std::array<int, 4>{255, 255, 255, 255}));
}

// Sets no light counts, so it also depends on counts set by other tests not carrying over into
// this one.
TEST_F(GLProgramCacheLightsTest, defaultCountsDeclareEveryLightKind) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("Shader3DPositionNormal");
    for (const char* present : {"u_DirLightSourceColor", "u_PointLightSourcePosition", "u_PointLightSourceColor",
                                "u_SpotLightSourcePosition", "u_SpotLightSourceOuterAngleCos"}) {
        EXPECT_NE(program->getUniformLocation(present), -1) << present;
    }
    // The point and spot lights, left at their zero colours, add nothing.
    EXPECT_EQ(drawLitQuad(program), (std::array<int, 4>{191, 191, 191, 255}));
}

// Draws the whole target with a 2D built-in program and one texture, after a per-case setup.
class GLProgramCacheDrawTest : public gltest::GLTest {};

// Runs every case through the same draw, so the cases differ only in program, texel, vertex colour
// and extra uniforms. The two matrices are default ones, which lets the programs with and without
// a model-view matrix share one quad.
TEST_F(GLProgramCacheDrawTest, twoDimensionalProgramsDrawWhatTheirSourcesSay) {
    ge::Director::getInstance()->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION, Mat4());
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Colours are RGBA bytes. An empty uniforms function means the program needs nothing beyond
    // the built-ins, and expected is the centre pixel after the draw.
    struct Case {
        const char* key;
        std::array<unsigned char, 4> texel;
        std::array<unsigned char, 4> vertexColor;
        std::function<void(GLProgram*)> uniforms;
        std::array<int, 4> expected;
    };
    // Returns a setter to run later, once the program is in use. It copies the name pointer and
    // not the text, so names must be string literals or live as long as the case table.
    auto set4f = [](const char* name, float r, float g, float b, float a) {
        return [=](GLProgram* p) { p->setUniformLocationWith4f(p->getUniformLocation(name), r, g, b, a); };
    };
    // Colour parts are nearly all 0 or 255, so products come out exact: a white texel times a blue
    // vertex is blue. Inputs a program should ignore are set to zero, so using them by mistake
    // would change the pixel. In the alpha test case 64 / 255 is about 0.25, under the 0.5
    // threshold.
    const Case cases[] = {
        {"ShaderPositionTextureColor", {0, 255, 0, 255}, {255, 255, 255, 255}, nullptr, {0, 255, 0, 255}},
        {"ShaderPositionTextureColor_noMVP", {255, 255, 255, 255}, {0, 0, 255, 255}, nullptr, {0, 0, 255, 255}},
        {"ShaderPositionColor", {0, 0, 0, 0}, {255, 0, 0, 255}, nullptr, {255, 0, 0, 255}},
        {"ShaderPositionColor_noMVP", {0, 0, 0, 0}, {0, 255, 255, 255}, nullptr, {0, 255, 255, 255}},
        {"ShaderPositionTexture", {255, 0, 255, 255}, {0, 0, 0, 0}, nullptr, {255, 0, 255, 255}},
        {"ShaderPositionTexture_uColor", {255, 255, 255, 255}, {0, 0, 0, 0}, set4f("u_color", 0, 0, 1, 1),
         {0, 0, 255, 255}},
        {"ShaderPositionTextureA8Color", {0, 0, 0, 255}, {255, 0, 0, 255}, nullptr, {255, 0, 0, 255}},
        {"ShaderPosition_uColor", {0, 0, 0, 0}, {0, 0, 0, 0}, set4f("u_color", 1, 1, 0, 1), {255, 255, 0, 255}},
        {"ShaderLabelNormal", {0, 0, 0, 255}, {255, 255, 255, 255}, set4f("u_textColor", 1, 0, 0, 1),
         {255, 0, 0, 255}},
        {"ShaderLabelOutline", {255, 0, 0, 0}, {255, 255, 255, 255},
         [](GLProgram* p) {
             // Text is red and the effect green, so the green pixel shows which of the two colours
             // was chosen.
             p->setUniformLocationWith4f(p->getUniformLocation("u_textColor"), 1, 0, 0, 1);
             p->setUniformLocationWith4f(p->getUniformLocation("u_effectColor"), 0, 1, 0, 1);
         },
         {0, 255, 0, 255}},  // outline only: the effect colour
        {"Shader3DPosition", {0, 0, 0, 0}, {0, 0, 0, 0}, set4f("u_color", 1, 0, 1, 1), {255, 0, 255, 255}},
        // Below the threshold: discarded, the clear colour stays.
        {"ShaderPositionTextureColorAlphaTest", {255, 255, 255, 64}, {255, 255, 255, 255},
         [](GLProgram* p) { p->setUniformLocationWith1f(p->getUniformLocation("GE_alpha_value"), 0.5f); },
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Gives each case a known background. Without it the discarded draw of the alpha test
        // would show the pixel of the case before it.
        glClear(GL_COLOR_BUFFER_BIT);
        GLProgram* program = cache->getGLProgram(c.key);
        ASSERT_NE(program, nullptr) << c.key;
        // Made for every case, even for programs that don't sample a texture, to keep the loop
        // uniform.
        const GLuint texture = makeTexture(c.texel[0], c.texel[1], c.texel[2], c.texel[3]);
        program->use();
        program->setUniformsForBuiltins(Mat4());
        // Calling an empty std::function throws, so cases without extra uniforms are skipped here.
        if (c.uniforms) c.uniforms(program);
        GLStateCache::bindTexture2DN(0, texture);
        gltest::FullScreenQuad quad;
        // All four corners have the same colour, so interpolation gives that colour at the centre
        // too.
        const unsigned char colors[16] = {c.vertexColor[0], c.vertexColor[1], c.vertexColor[2], c.vertexColor[3],
                                          c.vertexColor[0], c.vertexColor[1], c.vertexColor[2], c.vertexColor[3],
                                          c.vertexColor[0], c.vertexColor[1], c.vertexColor[2], c.vertexColor[3],
                                          c.vertexColor[0], c.vertexColor[1], c.vertexColor[2], c.vertexColor[3]};
        GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosColorTex);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, quad.positions);
        // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, quad.texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        EXPECT_EQ(pixel(kSize / 2, kSize / 2), c.expected) << c.key;
        // The enabled arrays point into quad and colors, which end with this pass of the loop.
        GLStateCache::enableVertexAttribs(0);
        // Goes through GLStateCache, which also did the binding, because GL may give the same
        // texture name to the next case.
        GLStateCache::deleteTexture(texture);
    }
    // One check after the loop covers all cases, so a failure here does not say which program
    // caused it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
