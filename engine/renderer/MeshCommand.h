// ge::MeshCommand: one mesh of a 3D sprite, an indexed draw from GL buffers with its program
// state, texture, blend, face culling, depth test, skinning palette and the running scene's
// lights. Opaque meshes of one material share a batch set-up (a vertex array object where the
// GPU has them). Main thread only.
#pragma once

#include <cstdint>

#include "math/BlendFunc.h"
#include "math/Mat4.h"
#include "math/Vec4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgramState;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    ~MeshCommand() override;

    void init(float globalOrder, uint32_t textureId, GLProgramState* programState, const BlendFunc& blend,
              uint32_t vertexBuffer, uint32_t indexBuffer, uint32_t primitive, uint32_t indexFormat,
              int64_t indexCount, const Mat4& modelView);
    void computeMaterialId(uint32_t textureId, GLProgramState* programState, uint32_t vertexBuffer,
                           uint32_t indexBuffer, const BlendFunc& blend);

    void setCullFaceEnabled(bool on) { cullFaceEnabled = on; }
    void setCullFace(uint32_t face) { cullFace = face; }
    void setDepthTestEnabled(bool on) { depthTestEnabled = on; }
    void setDisplayColor(const Vec4& colour) { displayColor = colour; }
    void setMatrixPalette(const Vec4* palette) { matrixPalette = palette; }
    void setMatrixPaletteSize(int32_t rows) { matrixPaletteSize = rows; }
    void setLightMask(uint32_t mask) { lightMask = mask; }

    bool isCullFaceEnabled() const { return cullFaceEnabled; }
    uint32_t getCullFace() const { return cullFace; }
    bool isDepthTestEnabled() const { return depthTestEnabled; }
    uint32_t getMaterialId() const { return materialId; }
    uint32_t getVertexArrayObject() const { return vao; }
    uint32_t getTextureId() const { return textureId; }
    GLProgramState* getGLProgramState() const { return programState; }

    // Batch of equal materials: beginBatch on the first, drawInBatch on each, endBatch on the first.
    void beginBatch();
    void drawInBatch();
    void endBatch();
    // The unbatched draw of the transparent pass.
    void execute();

    // The depth-test state of the pass now being drawn; a mesh's restore returns GL to it.
    static void setPassDepthTest(bool enabled);

private:
    void applyRenderState();
    void restoreRenderState();
    void setUniforms();
    // Feeds the running scene's enabled lights that match the light mask into the program.
    void applyLights();
    void buildVAO();

    uint32_t textureId = 0;
    GLProgramState* programState = nullptr;  // not held: filled each frame by the mesh that holds it
    BlendFunc blend = {1, 0};                // GL_ONE, GL_ZERO
    Vec4 displayColor = Vec4(1, 1, 1, 1);
    const Vec4* matrixPalette = nullptr;     // the skin's, not owned
    int32_t matrixPaletteSize = 0;
    uint32_t materialId = 0;
    uint32_t vao = 0;  // owned
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t primitive = 0;
    uint32_t indexFormat = 0;
    int64_t indexCount = 0;
    bool cullFaceEnabled = false;
    uint32_t cullFace = 0x0405;  // GL_BACK
    bool depthTestEnabled = false;
    Mat4 modelView;
    uint32_t lightMask = 0xFFFFFFFFu;
};

} // namespace ge
