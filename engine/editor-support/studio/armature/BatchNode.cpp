// studio::BatchNode: armature runs drawn in one render group. Main thread only.
#include "studio/armature/BatchNode.h"

#include "base/Create.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/Renderer.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ModelViewScope.h"

namespace studio {

// Draws its children in sorted order, wrapping each unbroken run of armatures in a render group.
// Adding an armature links it to this node and creates the group command on first need; visit then
// prepares the transform and the child order, and draw opens and closes the groups while visiting
// the children itself.
BatchNode* BatchNode::create() { return ge::createAutoreleased(new (std::nothrow) BatchNode()); }

BatchNode::BatchNode() = default;

BatchNode::~BatchNode() = default;

bool BatchNode::init() {
    const bool ok = ge::Node::init();
    setGLProgramState(ge::GLProgramState::getOrCreateWithGLProgramName(ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return ok;
}

void BatchNode::adopt(ge::Node* child) {
    auto* armature = dynamic_cast<Armature*>(child);
    // The parent is checked because this runs after the base class has handled the add: an
    // armature that did not end up under this node must not be linked to it.
    if (!armature || armature->getParent() != this) return;
    armature->setBatchNode(this);
    if (!groupCommand) groupCommand = std::make_unique<ge::GroupCommand>();
}

void BatchNode::addChild(ge::Node* child, int32_t zOrder, int32_t tag) {
    ge::Node::addChild(child, zOrder, tag);
    adopt(child);
}

void BatchNode::addChild(ge::Node* child, int32_t zOrder, const std::string& name) {
    ge::Node::addChild(child, zOrder, name);
    adopt(child);
}

void BatchNode::removeChild(ge::Node* child, bool cleanup) {
    if (auto* armature = dynamic_cast<Armature*>(child)) armature->setBatchNode(nullptr);
    ge::Node::removeChild(child, cleanup);
}

void BatchNode::visit(ge::Renderer* renderer, const ge::Mat4& parentTransform, uint32_t parentFlags) {
    const VisitGuard guard(*this);
    if (!guard.entered()) return;
    if (!visible || !isVisitableByVisitingCamera()) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const ModelViewScope scope(modelViewTransform);
    // Has to come before draw, which finds the runs by walking the children in list order.
    sortAllChildren();
    draw(renderer, modelViewTransform, flags);
}

void BatchNode::draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    bool groupOpen = false;
    for (size_t i = 0; i < children.size(); ++i) {
        ge::Node* child = children.at(i);
        // With children armature, armature, sprite, armature, the first opens a group, the second
        // joins it, the sprite closes it and draws outside, and the last opens a group again.
        if (dynamic_cast<Armature*>(child) && groupCommand) {
            if (!groupOpen) {
                groupCommand->init(globalZOrder);
                renderer->addCommand(groupCommand.get());
                renderer->pushGroup(groupCommand->getQueueId());
                groupOpen = true;
            }
        } else if (groupOpen) {
            renderer->popGroup();
            groupOpen = false;
        }
        child->visit(renderer, transform, flags);
    }
    // A run that reaches the end of the list has no later child to close it; left open, the group
    // would also take in commands queued after this node.
    if (groupOpen) renderer->popGroup();
}

} // namespace studio
