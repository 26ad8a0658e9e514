// ge::MeshCommand: material id, render state, the batched and single draws and the lights.
// Main thread only.
#include "renderer/MeshCommand.h"

#include <GLES2/gl2.h>
#include <xxhash.h>

#include <cstring>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {
// What the mesh commands themselves set, shared by all of them.
bool g_meshCullFaceOn = false;
// Zero is no valid cull face, so the first command to apply its state always calls glCullFace.
uint32_t g_meshCullFaceMode = 0;
bool g_meshDepthTestOn = false;
bool g_meshPassDepthTest = false;

// Writes the low byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00
// 00.
void meshCommandPutLE(unsigned char* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Light uniforms, refilled at every lit draw and sized to what the shaders are built for.
struct MeshLightArrays {
    std::vector<Vec3> dirColors, dirDirections;
    std::vector<Vec3> pointColors, pointPositions;
    std::vector<float> pointRangeInverses;
    std::vector<Vec3> spotColors, spotPositions, spotDirections;
    std::vector<float> spotInnerCos, spotOuterCos, spotRangeInverses;
    std::vector<RenderLight> scene;  // the running scene's lights, as last collected
};
// Kept between draws so that refilling the arrays can reuse their storage.
MeshLightArrays g_meshLights;

void meshResetArray(std::vector<Vec3>& array, int n) { array.assign(static_cast<size_t>(n), Vec3(0, 0, 0)); }
void meshResetArray(std::vector<float>& array, int n) { array.assign(static_cast<size_t>(n), 0.0f); }

// A range of 0 would give an infinite inverse: it means no fall-off instead.
float meshRangeInverse(float range) { return range != 0 ? 1.0f / range : 0.0f; }

// Reads the first element, so the array must not be empty, and passes the vectors on as one run of
// floats, three per entry.
void meshUpload3fv(GLProgram* program, const char* name, const std::vector<Vec3>& values) {
    program->setUniformLocationWith3fv(program->getUniformLocation(name), &values[0].x,
                                       static_cast<unsigned int>(values.size()));
}

void meshUpload1fv(GLProgram* program, const char* name, const std::vector<float>& values) {
    program->setUniformLocationWith1fv(program->getUniformLocation(name), values.data(),
                                       static_cast<unsigned int>(values.size()));
}
} // namespace

MeshCommand::MeshCommand() { type = Type::MESH_COMMAND; }

MeshCommand::~MeshCommand() {
    if (vao) {
        // Unbinding through the cache first keeps it from remembering the deleted name as the
        // bound one.
        GLStateCache::bindVAO(0);
        GLExtensions::deleteVertexArraysOES(1, &vao);
        vao = 0;
    }
}

// Makes no GL call; it only records the depth test state the pass already has. applyRenderState
// compares against it and restoreRenderState returns to it.
void MeshCommand::setPassDepthTest(bool enabled) {
    g_meshPassDepthTest = enabled;
    g_meshDepthTestOn = enabled;
}

void MeshCommand::init(float order, uint32_t texture, GLProgramState* state, const BlendFunc& blendType,
                       uint32_t vbo, uint32_t ibo, uint32_t primitiveType, uint32_t format, int64_t count,
                       const Mat4& mv) {
    globalOrder = order;
    textureId = texture;
    programState = state;
    blend = blendType;
    vertexBuffer = vbo;
    indexBuffer = ibo;
    primitive = primitiveType;
    indexFormat = format;
    indexCount = count;
    modelView = mv;
}

// Packs the parameters into 28 bytes and hashes them, so equal inputs give equal ids. The state
// counts by address, not by content: two states with the same values give different keys. The
// fields set by init are not read, so the caller passes the same values to both.
void MeshCommand::computeMaterialId(uint32_t texture, GLProgramState* state, uint32_t vbo, uint32_t ibo,
                                    const BlendFunc& blendType) {
    unsigned char key[28];
    meshCommandPutLE(key, texture, 4);
    // Always 8 bytes, so the offsets after it stay fixed; a 32-bit address leaves the upper four
    // at zero.
    meshCommandPutLE(key + 4, reinterpret_cast<uintptr_t>(state), 8);
    meshCommandPutLE(key + 12, vbo, 4);
    meshCommandPutLE(key + 16, ibo, 4);
    meshCommandPutLE(key + 20, blendType.src, 4);
    meshCommandPutLE(key + 24, blendType.dst, 4);
    materialId = XXH32(key, sizeof(key), 0);
}

// Only switches things on, and only when the shared flags say they are off. Switching off is left
// to restoreRenderState, so a run of commands with the same state makes the GL calls once.
void MeshCommand::applyRenderState() {
    if (cullFaceEnabled && !g_meshCullFaceOn) {
        glEnable(GL_CULL_FACE);
        g_meshCullFaceOn = true;
    }
    if (g_meshCullFaceMode != cullFace) {
        glCullFace(cullFace);
        g_meshCullFaceMode = cullFace;
    }
    if (depthTestEnabled && !g_meshDepthTestOn) {
        glEnable(GL_DEPTH_TEST);
        g_meshDepthTestOn = true;
    }
}

