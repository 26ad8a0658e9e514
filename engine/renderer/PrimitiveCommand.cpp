// ge::PrimitiveCommand: the state set and the primitive drawn. Main thread only.
#include "renderer/PrimitiveCommand.h"

#include "base/Director.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace ge {

// Carries a primitive's draw from the node that fills it to GL. init copies the material values
// and the model-view but keeps bare pointers to the program state and the primitive, so both must
// live until execute has run. execute sets texture, blend and program before it draws, because the
// draw uses whatever is bound.
PrimitiveCommand::PrimitiveCommand() { type = Type::PRIMITIVE_COMMAND; }

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float order, uint32_t texture, GLProgramState* state, const BlendFunc& blendType,
                            Primitive* geometry, const Mat4& mv) {
    globalOrder = order;
    textureId = texture;
    programState = state;
    blend = blendType;
    primitive = geometry;
    modelView = mv;
}

void PrimitiveCommand::execute() const {
    GLStateCache::bindTexture2D(textureId);
    GLStateCache::blendFunc(blend.src, blend.dst);
    if (programState) programState->apply(modelView);
    if (!primitive) return;
    if (!primitive->draw()) return;
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(primitive->getCount());
}

} // namespace ge
