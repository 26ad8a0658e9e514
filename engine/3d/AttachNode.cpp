// ge::AttachNode: visiting through the bone's world matrix. Main thread only.
#include "3d/AttachNode.h"

#include "3d/Skeleton3D.h"

namespace ge {

// Hangs nodes on a bone: each visit puts the bone's current world matrix between the parent
// transform and the node's own, and a node without a bone uses the parent transform alone.
AttachNode::~AttachNode() = default;

AttachNode* AttachNode::create(Bone3D* bone) {
    auto* node = new AttachNode();
    node->bone = bone;
    node->autorelease();
    return node;
}

void AttachNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t) {
    // The bone's matrix stands on the right, so it applies before the parent transform.
    const Mat4 transform = bone ? parentTransform * bone->getWorldMatrix() : parentTransform;
    Node::visit(renderer, transform, kFlagTransformDirty | kFlagContentSizeDirty);
}

Mat4 AttachNode::getWorldToNodeTransform() const {
    const Mat4 boneWorld = bone ? bone->getWorldMatrix() : Mat4::IDENTITY;
    if (parent) return parent->getWorldToNodeTransform() * boneWorld * getNodeToParentTransform();
    return boneWorld * getNodeToParentTransform();
}

} // namespace ge