void MeshCommand::restoreRenderState() {
    if (g_meshCullFaceOn) {
        glDisable(GL_CULL_FACE);
        g_meshCullFaceOn = false;
    }
    // Back to what the pass had, so later commands of the pass keep their depth test.
    if (g_meshDepthTestOn != g_meshPassDepthTest) {
        if (g_meshPassDepthTest) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        g_meshDepthTestOn = g_meshPassDepthTest;
    }
    // Forgets the face, so the next command to apply its state sets it again.
    g_meshCullFaceMode = 0;
}

// Stores the values in the program state without sending them; they reach GL when the state
// applies its uniforms, so this has to run before that.
void MeshCommand::setUniforms() {
    if (!programState) return;
    programState->setUniformVec4("u_color", displayColor);
    if (matrixPaletteSize != 0 && matrixPalette) {
        const Vec4* palette = matrixPalette;
        const int32_t rows = matrixPaletteSize;
        // Captures the pointer and the count instead of the command. The palette itself is not
        // copied and must still be alive when the callback runs. The count is in vec4 rows, not
        // matrices.
        programState->setUniformCallback("u_matrixPalette", [palette, rows](GLProgram*, Uniform* uniform) {
            glUniform4fv(uniform->location, rows, reinterpret_cast<const GLfloat*>(palette));
        });
    }
}

