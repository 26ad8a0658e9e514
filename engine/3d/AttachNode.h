// ge::AttachNode: a node whose transform follows one bone of a 3D sprite's skeleton, so that the
// nodes hung on it ride on the bone. Main thread only.
#pragma once

#include "2d/node/Node.h"
#include "base/RefPtr.h"

namespace ge {

class Bone3D;

class AttachNode : public Node {
public:
    static AttachNode* create(Bone3D* bone);

    // The bone's world matrix joins the parent transform, and the node recomputes its
    // model-view transform on every visit whatever flags came in: the bone moves without
    // telling the node tree.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    Mat4 getWorldToNodeTransform() const override;

    Bone3D* getBone() const { return bone; }

protected:
    AttachNode() = default;
    ~AttachNode() override;

    RefPtr<Bone3D> bone;  // a node taken off its sprite may outlive the skeleton
};

} // namespace ge
