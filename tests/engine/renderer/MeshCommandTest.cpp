// The mesh command on Mesa, with and without vertex array objects: material ids, one set-up for
// a batch of equal materials, the draw in pixels, and the lights of the running scene as the
// program receives them.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <xxhash.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "2d/node/Scene.h"
#include "3d/Light.h"
#include "GLTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/MeshCommand.h"
#include "renderer/Renderer.h"
#include "renderer/VertexIndexBuffer.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

// Draws meshes over one full-screen quad in a real GL context and checks them in three ways: by
// the recorded GL calls, by uniforms read back from the program and by pixels. SetUp makes the
// buffers and a white texture; a drawing test then goes through makeState, initMesh, addCommand
// and render, in that order. The light tests first put their scene in place with runSceneWith,
// because the lights come from the running scene. Commands are locals queued by address, so they
// have to live until render returns. Each test runs twice, and the parameter decides whether GPU
// info is gathered.
class MeshCommandTest : public gltest::GLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // Vertex array objects are expected only in runs that gather GPU info; the other runs
        // count on attribute pointers being set at draw time.
        if (GetParam()) gatherGPUInfo();
        renderer = ge::Director::getInstance()->getRenderer();
        renderer->setupForGLView();
        // A full-screen quad in clip space: positions and normals, six 16-bit indices.
        const float vertices[] = {-1, -1, 0, 0, 0, 1, 1, -1, 0, 0, 0, 1, -1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1};
        // Both triangles run counter-clockwise: (-1,-1), (1,-1), (-1,1), then (-1,1), (1,-1),
        // (1,1). That is GL's default front face, so the quad survives the back-face culling that
        // initMesh switches on.
        const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
        // 24 bytes a vertex: three position floats and three normal floats. makeState uses the
        // same 24 as its stride, so the two have to change together.
        vbo = ge::VertexBuffer::create(24, 4);
        ibo = ge::IndexBuffer::create(ge::IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
        // A reference of the fixture's own, given back in TearDown, keeps each buffer alive for
        // the whole test.
        vbo->retain();
        ibo->retain();
        vbo->updateVertices(vertices, 4, 0);
        ibo->updateIndices(indices, 6, 0);
        white = makeTexture(255, 255, 255, 255);
    }
    void TearDown() override {
        // Gives back the one reference per entry that makeState took.
        for (ge::GLProgramState* s : states) s->release();
        vbo->release();
        ibo->release();
        glDeleteTextures(1, &white);
        GLTest::TearDown();
    }

    // A program state over the quad's streams; with normals when asked.
    ge::GLProgramState* makeState(const char* programName, bool normals) {
        ge::GLProgram* program = ge::GLProgramCache::getInstance()->getGLProgram(programName);
        // An ASSERT_ macro cannot stand here: it returns without a value, and this method returns
        // a pointer.
        EXPECT_NE(program, nullptr);
        ge::GLProgramState* state = ge::GLProgramState::create(program);
        state->retain();
        states.push_back(state);
        // The last argument is a byte offset into the vertex buffer, not an address: 0 for
        // positions, 12 for normals, which follow the three position floats.
        state->setVertexAttribPointer(ge::GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, false, 24, nullptr);
        if (normals) {
            state->setVertexAttribPointer(ge::GLProgram::ATTRIBUTE_NAME_NORMAL, 3, GL_FLOAT, false, 24,
                                          reinterpret_cast<void*>(12));
        }
        return state;
    }

    // Meshes made from one state get equal material ids, since the other inputs of the id are
    // fixture members or constants; the order is not among them. Culling and depth test are
    // switched on so that the renderer has state to restore after the draw.
    void initMesh(ge::MeshCommand& mesh, ge::GLProgramState* state, float order = 0) {
        mesh.init(order, white, state, ge::BlendFunc::DISABLE, vbo->getVBO(), ibo->getVBO(), GL_TRIANGLES,
                  GL_UNSIGNED_SHORT, 6, ge::Mat4::IDENTITY);
        mesh.computeMaterialId(white, state, vbo->getVBO(), ibo->getVBO(), ge::BlendFunc::DISABLE);
        mesh.setCullFaceEnabled(true);
        mesh.setDepthTestEnabled(true);
    }

    // The recorded uniform calls of one function at one named location of the program.
    static std::vector<std::string> uniformCalls(const std::string& function, ge::GLProgram* program,
                                                 const char* name) {
        std::vector<std::string> out;
        const std::string prefix = function + "(" + std::to_string(program->getUniformLocation(name));
        for (const std::string& call : GLCallLog::callsOf(function)) {
            // The prefix ends in the location without a delimiter, so the next character has to
            // close or continue the argument list. Otherwise location 1 would also match a call
            // such as "glUniform3fv(12, 1)".
            if (call.compare(0, prefix.size(), prefix) == 0 && (call[prefix.size()] == ')' || call[prefix.size()] == ',')) {
                out.push_back(call);
            }
        }
        return out;
    }

    // How often the name was looked up on the program while recording.
    static int lookups(ge::GLProgram* program, const char* name) {
        // A lookup is logged as program id, colon and name, as in "3:u_color". Comparing the whole
        // string keeps out other programs and names that merely start the same.
        const std::string lookup = std::to_string(program->getProgram()) + ":" + name;
        int n = 0;
        for (const std::string& l : GLCallLog::uniformLookups()) n += l == lookup;
        return n;
    }

    ge::Renderer* renderer = nullptr;
    ge::VertexBuffer* vbo = nullptr;
    ge::IndexBuffer* ibo = nullptr;
    GLuint white = 0;
    // Each entry carries one reference, taken in makeState, so a state outlives the commands that
    // point to it.
    std::vector<ge::GLProgramState*> states;
};

