// ge::QuadCommand: textured quads of one material (program state, texture, blend factors) that
// the renderer copies into its batch and merges with neighbours of the same material id.
// Main thread only.
#pragma once

#include <cstdint>

#include "math/BlendFunc.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgramState;
struct TexturedQuad;

class QuadCommand : public RenderCommand {
public:
    QuadCommand();
    ~QuadCommand() override;

    // Hashes the material again only when the texture, a blend factor or the state changed.
    void init(float globalOrder, uint32_t textureId, GLProgramState* programState, const BlendFunc& blend,
              const TexturedQuad* quads, int64_t quadCount, const Mat4& modelView);

    // 0 when the state carries uniform values of its own: such a command is never merged.
    void computeMaterialId();
    // Texture on unit 0, blend factors, then the program state with the model-view.
    void applyMaterial() const;

    uint32_t getMaterialId() const { return materialId; }
    uint32_t getTextureId() const { return textureId; }
    GLProgramState* getGLProgramState() const { return programState; }
    const BlendFunc& getBlendType() const { return blend; }
    const TexturedQuad* getQuads() const { return quads; }
    int64_t getQuadCount() const { return quadCount; }
    const Mat4& getModelView() const { return modelView; }

private:
    uint32_t materialId = 0;
    uint32_t textureId = 0;
    GLProgramState* programState = nullptr;  // not held: filled each frame by the node that holds it
    BlendFunc blend = {1, 0};  // GL_ONE, GL_ZERO
    const TexturedQuad* quads = nullptr;     // the owner's
    int64_t quadCount = 0;
    Mat4 modelView;
};

} // namespace ge
