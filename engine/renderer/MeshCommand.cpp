// ge::MeshCommand: material id, render state and the batched and single draws. Main thread only.
#include "renderer/MeshCommand.h"

#include <GLES2/gl2.h>
#include <xxhash.h>

#include <cstring>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {
// What the mesh commands themselves set, shared by all of them.
bool g_meshCullFaceOn = false;
uint32_t g_meshCullFaceMode = 0;
bool g_meshDepthTestOn = false;
bool g_meshPassDepthTest = false;

void meshCommandPutLE(unsigned char* out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace

MeshCommand::MeshCommand() { type = Type::MESH_COMMAND; }

MeshCommand::~MeshCommand() = default;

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

void MeshCommand::computeMaterialId(uint32_t texture, GLProgramState* state, uint32_t vbo, uint32_t ibo,
                                    const BlendFunc& blendType) {
    unsigned char key[28];
    meshCommandPutLE(key, texture, 4);
    meshCommandPutLE(key + 4, reinterpret_cast<uintptr_t>(state), 8);
    meshCommandPutLE(key + 12, vbo, 4);
    meshCommandPutLE(key + 16, ibo, 4);
    meshCommandPutLE(key + 20, blendType.src, 4);
    meshCommandPutLE(key + 24, blendType.dst, 4);
    materialId = XXH32(key, sizeof(key), 0);
}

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
    g_meshCullFaceMode = 0;
}

void MeshCommand::setUniforms() {
    if (!programState) return;
    programState->setUniformVec4("u_color", displayColor);
    if (matrixPaletteSize != 0 && matrixPalette) {
        const Vec4* palette = matrixPalette;
        const int32_t rows = matrixPaletteSize;
        programState->setUniformCallback("u_matrixPalette", [palette, rows](GLProgram*, Uniform* uniform) {
            glUniform4fv(uniform->location, rows, reinterpret_cast<const GLfloat*>(palette));
        });
    }
}

void MeshCommand::beginBatch() {
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    if (programState) programState->applyAttributes(true);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
}

void MeshCommand::drawInBatch() {
    applyRenderState();
    setUniforms();
    if (programState) {
        programState->applyGLProgram(modelView);
        programState->applyUniforms();
    }
    glDrawElements(primitive, static_cast<GLsizei>(indexCount), indexFormat, nullptr);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(indexCount);
}

void MeshCommand::endBatch() {
    restoreRenderState();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshCommand::execute() {
    applyRenderState();
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    setUniforms();
    if (programState) programState->apply(modelView);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glDrawElements(primitive, static_cast<GLsizei>(indexCount), indexFormat, nullptr);
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(indexCount);
    restoreRenderState();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

} // namespace ge