// Only the hash is checked and nothing is drawn, so 7, 11 and 13 need not name live GL objects.
// The key is built byte by byte, which makes the expected layout independent of struct padding.
TEST_P(MeshCommandTest, materialIdHashesThePackedKey) {
    ge::GLProgramState* state = makeState(ge::GLProgram::SHADER_3D_POSITION, false);
    ge::MeshCommand mesh;
    mesh.computeMaterialId(7, state, 11, 13, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // texture, program state address (8 bytes), vertex buffer, index buffer, blend source and
    // destination, little-endian without gaps.
    unsigned char key[28] = {};
    // Widened to 64 bits so that the address fills eight bytes even where pointers are 32 bits
    // wide; the upper four are then zero.
    const uint64_t address = reinterpret_cast<uintptr_t>(state);
    const uint32_t words[] = {7, 11, 13, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    key[0] = 7;
    for (int i = 0; i < 8; ++i) key[4 + i] = static_cast<unsigned char>(address >> (8 * i));
    // Starts at 1 because words[0], the texture, is already in place and the address follows it.
    // Word 1 lands on bytes 12 to 15 and word 4 on bytes 24 to 27, the end of the key.
    for (int w = 1; w < 5; ++w) {
        for (int i = 0; i < 4; ++i) key[12 + 4 * (w - 1) + i] = static_cast<unsigned char>(words[w] >> (8 * i));
    }
    EXPECT_EQ(mesh.getMaterialId(), XXH32(key, sizeof(key), 0));
    ge::MeshCommand other;
    // Differs from the first key in the index buffer alone, 14 instead of 13.
    other.computeMaterialId(7, state, 11, 14, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    EXPECT_NE(other.getMaterialId(), mesh.getMaterialId());
}

TEST_P(MeshCommandTest, equalOpaqueMaterialsShareOneSetUpAndRestoreOnce) {
    ge::GLProgramState* state = makeState(ge::GLProgram::SHADER_3D_POSITION, false);
    ge::MeshCommand first, second;
    initMesh(first, state);
    initMesh(second, state);
    // The display colour is set after the id is computed and is no part of it, so a red and a
    // green mesh still batch together.
    first.setDisplayColor(ge::Vec4(1, 0, 0, 1));
    second.setDisplayColor(ge::Vec4(0, 1, 0, 1));

    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();
    EXPECT_EQ(GLCallLog::count("glDrawElements"), 2);
    EXPECT_EQ(renderer->getDrawCallCount(), 2);
    // Six indices for each of the two draws: sharing a set-up saves state changes, not draw calls.
    EXPECT_EQ(renderer->getDrawnVertexCount(), 12);
    // 3553 is GL_TEXTURE_2D. In the glDisable list below, 3042 is GL_BLEND, 2884 GL_CULL_FACE and
    // 2929 GL_DEPTH_TEST; the first comes from the disabled blend function, the others from the
    // restore.
    EXPECT_EQ(GLCallLog::callsOf("glBindTexture"), (std::vector<std::string>{"glBindTexture(3553, " + std::to_string(white) + ")"}));
    // One restore: culling and depth test switched off once each.
    EXPECT_EQ(GLCallLog::callsOf("glDisable"), (std::vector<std::string>{"glDisable(3042)", "glDisable(2884)", "glDisable(2929)"}));
    EXPECT_EQ(GLCallLog::callsOf("glCullFace"), (std::vector<std::string>{"glCullFace(1029)"}));
    const bool vao = GetParam() && ge::Configuration::getInstance()->supportsVertexArrayObject();
    EXPECT_EQ(GLCallLog::count("glVertexAttribPointer"), 1);
    EXPECT_EQ(GLCallLog::count("glGenVertexArraysOES"), vao ? 1 : 0);
    EXPECT_EQ(first.getVertexArrayObject() != 0, vao);
    // Only the command that does the set-up owns a vertex array object; the second draws with the
    // first one's and stays at 0.
    EXPECT_EQ(second.getVertexArrayObject(), 0u);
    // The second draw's display colour is the one left on screen.
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The vertex array object is kept for later frames.
    GLCallLog::start();
    const uint32_t kept = first.getVertexArrayObject();
    renderer->addCommand(&first);
    renderer->render();
    EXPECT_EQ(first.getVertexArrayObject(), kept);
    EXPECT_EQ(GLCallLog::count("glGenVertexArraysOES"), 0);
    // A kept vertex array object already holds the attribute pointers; without one they are set
    // again in each frame.
    EXPECT_EQ(GLCallLog::count("glVertexAttribPointer"), vao ? 0 : 1);
}

TEST_P(MeshCommandTest, transparentMeshesDrawAloneWithTheirPalette) {
    ge::GLProgramState* state = makeState(ge::GLProgram::SHADER_3D_POSITION, false);
    ge::MeshCommand mesh;
    initMesh(mesh, state, -1);
    mesh.setTransparent(true);
    mesh.setDisplayColor(ge::Vec4(0, 0, 1, 1));
    const ge::Vec4 palette[3] = {ge::Vec4(1, 0, 0, 0), ge::Vec4(0, 1, 0, 0), ge::Vec4(0, 0, 1, 0)};
    mesh.setMatrixPalette(palette);
    mesh.setMatrixPaletteSize(3);

    ScopedGLCallLog log;
    renderer->addCommand(&mesh);
    renderer->render();
    EXPECT_EQ(pixel(4, 4), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(GLCallLog::count("glDrawElements"), 1);
    EXPECT_EQ(mesh.getVertexArrayObject(), 0u);  // the single draw makes none
    // Either answer passes: the program has no such uniform, or its value is supplied through a
    // callback at draw time.
    EXPECT_TRUE(state->getUniformValue("u_matrixPalette") == nullptr ||
                state->getUniformValue("u_matrixPalette")->usesCallback());
}

TEST_P(MeshCommandTest, withoutNormalsOnlyAmbientLightsColourTheMesh) {
    struct Case {
        const char* name;
        // A function rather than a ready list, so that a case creates its nodes when its turn
        // comes and not while the table is built.
        std::function<std::vector<ge::Node*>()> lights;
        ge::Vec3 ambient;
    } cases[] = {
        {"a directional light alone leaves the mesh black",
         [] { return std::vector<ge::Node*>{ge::DirectionLight::create(ge::Vec3(0, 0, -1), ge::Color3B(255, 255, 255))}; },
         ge::Vec3(0, 0, 0)},
        {"two half-strength red ambient lights add up",
         [] {
             return std::vector<ge::Node*>{ge::AmbientLight::create(ge::Color3B(255, 0, 0)),
                                           ge::AmbientLight::create(ge::Color3B(255, 0, 0))};
         },
         ge::Vec3(1, 0, 0)},
    };
    for (Case& c : cases) {
        const std::vector<ge::Node*> lights = c.lights();
        // Half strength makes the sum visible: two red lights give 0.5 + 0.5 = 1, while one alone
        // would leave 0.5.
        for (ge::Node* light : lights) static_cast<ge::BaseLight*>(light)->setIntensity(0.5f);
        runSceneWith(lights);
        ge::GLProgramState* state = makeState(ge::GLProgram::SHADER_3D_POSITION, false);
        ge::MeshCommand mesh;
        initMesh(mesh, state);
        mesh.setDisplayColor(ge::Vec4(1, 1, 1, 0.5f));
        renderer->addCommand(&mesh);
        renderer->render();
        // u_color carries the display colour times the ambient sum and the display alpha.
        GLfloat colour[4] = {-1, -1, -1, -1};
        glGetUniformfv(state->getGLProgram()->getProgram(), state->getGLProgram()->getUniformLocation("u_color"), colour);
        EXPECT_FLOAT_EQ(colour[0], c.ambient.x) << c.name;
        EXPECT_FLOAT_EQ(colour[1], c.ambient.y) << c.name;
        EXPECT_FLOAT_EQ(colour[2], c.ambient.z) << c.name;
        EXPECT_FLOAT_EQ(colour[3], 0.5f) << c.name;
    }
}

TEST_P(MeshCommandTest, litMeshesTakeOneLightPerKindThatIsEnabledAndMatchesTheMask) {
    // Length 2 on purpose: the program has to receive (0, 0, -1), which shows that the direction
    // was normalised.
    ge::DirectionLight* first = ge::DirectionLight::create(ge::Vec3(0, 0, -2), ge::Color3B(255, 0, 0));
    ge::DirectionLight* second = ge::DirectionLight::create(ge::Vec3(1, 0, 0), ge::Color3B(0, 255, 0));
    ge::PointLight* masked = ge::PointLight::create(ge::Vec3(1, 2, 3), ge::Color3B(255, 255, 255), 10);
    // Flag 4 shares no bit with the mesh's mask of 1 | 2, so this light is passed over and the
    // next point light takes the entry.
    masked->setLightFlag(4);
    ge::SpotLight* disabled = ge::SpotLight::create(ge::Vec3(0, -1, 0), ge::Vec3(0, 5, 0), ge::Color3B(255, 255, 255),
                                                    0.2f, 0.4f, 0);
    disabled->setEnabled(false);
    ge::PointLight* point = ge::PointLight::create(ge::Vec3(4, 5, 6), ge::Color3B(0, 0, 255), 0);
    // 51, 102 and 153 out of 255 are the 0.2, 0.4 and 0.6 read back at the end.
    ge::AmbientLight* ambient = ge::AmbientLight::create(ge::Color3B(51, 102, 153));
    runSceneWith({first, second, masked, disabled, point, ambient});

    ge::GLProgramState* state = makeState(ge::GLProgram::SHADER_3D_POSITION_NORMAL, true);
    ge::GLProgram* program = state->getGLProgram();
    ge::MeshCommand mesh;
    initMesh(mesh, state);
    mesh.setLightMask(1 | 2);

    ScopedGLCallLog log;
    renderer->addCommand(&mesh);
    renderer->render();
    GLCallLog::stop();  // the checks below look names up themselves
    // One directional entry: the first light only, its direction normalised.
    EXPECT_EQ(uniformCalls("glUniform3fv", program, "u_DirLightSourceColor"),
              (std::vector<std::string>{"glUniform3fv(" + std::to_string(program->getUniformLocation("u_DirLightSourceColor")) + ", 1)"}));
    // The single mesh asks for the ambient location once while recording is on.
    EXPECT_EQ(lookups(program, "u_AmbientLightSourceColor"), 1);
    auto read = [program](const char* name, int n) {
        // Filled with -7, which no check expects, so entries left unwritten stand out from a true
        // zero.
        std::vector<GLfloat> v(static_cast<size_t>(n), -7);
        glGetUniformfv(program->getProgram(), program->getUniformLocation(name), v.data());
        return v;
    };
    EXPECT_EQ(read("u_DirLightSourceColor", 3), (std::vector<GLfloat>{1, 0, 0}));
    const std::vector<GLfloat> direction = read("u_DirLightSourceDirection", 3);
    EXPECT_NEAR(direction[0], 0, 1e-5);
    EXPECT_NEAR(direction[2], -1, 1e-5);
    // The masked point light is skipped; the second one, with range 0, has no fall-off.
    EXPECT_EQ(read("u_PointLightSourceColor", 3), (std::vector<GLfloat>{0, 0, 1}));
    EXPECT_EQ(read("u_PointLightSourcePosition", 3), (std::vector<GLfloat>{4, 5, 6}));
    EXPECT_EQ(read("u_PointLightSourceRangeInverse", 1), (std::vector<GLfloat>{0}));
    // The disabled spot light leaves its entry zero.
    EXPECT_EQ(read("u_SpotLightSourceColor", 3), (std::vector<GLfloat>{0, 0, 0}));
    const std::vector<GLfloat> ambientSum = read("u_AmbientLightSourceColor", 3);
    EXPECT_NEAR(ambientSum[0], 0.2f, 1e-6);
    EXPECT_NEAR(ambientSum[1], 0.4f, 1e-6);
    EXPECT_NEAR(ambientSum[2], 0.6f, 1e-6);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With no lights at all the light uniforms are neither looked up nor written. That differs from a
// scene whose only spot light is disabled, where the spot entry is read back as zero.
TEST_P(MeshCommandTest, aSceneWithoutLightsMakesNoLightUniformCalls) {
    runSceneWith({});
    ge::GLProgramState* state = makeState(ge::GLProgram::SHADER_3D_POSITION_NORMAL, true);
    ge::GLProgram* program = state->getGLProgram();
    ge::MeshCommand mesh;
    initMesh(mesh, state);
    ScopedGLCallLog log;
    renderer->addCommand(&mesh);
    renderer->render();
    GLCallLog::stop();  // the checks below look names up themselves
    EXPECT_EQ(GLCallLog::count("glDrawElements"), 1);
    for (const char* name : {"u_DirLightSourceColor", "u_PointLightSourceColor", "u_SpotLightSourceColor",
                             "u_AmbientLightSourceColor"}) {
        EXPECT_TRUE(uniformCalls("glUniform3fv", program, name).empty()) << name;
        EXPECT_EQ(lookups(program, name), 0) << name;
    }
    EXPECT_EQ(GLCallLog::count("glUniform1fv"), 0);
}

// The returned text becomes part of each test's name, so it has to be unique for each parameter
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(VaoModes, MeshCommandTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("withVAO") : std::string("withoutVAO");
                         });

} // namespace
