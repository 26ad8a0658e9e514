// ge::BatchCommand: draws all quads of a texture atlas with one program, texture and blend
// (sprite and particle batch nodes). Main thread only.
#pragma once

#include <cstdint>

#include "math/BlendFunc.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace ge {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    // The texture id is read from the atlas's texture now.
    void init(float globalOrder, GLProgram* shader, const BlendFunc& blend, TextureAtlas* textureAtlas,
              const Mat4& modelView);
    void execute();

    uint32_t getTextureId() const { return textureId; }
    GLProgram* getShader() const { return shader; }
    const BlendFunc& getBlendType() const { return blend; }
    TextureAtlas* getTextureAtlas() const { return textureAtlas; }
    const Mat4& getModelView() const { return modelView; }

private:
    uint32_t textureId = 0;
    GLProgram* shader = nullptr;           // not held: filled each frame by the node that holds it
    BlendFunc blend = {1, 0};              // GL_ONE, GL_ZERO
    TextureAtlas* textureAtlas = nullptr;  // not held: filled each frame by the node that holds it
    Mat4 modelView;
};

} // namespace ge
