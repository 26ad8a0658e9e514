// ge::NodeTreeWalk: what the event dispatcher needs of the node tree, which lies above it: a
// node's children, its running state, the walk in drawing order that numbers node-bound
// listeners, the running scene, and a count held on a node while its listener runs. The node tree
// installs its answer as its first node is made; until then no node-bound listener can exist.
// Main thread only.
#pragma once

#include <functional>

#include "base/RefPtr.h"

namespace ge {

class Node;
class Ref;

class NodeTreeWalk {
public:
    // The installed walk, or null before any node was made.
    static const NodeTreeWalk* get();
    static void install(const NodeTreeWalk* walk);

    virtual RefPtr<Ref> hold(Node* node) const = 0;
    virtual bool isRunning(Node* node) const = 0;
    // The director's running scene, or null.
    virtual Node* runningScene() const = 0;
    virtual void forEachChild(Node* node, const std::function<void(Node*)>& visit) const = 0;
    // Every node of the subtree in drawing order, with its global z-order; each node's children
    // are sorted before they are walked, as a frame sorts them before it draws them.
    virtual void visitInDrawingOrder(Node* root, const std::function<void(Node*, float globalZ)>& visit) const = 0;

protected:
    ~NodeTreeWalk() = default;
};

} // namespace ge
