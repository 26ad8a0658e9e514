// ge::BatchCommand: the batch's state set and its atlas drawn. Main thread only.
#include "renderer/BatchCommand.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace ge {

// Stores what one atlas draw needs in init and replays it in execute, in the order program,
// uniforms, texture, blend, quads. Without an atlas, execute leaves GL state untouched.
BatchCommand::BatchCommand() { type = Type::BATCH_COMMAND; }

BatchCommand::~BatchCommand() = default;

void BatchCommand::init(float order, GLProgram* program, const BlendFunc& blendType, TextureAtlas* atlas,
                        const Mat4& mv) {
    globalOrder = order;
    shader = program;
    blend = blendType;
    textureAtlas = atlas;
    modelView = mv;
    Texture2D* texture = atlas ? atlas->getTexture() : nullptr;
    // An atlas without a texture still draws, with id 0 bound.
    textureId = texture ? texture->getName() : 0;
}

void BatchCommand::execute() {
    if (!textureAtlas) return;
    if (shader) {
        // GL sets uniforms on the program in use, so this comes first.
        shader->use();
        shader->setUniformsForBuiltins(modelView);
    }
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    textureAtlas->drawQuads();
}

} // namespace ge
