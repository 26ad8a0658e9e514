// ge::SceneGraphWalk: children, state and drawing order of nodes for the event dispatcher.
// Main thread only.
#include "2d/node/SceneGraphWalk.h"

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/Director.h"

namespace ge {

// Lets code that knows only NodeTreeWalk read the node tree. The first call installs one shared
// walk unless another is already in place, and later calls change nothing.
void SceneGraphWalk::installOnce() {
    static const SceneGraphWalk walk;
    if (!NodeTreeWalk::get()) NodeTreeWalk::install(&walk);
}

RefPtr<Ref> SceneGraphWalk::hold(Node* node) const { return Node::holdWhileCalling(node); }

bool SceneGraphWalk::isRunning(Node* node) const { return node->isRunning(); }

Node* SceneGraphWalk::runningScene() const {
    Director* director = Director::getInstance();
    return director ? director->getRunningScene() : nullptr;
}

// Walks the node's own child list, so visit must not add or remove children of that node.
void SceneGraphWalk::forEachChild(Node* node, const std::function<void(Node*)>& visit) const {
    for (Node* child : node->getChildren()) visit(child);
}

namespace {

// Sorts before walking, since the order of the list decides the drawing order, and recurses so
// that a child's whole subtree is reported in its place.
void visitSubtree(Node* node, const std::function<void(Node*, float)>& visit) {
    node->sortAllChildren();
    Node::walkInDrawingOrder(
        node->getChildren(), [&](Node* child, size_t) { visitSubtree(child, visit); },
        [&] { visit(node, node->getGlobalZOrder()); });
}

} // namespace

void SceneGraphWalk::visitInDrawingOrder(Node* root, const std::function<void(Node*, float)>& visit) const {
    visitSubtree(root, visit);
}

} // namespace ge
