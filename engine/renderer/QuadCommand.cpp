// ge::QuadCommand: material id and material set-up. Main thread only.
#include "renderer/QuadCommand.h"

#include <xxhash.h>

#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"

namespace ge {

namespace {
// Gives a set of quads a material id by which the renderer tells which neighbours may share a
// draw. init takes the frame's quads and transform and hashes only when the material differs;
// computeMaterialId packs program, texture and blend factors into a key and hashes it;
// applyMaterial sends that same material to GL.
void quadCommandPutLE(unsigned char* out, uint32_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}
} // namespace

QuadCommand::QuadCommand() { type = Type::QUAD_COMMAND; }

QuadCommand::~QuadCommand() = default;

void QuadCommand::init(float order, uint32_t texture, GLProgramState* state, const BlendFunc& blendType,
                       const TexturedQuad* quadArray, int64_t count, const Mat4& mv) {
    globalOrder = order;
    // Only the pointer is kept, so the array must stay in place until the renderer has copied it.
    quads = quadArray;
    quadCount = count;
    modelView = mv;
    if (texture != textureId || blendType.src != blend.src || blendType.dst != blend.dst || state != programState) {
        textureId = texture;
        blend = blendType;
        programState = state;
        computeMaterialId();
    }
}

void QuadCommand::computeMaterialId() {
    if (!programState || programState->getUniformCount() > 0) {
        materialId = 0;
        return;
    }
    GLProgram* program = programState->getGLProgram();
    // Four words stored low byte first: 0x0302 becomes 02 03 00 00 on a machine of either byte
    // order.
    unsigned char key[16];
    quadCommandPutLE(key, program ? program->getProgram() : 0);
    quadCommandPutLE(key + 4, textureId);
    quadCommandPutLE(key + 8, blend.src);
    quadCommandPutLE(key + 12, blend.dst);
    materialId = XXH32(key, sizeof(key), 0);
}

void QuadCommand::applyMaterial() const {
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    if (programState) programState->apply(modelView);
}

} // namespace ge