// Records the vertex layout and both buffers in a vertex array object, so that a batch can bind
// them with one call. Needs a program state, which beginBatch checks. When GL gives no name, vao
// stays 0 and beginBatch binds the buffers itself.
void MeshCommand::buildVAO() {
    if (vao) GLExtensions::deleteVertexArraysOES(1, &vao);
    vao = 0;
    GLExtensions::genVertexArraysOES(1, &vao);
    if (!vao) return;
    GLStateCache::bindVAO(vao);
    // Must come before the attribute pointers are set, since each pointer remembers the array
    // buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    const uint32_t flags = programState->getVertexAttribsFlags();
    // Enabled directly because GLStateCache::enableVertexAttribs would bind array 0 first and the
    // flags would miss this object. Flags of 0b101 enable attributes 0 and 2.
    for (GLuint i = 0; i < 32; ++i) {
        if (flags & (1u << i)) glEnableVertexAttribArray(i);
    }
    programState->applyAttributes(false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    // The element buffer binding is part of the vertex array object. Unbinding the object before
    // the buffers keeps the index buffer recorded in it.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Sets up what the draws of a batch share: texture, blending and vertex source. drawInBatch then
// relies on these bindings, and endBatch undoes the vertex source and render state.
void MeshCommand::beginBatch() {
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    // Built once per command and kept, whatever changes later.
    if (programState && !vao && Configuration::getInstance()->supportsVertexArrayObject()) buildVAO();
    if (vao) {
        GLStateCache::bindVAO(vao);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (programState) programState->applyAttributes(true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void MeshCommand::drawInBatch() {
    applyRenderState();
    setUniforms();
    if (programState) {
        // The program has to be in use before its uniforms are sent, because glUniform calls write
        // to the current program.
        programState->applyGLProgram(modelView);
        programState->applyUniforms();
    }
    // Comes after applyUniforms because for a mesh without normals it overwrites the u_color just
    // sent with a lit one.
    applyLights();
    // With an element buffer bound, the null pointer means byte offset 0 in that buffer.
    glDrawElements(primitive, static_cast<GLsizei>(indexCount), indexFormat, nullptr);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(indexCount);
}

void MeshCommand::endBatch() {
    restoreRenderState();
    // buildVAO already left both buffers unbound outside the object, so releasing the object is
    // enough here.
    if (vao) {
        GLStateCache::bindVAO(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

// Draws the command alone, without the vertex array object: it binds the buffers, applies the
// whole program state and puts the render state and bindings back, so nothing from beginBatch is
// needed.
void MeshCommand::execute() {
    applyRenderState();
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    // Bound before the state is applied, so that attribute pointers given as offsets refer to this
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    setUniforms();
    if (programState) programState->apply(modelView);
    applyLights();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(primitive, static_cast<GLsizei>(indexCount), indexFormat, nullptr);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(indexCount);
    restoreRenderState();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sends the current environment's lights to the program, which must already be in use. Meshes with
// a normal attribute get the full light arrays; others only get their colour scaled by the ambient
// light. Without an environment, a program state, a program or any lights, the uniforms stay as
// they are.
void MeshCommand::applyLights() {
    const RenderEnvironment* environment = RenderEnvironment::getCurrent();
    if (!environment || !programState) return;
    std::vector<RenderLight>& lights = g_meshLights.scene;
    environment->collectLights(lights);
    if (lights.empty()) return;
    GLProgram* program = programState->getGLProgram();
    if (!program) return;
    // A light counts when it shares at least one bit with the mask: with mask 0b011, flag 0b010
    // takes part and 0b100 does not.
    auto takesPart = [this](const RenderLight& light) { return light.enabled && (light.flag & lightMask) != 0; };

    const bool hasNormal = (programState->getVertexAttribsFlags() & (1u << GLProgram::VERTEX_ATTRIB_NORMAL)) != 0;
    Vec3 ambient(0, 0, 0);
    if (!hasNormal) {
        for (const RenderLight& light : lights) {
            if (takesPart(light) && light.type == LightType::AMBIENT_LIGHT) ambient += light.color;
        }
        // Colour (1, 0.5, 0) under ambient (0.5, 0.5, 0.5) becomes (0.5, 0.25, 0), with alpha
        // unchanged. If no ambient light takes part, the sum is zero and the mesh is drawn with a
        // black u_color.
        program->setUniformLocationWith4f(program->getUniformLocation("u_color"), displayColor.x * ambient.x,
                                          displayColor.y * ambient.y, displayColor.z * ambient.z, displayColor.w);
        return;
    }

    Configuration* configuration = Configuration::getInstance();
    const int maxDir = configuration->getMaxDirectionalLightsInShader();
    const int maxPoint = configuration->getMaxPointLightsInShader();
    const int maxSpot = configuration->getMaxSpotLightsInShader();
    MeshLightArrays& a = g_meshLights;
    // The arrays are uploaded at full length, so slots no light fills must be zeroed; otherwise
    // lights of an earlier draw would remain in them.
    meshResetArray(a.dirColors, maxDir);
    meshResetArray(a.dirDirections, maxDir);
    meshResetArray(a.pointColors, maxPoint);
    meshResetArray(a.pointPositions, maxPoint);
    meshResetArray(a.pointRangeInverses, maxPoint);
    meshResetArray(a.spotColors, maxSpot);
    meshResetArray(a.spotPositions, maxSpot);
    meshResetArray(a.spotDirections, maxSpot);
    meshResetArray(a.spotInnerCos, maxSpot);
    meshResetArray(a.spotOuterCos, maxSpot);
    meshResetArray(a.spotRangeInverses, maxSpot);
    int dirs = 0, points = 0, spots = 0;
    for (const RenderLight& light : lights) {
        if (!takesPart(light)) continue;
        switch (light.type) {
        case LightType::DIRECTION_LIGHT:
            // Lights beyond the shader's limit are dropped in list order: with a limit of 1, the
            // second directional light is ignored.
            if (dirs < maxDir) {
                a.dirColors[dirs] = light.color;
                a.dirDirections[dirs] = light.direction;
                ++dirs;
            }
            break;
        case LightType::POINT_LIGHT:
            if (points < maxPoint) {
                a.pointColors[points] = light.color;
                a.pointPositions[points] = light.position;
                // The division is done once here; a range of 4 is sent as 0.25.
                a.pointRangeInverses[points] = meshRangeInverse(light.range);
                ++points;
            }
            break;
        case LightType::SPOT_LIGHT:
            if (spots < maxSpot) {
                a.spotColors[spots] = light.color;
                a.spotPositions[spots] = light.position;
                a.spotDirections[spots] = light.direction;
                a.spotInnerCos[spots] = light.cosInnerAngle;
                a.spotOuterCos[spots] = light.cosOuterAngle;
                a.spotRangeInverses[spots] = meshRangeInverse(light.range);
                ++spots;
            }
            break;
        // Ambient lights add up into one colour, so they need no slot and have no limit.
        case LightType::AMBIENT_LIGHT: ambient += light.color; break;
        }
    }
    // A limit of 0 leaves the arrays empty, and the upload helper reads their first element.
    if (maxDir > 0) {
        meshUpload3fv(program, "u_DirLightSourceColor", a.dirColors);
        meshUpload3fv(program, "u_DirLightSourceDirection", a.dirDirections);
    }
    if (maxPoint > 0) {
        meshUpload3fv(program, "u_PointLightSourceColor", a.pointColors);
        meshUpload3fv(program, "u_PointLightSourcePosition", a.pointPositions);
        meshUpload1fv(program, "u_PointLightSourceRangeInverse", a.pointRangeInverses);
    }
    if (maxSpot > 0) {
        meshUpload3fv(program, "u_SpotLightSourceColor", a.spotColors);
        meshUpload3fv(program, "u_SpotLightSourcePosition", a.spotPositions);
        meshUpload3fv(program, "u_SpotLightSourceDirection", a.spotDirections);
        meshUpload1fv(program, "u_SpotLightSourceInnerAngleCos", a.spotInnerCos);
        meshUpload1fv(program, "u_SpotLightSourceOuterAngleCos", a.spotOuterCos);
        meshUpload1fv(program, "u_SpotLightSourceRangeInverse", a.spotRangeInverses);
    }
    // Sent even when no ambient light took part, so that zero replaces the value of an earlier
    // draw.
    program->setUniformLocationWith3f(program->getUniformLocation("u_AmbientLightSourceColor"), ambient.x, ambient.y,
                                      ambient.z);
}

} // namespace ge
