// ge::SceneGraphWalk: the node tree's answer to the event dispatcher's NodeTreeWalk, installed by
// the first node made. Main thread only.
#pragma once

#include "base/NodeTreeWalk.h"

namespace ge {

class SceneGraphWalk : public NodeTreeWalk {
public:
    // Installs the walk once; every node's construction calls it.
    static void installOnce();

    RefPtr<Ref> hold(Node* node) const override;
    bool isRunning(Node* node) const override;
    Node* runningScene() const override;
    void forEachChild(Node* node, const std::function<void(Node*)>& visit) const override;
    void visitInDrawingOrder(Node* root, const std::function<void(Node*, float globalZ)>& visit) const override;
};

} // namespace ge
