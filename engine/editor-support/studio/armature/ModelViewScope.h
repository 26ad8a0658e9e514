// studio::ModelViewScope: a node's model-view loaded on the director's stack for as long as the
// scope lives. The armature and its batch node draw their children from their own draw, and
// skins read the matrix from the stack. Main thread only.
#pragma once

#include "base/Director.h"
#include "math/Mat4.h"

namespace studio {

class ModelViewScope {
public:
    explicit ModelViewScope(const ge::Mat4& modelView) {
        ge::Director* director = ge::Director::getInstance();
        director->pushMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
        director->loadMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelView);
    }
    ~ModelViewScope() { ge::Director::getInstance()->popMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW); }
    ModelViewScope(const ModelViewScope&) = delete;
    ModelViewScope& operator=(const ModelViewScope&) = delete;
};

} // namespace studio
