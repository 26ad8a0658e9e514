// ge::PrimitiveCommand: draws a GPU primitive with a program state, texture and blend factors.
// Main thread only.
#pragma once

#include <cstdint>

#include "math/BlendFunc.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgramState;
class Primitive;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    void init(float globalOrder, uint32_t textureId, GLProgramState* programState, const BlendFunc& blend,
              Primitive* primitive, const Mat4& modelView);
    // Texture, blend, program state, the primitive's draw, and one counted draw call.
    void execute() const;

    uint32_t getTextureId() const { return textureId; }
    GLProgramState* getGLProgramState() const { return programState; }
    const BlendFunc& getBlendType() const { return blend; }
    Primitive* getPrimitive() const { return primitive; }
    const Mat4& getModelView() const { return modelView; }

private:
    uint32_t textureId = 0;
    GLProgramState* programState = nullptr;  // not held: filled each frame by the node that holds it
    BlendFunc blend = {1, 0};                // GL_ONE, GL_ZERO
    Primitive* primitive = nullptr;          // not held: filled each frame by the node that holds it
    Mat4 modelView;
};

} // namespace ge
